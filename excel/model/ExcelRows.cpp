/*
 * Owns the rows of one sheet in an OwnedList. Items and Delete check the index and throw for one
 * outside the list. DeleteEmptyColumns removes from every row each column that is empty in all
 * rows.
 */
#include "ExcelRows.h"

#include "ExcelMessages.h"
#include "Exception.h"

namespace {

[[noreturn]] void indexError(int index)
{
    throw Exception(ExcelMessages::listIndexOutOfRange(index));
}

} // namespace

int TExcelRows::Add(std::unique_ptr<TExcelRow> AObject)
{
    FItems.append(std::move(AObject));
    // The new row is last, so its index is the count minus one.
    return FItems.count() - 1;
}

TExcelRow *TExcelRows::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        indexError(Index);
    return FItems.at(Index);
}

int TExcelRows::IndexOf(const TExcelRow *row) const
{
    return FItems.indexOf(row);
}

void TExcelRows::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        indexError(Index);
    FItems.take(Index);
}

void TExcelRows::DeleteEmptyColumns()
{
    if (FItems.empty())
        return;
    int c = 0;
    // The first row's size is the bound, because every row loses each deleted column. c moves on
    // only when a column is kept, since a deletion brings the next column to c. For example, the
    // columns [empty, x, empty] delete column 0, keep x at c = 0, then delete the last column and
    // stop at size 1.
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
