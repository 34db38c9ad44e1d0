/*
 * Implements the outlay. Internal item 0 is a "Count" item that holds the quantity in its
 * attribute 0, and every item appended after it is renamed "Resource". Options live in the
 * FOptions bitset. ReadElement fills it from either layout: one attribute per option in the full
 * form, or a space-separated option list in attribute 0 of the compact form. Before every write,
 * Compact turns a full-form outlay into the compact one, built from the bitset. Counts can hold
 * one value per zone, split and joined through SplitZones and JoinZones, and a count of "П" marks
 * the outlay as project.
 */
#include "TQv_Outlay.h"

#include "CommonUtils.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseText.h"
#include "TQv_Document.h"
#include "TQv_Element.h"

using namespace PriceBaseText;

namespace {

// AppendInternalItem compares each appended item's name against kCount.
const QString kCount = QStringLiteral("Count");
const QString kResource = QStringLiteral("Resource");
// In the full layout attribute 8 holds the option list and attribute 9 the exclude-from-quantity
// mark; the attributes before them hold single options.
constexpr int kOptionsIndex = 8;
constexpr int kExcludeFromQtyIndex = 9;

} // namespace

TQv_Outlay::TQv_Outlay(TQv_Document *aDocument, TQV_Item *aParent) : TQV_Item(QStringLiteral("Outlay"), aDocument, aParent)
{
    InitAttributes(PriceBaseLayouts::OutlayFull());
    // The count is appended right after the layout is set, so it becomes internal item 0, the
    // position CountItem reads.
    AppendCountItem();
}

std::unique_ptr<TQV_Item> TQv_Outlay::MakeSameClass(TQv_Document *aDocument) const
{
    return std::make_unique<TQv_Outlay>(aDocument, nullptr);
}

void TQv_Outlay::AppendCountItem()
{
    // The count is a plain item with the one-value layout. Appended through the override, it keeps
    // its name "Count".
    auto count = std::make_unique<TQV_Item>(kCount, Document(), this);
    count->InitAttributes(PriceBaseLayouts::Value());
    AppendInternalItem(std::move(count));
}

const QString &TQv_Outlay::OptionText(TQv_Outlay_Option_New option)
{
    // GetAttribute, Compact and ReadElement rely on texts[i] being the text of option i. Options
    // are matched as substrings of the list.
    static const QString texts[kOutlayOptionCount] = {
        QStringLiteral("Project"), QStringLiteral("Return"), QStringLiteral("NotCount"), QStringLiteral("Junk"),
        QStringLiteral("LookTech"), QStringLiteral("Comment"), QStringLiteral("CountInPlace"),
        QStringLiteral("CountInPos"), QStringLiteral("Reserved1"), QStringLiteral("Reserved2"),
        QStringLiteral("Reserved3"), QStringLiteral("Reserved4"), QStringLiteral("Reserved5"),
    };
    return texts[option];
}

TQV_Item *TQv_Outlay::CountItem() const
{
    // Null when the outlay holds no internal items.
    return InternalItemCount() > 0 ? GetInternalItem(0) : nullptr;
}

TQV_Item *TQv_Outlay::AppendInternalItem(std::unique_ptr<TQV_Item> aItem)
{
    TQV_Item *raw = TQV_Item::AppendInternalItem(std::move(aItem));
    // Every appended item other than a count is renamed "Resource", whatever name it came with.
    if (raw->Name() != kCount)
        raw->SetName(kResource);
    return raw;
}

Variant TQv_Outlay::GetCount() const
{
    const TQV_Item *count = CountItem();
    // Without a count item the result is an empty Variant.
    return count ? count->GetAttribute(0) : Variant();
}

