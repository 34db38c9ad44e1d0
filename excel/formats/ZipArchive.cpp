/*
 * Wraps libzip to read a zip package from a path, an already open file or a buffer in memory. Each
 * constructor builds a zip source and passes it to openSource, which owns it from then on. Entries
 * are found by exact name first, then without regard to case. Stream inflates one entry up to a
 * bound: the header's declared size when libzip reports one, else the limit. read() gathers a
 * whole entry through a Stream. Each failure throws Exception naming the package and, where known,
 * the entry.
 */
#include "ZipArchive.h"

#include "ExcelMessages.h"
#include "Exception.h"
#include "SystemMessages.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <zip.h>

namespace {

// Formats a libzip error for the messages thrown below; the caller still owns error and finalizes
// it afterwards.
QString zipErrorText(zip_error_t *error)
{
    // Only a system error's code is an errno; a zlib one is not.
    const int system = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    return ExcelMessages::zipReason(zip_error_code_zip(error), system);
}

} // namespace

ZipArchive::ZipArchive(const QString &fileName)
    : m_sourceName(fileName)
{
    QByteArray path = QFile::encodeName(fileName);
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 take the file from its start to its end.
    zip_source_t *source = zip_source_file_create(path.constData(), 0, -1, &error);
    if (!source) {
        QString reason = zipErrorText(&error);
        // The reason is taken before zip_error_fini, which releases the error's resources.
        zip_error_fini(&error);
        throw Exception(ExcelMessages::cannotOpenFile(fileName, reason));
    }
    zip_error_fini(&error);
    openSource(source);
}

ZipArchive::ZipArchive(QFile &file, const QString &sourceName)
    : m_sourceName(sourceName)
{
    // A QFile with no native handle leaves handle at -1 and stream null, so the constructor throws
    // below.
    const int handle = file.handle() >= 0 ? ::dup(file.handle()) : -1;
    FILE *stream = handle >= 0 ? ::fdopen(handle, "rb") : nullptr;
    if (!stream) {
        const QString reason = systemErrorText(errno);
        // fdopen failed, so no stream owns the duplicate and it is closed here.
        if (handle >= 0)
            ::close(handle);
        throw Exception(ExcelMessages::cannotOpenFile(sourceName, reason));
    }
    // The duplicate shares its position with file, which may have been read from.
    std::rewind(stream);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_filep_create(stream, 0, -1, &error);
    if (!source) {
        // The source was not created, so the stream is still ours; closing it also closes the
        // duplicated descriptor.
        std::fclose(stream);
        QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw Exception(ExcelMessages::cannotOpenFile(sourceName, reason));
    }
    zip_error_fini(&error);
    openSource(source);
}

ZipArchive::ZipArchive(QByteArray content, const QString &sourceName)
    : m_sourceName(sourceName), m_content(std::move(content))
{
    zip_error_t error;
    zip_error_init(&error);
    // libzip does not accept a null pointer for an empty buffer.
    static const char empty = 0;
    const char *data = m_content.isEmpty() ? &empty : m_content.constData();
    // The last argument 0 keeps libzip from freeing the bytes, so m_content, which owns them, must
    // outlive m_zip.
    zip_source_t *source = zip_source_buffer_create(data, zip_uint64_t(m_content.size()), 0, &error);
    if (!source) {
        QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw Exception(ExcelMessages::cannotOpenFile(sourceName, reason));
    }
    zip_error_fini(&error);
    openSource(source);
}

