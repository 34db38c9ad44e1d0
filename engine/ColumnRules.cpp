/*
 * Decides from the document's data type and the resource option which column kinds a run may use.
 * runColumnTable keeps a kind's column number only when its box is checked and columnAvailable
 * allows it, so every caller gets the same table.
 */
#include "ColumnRules.h"

bool columnFollowsDataType(TSpecColumn column)
{
    return column == scPrice || column == scPriceZPM || (column >= scPZ && column <= scTZM);
}

bool columnAvailable(TSpecColumn column, int dataType, bool includeResource)
{
    switch (column) {
    case scPrice:
        return dataType == dtMachines || dataType == dtMaterials;
    case scPriceZPM:
        return dataType == dtMachines;
    case scPZ:
    case scOZP:
    case scEM:
    case scZPM:
    case scMAT:
    case scTZ:
    case scTZM:
        return dataType == dtRates;
    case scResCount:
        return includeResource;
    default:
        return true;
    }
}

bool includeResourceAvailable(int dataType)
{
    return dataType == dtRates;
}

TColumnNumbers runColumnTable(const TColumnNumbers &columns, const ColumnFlags &checked, int dataType,
                              bool includeResource)
{
    // Value-initialised, so every kind that is unchecked or unavailable reads 0.
    TColumnNumbers result{};
    for (int i = 0; i < SpecColumnCount; ++i) {
        if (checked[i] && columnAvailable(TSpecColumn(i), dataType, includeResource))
            result[i] = columns[i];
    }
    return result;
}
