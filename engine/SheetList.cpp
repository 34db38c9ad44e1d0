#include "SheetList.h"

#include "ExcelBook.h"

QStringList workbookSheetNames(const QString &fileName)
{
    TExcelBook book;
    book.SetFileName(fileName);
    bool bookIsOpen = false;
    Variant workbook = book.Open(bookIsOpen);
    QStringList names;
    try {
        names = WorksheetNames(workbook);
    } catch (...) {
        if (!bookIsOpen)
            book.Close(workbook);
        throw;
    }
    if (!bookIsOpen)
        book.Close(workbook);
    return names;
}
