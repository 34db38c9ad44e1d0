/*
 * Turns the reasons for failed file operations into Russian texts through one table of errno
 * values. systemErrorText looks a number up directly. translatedSystemText works backwards,
 * comparing a text against strerror of each table entry. fileErrorText takes a Qt file device's
 * errorString, handles Qt's own wording for a folder, and passes the rest to translatedSystemText.
 * A reason outside the table keeps the system's wording.
 */
#include "SystemMessages.h"

#include <QFileDevice>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

struct Reason
{
    int errorNumber;
    const char16_t *text;
};

// Only values a file operation meets; ENOTSUP and EOPNOTSUPP are one value on Linux.
constexpr Reason reasons[] = {
    {EPERM, u"операция не разрешена"},
    {ENOENT, u"нет такого файла или папки"},
    {EIO, u"ошибка ввода-вывода"},
    {ENXIO, u"нет такого устройства или адреса"},
    {EBADF, u"неверный дескриптор файла"},
    {EAGAIN, u"ресурс временно недоступен"},
    {ENOMEM, u"недостаточно памяти"},
    {EACCES, u"доступ запрещён"},
    {EBUSY, u"устройство или ресурс заняты"},
    {EEXIST, u"файл уже существует"},
    {EXDEV, u"перенос между файловыми системами невозможен"},
    {ENODEV, u"нет такого устройства"},
    {ENOTDIR, u"часть пути не является папкой"},
    {EISDIR, u"это папка"},
    {EINVAL, u"недопустимый аргумент"},
    {ENFILE, u"в системе открыто слишком много файлов"},
    {EMFILE, u"открыто слишком много файлов"},
    {ETXTBSY, u"файл занят"},
    {EFBIG, u"файл слишком велик"},
    {ENOSPC, u"на диске нет места"},
    {ESPIPE, u"файл не допускает перехода к позиции"},
    {EROFS, u"файловая система только для чтения"},
    {EMLINK, u"слишком много ссылок"},
    {EPIPE, u"читающая сторона канала закрыта"},
    {ENAMETOOLONG, u"слишком длинное имя файла"},
    {ELOOP, u"слишком много уровней символьных ссылок"},
    {ENOTEMPTY, u"папка не пуста"},
    {EOVERFLOW, u"значение слишком велико"},
    {ENOTSUP, u"операция не поддерживается"},
    {EDQUOT, u"превышена дисковая квота"},
    {ESTALE, u"устаревший дескриптор файла"},
    {EINTR, u"операция прервана"},
    {ETIMEDOUT, u"время ожидания истекло"},
};

} // namespace

// A linear search of the table; a number not in it gives strerror's text for it, decoded with the
// local 8-bit encoding.
QString systemErrorText(int errorNumber)
{
    for (const Reason &reason : reasons)
        if (reason.errorNumber == errorNumber)
            return QString::fromUtf16(reason.text);
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString translatedSystemText(const QString &text)
{
    // Matches only a text exactly equal to strerror as the process currently words it, so a text
    // with anything added around it comes back unchanged.
    for (const Reason &reason : reasons)
        if (text == QString::fromLocal8Bit(std::strerror(reason.errorNumber)))
            return QString::fromUtf16(reason.text);
    return text;
}

QString fileErrorText(const QFileDevice &file)
{
    // Qt words most failures with the system's text, and a directory opened as a file with its own.
    const QString text = file.errorString();
    // Qt's own English wording for this case, which strerror never produces, so it is caught
    // before the table comparison.
    if (text == QLatin1String("file to open is a directory"))
        return systemErrorText(EISDIR);
    return translatedSystemText(text);
}
