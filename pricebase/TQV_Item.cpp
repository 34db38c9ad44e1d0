/*
 * Models one node of a price-base document tree: a name, attribute values held sparsely by index
 * into a table of attribute names, optional tags, and owned internal items, which are either value
 * items for costs and properties or containers. A cost or property item keeps one attribute whose
 * text may hold one value per zone; the getters drop a leading piece, pick the zone's piece and
 * answer "0" for zones the text does not reach. Writing goes to an XmlNode tree or to a stream
 * writer, both built on WrittenAttributes and then recursing into the internal items. Reading
 * walks an XmlReader: attributes are matched against the name table, and each child element is
 * handed by KindsNamed to cost or property items and containers, from a copy when one name feeds
 * several of them. BreakNumberText turns number text into groups with document and chapter number
 * fronts cut off.
 */
#include "TQV_Item.h"

#include "AttributeText.h"
#include "CommonUtils.h"
#include "Exception.h"
#include "NumberFront.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseSettings.h"
#include "PriceBaseText.h"
#include "ReadContext.h"
#include "RegionalSettings.h"
#include "TQV_ItemContainer.h"
#include "TQv_Chapter.h"
#include "TQv_Document.h"
#include "TQv_Element.h"
#include "TQv_Outlay.h"
#include "XmlNodeReader.h"

#include <algorithm>

using namespace PriceBaseText;

namespace {

// The length of a zone list padded with "0" to zones, and its piece at index: the padding is not made,
// since a document may declare thousands of zones and every cost look-up would pay for them.
int paddedZoneCount(const QStringList &pieces, int zones)
{
    // For example pieces {"5","7"} with 4 zones give 4, and zonePiece then answers "0" for index 2
    // and 3.
    return std::max(int(pieces.size()), zones);
}

QString zonePiece(const QStringList &pieces, int index)
{
    return index < pieces.size() ? pieces[index] : QStringLiteral("0");
}

// Asked for every internal item written: comparing with the few short names is cheaper than hashing.
bool isCostName(const QString &name)
{
    // Each cost kind's name is compared in turn; there are kCostCount of them.
    for (int c = 0; c < kCostCount; ++c)
        if (name == CostName(TQv_Cost(c)))
            return true;
    return false;
}

// A copy of the element that reader stands on, attributes and child elements (items read nothing
// else), for a child that several internal items are read from; the reader stands on its end after.
std::unique_ptr<XmlDocument> copyElement(XmlReader &reader)
{
    auto copy = std::make_unique<XmlDocument>();
    // The copy's root takes the name of the element the reader is on, and its attributes are
    // copied next.
    XmlNode node = copy->createDocumentElement(reader.nameText());
    const auto copyAttributes = [&reader](XmlNode into) {
        for (int i = 0; i < reader.attributeCount(); ++i) {
            const std::string_view name = reader.attributeName(i);
            into.setAttribute(QString::fromUtf8(name.data(), qsizetype(name.size())), reader.attributeValue(i));
        }
    };
    copyAttributes(node);
    // open counts the elements entered and not yet left, starting with the one the reader was on;
    // when it reaches 0 the reader stands on that element's end.
    for (int open = 1; open > 0;) {
        switch (reader.next()) {
        case XmlReader::Node::StartElement:
            // Each child element becomes the node that the following attributes and children go
            // into; an end element steps back to its parent.
            node = node.appendElement(reader.nameText());
            copyAttributes(node);
            ++open;
            break;
        case XmlReader::Node::EndElement:
            node = node.parent();
            --open;
            break;
        // Text is dropped: items read only attributes and child elements.
        case XmlReader::Node::Text:
            break;
        case XmlReader::Node::End:
            // When the input runs out, whatever was copied so far is answered.
            return copy;
        }
    }
    return copy;
}

} // namespace

TQV_Item::TQV_Item(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent)
    : FName(aName), FQv_Document(aDocument), FParent(aParent)
{
}

TQV_Item::~TQV_Item() = default;

QString TQV_Item::ClassName() const
{
    // The name comes from ClassKind, so a subclass is named by the kind it reports; an unlisted
    // kind gives an empty text.
    switch (ClassKind()) {
    case TQvClass::Item: return QStringLiteral("TQV_Item");
    case TQvClass::Container: return QStringLiteral("TQV_ItemContainer");
    case TQvClass::Chapter: return QStringLiteral("TQv_Chapter");
    case TQvClass::Element: return QStringLiteral("TQv_Element");
    case TQvClass::Detail: return QStringLiteral("TQv_Detail");
    case TQvClass::PriceElement: return QStringLiteral("TQv_Price_Element");
    case TQvClass::Outlay: return QStringLiteral("TQv_Outlay");
    case TQvClass::Document: return QStringLiteral("TQv_Document");
    }
    return QString();
}

TQv_Chapter *TQV_Item::asChapter()
{
    // The static_cast is guarded by ClassKind alone, so each of these casts holds only while every
    // subclass reports its own kind.
    return ClassKind() == TQvClass::Chapter ? static_cast<TQv_Chapter *>(this) : nullptr;
}

const TQv_Chapter *TQV_Item::asChapter() const
{
    return ClassKind() == TQvClass::Chapter ? static_cast<const TQv_Chapter *>(this) : nullptr;
}

TQv_Element *TQV_Item::asElement()
{
    return ClassKind() == TQvClass::Element ? static_cast<TQv_Element *>(this) : nullptr;
}

const TQv_Element *TQV_Item::asElement() const
{
    return ClassKind() == TQvClass::Element ? static_cast<const TQv_Element *>(this) : nullptr;
}

TQv_Outlay *TQV_Item::asOutlay()
{
    return ClassKind() == TQvClass::Outlay ? static_cast<TQv_Outlay *>(this) : nullptr;
}

TQv_XMLDocumentType TQV_Item::DocumentType() const
{
    // A document answers its own type; an item with no document counts as xdtQvPrice.
    if (isDocument())
        return static_cast<const TQv_Document *>(this)->GetDocumentType();
    return FQv_Document ? FQv_Document->GetDocumentType() : xdtQvPrice;
}

