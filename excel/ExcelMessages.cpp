/*
 * Builds the program's Russian user-facing texts about workbook files. Each function fills a fixed
 * template through QString::arg with file, part, sheet, stream or record names and numbers, and
 * returns it. Full sentences start with a capital and name the file. Lowercase fragments such as
 * dataTruncated or sectorPastEnd name no file and fit the detail or reason argument of another
 * message, such as fileDamaged or notAZipWorkbook. fileNotFound and cannotOpenFile return the
 * shared system messages, and zipReason turns archive error codes into reasons.
 */
#include "ExcelMessages.h"

#include "InputFile.h"
#include "SystemMessages.h"

namespace ExcelMessages {

// --- opening a workbook file ---

QString fileNotFound(const QString &fileName)
{
    return fileNotFoundMessage(fileName);
}

QString cannotOpenFile(const QString &fileName, const QString &reason)
{
    return cannotOpenFileMessage(fileName, reason);
}

QString notAWorkbook(const QString &fileName)
{
    return QStringLiteral("Файл «%1» не является книгой Excel (.xlsx или .xls)").arg(fileName);
}

QString cannotShowWorkbook(const QString &fileName)
{
    return QStringLiteral("Не удалось показать книгу «%1»: нет приложения, которое открыло бы её").arg(fileName);
}

// --- the zip package ---

QString notAZipWorkbook(const QString &fileName, const QString &reason)
{
    // reason is inserted unchanged after the colon, for example a zipReason text.
    return QStringLiteral("Файл «%1» не является архивом книги Excel или повреждён: %2").arg(fileName, reason);
}

QString zipReason(int zipCode, int systemCode)
{
    struct Reason
    {
        int code;
        const char16_t *text;
    };
    // The codes of libzip (zip.h), those reading an archive can meet.
    static constexpr Reason reasons[] = {
        {1, u"архивы из нескольких томов не поддерживаются"},
        {4, u"ошибка перехода к позиции в файле"},
        {5, u"ошибка чтения"},
        {7, u"данные повреждены (ошибка контрольной суммы)"},
        {9, u"нет такой части"},
        {11, u"файл не открывается"},
        {13, u"данные повреждены (ошибка распаковки)"},
        {14, u"недостаточно памяти"},
        {16, u"способ сжатия не поддерживается"},
        {17, u"файл обрывается раньше времени"},
        {18, u"недопустимый аргумент"},
        {19, u"не является архивом zip"},
        {20, u"внутренняя ошибка"},
        {21, u"архив zip противоречив"},
        {24, u"способ шифрования не поддерживается"},
        {26, u"архив зашифрован, пароль не задан"},
        {27, u"неверный пароль"},
        {28, u"операция не поддерживается"},
        {29, u"ресурс занят"},
        {30, u"ошибка определения позиции в файле"},
        {31, u"сжатые данные повреждены"},
    };
    // The generic text with the number is the fallback for a code the table lacks; a listed code
    // replaces it, so 5 gives "ошибка чтения".
    QString text = QStringLiteral("ошибка архива %1").arg(zipCode);
    // The whole table is scanned; the codes are unique, so at most one entry matches.
    for (const Reason &reason : reasons)
        if (reason.code == zipCode)
            text = QString::fromUtf16(reason.text);
    // A nonzero systemCode appends the system's text after a colon; with 0 nothing is added, so
    // zipReason(99, 0) is "ошибка архива 99".
    if (systemCode != 0)
        text += QStringLiteral(": ") + systemErrorText(systemCode);
    return text;
}

QString zipPartTooLarge(const QString &fileName, const QString &part, qint64 limit)
{
    // The two-argument arg fills %1 with fileName and %2 with part by marker number, not by place
    // in the text; the following arg(limit) then takes the lowest marker left, %3.
    return QStringLiteral("Часть %2 файла «%1» слишком велика: больше %3 байт после распаковки")
        .arg(fileName, part).arg(limit);
}

QString zipPartMissing(const QString &fileName, const QString &part)
{
    return QStringLiteral("В файле «%1» нет части %2").arg(fileName, part);
}

QString zipPartUnreadable(const QString &fileName, const QString &part, const QString &reason)
{
    return QStringLiteral("Не удалось прочитать часть %2 файла «%1»: %3").arg(fileName, part, reason);
}

QString zipPartDamaged(const QString &fileName, const QString &part, const QString &reason)
{
    return QStringLiteral("Часть %2 файла «%1» повреждена: %3").arg(fileName, part, reason);
}

QString zipPartLongerThanDeclared(const QString &fileName, const QString &part, qint64 declared)
{
    return QStringLiteral("Часть %2 файла «%1» повреждена: она длиннее %3 байт, указанных в её заголовке")
        .arg(fileName, part).arg(declared);
}

// --- a damaged binary file ---

QString fileDamaged(const QString &fileName, const QString &detail, const QString &sheet, const QString &record,
                    qsizetype offset)
{
    // The location is built step by step: the file, then the sheet, then the record with its
    // offset, then the detail after a colon.
    QString where = QStringLiteral("Файл «%1» повреждён").arg(fileName);
    // A null QString leaves the sheet out, but an empty non-null one still adds ", лист «»".
    if (!sheet.isNull())
        where += QStringLiteral(", лист «%1»").arg(sheet);
    // offset appears only together with a record name. Example: with record "ROW", offset 120 and
    // a null sheet, the text is "Файл «a.xls» повреждён, запись ROW по смещению 120: " followed by
    // detail.
    if (!record.isEmpty())
        where += QStringLiteral(", запись %1 по смещению %2").arg(record).arg(offset);
    return where + QStringLiteral(": ") + detail;
}

QString dataTruncated()
{
    return QStringLiteral("данные обрываются раньше, чем заканчиваются поля");
}

// --- the compound file ---

QString notACompoundFile(const QString &fileName)
{
    return QStringLiteral("Файл «%1» не является составным файлом: нет его сигнатуры").arg(fileName);
}

QString streamMissing(const QString &fileName, const QString &stream)
{
    return QStringLiteral("В файле «%1» нет потока «%2»").arg(fileName, stream);
}

QString sectorPastEnd(quint32 sector)
{
    // The compound-file fragments from here to streamTruncated name no file, so fileDamaged or
    // another message must supply it; sector numbers are printed in decimal.
    return QStringLiteral("сектор %1 лежит за концом файла").arg(sector);
}

QString chainLeavesTable(quint32 sector)
{
    return QStringLiteral("цепочка секторов ведёт к сектору %1 вне таблицы размещения").arg(sector);
}

QString chainLoops()
{
    return QStringLiteral("цепочка секторов замкнута в кольцо");
}

QString badSectorSize()
{
    return QStringLiteral("неверный размер сектора в заголовке составного файла");
}

QString compoundHeaderTruncated()
{
    return QStringLiteral("заголовок составного файла обрывается");
}

QString allocationTableTooLarge()
{
    return QStringLiteral("таблица размещения объявлена больше самого файла");
}

QString noRootEntry()
{
    return QStringLiteral("в каталоге составного файла нет корневого элемента");
}

QString badDirectoryEntry()
{
    return QStringLiteral("каталог составного файла ссылается на несуществующий или повторный элемент");
}

QString compoundDirectoryTruncated()
{
    return QStringLiteral("заголовок или каталог составного файла обрывается");
}

QString miniSectorPastEnd(quint32 sector)
{
    return QStringLiteral("мини-сектор %1 лежит за концом мини-потока").arg(sector);
}

QString streamLongerThanFile(const QString &stream)
{
    return QStringLiteral("поток «%1» объявлен длиннее самого файла").arg(stream);
}

QString streamTruncated(const QString &stream)
{
    return QStringLiteral("поток «%1» обрывается").arg(stream);
}

// --- the .xls workbook ---

QString xlsCannotOpen(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Файл «%1» не открывается: %2").arg(fileName, reason);
}

QString xlsTooLarge(const QString &fileName, qint64 size)
{
    // size is appended as a plain decimal count of bytes.
    return QStringLiteral("Файл «%1» слишком велик для книги Excel (%2 байт)").arg(fileName).arg(size);
}

QString xlsUnreadable(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Файл «%1» не читается: %2").arg(fileName, reason);
}

QString notAnXlsWorkbook(const QString &fileName)
{
    return QStringLiteral("Файл «%1» не является книгой Excel 97-2003: у него нет заголовка составного файла").arg(fileName);
}

QString noWorkbookStream(const QString &fileName)
{
    return QStringLiteral("Файл «%1» не является книгой Excel: в составном файле нет потока Workbook").arg(fileName);
}

QString passwordProtected(const QString &fileName)
{
    return QStringLiteral("Файл «%1» защищён паролем: снимите защиту паролем в табличном редакторе и сохраните книгу заново")
        .arg(fileName);
}

QString oldXlsFormat(const QString &fileName)
{
    return QStringLiteral("Файл «%1» записан в формате Excel 2.x-4.0, который не поддерживается: сохраните его в формате Excel 97-2003 или .xlsx").arg(fileName);
}

QString unknownXlsVersion(const QString &fileName, int version)
{
    // version goes in as lowercase hexadecimal without padding after "0x", so 255 gives "BOF
    // 0xff"; both texts go through one two-argument arg.
    return QStringLiteral("Файл «%1» записан в неизвестной версии формата Excel (BOF 0x%2): поддерживаются Excel 5.0-2003")
        .arg(fileName, QString::number(version, 16));
}

QString xlsNoSheetNumber(const QString &fileName, int number, qsizetype count)
{
    // number and count go through separate args, so number 3 with count 2 reads "листов: 2".
    return QStringLiteral("В файле «%1» нет листа с номером %2 (листов: %3)").arg(fileName).arg(number).arg(count);
}

QString offsetPastStream(qsizetype offset, qsizetype size)
{
    // The stream-structure fragments from here on carry only offsets and sizes, both in decimal,
    // and no file name.
    return QStringLiteral("смещение %1 лежит за концом потока книги (%2 байт)").arg(offset).arg(size);
}

QString recordHeaderTruncated(qsizetype offset)
{
    return QStringLiteral("заголовок записи по смещению %1 обрывается концом потока").arg(offset);
}

QString recordTruncated(const QString &record, qsizetype offset)
{
    return QStringLiteral("запись %1 по смещению %2 обрывается концом потока").arg(record).arg(offset);
}

QString continueTruncated(qsizetype offset)
{
    return QStringLiteral("запись CONTINUE по смещению %1 обрывается концом потока").arg(offset);
}

QString workbookStreamEmpty()
{
    return QStringLiteral("поток книги пуст");
}

QString streamWithoutBof()
{
    return QStringLiteral("поток книги начинается не с записи BOF");
}

QString streamWithoutGlobals()
{
    return QStringLiteral("поток книги начинается не с общей части книги");
}

QString sheetPastStream()
{
    return QStringLiteral("лист начинается за концом потока книги");
}

QString sheetWithoutBof()
{
    return QStringLiteral("лист начинается не с записи BOF");
}

QString sheetNotWorksheet()
{
    return QStringLiteral("на месте листа записан не рабочий лист");
}

QString columnOutsideSheet(int column, int maxColumns)
{
    return QStringLiteral("столбец %1 лежит за пределами листа (не больше %2 столбцов)").arg(column).arg(maxColumns);
}

QString badMergedRange(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    // Four chained args fill %1 to %4 in turn: the rows first, then the columns.
    return QStringLiteral("неверный объединённый диапазон: строки %1-%2, столбцы %3-%4")
        .arg(firstRow).arg(lastRow).arg(firstColumn).arg(lastColumn);
}

QString recordLengthMismatch(qsizetype length)
{
    return QStringLiteral("длина записи %1 не соответствует списку ячеек").arg(length);
}

QString columnRangeMismatch(int firstColumn, int lastColumn, int count)
{
    return QStringLiteral("диапазон столбцов %1-%2 не соответствует %3 ячейкам записи").arg(firstColumn).arg(lastColumn).arg(count);
}

QString badColumnRange(int firstColumn, int lastColumn)
{
    return QStringLiteral("неверный диапазон столбцов %1-%2").arg(firstColumn).arg(lastColumn);
}

QString codePageUnsupported(int codePage)
{
    // codePage is printed in decimal.
    return QStringLiteral("кодовая страница %1 не поддерживается").arg(codePage);
}

// --- the .xlsx workbook ---

QString partContext(const QString &fileName, const QString &part)
{
    // Returns a prefix without a full stop, of the kind the context argument of badXml,
    // outOfMemory, tooManyCells and the reference messages takes.
    return QStringLiteral("Файл «%1», часть %2").arg(fileName, part);
}

QString sheetContext(const QString &fileName, const QString &sheet)
{
    return QStringLiteral("Книга «%1», лист «%2»").arg(fileName, sheet);
}

QString badXml(const QString &context, qint64 offset, const QString &description)
{
    // The context comes first, then offset and description fill the position and the parentheses
    // in turn.
    return QStringLiteral("%1: неверный XML в позиции %2 (%3)").arg(context).arg(offset).arg(description);
}

QString noWorkbookPart(const QString &fileName, const QString &part)
{
    return QStringLiteral("Файл «%1» не является книгой Excel: в архиве нет части %2").arg(fileName, part);
}

QString partNotWorkbook(const QString &fileName, const QString &part)
{
    return QStringLiteral("Файл «%1» не является книгой Excel: часть %2 не описывает книгу").arg(fileName, part);
}

QString sheetPartMissing(const QString &fileName, const QString &sheet)
{
    return QStringLiteral("Книга «%1» повреждена: для листа «%2» не найдена его часть").arg(fileName, sheet);
}

QString tooManySharedStrings(const QString &fileName, const QString &part, qint64 limit)
{
    return QStringLiteral("Файл «%1»: в части %2 больше %3 строк").arg(fileName, part).arg(limit);
}

QString outOfMemory(const QString &context)
{
    return QStringLiteral("%1: недостаточно памяти для чтения листа").arg(context);
}

QString tooManyCells(const QString &context, qint64 limit)
{
    return QStringLiteral("%1: больше %2 ячеек, лист слишком велик для чтения").arg(context).arg(limit);
}

QString badCellReference(const QString &context, const QString &text)
{
    return QStringLiteral("%1: неверная ссылка на ячейку «%2»").arg(context, text);
}

QString badRowReference(const QString &context, const QString &text)
{
    return QStringLiteral("%1: неверная ссылка на строку «%2»").arg(context, text);
}

QString badMergeReference(const QString &context, const QString &text)
{
    return QStringLiteral("%1: неверная ссылка на объединённые ячейки «%2»").arg(context, text);
}

QString pastLastColumn()
{
    // Returns a parenthesised fragment that carries no file or sheet name.
    return QStringLiteral("(после XFD)");
}

QString pastLastRow()
{
    return QStringLiteral("(после 1048576)");
}

// --- the spreadsheet service ---

QString applicationQuit()
{
    return QStringLiteral("Приложение для чтения книг уже завершено");
}

QString newWorkbookName(int number)
{
    // number is appended with no space, so 2 gives "Книга2".
    return QStringLiteral("Книга%1").arg(number);
}

QString newSheetName()
{
    return QStringLiteral("Лист1");
}

QString workbookClosed(const QString &fileName)
{
    return QStringLiteral("Книга «%1» закрыта").arg(fileName);
}

QString noSheetNumber(const QString &fileName, int number)
{
    return QStringLiteral("В книге «%1» нет листа с номером %2").arg(fileName).arg(number);
}

QString noSheetNamed(const QString &fileName, const QString &sheet)
{
    return QStringLiteral("В книге «%1» нет листа «%2»").arg(fileName, sheet);
}

QString cellOutsideSheet(int row, int column, const QString &sheet)
{
    // row comes before column in the text.
    return QStringLiteral("Ячейка (%1, %2) вне листа «%3»").arg(row).arg(column).arg(sheet);
}

// --- the row model ---

QString documentNotDefined()
{
    return QStringLiteral("Документ не определен");
}

QString cellReadError(int column, int row)
{
    // column comes first, labelled i, and row second, labelled j; cellReadErrorShort keeps only
    // that labelled pair.
    return QStringLiteral("Ошибка чтения данных: колонка i %1 строка j %2").arg(column).arg(row);
}

QString cellReadErrorShort(int column, int row)
{
    return QStringLiteral("i %1 j %2").arg(column).arg(row);
}

QString sheetNotFound(const QString &sheet, const QString &fileName)
{
    return QStringLiteral("Лист «%1» не найден в книге «%2»").arg(sheet, fileName);
}

QString sheetTooLarge(const QString &sheet, const QString &fileName, int rows, int columns, qint64 maxCells)
{
    // Two adjacent literals form one template: sheet and fileName fill %1 and %2, then rows,
    // columns and maxCells fill %3 to %5 in turn.
    return QStringLiteral("Лист «%1» книги «%2» слишком велик для чтения: %3 строк × %4 столбцов, "
                          "допустимо не более %5 ячеек")
        .arg(sheet, fileName)
        .arg(rows).arg(columns).arg(maxCells);
}

QString listIndexOutOfRange(int index)
{
    return QStringLiteral("Индекс списка за пределами диапазона (%1)").arg(index);
}

QString workbookNotOpen(const QString &what)
{
    // what is inserted after "нельзя узнать" as the object of the sentence, for example
    // askedSheetNames' "её листы".
    return QStringLiteral("Книга не открыта: нельзя узнать %1").arg(what);
}

QString askedMergeArea(const QString &cell, const QString &sheet)
{
    // Returns a lowercase phrase without a full stop that reads as an object after "нельзя узнать"
    // in workbookNotOpen.
    return QStringLiteral("объединение ячейки %1 листа «%2»").arg(cell, sheet);
}

QString askedSheetNames()
{
    return QStringLiteral("её листы");
}

}
