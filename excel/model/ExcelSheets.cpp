/*
 * Implements the owning sheet list of a book: Add gives each sheet the list's book as owner, and
 * Items and Delete check the index first, throwing the same out-of-range Exception for both.
 */
#include "ExcelSheets.h"

#include "ExcelMessages.h"
#include "Exception.h"

namespace {

[[noreturn]] void indexError(int index)
{
    throw Exception(ExcelMessages::listIndexOutOfRange(index));
}

} // namespace

int TExcelSheets::Add(std::unique_ptr<TExcelSheet> AObject)
{
    AObject->FOwner = FOwner;
    FItems.append(std::move(AObject));
    // The new sheet is always last, so its index is the count less one; deleting an earlier sheet
    // shifts it down.
    return FItems.count() - 1;
}

TExcelSheet *TExcelSheets::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        indexError(Index);
    return FItems.at(Index);
}

TExcelSheet *TExcelSheets::ItemByName(const QString &aName) const
{
    for (const auto &sheet : FItems) {
        if (sheet->Name() == aName)
            return sheet.get();
    }
    return nullptr;
}

int TExcelSheets::IndexOf(const TExcelSheet *sheet) const
{
    return FItems.indexOf(sheet);
}

void TExcelSheets::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        indexError(Index);
    FItems.take(Index);
}
