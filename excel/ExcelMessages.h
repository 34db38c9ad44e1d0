#pragma once

#include <QString>
#include <QtGlobal>

// Every text the workbook reader shows to the user, for all three of its layers: each function gives
// one message, with its fixed text in the comment above it. Texts that end in a detail ("повреждён: %2")
// take the detail from another function here.
namespace ExcelMessages {

// --- opening a workbook file ---

// "Файл %1 не найден"
QString fileNotFound(const QString &fileName);
// "Не удалось открыть файл «%1»: %2" (the system's reason)
QString cannotOpenFile(const QString &fileName, const QString &reason);
// "Файл «%1» не является книгой Excel (.xlsx или .xls)"
QString notAWorkbook(const QString &fileName);
// "Не удалось показать книгу «%1»: нет приложения, которое открыло бы её"
QString cannotShowWorkbook(const QString &fileName);

// --- the zip package ---

// "Файл «%1» не является архивом книги Excel или повреждён: %2" (the archive library's reason)
QString notAZipWorkbook(const QString &fileName, const QString &reason);
// The archive library's reason for a failure: its error code zipCode, with systemCode the errno it
// carries (0 for none). "не является архивом zip", "данные повреждены (ошибка контрольной суммы)", ...
QString zipReason(int zipCode, int systemCode);
// "Часть %2 файла «%1» слишком велика: больше %3 байт после распаковки"
QString zipPartTooLarge(const QString &fileName, const QString &part, qint64 limit);
// "В файле «%1» нет части %2"
QString zipPartMissing(const QString &fileName, const QString &part);
// "Не удалось прочитать часть %2 файла «%1»: %3"
QString zipPartUnreadable(const QString &fileName, const QString &part, const QString &reason);
// "Часть %2 файла «%1» повреждена: %3"
QString zipPartDamaged(const QString &fileName, const QString &part, const QString &reason);
// "Часть %2 файла «%1» повреждена: она длиннее %3 байт, указанных в её заголовке"
QString zipPartLongerThanDeclared(const QString &fileName, const QString &part, qint64 declared);

// --- a damaged binary file (compound file, BIFF stream) ---

// "Файл «%1» повреждён", then ", лист «%2»" for a sheet that is not null, then ", запись %3 по смещению
// %4" for a record that is not empty, then ": " and the detail.
QString fileDamaged(const QString &fileName, const QString &detail, const QString &sheet = QString(),
                    const QString &record = QString(), qsizetype offset = 0);
// "данные обрываются раньше, чем заканчиваются поля"
QString dataTruncated();

// --- the compound file (details of fileDamaged unless said otherwise) ---

// "Файл «%1» не является составным файлом: нет его сигнатуры" (whole message)
QString notACompoundFile(const QString &fileName);
// "В файле «%1» нет потока «%2»" (whole message)
QString streamMissing(const QString &fileName, const QString &stream);
// "сектор %1 лежит за концом файла"
QString sectorPastEnd(quint32 sector);
// "цепочка секторов ведёт к сектору %1 вне таблицы размещения"
QString chainLeavesTable(quint32 sector);
// "цепочка секторов замкнута в кольцо"
QString chainLoops();
// "неверный размер сектора в заголовке составного файла"
QString badSectorSize();
// "заголовок составного файла обрывается"
QString compoundHeaderTruncated();
// "таблица размещения объявлена больше самого файла"
QString allocationTableTooLarge();
// "в каталоге составного файла нет корневого элемента"
QString noRootEntry();
// "каталог составного файла ссылается на несуществующий или повторный элемент"
QString badDirectoryEntry();
// "заголовок или каталог составного файла обрывается"
QString compoundDirectoryTruncated();
// "мини-сектор %1 лежит за концом мини-потока"
QString miniSectorPastEnd(quint32 sector);
// "поток «%1» объявлен длиннее самого файла"
QString streamLongerThanFile(const QString &stream);
// "поток «%1» обрывается"
QString streamTruncated(const QString &stream);

// --- the .xls workbook (details of fileDamaged unless said otherwise) ---

// "Файл «%1» не открывается: %2" (whole message)
QString xlsCannotOpen(const QString &fileName, const QString &reason);
// "Файл «%1» слишком велик для книги Excel (%2 байт)" (whole message)
QString xlsTooLarge(const QString &fileName, qint64 size);
// "Файл «%1» не читается: %2" (whole message)
QString xlsUnreadable(const QString &fileName, const QString &reason);
// "Файл «%1» не является книгой Excel 97-2003: у него нет заголовка составного файла" (whole message)
QString notAnXlsWorkbook(const QString &fileName);
// "Файл «%1» не является книгой Excel: в составном файле нет потока Workbook" (whole message)
QString noWorkbookStream(const QString &fileName);
// "Файл «%1» защищён паролем: снимите защиту паролем в табличном редакторе и сохраните книгу заново"
// (whole message)
QString passwordProtected(const QString &fileName);
// "Файл «%1» записан в формате Excel 2.x-4.0, который не поддерживается: сохраните его в формате
// Excel 97-2003 или .xlsx" (whole message)
QString oldXlsFormat(const QString &fileName);
// "Файл «%1» записан в неизвестной версии формата Excel (BOF 0x%2): поддерживаются Excel 5.0-2003"
// (whole message; the version in lower-case hexadecimal)
QString unknownXlsVersion(const QString &fileName, int version);
// "В файле «%1» нет листа с номером %2 (листов: %3)" (whole message; the number is 1-based)
QString xlsNoSheetNumber(const QString &fileName, int number, qsizetype count);
// "смещение %1 лежит за концом потока книги (%2 байт)"
QString offsetPastStream(qsizetype offset, qsizetype size);
// "заголовок записи по смещению %1 обрывается концом потока"
QString recordHeaderTruncated(qsizetype offset);
// "запись %1 по смещению %2 обрывается концом потока"
QString recordTruncated(const QString &record, qsizetype offset);
// "запись CONTINUE по смещению %1 обрывается концом потока"
QString continueTruncated(qsizetype offset);
// "поток книги пуст"
QString workbookStreamEmpty();
// "поток книги начинается не с записи BOF"
QString streamWithoutBof();
// "поток книги начинается не с общей части книги"
QString streamWithoutGlobals();
// "лист начинается за концом потока книги"
QString sheetPastStream();
// "лист начинается не с записи BOF"
QString sheetWithoutBof();
// "на месте листа записан не рабочий лист"
QString sheetNotWorksheet();
// "столбец %1 лежит за пределами листа (не больше %2 столбцов)" (1-based column)
QString columnOutsideSheet(int column, int maxColumns);
// "неверный объединённый диапазон: строки %1-%2, столбцы %3-%4" (1-based)
QString badMergedRange(int firstRow, int lastRow, int firstColumn, int lastColumn);
// "длина записи %1 не соответствует списку ячеек"
QString recordLengthMismatch(qsizetype length);
// "диапазон столбцов %1-%2 не соответствует %3 ячейкам записи" (1-based columns)
QString columnRangeMismatch(int firstColumn, int lastColumn, int count);
// "неверный диапазон столбцов %1-%2" (1-based)
QString badColumnRange(int firstColumn, int lastColumn);
// "кодовая страница %1 не поддерживается"
QString codePageUnsupported(int codePage);

// --- the .xlsx workbook ---

// "Файл «%1», часть %2": where a part's message begins.
QString partContext(const QString &fileName, const QString &part);
// "Книга «%1», лист «%2»": where a sheet's message begins.
QString sheetContext(const QString &fileName, const QString &sheet);
// "%1: неверный XML в позиции %2 (%3)" (context, byte offset, the parser's description)
QString badXml(const QString &context, qint64 offset, const QString &description);
// "Файл «%1» не является книгой Excel: в архиве нет части %2"
QString noWorkbookPart(const QString &fileName, const QString &part);
// "Файл «%1» не является книгой Excel: часть %2 не описывает книгу"
QString partNotWorkbook(const QString &fileName, const QString &part);
// "Книга «%1» повреждена: для листа «%2» не найдена его часть"
QString sheetPartMissing(const QString &fileName, const QString &sheet);
// "Файл «%1»: в части %2 больше %3 строк"
QString tooManySharedStrings(const QString &fileName, const QString &part, qint64 limit);
// "%1: недостаточно памяти для чтения листа"
QString outOfMemory(const QString &context);
// "%1: больше %2 ячеек, лист слишком велик для чтения"
QString tooManyCells(const QString &context, qint64 limit);
// "%1: неверная ссылка на ячейку «%2»"
QString badCellReference(const QString &context, const QString &text);
// "%1: неверная ссылка на строку «%2»"
QString badRowReference(const QString &context, const QString &text);
// "%1: неверная ссылка на объединённые ячейки «%2»"
QString badMergeReference(const QString &context, const QString &text);
// "(после XFD)": stands for a cell reference past the last column.
QString pastLastColumn();
// "(после 1048576)": stands for a row reference past the last row.
QString pastLastRow();

// --- the spreadsheet service ---

// "Приложение для чтения книг уже завершено"
QString applicationQuit();
// "Книга%1": the name of the n-th new workbook.
QString newWorkbookName(int number);
// "Лист1": the one sheet of a new workbook.
QString newSheetName();
// "Книга «%1» закрыта"
QString workbookClosed(const QString &fileName);
// "В книге «%1» нет листа с номером %2" (1-based)
QString noSheetNumber(const QString &fileName, int number);
// "В книге «%1» нет листа «%2»"
QString noSheetNamed(const QString &fileName, const QString &sheet);
// "Ячейка (%1, %2) вне листа «%3»" (row, then column)
QString cellOutsideSheet(int row, int column, const QString &sheet);

// --- the row model ---

// "Документ не определен"
QString documentNotDefined();
// "Ошибка чтения данных: колонка i %1 строка j %2" (column, then row), for sheets read keeping hidden columns.
QString cellReadError(int column, int row);
// "i %1 j %2" (column, then row), for sheets read without hidden columns.
QString cellReadErrorShort(int column, int row);
// "Лист «%1» не найден в книге «%2»"
QString sheetNotFound(const QString &sheet, const QString &fileName);
// "Лист «%1» книги «%2» слишком велик для чтения: %3 строк × %4 столбцов, допустимо не более %5 ячеек"
QString sheetTooLarge(const QString &sheet, const QString &fileName, int rows, int columns, qint64 maxCells);
// "Индекс списка за пределами диапазона (%1)"
QString listIndexOutOfRange(int index);
// "Книга не открыта: нельзя узнать %1" (what was asked, one of the two below)
QString workbookNotOpen(const QString &what);
// "объединение ячейки %1 листа «%2»" (the cell's address, "B14")
QString askedMergeArea(const QString &cell, const QString &sheet);
// "её листы"
QString askedSheetNames();

}
