#pragma once

#include "SharedConsts.h"
#include "Variant.h"

#include <QChar>
#include <QString>

// One worksheet row of the row model: its 1-based row number and one value per column read.
// A value is empty when it is Unassigned or its cleaned text is empty.
class TExcelRow
{
public:
    // A row with valueCount Unassigned values.
    explicit TExcelRow(int rowIndex = 0, int valueCount = 0);

    // The 1-based row number in the worksheet.
    int RowIndex() const { return FRowIndex; }
    // The values; entry k belongs to the k-th column the sheet was read with.
    const TVariantArray &Values() const { return FValues; }
    TVariantArray &Values() { return FValues; }

    // A text value holding the cleaned text of entry ColIndex (numbers and dates as regional writes
    // them, the process's by default); empty text outside the values.
    Variant CellText(int ColIndex, const RegionalSettings &regional = regionalSettings()) const;
    // The number of non-empty values; FilledColumnIndexes, when given, is emptied and then receives
    // their 0-based indexes in ascending order.
    int FiledValuesCount(PIntegerArray FilledColumnIndexes = nullptr) const;
    // True when every value is empty (also for a row without values).
    bool ValuesIsEmpty() const;
    // True when entry ColIndex is empty; an index outside the values counts as empty.
    bool ValueIsEmpty(int ColIndex) const;
    // True when VarToFloatDef of entry ColIndex with default 0 is not 0; false outside the values.
    bool ValueIsNumber(int ColIndex) const;
    // The cleaned texts of all values, each followed by Delimiter (the last one too).
    QString ValuesToString(QChar Delimiter) const;
    // Removes entry Index, moving the later ones forward; does nothing for an index outside the values.
    void DeleteColumn(int Index);

private:
    int FRowIndex;
    TVariantArray FValues;
};