int TQV_Item::DocumentZoneCount() const
{
    // The document's zone count, or 0 for an item with no document.
    const TQv_Document *document = isDocument() ? static_cast<const TQv_Document *>(this) : FQv_Document;
    return document ? document->Zones()->ItemsCount() : 0;
}

// ---- attributes ----

void TQV_Item::InitAttributes(TNames names)
{
    // Stored values are dropped because their indices refer to the old name table.
    FAttributes.clear();
    FAttrNames = std::move(names);
}

const Variant *TQV_Item::FindValue(int index) const
{
    return FAttributes.find(index);
}

void TQV_Item::StoreAttribute(int Index, Variant Value)
{
    // Indices are checked against the name table's size, so only named attributes can be stored.
    if (Index < 0 || Index >= AttributeCount())
        throw Exception(PriceBaseMessages::indexOutOfRange());
    FAttributes.store(Index, std::move(Value));
}

Variant TQV_Item::GetAttribute(int Index) const
{
    if (Index < 0 || Index >= AttributeCount())
        throw Exception(PriceBaseMessages::indexOutOfRange());
    // A named index with no stored value reads as an empty Variant.
    const Variant *value = FindValue(Index);
    return value ? *value : Variant();
}

void TQV_Item::SetAttribute(int Index, const Variant &Value)
{
    const Variant::Kind kind = Value.kind();
    // Text values of either kind are normalised with ItemNormalisation; Detail items store them as
    // given, as ReadElementAttributes does too.
    if (ClassKind() != TQvClass::Detail && (kind == Variant::Kind::OleText || kind == Variant::Kind::AnsiText))
        StoreAttribute(Index, NormalisedText(Value, ItemNormalisation()));
    else
        StoreAttribute(Index, Value);
}

TVariantArray TQV_Item::GetAttributeValues() const
{
    // One element per name: indices with no stored value stay empty Variants.
    TVariantArray values(static_cast<std::size_t>(AttributeCount()));
    for (const TAttributeValue &slot : FAttributes)
        values[std::size_t(slot.Index)] = slot.Value();
    return values;
}

void TQV_Item::SetAttributeValues(const TVariantArray &Values)
{
    // The array must have exactly one value per name; every value is stored, empty ones included.
    if (int(Values.size()) != AttributeCount())
        throw Exception(PriceBaseMessages::badData());
    FAttributes.clear();
    for (int i = 0; i < int(Values.size()); ++i)
        FAttributes.store(i, Values[std::size_t(i)]);
}

QString TQV_Item::AttributeText(int Index) const
{
    // Unlike GetAttribute, an index outside the table answers an empty text and does not throw.
    if (Index < 0 || Index >= AttributeCount())
        return QString();
    return CleanAttributeText(Index);
}

QString TQV_Item::CleanAttributeText(int Index) const
{
    if (Index >= 0 && Index < AttributeCount()) {
        // An outlay answers its own attributes as stored too; only past them does it answer options.
        const Variant *value = FindValue(Index);
        // A named attribute with no stored value answers an empty text, for outlays as well.
        if (!value)
            return QString();
        if (ClassKind() != TQvClass::Outlay)
            return ::AttributeText(*value);
    }
    // Outlays, and indices past the table, go through GetAttribute; in this class that throws for
    // such an index.
    return Clean(GetAttribute(Index));
}

// ---- properties ----

void TQV_Item::SetName(const QString &Value)
{
    FName = Value;
}

void TQV_Item::SetDocument(TQv_Document *Value)
{
    // Setting the same document again returns at once, without walking the internal items.
    if (Value == FQv_Document)
        return;
    FQv_Document = Value;
    // Each internal item passes the document on to its own internal items in turn.
    for (const auto &item : FInternalItems)
        item->SetDocument(Value);
}

const Variant &TQV_Item::Tag() const
{
    // Tags are made on the first set; until then both getters answer one shared empty Variant.
    static const Variant none;
    return FTags ? FTags->Tag : none;
}

void TQV_Item::SetTag(const Variant &Value)
{
    if (!FTags)
        FTags = std::make_unique<TTags>();
    FTags->Tag = Value;
}

const Variant &TQV_Item::SecondaryTag() const
{
    static const Variant none;
    return FTags ? FTags->SecondaryTag : none;
}

void TQV_Item::SetSecondaryTag(const Variant &Value)
{
    if (!FTags)
        FTags = std::make_unique<TTags>();
    FTags->SecondaryTag = Value;
}

// ---- internal items ----

TQV_Item *TQV_Item::GetInternalItem(int Index) const
{
    // Index checks throw here, as they do for attributes.
    if (Index < 0 || Index >= FInternalItems.count())
        throw Exception(PriceBaseMessages::indexOutOfRange());
    return FInternalItems.at(Index);
}

TQV_Item *TQV_Item::AppendInternalItem(std::unique_ptr<TQV_Item> aItem)
{
    // The pointer is taken before ownership moves into the list; the parent is set before the item
    // is appended.
    TQV_Item *raw = aItem.get();
    raw->SetParent(this);
    FInternalItems.append(std::move(aItem));
    return raw;
}

std::unique_ptr<TQV_Item> TQV_Item::ExtractInternalItem(TQV_Item *aItem)
{
    const int index = FInternalItems.indexOf(aItem);
    // An item that this item does not hold gives null, and the list is left as it was.
    return index < 0 ? nullptr : FInternalItems.take(index);
}

std::unique_ptr<TQV_Item> TQV_Item::DeleteInternalItem(TQV_Item *aItem, bool FreeObject)
{
    // The taken item is detached from this item; with FreeObject it is destroyed on return and
    // null is answered, otherwise the caller gets ownership.
    std::unique_ptr<TQV_Item> taken = ExtractInternalItem(aItem);
    if (taken)
        taken->SetParent(nullptr);
    if (FreeObject)
        return nullptr;
    return taken;
}

