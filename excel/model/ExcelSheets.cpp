#include "ExcelSheets.h"

#include "ExcelMessages.h"
#include "Exception.h"

#include <algorithm>

namespace {

[[noreturn]] void indexError(int index)
{
    throw Exception(ExcelMessages::listIndexOutOfRange(index));
}

} // namespace

int TExcelSheets::Add(std::unique_ptr<TExcelSheet> AObject)
{
    AObject->FOwner = FOwner;
    FItems.push_back(std::move(AObject));
    return int(FItems.size()) - 1;
}

TExcelSheet *TExcelSheets::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        indexError(Index);
    return FItems[size_t(Index)].get();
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
    auto it = std::find_if(FItems.begin(), FItems.end(), [sheet](const auto &s) { return s.get() == sheet; });
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TExcelSheets::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        indexError(Index);
    FItems.erase(FItems.begin() + Index);
}
