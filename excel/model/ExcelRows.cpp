#include "ExcelRows.h"

#include "ExcelMessages.h"
#include "Exception.h"

#include <algorithm>

namespace {

[[noreturn]] void indexError(int index)
{
    throw Exception(ExcelMessages::listIndexOutOfRange(index));
}

} // namespace

int TExcelRows::Add(std::unique_ptr<TExcelRow> AObject)
{
    FItems.push_back(std::move(AObject));
    return int(FItems.size()) - 1;
}

TExcelRow *TExcelRows::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        indexError(Index);
    return FItems[size_t(Index)].get();
}

int TExcelRows::IndexOf(const TExcelRow *row) const
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [row](const auto &r) { return r.get() == row; });
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TExcelRows::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        indexError(Index);
    FItems.erase(FItems.begin() + Index);
}

void TExcelRows::DeleteEmptyColumns()
{
    if (FItems.empty())
        return;
    int c = 0;
    while (size_t(c) < FItems.front()->Values().size()) {
        bool empty = true;
        for (const auto &row : FItems) {
            if (!row->ValueIsEmpty(c)) {
                empty = false;
                break;
            }
        }
        if (!empty) {
            ++c;
            continue;
        }
        for (const auto &row : FItems)
            row->DeleteColumn(c);
    }
}