namespace {

// The last internal item named name, or a new one with the attribute "Value".
TQV_Item *valueItem(TQV_Item *owner, TInternalItems &items, const QString &name)
{
    // The search runs from the end, so the most recently added item of that name is used, while
    // FirstInternalItemNamed finds the earliest one.
    for (int i = items.count() - 1; i >= 0; --i)
        if (items.at(i)->Name() == name)
            return items.at(i);
    // A new item shares the owner's document and is appended after the existing internal items.
    auto item = std::make_unique<TQV_Item>(name, owner->Document(), owner);
    item->InitAttributes(PriceBaseLayouts::Value());
    return owner->AppendInternalItem(std::move(item));
}

void storeValue(TQV_Item *item, const Variant &value, bool rewrite, const RegionalSettings &regional)
{
    // With rewrite, the new value replaces the old text whole.
    if (rewrite) {
        item->SetAttribute(0, value);
        return;
    }
    QString current = Clean(item->GetAttribute(0), regional);
    // Appending starts from "0" on an empty text: storing "12" and then "7" gives "0 12" and then
    // "0 12 7", the leading "0" being the piece the zone getters drop.
    if (current.isEmpty())
        current = QStringLiteral("0");
    item->SetAttribute(0, Variant(current + QLatin1Char(' ') + Clean(value, regional)));
}

} // namespace

TQV_Item *TQV_Item::AddInternalCost(TQv_Cost aCostType, const Variant &aValue, bool RewriteValue,
                                    const RegionalSettings &regional)
{
    TQV_Item *cost = valueItem(this, FInternalItems, CostName(aCostType));
    // Unrounded costs are stored as given; rounded ones have every zone piece rounded first.
    if (!CostIsRounded(aCostType)) {
        storeValue(cost, aValue, RewriteValue, regional);
        return cost;
    }
    QStringList pieces = SplitZones(Clean(aValue, regional));
    for (QString &piece : pieces)
        piece = formatGeneralNumber(RoundToDigits(VarToFloatDef(Variant(piece), 0, regional), 2), regional.decimalSeparator);
    storeValue(cost, Variant(JoinZones(pieces)), RewriteValue, regional);
    return cost;
}

TQV_Item *TQV_Item::AddInternalProperty(TQv_Item_Property aPropertyType, const Variant &aValue, bool RewriteValue)
{
    TQV_Item *property = valueItem(this, FInternalItems, PropertyName(aPropertyType));
    storeValue(property, aValue, RewriteValue, regionalSettings());
    return property;
}

TQV_Item *TQV_Item::AddInternalCostEx(TQv_Cost aCostType, const Variant &aValue, int ZoneCount, int ZoneIndex,
                                      bool RewriteValue)
{
    TQV_Item *cost = valueItem(this, FInternalItems, CostName(aCostType));
    // With fewer than two zones the cleaned value replaces the whole text, RewriteValue
    // notwithstanding.
    if (ZoneCount < 2) {
        cost->SetAttribute(0, Variant(Clean(aValue)));
        return cost;
    }
    QStringList pieces = SplitZones(Clean(cost->GetAttribute(0)));
    // Padding goes in front, so pieces already there keep their place from the end: with ZoneCount
    // 3, {"0","5"} becomes {"0","0","0","5"}, and ZoneIndex 2 with value "8" then fills the third
    // piece.
    while (pieces.size() < ZoneCount + 1)
        pieces.prepend(QStringLiteral("0"));
    CheckListIndex(ZoneIndex, int(pieces.size()));
    // A piece other than "0" is kept unless RewriteValue is set.
    if (RewriteValue || pieces[ZoneIndex] == QLatin1String("0"))
        pieces[ZoneIndex] = Clean(aValue);
    cost->SetAttribute(0, Variant(JoinZones(pieces)));
    return cost;
}

void TQV_Item::SetCostAttributeEx(int AttrIndex, const Variant &aValue, int ZoneCount, int ZoneIndex, bool RewriteValue)
{
    if (ZoneCount < 2) {
        SetAttribute(AttrIndex, Variant(Clean(aValue)));
        return;
    }
    QString text;
    GetAttribute(AttrIndex).toText(text);
    QStringList pieces = SplitZones(text);
    int position = ZoneIndex;
    // Base-data documents keep a leading piece and pad in front, as AddInternalCostEx does; other
    // documents pad at the end and count zones from 1: with ZoneCount 3, "4" becomes {"4","0","0"}
    // and ZoneIndex 2 writes into position 1.
    if (DocumentType() == xdtBaseData) {
        while (pieces.size() < ZoneCount + 1)
            pieces.prepend(QStringLiteral("0"));
    } else {
        while (pieces.size() < ZoneCount)
            pieces.append(QStringLiteral("0"));
        position = ZoneIndex - 1;
    }
    CheckListIndex(position, int(pieces.size()));
    if (RewriteValue || pieces[position] == QLatin1String("0"))
        pieces[position] = Clean(aValue);
    SetAttribute(AttrIndex, Variant(JoinZones(pieces)));
}

TQV_Item *TQV_Item::FirstInternalItemNamed(const QString &name) const
{
    // The first item of that name in list order is answered, or null.
    for (const auto &item : FInternalItems)
        if (item->Name() == name)
            return item.get();
    return nullptr;
}

TQV_Item *TQV_Item::GetInternalCost(TQv_Cost aCostType) const
{
    return FirstInternalItemNamed(CostName(aCostType));
}

TQV_Item *TQV_Item::GetInternalProperty(TQv_Item_Property aPropertyType) const
{
    return FirstInternalItemNamed(PropertyName(aPropertyType));
}

Variant TQV_Item::GetInternalCostValue(TQv_Cost aCostType, int ZoneIndex) const
{
    const TQV_Item *cost = GetInternalCost(aCostType);
    // No cost item gives an empty Variant; a blank text gives its raw value as a number, 0 when it
    // is none.
    if (!cost)
        return Variant();
    const Variant value = cost->GetAttribute(0);
    const QString text = Clean(value);
    if (text.isEmpty())
        return Variant(VarToFloatDef(value, 0));
    QStringList pieces = SplitZones(text);
    Variant result;
    // A single piece is the value for every zone; with several, the leading piece is dropped and
    // the zone's piece is used, padded with "0" up to the document's zone count.
    const bool undecided = pieces.size() > 1;
    if (undecided)
        pieces.removeFirst();
    else
        result = Variant(pieces.value(0));
    // Example: {"0","12","7"} becomes {"12","7"}; zone 1 gives 7, and with 4 zones, zone 3 gives
    // 0; a zone out of range leaves result empty, read with default 0.
    if (undecided && ZoneIndex >= 0 && ZoneIndex < paddedZoneCount(pieces, DocumentZoneCount()))
        result = Variant(zonePiece(pieces, ZoneIndex));
    return Variant(VarToFloatDef(result, 0));
}

