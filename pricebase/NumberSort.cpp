/*
 * Orders chapters, elements, details and outlays of the price-base tree by their numbers. Three
 * comparisons share the NumberCompare signature that SortItems calls, and SortKeyKinds tells
 * SortItems which items each comparison orders by key alone. The container sorts move the items to
 * be reordered into owned vectors, sort them, and hand them back through sortThenPutBack, which
 * restores them even when a comparison throws. Sorting chapters keeps non-chapter siblings in
 * their slots. Regrouping elements flattens a whole subtree, sorts every element in it and
 * rebuilds the containers around them.
 */
#include "NumberSort.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseText.h"
#include "RegionalSettings.h"
#include "TQV_ItemContainer.h"
#include "TQv_Chapter.h"
#include "TQv_Document.h"

#include <algorithm>
#include <unordered_map>

using PriceBaseText::Clean;

namespace {

int sign(std::int64_t a, std::int64_t b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

bool both(const TQV_Item *a, const TQV_Item *b, TQvClass kind)
{
    return a->ClassKind() == kind && b->ClassKind() == kind;
}

// An integer read from text as values are read (cleaned first); 0 when it is none.
std::int64_t integerOf(const QString &text)
{
    std::int64_t value = 0;
    // Any text that parseInt64 rejects yields 0, which callers take as "not an integer", so a
    // number really equal to 0 is compared as text too.
    return parseInt64(Clean(Variant(text)), value) ? value : 0;
}

QString attributeString(const TQV_Item *item, int index)
{
    QString text;
    item->GetAttribute(index).toText(text);
    return text;
}

// The text without capital Cyrillic letters А to Я; lost tells whether any was there.
QString withoutCapitalCyrillic(const QString &text, bool &lost)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() < 0x0410 || c.unicode() > 0x042F)
            out.append(c);
    lost = out.size() != text.size();
    return out;
}

bool endsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.back() >= QLatin1Char('0') && text.back() <= QLatin1Char('9');
}

