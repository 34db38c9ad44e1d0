#pragma once

#include "QvTypes.h"

class TQV_Item;
class TQv_Document;
struct RunSummary;

// How many chapters, elements and outlays a price-base item or document holds.
struct ItemCounts
{
    long long chapters = 0;
    long long elements = 0;
    long long outlays = 0;

    ItemCounts &operator+=(const ItemCounts &other);
};

// What item holds, at any depth (its own internal items included).
ItemCounts countItems(const TQV_Item &item);
// What the top containers of document hold, but for the kinds in skipped.
ItemCounts countDocument(const TQv_Document &document, const TQv_Container_Set &skipped = {});
// Adds the three numbers to summary.
void addCounts(RunSummary &summary, const ItemCounts &counts);