Variant TQV_Item::GetInternalCostValue(const TQV_Item *aItem, int ZoneIndex) const
{
    // This form answers the piece as text, not as a number; a blank text answers the raw value.
    if (!aItem)
        return Variant();
    const Variant value = aItem->GetAttribute(0);
    const QString text = Clean(value);
    if (text.isEmpty())
        return value;
    QStringList pieces = SplitZones(text);
    // A single piece is kept, so zone 0 answers it; an index outside the padded count answers an
    // empty Variant.
    if (pieces.size() > 1)
        pieces.removeFirst();
    if (ZoneIndex < 0 || ZoneIndex >= paddedZoneCount(pieces, DocumentZoneCount()))
        return Variant();
    return Variant(zonePiece(pieces, ZoneIndex));
}

Variant TQV_Item::GetInternalPropertyValue(TQv_Item_Property aPropertyType, int ZoneIndex) const
{
    const TQV_Item *property = GetInternalProperty(aPropertyType);
    if (!property)
        return Variant();
    const Variant value = property->GetAttribute(0);
    const QString text = Clean(value);
    if (text.isEmpty())
        return value;
    QStringList pieces = SplitZones(text);
    const int zones = DocumentZoneCount();
    // Surplus pieces are cut from the front, keeping the last max(zones, 1): with 2 zones,
    // {"a","b","c"} becomes {"b","c"}.
    if (pieces.size() >= 2 && pieces.size() > zones)
        pieces.remove(0, pieces.size() - std::max(zones, 1));
    const int padded = paddedZoneCount(pieces, zones);
    // -1 and any index past the padded count both answer the last piece, "c" in that example.
    if (ZoneIndex == -1 || ZoneIndex >= padded)
        return Variant(zonePiece(pieces, padded - 1));
    CheckListIndex(ZoneIndex, padded);
    return Variant(zonePiece(pieces, ZoneIndex));
}

std::unique_ptr<TQV_ItemContainer> TQV_Item::CreateContainer(TQv_Container aContainerType) const
{
    // The document comes from the item itself when it is one; without a document the container is
    // named as for xdtQvPrice.
    TQv_Document *document = isDocument() ? const_cast<TQv_Document *>(static_cast<const TQv_Document *>(this)) : FQv_Document;
    const TQv_XMLDocumentType type = document ? document->GetDocumentType() : xdtQvPrice;
    std::unique_ptr<TQV_ItemContainer> container;
    // Chapter containers are made as TQv_Chapter, others as plain containers; either way the new
    // container has no parent yet.
    if (aContainerType == cntChapter)
        container = std::make_unique<TQv_Chapter>(ContainerName(aContainerType, type), document, nullptr);
    else
        container = std::make_unique<TQV_ItemContainer>(ContainerName(aContainerType, type), document, nullptr);
    container->SetContainerType(aContainerType);
    return container;
}

TQV_ItemContainer *TQV_Item::GetInternalContainer(TQv_Container aContainerType) const
{
    // The first internal container of that type, or null.
    for (const auto &item : FInternalItems) {
        const TQV_ItemContainer *container = item->asContainer();
        if (container && container->ContainerType() == aContainerType)
            return const_cast<TQV_ItemContainer *>(container);
    }
    return nullptr;
}

TQV_ItemContainer *TQV_Item::AddInternalContainer(TQv_Container aContainerType)
{
    // Each type gets at most one container by this path: an existing one is answered and no new
    // one is made.
    if (TQV_ItemContainer *existing = GetInternalContainer(aContainerType))
        return existing;
    std::unique_ptr<TQV_ItemContainer> container = CreateContainer(aContainerType);
    // Top-level containers of a document are not given the document as parent.
    if (!isDocument())
        container->SetParent(this);
    TQV_ItemContainer *raw = container.get();
    // The new container goes before the first container of a greater type, so containers stay
    // ordered by type; non-container items are passed over, and with no greater type it is
    // appended.
    int at = FInternalItems.count();
    for (int i = 0; i < FInternalItems.count(); ++i) {
        const TQV_ItemContainer *other = FInternalItems.at(i)->asContainer();
        if (other && other->ContainerType() > aContainerType) {
            at = i;
            break;
        }
    }
    FInternalItems.insertAt(at, std::move(container));
    return raw;
}

// ---- copying and clearing ----

std::vector<std::unique_ptr<TQV_Item>> TQV_Item::Clear()
{
    FAttributes.clear();
    std::vector<std::unique_ptr<TQV_Item>> kept;
    // Each direct internal item is cleared first; with FFreeInternalItems unset it is handed back
    // to the caller, otherwise it is destroyed at the end of its iteration.
    for (auto &item : FInternalItems.takeAll()) {
        // What the nested Clear hands back is dropped here, so only direct internal items can be
        // returned.
        item->Clear();
        if (!FFreeInternalItems)
            kept.push_back(std::move(item));
    }
    return kept;
}

std::unique_ptr<TQV_Item> TQV_Item::MakeSameClass(TQv_Document *aDocument) const
{
    // A plain item of the given document with no parent; Assign gets each copy of an internal item
    // through CreateOfSameClass.
    return std::make_unique<TQV_Item>(aDocument, nullptr);
}

std::unique_ptr<TQV_Item> TQV_Item::CreateOfSameClass(TQv_Document *aDocument) const
{
    return MakeSameClass(aDocument);
}