// Sorts items taken out of the tree by "Number" and puts them back, also when a comparison fails, so
// that none is lost.
template <class T, class PutBack>
void sortThenPutBack(std::vector<T> &items, int attrIndex, NumberCompare compare, PutBack putBack)
{
    // putBack runs on both paths; the catch rethrows, so the caller still sees the failure after
    // the items are back in the tree.
    try {
        SortItems(items, 0, int(items.size()) - 1, attrIndex, compare);
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

} // namespace

int CompareChapterNumbers(const TQV_Item *Item, const TQV_Item *Pivot, int, int AttrIndex, int)
{
    // Compared as 64-bit values: a number past the 32-bit range must not wrap round.
    const std::int64_t a = VarToInt64Def(Item->GetAttribute(AttrIndex), 0);
    // Text is used only when either value is zero or unreadable as an integer: 3 against 12 gives
    // -1 by integers, while an empty value against 12 compares the cleaned Number texts.
    const std::int64_t b = VarToInt64Def(Pivot->GetAttribute(AttrIndex), 0);
    if (a != 0 && b != 0)
        return sign(a, b);
    return compareTextRegional(Clean(Item->GetAttribute(ChapterAttr::Number)),
                               Clean(Pivot->GetAttribute(ChapterAttr::Number)));
}

int CompareNumbers(const TQV_Item *Item, const TQV_Item *Pivot, int ItemIndex, int AttrIndex, int PivotIndex)
{
    // A mixed pair, or a pair of another class, keeps its current relative order: item position
    // against pivot position.
    if (!both(Item, Pivot, TQvClass::Element) && !both(Item, Pivot, TQvClass::Detail))
        return sign(ItemIndex, PivotIndex);
    bool itemLost = false, pivotLost = false;
    const std::int64_t a = integerOf(withoutCapitalCyrillic(attributeString(Item, AttrIndex), itemLost));
    const std::int64_t b = integerOf(withoutCapitalCyrillic(attributeString(Pivot, AttrIndex), pivotLost));
    // "12А" and "12" both read 12 once the letter is dropped; they are equal, and because one lost
    // a letter the texts decide. For "12" against "13А", 12 < 13 decides without the text.
    if (a != 0 && b != 0 && a != b)
        return sign(a, b);
    if (a != 0 && b != 0 && !itemLost && !pivotLost)
        return 0;
    return compareTextRegional(Clean(Item->GetAttribute(AttrIndex)), Clean(Pivot->GetAttribute(AttrIndex)));
}

int CompareBrokenNumbers(const TQV_Item *Item, const TQV_Item *Pivot, int ItemIndex, int AttrIndex, int PivotIndex)
{
    if (!both(Item, Pivot, TQvClass::Element))
        return sign(ItemIndex, PivotIndex);
    const Variant itemValue = Item->GetAttribute(AttrIndex);
    const Variant pivotValue = Pivot->GetAttribute(AttrIndex);
    // Two non-zero whole integers decide at once; a text such as "1-9" reads as no integer and
    // goes on to the group walk.
    if (const std::int64_t a = VarToInt64Def(itemValue, 0), b = VarToInt64Def(pivotValue, 0); a != 0 && b != 0)
        return sign(a, b);
    static const TCharSet separators{u'-', u'.', u'_'};
    QStringList groupsA = SplitByChars(Clean(itemValue), separators);
    QStringList groupsB = SplitByChars(Clean(pivotValue), separators);
    const qsizetype count = std::max(groupsA.size(), groupsB.size());
    // Both lists are brought to count entries, so the groups can be indexed in step.
    EnsureStringCount(groupsA, int(count));
    EnsureStringCount(groupsB, int(count));
    int result = 0;
    for (qsizetype i = 0; i < count && result == 0; ++i) {
        const QString &A = groupsA[i];
        const QString &B = groupsB[i];
        const bool digitA = endsWithDigit(A), digitB = endsWithDigit(B);
        std::int64_t a = integerOf(A), b = integerOf(B);
        // A last group such as "12а" counts as 12 followed by its letter.
        if ((a == 0 || b == 0) && i == count - 1 && !A.isEmpty() && !B.isEmpty() && !(digitA && digitB)) {
            // chopped(1) drops the trailing letter, so "12а" reads 12; a group ending in a digit
            // keeps its value.
            if (!digitA)
                a = integerOf(A.chopped(1));
            if (!digitB)
                b = integerOf(B.chopped(1));
        }
        // When either group is still no integer, the pair is compared as text.
        if (a == 0 || b == 0) {
            result = compareTextRegional(A, B);
            continue;
        }
        result = sign(a, b);
        // Equal integers from two groups that both end in a digit tie, and the walk moves on to
        // the next group.
        if (result != 0 || (digitA && digitB))
            continue;
        // If both groups had a letter chopped, the letters decide (3.2а < 3.2б); if only one did,
        // the group ending in a digit goes first (3.2 < 3.2а).
        if (!digitA && !digitB)
            result = compareTextRegional(A.right(1), B.right(1));
        else
            result = digitA ? -1 : 1;
    }
    return result;
}

// Mirrors each comparison's rules for a single item, so that SortItems can check whether a range
// shares a key kind. An unknown Compare, or an Exception while reading an attribute, gives 0.
unsigned SortKeyKinds(NumberCompare Compare, const TQV_Item *Item, int AttrIndex)
{
    constexpr unsigned integers = 1, texts = 2, groups = 4, details = 8;
    try {
        if (Compare == CompareChapterNumbers) {
            if (VarToInt64Def(Item->GetAttribute(AttrIndex), 0) != 0)
                return integers;
            // The value is read and discarded so that an item lacking Number throws here, as
            // CompareChapterNumbers would, and yields 0.
            Item->GetAttribute(ChapterAttr::Number);
            return texts;
        }
        if (Compare == CompareNumbers) {
            const TQvClass kind = Item->ClassKind();
            if (kind != TQvClass::Element && kind != TQvClass::Detail)
                return 0;
            // The details bit keeps elements and details apart, because CompareNumbers orders a
            // mixed pair by position.
            const unsigned ofClass = kind == TQvClass::Detail ? details : 0;
            bool lost = false;
            const std::int64_t value = integerOf(withoutCapitalCyrillic(attributeString(Item, AttrIndex), lost));
            // An integer that lost a letter is compared by text against its equals: no key of its own.
            if (value != 0)
                return lost ? 0 : integers | ofClass;
            return texts | ofClass;
        }
        if (Compare == CompareBrokenNumbers) {
            if (Item->ClassKind() != TQvClass::Element)
                return 0;
            const Variant value = Item->GetAttribute(AttrIndex);
            const std::int64_t whole = VarToInt64Def(value, 0);
            unsigned kinds = whole != 0 ? integers : 0;
            // Groups of digits alone, none zero, compare group by group as integers (a missing group
            // first); a whole integer must read as its one group.
            static const TCharSet separators{u'-', u'.', u'_'};
            const QStringList parts = SplitByChars(Clean(value), separators);
            // "5" gives whole 5 and the single part 5, so it carries integers | groups; "5-3" has
            // whole 0 and carries groups only if every part passes the check below.
            bool digits = !parts.isEmpty() && (whole == 0 || (parts.size() == 1 && integerOf(parts.front()) == whole));
            for (qsizetype i = 0; i < parts.size() && digits; ++i) {
                const QString &part = parts[i];
                // Each part must be all ASCII digits and positive, so "3.2а" or "0-1" keep at most
                // the integers bit.
                digits = !part.isEmpty() && integerOf(part) > 0
                         && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            }
            return digits ? kinds | groups : kinds;
        }
    } catch (const Exception &) {
    }
    return 0;
}

// ---- the container sorts ----

void TQV_ItemContainer::SortChaptersByNumber(bool Recursive)
{
    const TQv_Document *document = Document();
    if (!document || document->GetDocumentType() == xdtIndex)
        throw Exception(PriceBaseMessages::executionImpossible());
    if (FItems.empty())
        return;
    const TQv_Chapter *self = asChapter();
    // Only chapters of type ctChapter or ctSubChapter, or containers typed cntChapters to
    // cntMaterialList, reorder their own items; any other container only passes the call on when
    // Recursive.
    const bool ordered = (self && (self->ChapterType() == ctChapter || self->ChapterType() == ctSubChapter))
                         || (FContainerType >= cntChapters && FContainerType <= cntMaterialList);
    // Sorting happens only when every item is a container; the slots that hold chapters are then
    // recorded.
    if (ordered && ContainerCount() == ItemsCount()) {
        // Lists of factors, works or notes beside the chapters keep their places; the chapters are
        // sorted among themselves in the places the chapters take.
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i]->asChapter())
                places.push_back(i);
        // When every item is a chapter, the list is sorted in place. Otherwise the chapters are
        // moved out, sorted alone and written back into the same slots: chapters in slots 0, 2 and
        // 3 around a list in slot 1 stay in 0, 2 and 3.
        if (places.size() == FItems.size()) {
            SortItems(FItems, 0, ItemsCount() - 1, ChapterAttr::Number, CompareChapterNumbers);
        } else {
            std::vector<std::unique_ptr<TQV_Item>> chapters;
            for (std::size_t place : places)
                chapters.push_back(std::move(FItems[place]));
            const auto putBack = [&] {
                for (std::size_t k = 0; k < places.size(); ++k)
                    FItems[places[k]] = std::move(chapters[k]);
            };
            sortThenPutBack(chapters, ChapterAttr::Number, CompareChapterNumbers, putBack);
        }
    }
    if (!Recursive)
        return;
    // Child containers are collected first, and each then recurses with Recursive true.
    std::vector<TQV_ItemContainer *> children;
    EnumContainers(children, false);
    for (TQV_ItemContainer *child : children)
        child->SortChaptersByNumber(true);
}