void TQv_Outlay::SetCount(const Variant &Value)
{
    TQV_Item *count = CountItem();
    if (!count)
        return;
    count->SetAttribute(0, Value);
    // Only a text with a "П" in it can mark the outlay as project: most counts are numbers.
    if (Value.isText() && !Value.asText().contains(QChar(0x041F)))
        return;
    // Non-text values and texts with "П" are cleaned and their Latin letters raised to upper case.
    // Only a count that is exactly "П" after trimming, such as " П ", marks the project; "2П"
    // keeps its text and marks nothing.
    QString text = Clean(Value);
    for (QChar &c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    if (text.trimmed() == QStringLiteral("П")) {
        // The count keeps its "П" text, while the outlay's attribute 0 gets "Yes" and the project
        // bit is set.
        StoreAttribute(0, Variant(u"Yes"));
        FOptions.set(ovProject);
    }
}

bool TQv_Outlay::CountExists() const
{
    return GetCount().isUnassigned();
}

void TQv_Outlay::SetCountByZone(const Variant &aValue, int ZoneIndex, bool RewriteValue, int ZoneCount)
{
    if (ZoneCount == -1)
        ZoneCount = DocumentZoneCount();
    // With fewer than two zones the count is one plain value, replaced whole.
    if (ZoneCount < 2) {
        SetCount(Variant(Clean(aValue)));
        return;
    }
    // Pieces are padded with "0" at the front up to ZoneCount + 1, so with 3 zones a 2-piece count
    // gets two zeros in front. A zone's piece is overwritten only when RewriteValue is set or the
    // piece is still "0".
    QStringList pieces = SplitZones(Clean(GetCount()));
    while (pieces.size() < ZoneCount + 1)
        pieces.prepend(QStringLiteral("0"));
    CheckListIndex(ZoneIndex, int(pieces.size()));
    if (RewriteValue || pieces[ZoneIndex] == QLatin1String("0"))
        pieces[ZoneIndex] = Clean(aValue);
    SetCount(Variant(JoinZones(pieces)));
}

Variant TQv_Outlay::GetCountByZone(int ZoneIndex, int ZoneCount) const
{
    if (ZoneCount == -1)
        ZoneCount = DocumentZoneCount();
    QStringList pieces = SplitZones(Clean(GetCount()));
    // Zero zones still reads two pieces, the same as one zone, and a missing piece reads as "0".
    const int wanted = ZoneCount == 0 ? 2 : ZoneCount + 1;
    while (pieces.size() < wanted)
        pieces.prepend(QStringLiteral("0"));
    CheckListIndex(ZoneIndex, int(pieces.size()));
    return Variant(pieces[ZoneIndex]);
}

Variant TQv_Outlay::ZoneCount(int ZoneIndex) const
{
    // An empty count gives empty text, not "0".
    const QString text = Clean(GetCount());
    if (text.isEmpty())
        return Variant(QString());
    QStringList pieces = SplitZones(text);
    const int zones = DocumentZoneCount();
    // Leading pieces are dropped until no more than the document's zone count remain, keeping at
    // least one. For example, 4 pieces with 2 zones keep the last 2, and 0 zones keep only the
    // last.
    while (pieces.size() >= 2 && pieces.size() > zones)
        pieces.removeFirst();
    // An index of -1 or past the kept pieces gives the last piece.
    if (ZoneIndex == -1 || ZoneIndex >= pieces.size())
        return Variant(pieces.last());
    CheckListIndex(ZoneIndex, int(pieces.size()));
    return Variant(pieces[ZoneIndex]);
}

Variant TQv_Outlay::GetAttribute(int Index) const
{
    // Indices the layout has, and any above 7, read normally. In the compact layout indices 1 to 7
    // read as option attributes: the option's text when the list in attribute 0 contains it, else
    // an empty Variant. For example, the list "Project Junk" gives "Junk" for index 3.
    if (Index < AttributeCount() || Index > 7)
        return TQV_Item::GetAttribute(Index);
    const QString options = AttributeText(0);
    const QString &text = OptionText(TQv_Outlay_Option_New(Index));
    if (!options.isEmpty() && options.contains(text))
        return Variant(text);
    return Variant();
}

void TQv_Outlay::Compact()
{
    // Only a full-form outlay is changed; a compact one keeps its list as it stands.
    if (IsFullForm()) {
        QString text;
        // Options go in table order, each after a space, and the leading space is then removed, so
        // bits 0 and 3 give "Project Junk".
        for (int o = 0; o < kOutlayOptionCount; ++o)
            if (FOptions.test(std::size_t(o)))
                text += QLatin1Char(' ') + OptionText(TQv_Outlay_Option_New(o));
        while (text.startsWith(QLatin1Char(' ')))
            text.remove(0, 1);
        // The layout is replaced before the list is stored, so the per-option attributes are gone
        // afterwards.
        InitAttributes(PriceBaseLayouts::OutlayCompact());
        StoreAttribute(0, Variant(text));
    }
}

XmlNode TQv_Outlay::WriteToNode(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                                const RegionalSettings &regional)
{
    // Compacting changes the outlay itself, so after a write it stays in the compact layout.
    Compact();
    return TQV_Item::WriteToNode(ParentNode, CheckAttributes, MakePrefixGroup, regional);
}

void TQv_Outlay::WriteToStream(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                               const RegionalSettings &regional)
{
    Compact();
    TQV_Item::WriteToStream(out, CheckAttributes, MakePrefixGroup, regional);
}

bool TQv_Outlay::ReadElement(XmlReader &reader, ReadContext &context, bool ReadSubitems, TCodeList *CodeList, bool, bool)
{
    const bool result = TQV_Item::ReadElement(reader, context, ReadSubitems, CodeList, false, false);
    // Options are rebuilt from the attributes just read, so none survive from before the read.
    FOptions.reset();
    // Most outlays have no attributes: no option to take from them.
    if (!HasAttributeValues())
        return result;
    if (IsFullForm()) {
        // In the full form each non-empty option attribute sets its bit, and attribute 9 sets
        // ovExcludeFromQty.
        for (int o = ovProject; o <= ovCountInPos; ++o)
            if (!AttributeText(o).isEmpty())
                FOptions.set(std::size_t(o));
        if (!AttributeText(kExcludeFromQtyIndex).isEmpty())
            FOptions.set(ovExcludeFromQty);
    }
    // Both forms then add every option whose text occurs in the option list, so a full-form outlay
    // may get a bit from either place.
    const int optionsIndex = IsFullForm() ? kOptionsIndex : 0;
    const QString options = AttributeText(optionsIndex);
    for (int o = 0; o < kOutlayOptionCount; ++o)
        if (!options.isEmpty() && options.contains(OptionText(TQv_Outlay_Option_New(o))))
            FOptions.set(std::size_t(o));
    return result;
}

int TQv_Outlay::ReadElementChildren(XmlReader &reader, ReadContext &context, TCodeList *CodeList, bool, bool)
{
    // An outlay just made (as every outlay read from a file is) holds a new count item already.
    const TQV_Item *count = CountItem();
    // An untouched count item from the constructor is kept. Anything else is taken out of the
    // internal items and replaced by a fresh count, so resources from an earlier read are not
    // kept.
    const bool newCount = InternalItemCount() == 1 && count->Name() == kCount && count->Parent() == this
        && count->Document() == Document() && count->AttributeNames() == PriceBaseLayouts::Value()
        && count->ListOwner() == nullptr && count->HoldsNothing();
    if (!newCount) {
        InternalItems().takeAll();
        AppendCountItem();
    }
    // The result starts at 1 and grows by one for each Resource child.
    int result = 1;
    const int optionsIndex = IsFullForm() ? kOptionsIndex : 0;
    // A NotCount option, either as "Yes" in the full form's attribute 2 or in the option list,
    // marks every resource read below as unused.
    const bool notCounted = HasAttributeValues()
        && ((IsFullForm() && AttributeText(2) == QLatin1String("Yes"))
            || AttributeText(optionsIndex).contains(QLatin1String("NotCount")));
    while (reader.nextChildElement()) {
        const std::string_view name = reader.name();
        if (name == "Resource") {
            ++result;
            auto resource = std::make_unique<TQv_Element>(kResource, Document(), this);
            resource->ReadElement(reader, context, true, CodeList, false, false);
            const QString kind = resource->AttributeText(BaseElementAttr::Kind);
            // In price-base data, a worker or machinist resource without a number gets "1" or "2".
            if (DocumentType() == xdtBaseData && resource->AttributeText(BaseElementAttr::Number).isEmpty()) {
                if (kind == QLatin1String("Worker"))
                    resource->SetAttribute(BaseElementAttr::Number, Variant(u"1"));
                else if (kind == QLatin1String("Machinist"))
                    resource->SetAttribute(BaseElementAttr::Number, Variant(u"2"));
            }
            resource->SetUnused(notCounted);
            AppendInternalItem(std::move(resource));
            // The continue bypasses the skip below, leaving the element to the resource's own
            // read.
            continue;
        }
        // Only a Count child with a Value attribute sets the count. A later Count overwrites an
        // earlier one, and any other child is skipped.
        const int value = name == "Count" ? reader.attributeIndex("Value") : -1;
        if (value >= 0) {
            // Counts repeat: the value is shared as the items' own attributes are. Normalising keeps
            // every "П", so a count without one cannot mark the outlay as project.
            TQV_Item *count = CountItem();
            Variant read = count->ReadAttributeValue(reader, context, value, 0);
            // A text without "П" is stored as read; otherwise the raw attribute text goes through
            // SetCount, so a "П" can mark the project.
            if (read.isText() && !read.asText().contains(QChar(0x041F)))
                count->StoreAttribute(0, std::move(read));
            else
                SetCount(Variant::ansiText(reader.attributeValue(value)));
        }
        reader.skipElement();
    }
    return result;
}

void TQv_Outlay::Assign(const TQV_Item *Source, bool ClearSubitems)
{
    TQV_Item::Assign(Source, ClearSubitems);
    // Options are copied only from another outlay; from any other class they stay as they were.
    if (const TQv_Outlay *source = Source && Source->ClassKind() == TQvClass::Outlay ? static_cast<const TQv_Outlay *>(Source) : nullptr)
        FOptions = source->FOptions;
}