void TQV_Item::Assign(const TQV_Item *Source, bool ClearSubitems)
{
    // A null source or the item itself leaves everything unchanged.
    if (!Source || Source == this)
        return;
    // A plain item takes any source; any other kind accepts only a source of its own kind.
    if (ClassKind() != TQvClass::Item && Source->ClassKind() != ClassKind())
        throw Exception(PriceBaseMessages::incompatibleDataTypes());
    FName = Source->FName;
    // An item held by a list keeps that list's container as parent: the link must name its owner.
    if (!FListOwner)
        FParent = Source->FParent;
    FEnabled = Source->FEnabled;
    // Only the primary tag is copied, and it is emptied when the source has no tags; the secondary
    // tag is left as it was.
    if (Source->FTags)
        SetTag(Source->Tag());
    else if (FTags)
        FTags->Tag = Variant();
    // Without ClearSubitems the existing internal items stay and the copies are appended after
    // them.
    if (ClearSubitems)
        FInternalItems.takeAll();
    FFreeInternalItems = Source->FFreeInternalItems;
    FAttrNames = Source->FAttrNames;
    FAttributes = Source->FAttributes;
    for (const auto &item : Source->FInternalItems) {
        // Each copy belongs to this item's document, is deep-copied from its source by recursion
        // and is parented here.
        std::unique_ptr<TQV_Item> copy = item->CreateOfSameClass(FQv_Document);
        copy->Assign(item.get(), true);
        copy->SetParent(this);
        FInternalItems.push_back(std::move(copy));
    }
}

// ---- XML ----

void TQV_Item::ReportProgress(int stepCount) const
{
    // The callback is called only for an item with a document, with the steps done and the
    // document's XML row count as total.
    const auto &progress = priceBaseSettings().Progress;
    if (progress && FQv_Document)
        progress(stepCount, FQv_Document->XMLRowCount());
}

TQV_Item::TWrittenAttributes TQV_Item::WrittenAttributes(bool MakePrefixGroup, const RegionalSettings &regional) const
{
    const PriceBaseSettings &settings = priceBaseSettings();
    const TQv_XMLDocumentType type = DocumentType();
    QString prefix;
    // A prefix is looked for only on elements and price elements of a price document, when the
    // caller asks for one.
    if (MakePrefixGroup && FQv_Document && type == xdtQvPrice
        && (ClassKind() == TQvClass::Element || ClassKind() == TQvClass::PriceElement)) {
        // Every container up to the root is visited, so when several list containers enclose the
        // item, the outermost one decides the prefix.
        for (const TQV_Item *ancestor = FParent; ancestor; ancestor = ancestor->FParent) {
            const TQV_ItemContainer *container = ancestor->asContainer();
            if (!container)
                continue;
            if (container->ContainerType() == cntMachineList) {
                prefix = settings.MachinePrefix;
                const Variant *value = FindValue(1);
                const QString code = value ? ::AttributeText(*value, regional) : QString();
                // A code with '-' as its fourth character, such as "ABC-12", gets no machine
                // prefix.
                if (code.size() >= 4 && code[3] == QLatin1Char('-'))
                    prefix.clear();
            } else if (container->ContainerType() == cntMaterialList) {
                prefix = settings.MaterialPrefix;
            }
        }
    }
    // Base-data elements written as structure only keep attributes 0, 1, 3 and 10 and those above
    // 12; a shared-title chapter drops attribute 5.
    const bool structureOnly = settings.WriteStructureOnly && ClassKind() == TQvClass::Element && type == xdtBaseData;
    const TQv_Chapter *chapter = asChapter();
    const bool sharedTitle = chapter && chapter->ChapterType() == ctSharedTitle;
    const auto excluded = [&](int index) {
        if (structureOnly && index <= 12 && index != 0 && index != 1 && index != 3 && index != 10)
            return true;
        return sharedTitle && index == 5;
    };
    const auto writtenText = [&](int index, const Variant &value, QString &made) -> QStringView {
        // Excluded attributes give empty text, so they are left out unless empty attributes are
        // written, and then they are written empty.
        if (excluded(index))
            return {};
        if (index != 1 || prefix.isEmpty())
            return WrittenAttributeText(value, made, regional);
        made = ::AttributeText(value, regional);
        // The prefix is added only to a non-empty code that does not already contain it, and
        // forbidden control characters are removed afterwards.
        if (!made.isEmpty() && !made.contains(prefix))
            made.prepend(prefix);
        made = WithoutForbiddenControls(std::move(made));
        return made;
    };
    TWrittenAttributes written;
    const auto consider = [&](int index, const Variant &value) {
        TWrittenAttribute attribute;
        attribute.Index = index;
        attribute.Text = writtenText(index, value, attribute.Made);
        if (attribute.Text.isEmpty() && !settings.WriteEmptyAttributes)
            return;
        // Moving keeps Made's characters where they are, so the view stays valid.
        written.push_back(std::move(attribute));
    };
    // Writing empty attributes walks every name in order; otherwise only the stored values are
    // walked.
    if (settings.WriteEmptyAttributes) {
        for (int i = 0; i < AttributeCount(); ++i) {
            const Variant *value = FindValue(i);
            consider(i, value ? *value : Variant());
        }
    } else {
        for (const TAttributeValue &slot : FAttributes)
            consider(slot.Index, slot.Value());
    }
    return written;
}

bool TQV_Item::SkipsInternalItem(const TQV_Item &item, const RegionalSettings &regional) const
{
    // With at most one zone, a cost item whose value reads as 0 is not written; the attribute
    // count is checked first because GetAttribute throws on index 0 of an item with no names.
    return DocumentZoneCount() <= 1 && isCostName(item.FName) && item.AttributeCount() > 0
        && VarToFloatDef(item.GetAttribute(0), 0, regional) == 0;
}