void ZipArchive::openSource(zip_source_t *source)
{
    zip_error_t error;
    zip_error_init(&error);
    m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_zip) {
        // On failure the source stays with the caller and is freed here; on success the archive
        // owns it and zip_discard releases it.
        zip_source_free(source);
        QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw Exception(ExcelMessages::notAZipWorkbook(m_sourceName, reason));
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive()
{
    // zip_discard closes without writing anything back.
    if (m_zip)
        zip_discard(m_zip);
}

QString ZipArchive::findEntry(const QString &name) const
{
    QByteArray utf8 = name.toUtf8();
    // An exact match wins over a case-insensitive one when names differ only by case.
    zip_int64_t index = zip_name_locate(m_zip, utf8.constData(), 0);
    if (index < 0)
        index = zip_name_locate(m_zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return QString();
    const char *stored = zip_get_name(m_zip, zip_uint64_t(index), 0);
    return stored ? QString::fromUtf8(stored) : QString();
}

QString ZipArchive::tooLarge(const QString &name, qint64 limit) const
{
    return ExcelMessages::zipPartTooLarge(m_sourceName, name, limit);
}

// A negative limit takes the archive's bound; otherwise the lower of the two, so limit 10 MiB
// under a 1 GiB bound gives 10 MiB.
ZipArchive::Stream::Stream(const ZipArchive &archive, const QString &name, qint64 limit)
    : m_archive(archive), m_name(name),
      m_limit(limit < 0 ? archive.m_entrySizeLimit : qMin(limit, archive.m_entrySizeLimit))
{
    QByteArray utf8 = name.toUtf8();
    zip_int64_t index = zip_name_locate(archive.m_zip, utf8.constData(), 0);
    if (index < 0)
        index = zip_name_locate(archive.m_zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        throw Exception(ExcelMessages::zipPartMissing(archive.m_sourceName, name));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.m_zip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        // Clamping to m_limit + 1 keeps the conversion in range and still makes an oversized
        // header fail: limit 100, header 5000 gives 101, which throws.
        m_declared = qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(m_limit) + 1));
        if (m_declared > m_limit)
            throw Exception(archive.tooLarge(name, m_limit));
        // Inflating stops at the declared size: a part longer than its header says is damaged, and
        // a small file that lies about its size must not inflate to the bound.
        m_sizeKnown = true;
    }
    m_file = zip_fopen_index(archive.m_zip, zip_uint64_t(index), 0);
    if (!m_file)
        throw Exception(ExcelMessages::zipPartUnreadable(archive.m_sourceName, name, zipErrorText(zip_get_error(archive.m_zip))));
}

ZipArchive::Stream::~Stream()
{
    if (m_file)
        zip_fclose(m_file);
}

qint64 ZipArchive::Stream::read(char *buffer, qint64 size)
{
    // One byte more than the bound allows is enough to tell that the entry is too large.
    const qint64 bound = sizeBound();
    // Example: bound 100, 95 read, size 4096 asks for 6; if all 6 arrive the total is 101 and the
    // check below throws.
    const qint64 allowed = qMin(size, bound - m_total + 1);
    if (allowed <= 0)
        throw Exception(beyondBound());
    zip_int64_t got = zip_fread(m_file, buffer, zip_uint64_t(allowed));
    if (got < 0)
        throw Exception(ExcelMessages::zipPartDamaged(m_archive.m_sourceName, m_name, zipErrorText(zip_file_get_error(m_file))));
    m_total += got;
    if (m_total > bound)
        throw Exception(beyondBound());
    return got;
}

QString ZipArchive::Stream::beyondBound() const
{
    // Without a header size the bound was the limit, so the message reports the part as too large
    // rather than as longer than declared.
    if (!m_sizeKnown)
        return m_archive.tooLarge(m_name, m_limit);
    return ExcelMessages::zipPartLongerThanDeclared(m_archive.m_sourceName, m_name, m_declared);
}

QByteArray ZipArchive::read(const QString &name) const
{
    return read(name, m_entrySizeLimit);
}

QByteArray ZipArchive::read(const QString &name, qint64 limit) const
{
    Stream stream(*this, name, limit);
    QByteArray result;
    // The content is never longer than the header says but may be shorter (a forged header), so the
    // declared size decides the first allocation only up to a small size and bounds the growth.
    const qint64 most = stream.sizeBound() + 1;
    // A declared size of 300 gives most 301 and a first buffer of 301 bytes; a declared 0 gives a
    // 1-byte buffer, whose first read returns 0.
    result.resize(qMin(most, qBound(qint64(4096), stream.declaredSize(), qint64(1) << 20)));
    qint64 filled = 0;
    for (;;) {
        // Growth never passes most, which leaves room for the one byte past the bound that lets
        // Stream detect an oversized entry.
        if (filled == result.size())
            result.resize(qMin(most, result.size() * 2));
        qint64 got = stream.read(result.data() + filled, result.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    // Drops the unfilled tail so the result holds only the bytes inflated.
    result.resize(filled);
    return result;
}
