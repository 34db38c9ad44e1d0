#pragma once

#include "ExcelSheet.h"
#include "OwnedList.h"

#include <QString>
#include <memory>

class TExcelBook;

// The sheets of a book, in workbook order; owns them.
class TExcelSheets
{
public:
    explicit TExcelSheets(TExcelBook *owner) : FOwner(owner) {}
    TExcelSheets(const TExcelSheets &) = delete;
    TExcelSheets &operator=(const TExcelSheets &) = delete;

    // Appends the sheet, makes the list's book its owner and returns its index.
    int Add(std::unique_ptr<TExcelSheet> AObject);
    // The sheet at Index; throws Exception for an index outside the list.
    TExcelSheet *Items(int Index) const;
    int Count() const { return FItems.count(); }
    // The first sheet whose Name equals aName exactly (case-sensitive); null when there is none.
    TExcelSheet *ItemByName(const QString &aName) const;
    // The index of the sheet, or -1.
    int IndexOf(const TExcelSheet *sheet) const;
    // Removes and frees the sheet at Index; throws Exception for an index outside the list.
    void Delete(int Index);
    // Removes and frees every sheet.
    void Clear() { FItems.clear(); }
    TExcelBook *Owner() const { return FOwner; }

private:
    OwnedList<TExcelSheet> FItems;
    TExcelBook *FOwner;
};