XmlNode TQV_Item::WriteToNode(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                              const RegionalSettings &regional)
{
    // A disabled item writes nothing, its internal items included, and answers the parent node.
    if (!FEnabled)
        return ParentNode;
    if (ParentNode.isNull())
        throw Exception(PriceBaseMessages::noParentNode());
    // A document writes into ParentNode itself, so only other items need a valid element name.
    if (!isDocument() && !isValidXmlName(FName))
        throw Exception(PriceBaseMessages::invalidXmlName(FName));
    const TWrittenAttributes written = WrittenAttributes(MakePrefixGroup, regional);
    XmlNode result = ParentNode;
    // With CheckAttributes, an item with no attributes to write is left out with its internal
    // items; outlays are always written.
    if (written.empty() && CheckAttributes && ClassKind() != TQvClass::Outlay)
        return result;
    XmlNode element = isDocument() ? ParentNode : ParentNode.appendElement(FName);
    for (const TWrittenAttribute &attribute : written)
        element.setAttribute(FAttrNames->utf8(attribute.Index).constData(), attribute.Text.toString());
    if (!isDocument())
        result = element;
    // For a document, result stays ParentNode, so this loop writes internal items only under an
    // element made here; they are written without a prefix group.
    if (!priceBaseSettings().WriteStructureOnly && result != ParentNode)
        for (const auto &item : FInternalItems)
            if (!SkipsInternalItem(*item, regional))
                item->WriteToNode(result, CheckAttributes, false, regional);
    return result;
}

bool TQV_Item::StartStreamElement(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                                  const RegionalSettings &regional)
{
    if (!isValidXmlName(FName))
        throw Exception(PriceBaseMessages::invalidXmlName(FName));
    const TWrittenAttributes written = WrittenAttributes(MakePrefixGroup, regional);
    // Answers false when nothing was opened; otherwise the element is left open and WriteToStream
    // closes it after the internal items.
    if (written.empty() && CheckAttributes && ClassKind() != TQvClass::Outlay)
        return false;
    out.startElement(FName);
    for (const TWrittenAttribute &attribute : written)
        out.attribute(FAttrNames->utf8(attribute.Index), attribute.Text);
    if (!priceBaseSettings().WriteStructureOnly)
        for (const auto &item : FInternalItems)
            if (!SkipsInternalItem(*item, regional))
                item->WriteToStream(out, CheckAttributes, false, regional);
    return true;
}

void TQV_Item::WriteToStream(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                             const RegionalSettings &regional)
{
    if (FEnabled && StartStreamElement(out, CheckAttributes, MakePrefixGroup, regional))
        out.endElement();
}

bool TQV_Item::NameMatches(const XmlReader &reader) const
{
    const std::string_view name = reader.name();
    // The reader's UTF-8 name is compared with FName without building a string.
    return QAnyStringView::equal(QUtf8StringView(name.data(), qsizetype(name.size())), FName);
}

bool TQV_Item::ExcludedFromReading() const
{
    const TQV_ItemContainer *container = asContainer();
    // Only containers whose type is in the document's ExcludeRead set are excluded.
    return container && FQv_Document && FQv_Document->ExcludeRead().contains(container->ContainerType());
}

int TQV_Item::ReadAttributes(XmlNode Node)
{
    XmlNodeReader reader(Node, QString());
    // A node that is no element clears the stored attributes and reads none.
    if (reader.next() != XmlReader::Node::StartElement) {
        FAttributes.clear();
        return 0;
    }
    ReadContext context;
    // Answers the number of attributes read.
    return ReadElementAttributes(reader, context);
}

int TQV_Item::ReadChildNodes(XmlNode Node, TCodeList *CodeList, bool TreeOnly, bool SynchronizeFolders)
{
    XmlNodeReader reader(Node, QString());
    if (reader.next() != XmlReader::Node::StartElement)
        return 0;
    ReadContext context;
    // Answers the number of child readers run, as ReadElementChildren counts them.
    return ReadElementChildren(reader, context, CodeList, TreeOnly, SynchronizeFolders);
}

XmlNode TQV_Item::ReadFromNode(XmlNode Node, bool ReadSubitems, TCodeList *CodeList, bool TreeOnly,
                               bool SynchronizeFolders)
{
    if (Node.isNull())
        throw Exception(PriceBaseMessages::noParentNode());
    XmlNodeReader reader(Node, QString());
    ReadContext context;
    if (reader.next() == XmlReader::Node::StartElement)
        return ReadElement(reader, context, ReadSubitems, CodeList, TreeOnly, SynchronizeFolders) ? Node : XmlNode();
    // A node that is no element has no name to match.
    if (ExcludedFromReading())
        return Node;
    ReportProgress(1);
    return XmlNode();
}

Variant TQV_Item::ReadAttributeValue(const XmlReader &reader, ReadContext &context, int attribute, int Index) const
{
    // Values are normalised for every class but Detail, as in ReadElementAttributes.
    return context.value(reader, attribute, FAttrNames.get(), Index, ClassKind() != TQvClass::Detail);
}

int TQV_Item::ReadElementAttributes(const XmlReader &reader, ReadContext &context)
{
    FAttributes.clear();
    if (!FAttrNames)
        return 0;
    int count = 0;
    // The tables have at most 14 names; a name read twice keeps its first value.
    std::uint64_t seen = 0;
    // Names are capped at 64 so that each fits one bit of seen.
    const int names = std::min(AttributeCount(), 64);
    const int attributes = reader.attributeCount();
    FAttributes.reserve(std::size_t(std::min(attributes, names)));
    const bool normalise = ClassKind() != TQvClass::Detail;
    // Files list the attributes in the table's order: with no name twice in the table, the search
    // starts after the last one found.
    const bool unique = !FAttrNames->hasDuplicates();
    int from = 0;
    for (int a = 0; a < attributes; ++a) {
        const std::string_view name = reader.attributeName(a);
        // The search is a lap around the table starting at from: with names {A,B,C} and attributes
        // B then C, B is found at 1, from becomes 2 and C is found on the first try; a name not in
        // the table costs a full lap and is ignored.
        for (int tried = 0, i = from; tried < names; ++tried, i = i + 1 < names ? i + 1 : 0) {
            const QByteArray &utf8 = FAttrNames->utf8(i);
            // A name already filled is passed over, so with a table that holds a name twice, a
            // second attribute of that name fills the next entry of the same name.
            if ((seen >> i & 1) || std::string_view(utf8.constData(), std::size_t(utf8.size())) != name)
                continue;
            seen |= std::uint64_t(1) << i;
            if (unique)
                from = i + 1 < names ? i + 1 : 0;
            // Read values are of the 8-bit kind, so they are normalised as SetAttribute does; every
            // character is kept.
            StoreAttribute(i, context.value(reader, a, FAttrNames.get(), i, normalise));
            ++count;
            break;
        }
    }
    return count;
}