void TQV_ItemContainer::SortElementsByNumber(bool Recursive, bool BreakNumber)
{
    const TQv_Document *document = Document();
    if (!document)
        throw Exception(PriceBaseMessages::executionImpossible());
    if (FItems.empty())
        return;
    // BreakNumber selects the group-wise comparison; details are always sorted with
    // CompareNumbers.
    const NumberCompare compare = BreakNumber ? CompareBrokenNumbers : CompareNumbers;
    switch (document->GetDocumentType()) {
    case xdtQvPrice:
    case xdtIndex:
        // Price and index lists are sorted by Code, and only when their first item is an element.
        if (FItems.front()->asElement())
            SortItems(FItems, 0, ItemsCount() - 1,
                      document->GetDocumentType() == xdtIndex ? int(IndexElementAttr::Code) : int(PriceElementAttr::Code),
                      compare);
        break;
    case xdtBaseData: {
        // Worker-to-material lists whose first item is an outlay first move their outlays to the
        // end, in resource order.
        if (FContainerType >= cntWorkerList && FContainerType <= cntMaterialList && FItems.front()->asOutlay())
            SortOutlaysByResource(compare);
        const TQv_Chapter *self = asChapter();
        const TQv_XMLBaseDocumentType base = document->BaseDataType();
        // Tables, and every container of a machine, material, worker-scale or cargo document, are
        // flattened and regrouped; this works on FItems as the outlay step left it.
        if (self && (self->ChapterType() == ctTable || base == bdtMachine || base == bdtMaterial
                     || base == bdtWorkerScale || base == bdtCargo))
            RegroupElementsByNumber(compare);
        // Checked only now, because regrouping may have changed which item comes first.
        if (!FItems.empty() && FItems.front()->ClassKind() == TQvClass::Detail)
            SortItems(FItems, 0, ItemsCount() - 1, DetailAttr::Number, CompareNumbers);
        break;
    }
    }
    if (!Recursive)
        return;
    std::vector<TQV_ItemContainer *> children;
    EnumContainers(children, false);
    for (TQV_ItemContainer *child : children)
        child->SortElementsByNumber(true, BreakNumber);
}

