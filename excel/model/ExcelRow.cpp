/*
 * Implements the queries of one model row over its value vector. Each emptiness test goes through
 * IsEmptyCellValue and each text through CleanCellText, so all of them share one rule. An index
 * outside the values never throws: it reads as empty text, as empty, or as not a number.
 */
#include "ExcelRow.h"

#include "CellValueText.h"
#include "CommonUtils.h"

TExcelRow::TExcelRow(int rowIndex, int valueCount)
    : FRowIndex(rowIndex), FValues(size_t(qMax(valueCount, 0)))
{
}

Variant TExcelRow::CellText(int ColIndex, const RegionalSettings &regional) const
{
    if (ColIndex < 0 || size_t(ColIndex) >= FValues.size())
        return Variant(QString());
    // Cleaning uses the regional settings given, so the same number can read differently under
    // other settings.
    return Variant(CleanCellText(FValues[size_t(ColIndex)], regional));
}

int TExcelRow::FiledValuesCount(PIntegerArray FilledColumnIndexes) const
{
    // The list is emptied even when the count turns out to be 0.
    if (FilledColumnIndexes)
        FilledColumnIndexes->clear();
    int count = 0;
    for (size_t i = 0; i < FValues.size(); ++i) {
        if (IsEmptyCellValue(FValues[i]))
            continue;
        ++count;
        if (FilledColumnIndexes)
            FilledColumnIndexes->push_back(std::int32_t(i));
    }
    return count;
}

bool TExcelRow::ValuesIsEmpty() const
{
    for (const Variant &value : FValues) {
        if (!IsEmptyCellValue(value))
            return false;
    }
    return true;
}

bool TExcelRow::ValueIsEmpty(int ColIndex) const
{
    if (ColIndex < 0 || size_t(ColIndex) >= FValues.size())
        return true;
    return IsEmptyCellValue(FValues[size_t(ColIndex)]);
}

bool TExcelRow::ValueIsNumber(int ColIndex) const
{
    if (ColIndex < 0 || size_t(ColIndex) >= FValues.size())
        return false;
    // A value that converts to 0 counts as not a number. So 0 gives false and 2.5 gives true.
    return VarToFloatDef(FValues[size_t(ColIndex)], 0) != 0;
}

QString TExcelRow::ValuesToString(QChar Delimiter) const
{
    QString result;
    for (const Variant &value : FValues) {
        result += CleanCellText(value);
        // The delimiter follows every value, so the values "a" and "b" with ';' give "a;b;", and a
        // row without values gives empty text.
        result += Delimiter;
    }
    return result;
}

void TExcelRow::DeleteColumn(int Index)
{
    if (Index < 0 || size_t(Index) >= FValues.size())
        return;
    FValues.erase(FValues.begin() + Index);
}