int TQV_Item::ReadElementChildren(XmlReader &reader, ReadContext &context, TCodeList *CodeList, bool TreeOnly,
                                  bool SynchronizeFolders)
{
    int count = 0;
    const TQv_XMLDocumentType type = DocumentType();
    while (reader.nextChildElement()) {
        const TKindsNamed *kinds = KindsNamed(reader.name(), type);
        // TreeOnly reads only containers: cost and property kinds are passed over.
        const bool cost = kinds && !TreeOnly && kinds->Cost >= 0;
        const bool property = kinds && !TreeOnly && kinds->Property >= 0;
        const int readers = int(cost) + int(property) + (kinds ? int(kinds->Containers.size()) : 0);
        // An element no kind reads is skipped whole; past this point kinds is never null.
        if (readers == 0) {
            reader.skipElement();
            continue;
        }
        // A name shared by several kinds is read into each of them: from a copy of the element.
        std::unique_ptr<XmlDocument> copy;
        std::unique_ptr<XmlNodeReader> replay;
        // With one reader the live reader is used; with several, the first call copies the
        // element, which moves the live reader to the element's end, and each call makes a fresh
        // reader on the copy's root, so every reader sees the whole element.
        const auto source = [&]() -> XmlReader & {
            if (readers == 1)
                return reader;
            if (!copy)
                copy = copyElement(reader);
            replay = std::make_unique<XmlNodeReader>(copy->documentElement(), reader.sourceName());
            replay->next();
            return *replay;
        };
        if (cost) {
            ++count;
            // Cost and property values go into the last item of that name, made when there is
            // none, and are read without children.
            valueItem(this, FInternalItems, CostName(TQv_Cost(kinds->Cost)))
                ->ReadElement(source(), context, false, CodeList, TreeOnly, SynchronizeFolders);
        }
        if (property) {
            ++count;
            valueItem(this, FInternalItems, PropertyName(TQv_Item_Property(kinds->Property)))
                ->ReadElement(source(), context, false, CodeList, TreeOnly, SynchronizeFolders);
        }
        for (TQv_Container kind : kinds->Containers) {
            // Each reader run adds one to the count, whether or not its element name matched.
            ++count;
            AddInternalContainer(kind)->ReadElement(source(), context, true, CodeList, TreeOnly, SynchronizeFolders);
        }
    }
    return count;
}

bool TQV_Item::ReadElement(XmlReader &reader, ReadContext &context, bool ReadSubitems, TCodeList *CodeList,
                           bool TreeOnly, bool SynchronizeFolders)
{
    // The context level for this element is kept until the call returns.
    const ReadContext::Level level(context, reader);
    // An excluded container skips the whole element and counts as matched, with no progress step.
    if (ExcludedFromReading()) {
        reader.skipElement();
        return true;
    }
    const bool matches = NameMatches(reader);
    int step = 1;
    // A matching element reports one step per attribute and per child reader; a mismatch reports
    // one step and answers false.
    if (matches) {
        step = ReadElementAttributes(reader, context);
        if (ReadSubitems)
            step += ReadElementChildren(reader, context, CodeList, TreeOnly, SynchronizeFolders);
    }
    // The reader is moved past the element when its children were not read here.
    if (!matches || !ReadSubitems)
        reader.skipElement();
    ReportProgress(step);
    return matches;
}

// ---- numbers and captions ----

QString TQV_Item::PrefixNumber(const QString &ShortNumber) const
{
    // Only base-data documents get a prefix; other numbers are answered as given.
    if (!FQv_Document || FQv_Document->GetDocumentType() != xdtBaseData)
        return ShortNumber;
    QString result;
    joinNumber(result, prefixFront(*this, {}, FQv_Document->NameDelimiter()), ShortNumber);
    return result;
}

QString TQV_Item::PrefixCaption(const QString &Caption, bool DisabledChapters, bool DeleteDelim)
{
    QString result = Caption;
    const bool data = DocumentType() == xdtBaseData;
    // Only ancestors that are containers are walked: the walk stops at the first one that is not.
    for (TQV_Item *p = FParent; p && p->asContainer(); p = p->FParent) {
        TQv_Chapter *chapter = p->asChapter();
        if (!chapter)
            continue;
        const QString before = result;
        if (data) {
            // In base data a chapter adds its caption only when marked title-formative; elsewhere
            // only captions ending in ':' are added.
            if (chapter->AttributeText(ChapterAttr::TitleFormative) == QLatin1String("Yes")) {
                QString caption = chapter->AttributeText(ChapterAttr::Caption).trimmed();
                if (DeleteDelim && caption.endsWith(QLatin1Char(':')))
                    caption.chop(1);
                // Nearer chapters are added first, so the outermost caption ends up leftmost:
                // "Walls:" before "Brick" gives "Walls: Brick", or "Walls Brick" with DeleteDelim.
                result = caption + QLatin1Char(' ') + result;
            }
        } else {
            QString caption = chapter->AttributeText(ChapterAttr::Caption).trimmed();
            if (!caption.isEmpty() && caption.endsWith(QLatin1Char(':'))) {
                if (DeleteDelim)
                    caption.chop(1);
                result = caption + QLatin1Char(' ') + result;
            }
        }
        // A shared-title chapter whose caption was added is disabled, so WriteToNode and
        // WriteToStream leave it out.
        if (DisabledChapters && result != before && chapter->ChapterType() == ctSharedTitle)
            chapter->SetEnabled(false);
    }
    return result;
}