void TQV_ItemContainer::SortOutlaysByResource(NumberCompare compare)
{
    // Outlays (an item with a resource as its second internal item) go after the other children, in
    // the order of their resources.
    std::vector<std::unique_ptr<TQV_Item>> outlays;
    TInternalItems stay;
    for (auto &item : FItems) {
        // Any item with two or more internal items is treated as an outlay.
        if (item->InternalItemCount() >= 2) {
            // FListOwner is cleared as the item leaves FItems.
            item->FListOwner = nullptr;
            outlays.push_back(std::move(item));
        } else {
            stay.push_back(std::move(item));
        }
    }
    FItems = std::move(stay);
    std::vector<TQV_Item *> resources;
    // Maps each resource back to its outlay, so sorting the resource pointers alone is enough to
    // reorder the outlays.
    std::unordered_map<const TQV_Item *, std::size_t> outlayOf;
    for (std::size_t i = 0; i < outlays.size(); ++i) {
        resources.push_back(outlays[i]->GetInternalItem(1));
        outlayOf.emplace(resources.back(), i);
    }
    const auto putBack = [&] {
        // Outlays are added in sorted resource order, after the items that stayed.
        for (TQV_Item *resource : resources)
            Add(std::move(outlays[outlayOf.at(resource)]));
    };
    sortThenPutBack(resources, BaseElementAttr::Number, compare, putBack);
}

void TQV_ItemContainer::DetachElementsAndContainers(std::vector<std::unique_ptr<TQV_Item>> &elements,
                                                    std::vector<std::unique_ptr<TQV_Item>> &containers)
{
    // Depth first with children in order: the order in which the tree lists its elements and containers.
    TInternalItems stay;
    for (auto &item : FItems) {
        if (item->asElement()) {
            item->FListOwner = nullptr;
            elements.push_back(std::move(item));
        } else if (TQV_ItemContainer *container = item->asContainer()) {
            item->FListOwner = nullptr;
            containers.push_back(std::move(item));
            // The container is listed before its own children are detached; its pointer stays
            // valid because moving the unique_ptr transfers ownership without moving the object.
            container->DetachElementsAndContainers(elements, containers);
        } else {
            stay.push_back(std::move(item));
        }
    }
    FItems = std::move(stay);
}

void TQV_ItemContainer::RegroupElementsByNumber(NumberCompare compare)
{
    std::vector<std::unique_ptr<TQV_Item>> elements, containers;
    // Afterwards this container keeps only items that are neither elements nor containers, and
    // each detached container holds no elements or containers.
    DetachElementsAndContainers(elements, containers);
    std::unordered_map<const TQV_Item *, std::size_t> containerAt;
    for (std::size_t i = 0; i < containers.size(); ++i)
        containerAt.emplace(containers[i].get(), i);
    // The container an element goes back into: its parent when that is this container or one of the
    // subtree, else none.
    const auto home = [&](const TQV_Item *item) -> TQV_ItemContainer * {
        TQV_Item *parent = item->Parent();
        if (parent == this)
            return this;
        return parent && containerAt.count(parent) ? parent->asContainer() : nullptr;
    };
    // A container without a home in the subtree goes back into this container.
    const auto containerHome = [&](const TQV_Item *container) {
        TQV_ItemContainer *parent = home(container);
        return parent ? parent : this;
    };
    // Walks from the target up to this container, re-adding each container that is not already
    // owned by its proper parent, so the target is back in the tree before an element goes into
    // it.
    const auto reattach = [&](TQV_ItemContainer *container) {
        while (container != this) {
            TQV_ItemContainer *parent = containerHome(container);
            if (container->FListOwner != parent)
                parent->Add(std::move(containers[containerAt.at(container)]));
            container = parent;
        }
    };

    const auto putBack = [&] {
        TQV_Item *previous = nullptr;
        for (auto &element : elements) {
            TQV_ItemContainer *target = home(element.get());
            // An element without a home in the subtree goes into this container if it comes first.
            // Otherwise it goes beside the previous element, its caption is lowercased, and a
            // leading copy of the previous element's prefix caption is removed from it.
            if (!target && !previous) {
                target = this;
            } else if (!target) {
                target = previous->FListOwner;
                try {
                    const QString titles = toLowerRegional(previous->PrefixCaption(QString(), false, false));
                    if (!titles.isEmpty()) {
                        QString caption = toLowerRegional(element->AttributeText(0));
                        if (caption.startsWith(titles))
                            caption.remove(0, titles.size());
                        element->SetAttribute(0, Variant(caption));
                    }
                } catch (const Exception &) {
                    // The caption stays as it was.
                }
            }
            // Reattached first, so the element is added to a container that is already in the
            // tree.
            reattach(target);
            previous = element.get();
            target->Add(std::move(element));
        }
        // Containers without an element below them follow the regrouped ones, in their former order.
        for (auto &container : containers)
            if (container)
                containerHome(container.get())->Add(std::move(container));
    };
    sortThenPutBack(elements, BaseElementAttr::Number, compare, putBack);
}
