#include "SheetList.h"

#include "ExcelReader.h"

QStringList workbookSheetNames(const QString &fileName)
{
    TExcelBook book;
    book.SetFileName(fileName);
    bool bookIsOpen = false;
    Variant workbook = book.Open(bookIsOpen);
    QStringList names;
    try {
        names = workbookOf(workbook)->worksheetNames();
    } catch (...) {
        if (!bookIsOpen)
            book.Close(workbook);
        throw;
    }
    if (!bookIsOpen)
        book.Close(workbook);
    return names;
}