namespace {

bool isRomanLetter(QChar c)
{
    return QStringView(u"CDILMVX").contains(c);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a Roman numeral; false when text is none.
bool readRoman(const QString &text, int &value)
{
    try {
        // RomanToInt throws Exception for text that is no numeral; that is turned into false.
        value = RomanToInt(text);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// A plain scan: every element's number passes through here, and a regular expression costs more
// than the rest of the breaking together.
QStringList splitAtDashAndDot(const QString &text, Qt::SplitBehavior behavior)
{
    QStringList parts;
    qsizetype start = 0;
    // i runs one past the end so that the last part is added: "12-.3" gives {"12","3"}, or
    // {"12","","3"} keeping empty parts.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'-' && text[i] != u'.')
            continue;
        if (i > start || behavior == Qt::KeepEmptyParts)
            parts.append(text.mid(start, i - start));
        start = i + 1;
    }
    return parts;
}

// Whether text begins with the whole groups of number: the number of a document or chapter is cut off
// an element's number only where a group ends, so that "1" is no front of "10-1". Without a delimiter
// the groups run together and a plain front is all there is to go by.
bool startsWithGroups(const QString &text, const QString &number, QChar delimiter)
{
    // Example with delimiter '-': "10-1" does not begin with the groups of "1", since '0' follows,
    // but does with those of "10"; an empty number never matches.
    if (number.isEmpty() || !text.startsWith(number))
        return false;
    if (text.size() == number.size() || delimiter.isNull())
        return true;
    const QChar next = text[number.size()];
    return next == u'-' || next == u'.' || next == delimiter;
}

} // namespace

QString TQV_Item::BreakNumberText(const QString &Text)
{
    QString s = Text;
    qsizetype start = 0;
    // Anything before the first ASCII digit or Roman letter is dropped.
    while (start < s.size() && !isAsciiDigit(s[start]) && !isRomanLetter(s[start]))
        ++start;
    s = s.mid(start);
    // Items other than elements keep only the run of digits, Roman letters, spaces, dashes and
    // dots; elements keep the rest of the text.
    if (!asElement()) {
        qsizetype end = 0;
        while (end < s.size()
               && (s[end] == u' ' || s[end] == u'-' || s[end] == u'.' || isAsciiDigit(s[end]) || isRomanLetter(s[end])))
            ++end;
        s.truncate(end);
    }
    s.remove(QLatin1Char(' '));
    QStringList parts = splitAtDashAndDot(s, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();

    if (parts.size() == 1) {
        const QString &part = parts.front();
        int value = 0;
        // A single integer group keeps its width, leading zeros included; a single Roman group
        // becomes its decimal value, and anything else gives an empty text.
        if (ReadInteger(part, value))
            return QString::number(value).rightJustified(part.size(), QLatin1Char('0'));
        return readRoman(part, value) ? QString::number(value) : QString();
    }

    // Without a document '-' is used; a null delimiter joins groups with nothing between them.
    const QChar D = FQv_Document ? FQv_Document->NameDelimiter() : QLatin1Char('-');
    const QString delimiter = D.isNull() ? QString() : QString(D);
    std::vector<TQv_Chapter *> chapters; // nearest first
    for (TQV_Item *p = FParent; p && p->asContainer(); p = p->FParent) {
        TQv_Chapter *chapter = p->asChapter();
        // Only chapters of type ctChapter or ctTable are collected, up through the container
        // ancestors.
        if (chapter && (chapter->ChapterType() == ctChapter || chapter->ChapterType() == ctTable))
            chapters.push_back(chapter);
    }
    QString t;
    for (int i = 0; i < parts.size(); ++i) {
        int value = 0;
        // Integer groups lose their leading zeros; a Roman group becomes a number, or is dropped
        // when it is none, except the last group, which is kept as it is.
        if (ReadInteger(parts[i], value))
            t += delimiter + QString::number(value);
        else if (i + 1 < parts.size())
            t += readRoman(parts[i], value) ? delimiter + QString::number(value) : QString();
        else
            t += delimiter + parts[i];
    }
    // Example with '-': {"05","02","7"} gives "-5-2-7" and then "5-2-7" once the first delimiter
    // is removed.
    t.remove(0, delimiter.size());
    const auto dropLeadingMark = [&t] {
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('.')))
            t.remove(0, 1);
    };
    if (FQv_Document && FQv_Document->GetDocumentType() == xdtBaseData) {
        const QString number = WithoutLeadingZeros(FQv_Document->AttributeText(BaseDocumentAttr::Number));
        // In base data the document number is cut off as a group front: with number "5", "5-2-7"
        // becomes "2-7" once the leading mark is dropped.
        if (startsWithGroups(t, number, D))
            t.remove(0, number.size());
        dropLeadingMark();
    }
    // Chapters are tried outermost first, each against what the previous ones left.
    for (auto it = chapters.rbegin(); it != chapters.rend(); ++it) {
        QString number = Clean((*it)->GetAttribute(ChapterAttr::Number));
        if (number.isEmpty())
            continue;
        // Zeros after a dash and in front are removed from the chapter number so that it compares
        // with t, whose groups were read as integers.
        while (number.contains(QLatin1String("-0")))
            number.replace(QLatin1String("-0"), QLatin1String("-"));
        number = WithoutLeadingZeros(number);
        // A chapter whose number was cut off is marked number-formative.
        if (startsWithGroups(t, number, D)) {
            t.remove(0, number.size());
            (*it)->SetAttribute(ChapterAttr::NumberFormative, Variant(u"Yes"));
        }
        dropLeadingMark();
        if (t.isEmpty())
            break;
    }
    const QStringList groups = splitAtDashAndDot(t, Qt::KeepEmptyParts);
    // Parts are cut from the front until there are no more of them than remaining groups, so the
    // loop below takes only the groups of t.
    while (parts.size() > groups.size())
        parts.removeFirst();
    QStringList result;
    for (int i = 0; i < parts.size(); ++i) {
        const QString group = WithoutLeadingZeros(groups[i]);
        // Each group loses its leading zeros, and an empty group becomes "0"; in the example above
        // the result is {"2","7"}, joined with the delimiter.
        result << (group.isEmpty() ? QStringLiteral("0") : group);
    }
    return JoinLeadingStrings(result, D);
}
