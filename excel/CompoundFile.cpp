/*
 * Reads the streams of an OLE2 compound file held in memory, through libgsf's MS-OLE reader. The
 * constructor checks the signature and wraps m_content in a gsf memory input without copying it.
 * It then opens the infile and keeps it in m_infile until the destructor releases it. rootNames
 * lists the root's children by gsf index; contains and readStream match names against that list
 * without regard to case. readStream then opens the matching child by the same index and copies it
 * out in chunks. initGsf must run before any gsf call, so the constructor calls it first.
 */
#include "CompoundFile.h"

#include "Exception.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace {

// m_infile is declared as void *; every use casts it back here.
GsfInfile *asInfile(void *p) { return static_cast<GsfInfile *>(p); }

void ignoreLog(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}

void initGsf()
{
    // call_once runs gsf_init and the handler setup once per process, even when several threads
    // construct a CompoundFile at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A corrupt container makes the library log assertion failures before it reports the error
        // that we turn into an exception; the log lines would only repeat it on stderr.
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
        g_log_set_handler("libgsf:msole", levels, ignoreLog, nullptr);
        g_log_set_handler("libgsf", levels, ignoreLog, nullptr);
    });
}

} // namespace

CompoundFile::CompoundFile(const QByteArray &content, const QString &sourceName)
    : m_content(content), m_sourceName(sourceName)
{
    initGsf();
    // The signature is checked before gsf sees the data, so short or foreign content fails with
    // its own message.
    if (!hasSignature(m_content))
        throw Exception(QStringLiteral("Файл «%1» не является составным файлом: нет его сигнатуры").arg(sourceName));
    // FALSE means the input does not free the buffer; it points into m_content, which lives as
    // long as this object and so as long as the infile.
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(m_content.constData()),
                                           m_content.size(), FALSE);
    if (!input)
        throw Exception(QStringLiteral("Файл «%1» не удалось открыть как составной файл").arg(sourceName));
    GError *error = nullptr;
    GsfInfile *infile = gsf_infile_msole_new(input, &error);
    g_object_unref(input); // the infile keeps its own reference
    if (!infile) {
        // The message is copied into a QString before the GError is freed.
        const QString reason = error && error->message ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        throw Exception(QStringLiteral("Файл «%1» повреждён: каталог составного файла не читается%2")
                            .arg(sourceName, reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    }
    // An error left set when the open succeeded is freed as well.
    if (error)
        g_error_free(error);
    m_infile = infile;
}

CompoundFile::~CompoundFile()
{
    // m_infile is assigned only after a successful open, and a constructor that throws never
    // reaches the destructor.
    if (m_infile)
        g_object_unref(asInfile(m_infile));
}

bool CompoundFile::hasSignature(QByteArrayView data)
{
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // Data shorter than 8 bytes cannot hold the signature and is rejected before the comparison.
    return data.size() >= 8 && data.first(8) == QByteArrayView(signature, 8);
}

QStringList CompoundFile::rootNames() const
{
    QStringList names;
    // A negative count from gsf leaves the list empty.
    const int count = gsf_infile_num_children(asInfile(m_infile));
    for (int i = 0; i < count; ++i) {
        const char *name = gsf_infile_name_by_index(asInfile(m_infile), i);
        // A nameless entry stays as an empty string, so each list position equals the gsf child
        // index that readStream opens.
        names << (name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

bool CompoundFile::contains(const QString &name) const
{
    return rootNames().contains(name, Qt::CaseInsensitive);
}

QByteArray CompoundFile::readStream(const QString &name) const
{
    const QStringList names = rootNames();
    int index = -1;
    // The first case-insensitive match wins; the loop stops as soon as index is set.
    for (int i = 0; i < names.size() && index < 0; ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        throw Exception(QStringLiteral("В файле «%1» нет потока «%2»").arg(m_sourceName, name));

    GsfInput *stream = gsf_infile_child_by_index(asInfile(m_infile), index);
    if (!stream)
        throw Exception(QStringLiteral("Файл «%1» повреждён: поток «%2» не открывается").arg(m_sourceName, name));
    const gsf_off_t size = gsf_input_size(stream);
    // A stream's sectors all lie in the file, so a larger claim is a corrupt directory; checking it
    // first keeps a hostile size from turning into an allocation.
    if (size < 0 || size > m_content.size()) {
        g_object_unref(stream);
        throw Exception(QStringLiteral("Файл «%1» повреждён: поток «%2» объявлен длиннее самого файла")
                            .arg(m_sourceName, name));
    }
    // The buffer is allocated only after the size check, uninitialised because the reads overwrite
    // every byte.
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        // At most 65536 bytes are read at a time; a read that returns null releases the stream and
        // then throws.
        const qsizetype chunk = std::min<qsizetype>(data.size() - done, 1 << 16);
        if (!gsf_input_read(stream, chunk, reinterpret_cast<guint8 *>(data.data() + done))) {
            g_object_unref(stream);
            throw Exception(QStringLiteral("Файл «%1» повреждён: поток «%2» обрывается").arg(m_sourceName, name));
        }
        done += chunk;
    }
    g_object_unref(stream);
    return data;
}
