/*
 * Counts chapters, elements and outlays in a price-base item tree or across a document's top
 * containers, and records the totals in a run summary. countItems walks one tree recursively,
 * countDocument sums that walk over a fixed set of top containers, and addCounts reports the three
 * totals under fixed keys.
 */
#include "DocumentCounts.h"

#include "QvClasses_v2.h"
#include "RunSummary.h"

ItemCounts &ItemCounts::operator+=(const ItemCounts &other)
{
    chapters += other.chapters;
    elements += other.elements;
    outlays += other.outlays;
    return *this;
}

namespace {

// Counts only descendants, never item itself: its internal items are walked first, then, when item
// is a container, each child is counted by its class kind and walked in turn.
void addItems(const TQV_Item &item, ItemCounts &counts)
{
    for (int i = 0; i < item.InternalItemCount(); ++i)
        addItems(*item.GetInternalItem(i), counts);
    const TQV_ItemContainer *container = item.asContainer();
    if (!container)
        return;
    for (int i = 0; i < container->ItemsCount(); ++i) {
        const TQV_Item *child = container->GetItem(i);
        switch (child->ClassKind()) {
        case TQvClass::Chapter: ++counts.chapters; break;
        case TQvClass::Element: ++counts.elements; break;
        case TQvClass::Outlay: ++counts.outlays; break;
        default: break;
        }
        addItems(*child, counts);
    }
}

} // namespace

ItemCounts countItems(const TQV_Item &item)
{
    ItemCounts counts;
    addItems(item, counts);
    return counts;
}

ItemCounts countDocument(const TQv_Document &document, const TQv_Container_Set &skipped)
{
    ItemCounts counts;
    // Only these eight kinds are ever counted; a kind found in skipped is left out whole.
    for (TQv_Container kind : {cntChapters, cntWorkerList, cntMechanicList, cntMachineList, cntMaterialList, cntZoneList,
                               cntResourceBulletin, cntIndexAddOnTypes})
        if (!skipped.contains(kind))
            counts += countItems(*document.TopContainer(kind));
    return counts;
}

void addCounts(RunSummary &summary, const ItemCounts &counts)
{
    summary.count("chapters", QStringLiteral("разделов"), counts.chapters);
    summary.count("elements", QStringLiteral("элементов"), counts.elements);
    summary.count("outlays", QStringLiteral("расходов"), counts.outlays);
}
