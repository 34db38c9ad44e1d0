#pragma once

#include "QvTypes.h"
#include "Variant.h"

class TQV_Item;

// One zone's value of an item's cost as a number text in the general format, for the price columns of
// a price list: the entry at ZoneIndex of the cost's "Value" list (the leading entry is zone 0), the
// last entry past the end, made under regional (the process's settings by default). Unassigned without
// the cost, for a zero value or any failure.
Variant CostValueForZone(const TQV_Item *Item, TQv_Cost CostType, int ZoneIndex,
                         const RegionalSettings &regional = regionalSettings());
