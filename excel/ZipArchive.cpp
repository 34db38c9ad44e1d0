/*
 * Read-only access to a zip package, opened either from a file on disk or from bytes held in
 * memory. Both constructors build a libzip source and pass it to openSource, which opens the
 * archive into m_zip; the destructor discards it. findEntry and read locate a name exactly first
 * and then case-insensitively. read caps each entry at m_entrySizeLimit twice: once by the size in
 * the header and once by the bytes actually decompressed.
 */
#include "ZipArchive.h"

#include "Exception.h"

#include <QFile>
#include <zip.h>

namespace {

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

ZipArchive::ZipArchive(const QString &fileName)
    : m_sourceName(fileName)
{
    QByteArray path = QFile::encodeName(fileName);
    zip_error_t error;
    zip_error_init(&error);
    // Offset 0 with length -1 takes the whole file.
    zip_source_t *source = zip_source_file_create(path.constData(), 0, -1, &error);
    if (!source) {
        QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, reason));
    }
    zip_error_fini(&error);
    openSource(source);
}

// The bytes are kept in m_content because the buffer source refers to them without copying, so
// they must outlive m_zip.
ZipArchive::ZipArchive(QByteArray content, const QString &sourceName)
    : m_sourceName(sourceName), m_content(std::move(content))
{
    zip_error_t error;
    zip_error_init(&error);
    // libzip does not accept a null pointer for an empty buffer.
    static const char empty = 0;
    const char *data = m_content.isEmpty() ? &empty : m_content.constData();
    zip_source_t *source = zip_source_buffer_create(data, zip_uint64_t(m_content.size()), 0, &error);
    if (!source) {
        QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(sourceName, reason));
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
        // The source is freed here because a failed zip_open_from_source does not take ownership
        // of it.
        zip_source_free(source);
        QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw Exception(QStringLiteral("Файл %1 не является архивом книги Excel или повреждён: %2")
                            .arg(m_sourceName, reason));
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive()
{
    // zip_discard closes the archive without writing anything back, which fits ZIP_RDONLY.
    if (m_zip)
        zip_discard(m_zip);
}

QString ZipArchive::findEntry(const QString &name) const
{
    QByteArray utf8 = name.toUtf8();
    // An exact match wins; the case-insensitive search lets "xl/Workbook.xml" find
    // "xl/workbook.xml".
    zip_int64_t index = zip_name_locate(m_zip, utf8.constData(), 0);
    if (index < 0)
        index = zip_name_locate(m_zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return QString();
    const char *stored = zip_get_name(m_zip, zip_uint64_t(index), 0);
    // The stored spelling is returned, so callers can use the name exactly as it appears in the
    // archive.
    return stored ? QString::fromUtf8(stored) : QString();
}

QByteArray ZipArchive::read(const QString &name) const
{
    QByteArray utf8 = name.toUtf8();
    zip_int64_t index = zip_name_locate(m_zip, utf8.constData(), 0);
    if (index < 0)
        index = zip_name_locate(m_zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        throw Exception(QStringLiteral("В файле %1 нет части %2").arg(m_sourceName, name));

    zip_stat_t stat;
    zip_stat_init(&stat);
    qint64 declared = 0;
    // The header size is clamped to limit+1 so that converting it to qint64 cannot overflow, and
    // it still exceeds the limit. With a limit of 100 and a declared 5000, declared becomes 101
    // and the entry is refused.
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        declared = qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(m_entrySizeLimit) + 1));
    // The message is built once because both size checks below throw it.
    const QString tooLarge = QStringLiteral("Часть %2 файла %1 слишком велика: больше %3 байт после распаковки")
                                 .arg(m_sourceName, name).arg(m_entrySizeLimit);
    if (declared > m_entrySizeLimit)
        throw Exception(tooLarge);

    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        throw Exception(QStringLiteral("Не удалось прочитать часть %2 файла %1: %3")
                            .arg(m_sourceName, name, QString::fromUtf8(zip_strerror(m_zip))));

    QByteArray result;
    // The header's size is only a hint: the content may be shorter or (in a forged file) longer.
    result.reserve(qMin<qint64>(declared, 256 << 20));
    char chunk[65536];
    for (;;) {
        zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            QString reason = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw Exception(QStringLiteral("Часть %2 файла %1 повреждена: %3").arg(m_sourceName, name, reason));
        }
        if (got == 0)
            break;
        // The real decompressed total is checked before each append. With a limit of 100, 70 bytes
        // already read and a chunk of 40, the total of 110 is refused.
        if (result.size() + got > m_entrySizeLimit) {
            // The entry is closed before throwing so the handle is not leaked.
            zip_fclose(file);
            throw Exception(tooLarge);
        }
        result.append(chunk, qsizetype(got));
    }
    zip_fclose(file);
    return result;
}
