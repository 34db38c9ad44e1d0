#pragma once

#include "Variant.h"

#include <QString>

// The "empty" rule and the cleaned text of cell values, with shortcuts for the common cases so that
// reading a large sheet does not build a new text for every cell.

// True when the value is Unassigned or its cleaned text (VarToCleanStr, both trims) is empty.
bool IsEmptyCellValue(const Variant &value);
// VarToCleanStr(value, true, true, regional); a text that cleaning would not change is shared, not copied.
QString CleanCellText(const Variant &value, const RegionalSettings &regional = regionalSettings());
