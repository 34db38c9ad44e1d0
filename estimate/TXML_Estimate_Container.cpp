/*
 * Keeps the children of an estimate container as an owned list, sets each adopted child's parent
 * and estimate, and tells the document when a child is appended at the end. Sub-containers are
 * found or made by kind through Containers, which keeps them in kind order, and each Add method
 * makes its typed child only in a container of the matching kind. Sorting runs three-way comparers
 * over the list, recursing into children named Chapter, and LowerLevel lifts grandchildren up one
 * level. Reading dispatches each child element by its catalogue kind through a table built once,
 * making containers, positions, resource lines and prices. Writing goes to an XML node or a
 * stream, child by child.
 */
#include "TXML_Estimate_Container.h"

#include "EstimateMessages.h"
#include "Exception.h"
#include "ListSort.h"
#include "RegionalSettings.h"
#include "TXML_Estimate_Document.h"
#include "TXML_Estimate_Index.h"
#include "TXML_Estimate_Position.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// The catalogue kind of each container kind, in TQv_Est_Container order.
constexpr EstimateElement kContainerElements[kEstContainerKindCount] = {
    EstimateElement::Document, // ecUnknow: unused
    EstimateElement::Parameters,
    EstimateElement::Indexes,
    EstimateElement::IndexAddOnTypes,
    EstimateElement::IndexesPos,
    EstimateElement::IndexesRes,
    EstimateElement::CommonIndexA,
    EstimateElement::CommonIndexB,
    EstimateElement::RegionalK,
    EstimateElement::TerZoneK,
    EstimateElement::VidRab_Catalog,
    EstimateElement::Vids_Rab,
    EstimateElement::VidRab_Group,
    EstimateElement::Koefficients,
    EstimateElement::WinterCatalog,
    EstimateElement::Chapter,
    EstimateElement::Chapters,
    EstimateElement::AddZatrats,
    EstimateElement::AddZatrGlava,
    EstimateElement::OsInfo,
    EstimateElement::Signs,
    EstimateElement::Resources,
    EstimateElement::Implementation,
    EstimateElement::WorksList,
    EstimateElement::Variables,
    EstimateElement::IndexesAddOns,
};

// What a container does with a child element of a catalogue kind when reading.
struct ReadRole
{
    TQv_Est_Container container = ecUnknow; // a container of this kind, unless ecUnknow
    // Set only for the Position element.
    bool position = false;
    int resource = -1; // a TQv_Est_Resource, or -1
    int price = -1;    // a TQv_Est_Price, or -1
};

// Built once on first use, with one row per catalogue element. Container kinds come from
// kContainerElements with ecUnknow skipped, so Document gets no container role. Resource and price
// rows are found by offset from Tzr and PriceBase, which relies on those elements lying next to
// each other in kind order.
const ReadRole &readRole(EstimateElement element)
{
    static const std::vector<ReadRole> roles = [] {
        std::vector<ReadRole> r(estimateCatalogue().size());
        for (int k = 1; k < kEstContainerKindCount; ++k)
            r[std::size_t(kContainerElements[k])].container = TQv_Est_Container(k);
        r[std::size_t(EstimateElement::Position)].position = true;
        for (TQv_Est_Resource k : {rtTzr, rtTzm, rtMch, rtMat})
            r[std::size_t(int(EstimateElement::Tzr) + int(k))].resource = k;
        for (TQv_Est_Price k : {prtPriceBase, prtPriceCurr, prtPriceWSP})
            r[std::size_t(int(EstimateElement::PriceBase) + int(k))].price = k;
        return r;
    }();
    return roles[std::size_t(element)];
}

bool isSet(const TXML_Estimate_Item *item, const QString &name)
{
    return item->AttributeExists(name, true);
}

// Throws notANumber with the attribute name and its text when the value does not convert, so a
// sort that reaches such an item stops with that exception.
double numberOf(const TXML_Estimate_Item *item, const QString &name)
{
    const Variant value = item->GetAttributeByName(name);
    double result = 0;
    if (!value.toDouble(result)) {
        QString text;
        value.toText(text);
        throw Exception(EstimateMessages::notANumber(name, text));
    }
    return result;
}

int compareNumbers(const TXML_Estimate_Item *a, const TXML_Estimate_Item *b, const QString &name)
{
    return CompareWithTolerance(numberOf(a, name), numberOf(b, name));
}

int compareTexts(const TXML_Estimate_Item *a, const TXML_Estimate_Item *b, const QString &name)
{
    QString x, y;
    a->GetAttributeByName(name).toText(x);
    b->GetAttributeByName(name).toText(y);
    return compareTextRegional(x, y);
}

// Null items and items of different dynamic types compare as equal in every comparer below.
bool comparable(const TXML_Estimate_Item *a, const TXML_Estimate_Item *b)
{
    return a && b && typeid(*a) == typeid(*b);
}

// Attribute names used by the comparers and by LowerLevel.
const QString kSysID = QStringLiteral("SysID");
const QString kNumber = QStringLiteral("Number");
const QString kGlava = QStringLiteral("Glava");
const QString kCode = QStringLiteral("Code");
const QString kID = QStringLiteral("ID");
const QString kCaption = QStringLiteral("Caption");

} // namespace

// Empty or null values match only a value of the same kind, and two texts compare exactly.
// Anything else must convert to equal doubles on both sides, so integer 5 and double 5.0 match.
bool EqualAsValues(const Variant &a, const Variant &b)
{
    if (a.isEmptyOrNull() || b.isEmptyOrNull())
        return a.kind() == b.kind();
    if (a.isText() && b.isText())
        return a.asText() == b.asText();
    double x = 0, y = 0;
    return a.toDouble(x) && b.toDouble(y) && x == y;
}

// Kinds outside the catalogue, ecUnknow included, get a static empty string, because the result is
// returned by reference.
const QString &ContainerElementName(TQv_Est_Container kind)
{
    static const QString none;
    if (kind <= ecUnknow || kind >= kEstContainerKindCount)
        return none;
    return estimateElementKind(kContainerElements[kind]).Element;
}

// Unknown names and catalogue elements that are not containers give ecUnknow.
TQv_Est_Container ContainerKindByName(const QString &name)
{
    const EstimateElementKind *row = findEstimateElementKind(name);
    return row ? readRole(row->Kind).container : ecUnknow;
}

// The first of SysID, Number and Glava that is set on both items decides, compared as numbers;
// failing those, Code decides as text. With SysID set only on A and Number set on both, Number
// decides.
int CompareItemsByNumbers(const TXML_Estimate_Item *A, const TXML_Estimate_Item *B)
{
    if (!comparable(A, B))
        return 0;
    for (const QString *name : {&kSysID, &kNumber, &kGlava})
        if (isSet(A, *name) && isSet(B, *name))
            return compareNumbers(A, B, *name);
    if (isSet(A, kCode) && isSet(B, kCode))
        return compareTexts(A, B, kCode);
    return 0;
}

// SysID decides when both items have it, otherwise ID; both are read as numbers, so a value that
// is not a number throws.
int CompareItemsByID(const TXML_Estimate_Item *A, const TXML_Estimate_Item *B)
{
    if (!comparable(A, B))
        return 0;
    for (const QString *name : {&kSysID, &kID})
        if (isSet(A, *name) && isSet(B, *name))
            return compareNumbers(A, B, *name);
    return 0;
}

// Items lacking Caption on either side compare as equal.
int CompareItemsByCaption(const TXML_Estimate_Item *A, const TXML_Estimate_Item *B)
{
    if (!comparable(A, B) || !isSet(A, kCaption) || !isSet(B, kCaption))
        return 0;
    return compareTexts(A, B, kCaption);
}

using ItemList = std::vector<std::unique_ptr<TXML_Estimate_Item>>;
using CompareFn = int (*)(const TXML_Estimate_Item *, const TXML_Estimate_Item *);

// compare gives a negative, zero or positive result, which is passed on to QuickSortList
// unchanged.
void QuickSortItems(ItemList &items, CompareFn compare)
{
    QuickSortList(items, [compare](const std::unique_ptr<TXML_Estimate_Item> &a, const std::unique_ptr<TXML_Estimate_Item> &b) {
        return compare(a.get(), b.get());
    });
}

TXML_Estimate_Container::TXML_Estimate_Container(TXML_Estimate_Document *aDocument) : TXML_Estimate_Item(aDocument) {}

TXML_Estimate_Container::~TXML_Estimate_Container() = default;

// Sets both the parent and the estimate, so a child made for another document points to this one
// once adopted.
void TXML_Estimate_Container::Adopt(TXML_Estimate_Item *aObject)
{
    aObject->SetParent(this);
    aObject->SetEstimate(Estimate());
}

// Nothing happens when the container has no document or the document has no handler.
void TXML_Estimate_Container::NotifyReplenish(const QString &ElementName) const
{
    TXML_Estimate_Document *document = Estimate();
    if (document && document->OnContainerReplenish())
        document->OnContainerReplenish()(document, ElementName);
}

// The item is adopted before the document is notified, so the handler already sees it in place;
// the returned index is its position at the end of the list.
int TXML_Estimate_Container::Add(std::unique_ptr<TXML_Estimate_Item> aObject)
{
    if (!aObject)
        throw Exception(EstimateMessages::nullItem());
    TXML_Estimate_Item *raw = aObject.get();
    FItems.push_back(std::move(aObject));
    const int index = int(FItems.size()) - 1;
    Adopt(raw);
    NotifyReplenish(raw->Name());
    return index;
}

// An index at or past the end appends through Add and notifies the document; a negative one
// throws; any other goes through InsertSilently without a notification.
int TXML_Estimate_Container::Insert(int Index, std::unique_ptr<TXML_Estimate_Item> aObject)
{
    if (!aObject)
        throw Exception(EstimateMessages::nullItem());
    if (Index >= ItemCount())
        return Add(std::move(aObject));
    if (Index < 0)
        throw Exception(EstimateMessages::listIndexOutOfRange(Index));
    InsertSilently(Index, std::move(aObject));
    return Index;
}

// Out-of-range indexes are clamped to the list, so this never throws over position; the document
// is not notified.
void TXML_Estimate_Container::InsertSilently(int Index, std::unique_ptr<TXML_Estimate_Item> aObject)
{
    Index = std::clamp(Index, 0, ItemCount());
    TXML_Estimate_Item *raw = aObject.get();
    FItems.insertAt(Index, std::move(aObject));
    Adopt(raw);
}

// Gives -1 for null or for an item that is not a direct child.
int TXML_Estimate_Container::IndexOf(const TXML_Estimate_Item *aObject) const
{
    if (!aObject)
        return -1;
    return FItems.indexOf(aObject);
}

// A non-child gives null and nothing changes. A child leaves the list with its parent cleared;
// with FreeObject it is freed on return and null comes back, otherwise the caller owns it.
std::unique_ptr<TXML_Estimate_Item> TXML_Estimate_Container::Delete(TXML_Estimate_Item *aObject, bool FreeObject)
{
    const int index = IndexOf(aObject);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TXML_Estimate_Item> taken = FItems.take(index);
    taken->SetParent(nullptr);
    if (FreeObject)
        return nullptr;
    return taken;
}

// For a caller who already holds an owning pointer to a child that the list also holds.
std::unique_ptr<TXML_Estimate_Item> TXML_Estimate_Container::Delete(std::unique_ptr<TXML_Estimate_Item> aObject,
                                                                    bool FreeObject)
{
    if (!aObject)
        return nullptr;
    const int index = IndexOf(aObject.get());
    if (index >= 0) {
        (void)FItems[std::size_t(index)].release(); // the caller's pointer is now the only owner
        FItems.erase(FItems.begin() + index);
    }
    // The parent is cleared only when it is this container, so an item from elsewhere keeps its
    // parent even though it is handed back or freed.
    if (aObject->Parent() == this)
        aObject->SetParent(nullptr);
    if (FreeObject)
        return nullptr;
    return aObject;
}

// Moves by rotating the range between the two places: in [a,b,c,d], moving a to 2 gives [b,c,a,d]
// and moving d to 1 gives [a,d,b,c]. Throws for a non-child or for a target outside the list.
void TXML_Estimate_Container::Move(TXML_Estimate_Item *aObject, int NewIndex)
{
    const int index = IndexOf(aObject);
    if (index < 0)
        throw Exception(EstimateMessages::notAChild(aObject ? aObject->Name() : QString()));
    if (NewIndex < 0 || NewIndex >= ItemCount())
        throw Exception(EstimateMessages::listIndexOutOfRange(NewIndex));
    auto first = FItems.begin();
    if (NewIndex > index)
        std::rotate(first + index, first + index + 1, first + NewIndex + 1);
    else if (NewIndex < index)
        std::rotate(first + NewIndex, first + index, first + index + 1);
}

// There is no notification and no parent reset: the children are freed when the local list goes
// out of scope.
void TXML_Estimate_Container::Clear()
{
    // Taken out first so that the list is already empty while the children are freed.
    ItemList items = FItems.takeAll();
}

// Children keep their parent and estimate pointers; a caller that keeps them resets the parent
// itself, as LowerLevel does.
std::vector<std::unique_ptr<TXML_Estimate_Item>> TXML_Estimate_Container::TakeAll()
{
    return FItems.takeAll();
}

// The list keeps ownership; an out-of-range index throws rather than returning null.
TXML_Estimate_Item *TXML_Estimate_Container::GetItem(int Index) const
{
    if (Index < 0 || Index >= ItemCount())
        throw Exception(EstimateMessages::listIndexOutOfRange(Index));
    return FItems[std::size_t(Index)].get();
}

// A catalogue kind brings its attributes, its options (for Parameters only) and its catalogue
// name; any other value stores the kind and takes the empty name that ContainerElementName gives.
void TXML_Estimate_Container::SetContainerType(TQv_Est_Container Value)
{
    FContainerType = Value;
    if (Value > ecUnknow && Value < kEstContainerKindCount) {
        const EstimateElementKind &row = estimateElementKind(kContainerElements[Value]);
        if (row.Attributes)
            InitAttributes(row.Attributes);
        if (Value == ecParameters)
            InitOptions(row.Options);
        SetCatalogueName(row);
    } else {
        SetName(ContainerElementName(Value));
    }
}

// Returns the first child container of the kind. Otherwise, with AddContainer, a new one goes
// silently before the first child container of a higher kind, or at the end through Add: with
// children Parameters and Chapters, asking for Indexes puts it between them.
TXML_Estimate_Container *TXML_Estimate_Container::Containers(TQv_Est_Container Index, bool AddContainer)
{
    int firstHigher = -1;
    for (int i = 0; i < ItemCount(); ++i) {
        TXML_Estimate_Container *child = FItems[std::size_t(i)]->asContainer();
        if (!child)
            continue;
        if (child->FContainerType == Index)
            return child;
        if (firstHigher < 0 && child->FContainerType > Index)
            firstHigher = i;
    }
    if (!AddContainer)
        return nullptr;
    auto made = std::make_unique<TXML_Estimate_Container>(Estimate());
    made->SetContainerType(Index);
    TXML_Estimate_Container *raw = made.get();
    if (firstHigher >= 0)
        InsertSilently(firstHigher, std::move(made));
    else
        Add(std::move(made));
    return raw;
}

// Makes an item of the kind for this document but does not add it.
std::unique_ptr<TXML_Estimate_Item> TXML_Estimate_Container::MakeItem(EstimateElement kind) const
{
    auto item = std::make_unique<TXML_Estimate_Item>(Estimate());
    item->InitKind(kind);
    return item;
}

namespace {

// The name comes from name (Chapter or Header), while the attributes are always those of Chapter;
// SetName runs after SetContainerType so that the given name is the one that stays.
std::unique_ptr<TXML_Estimate_Container> makeChapter(TXML_Estimate_Document *document, EstimateElement name)
{
    auto chapter = std::make_unique<TXML_Estimate_Container>(document);
    chapter->SetContainerType(ecChapter);
    chapter->SetName(estimateElementKind(name).Element);
    chapter->InitAttributes(estimateElementKind(EstimateElement::Chapter).Attributes);
    return chapter;
}

} // namespace

TXML_Estimate_Container *TXML_Estimate_Container::AddChapter()
{
    return AddItem(makeChapter(Estimate(), EstimateElement::Chapter));
}

// A chapter inserted inside the list goes in without notifying the document, unlike one appended
// at the end; a negative index throws from Insert.
TXML_Estimate_Container *TXML_Estimate_Container::InsertChapter(int Index)
{
    if (Index >= ItemCount())
        return AddChapter();
    auto chapter = makeChapter(Estimate(), EstimateElement::Chapter);
    TXML_Estimate_Container *raw = chapter.get();
    Insert(Index, std::move(chapter));
    return raw;
}

TXML_Estimate_Container *TXML_Estimate_Container::AddHeader()
{
    return AddItem(makeChapter(Estimate(), EstimateElement::Header));
}

// Only the three work-type containers take these; others give null. An existing Vid_Rab whose ID
// is equal by EqualAsValues is returned instead of a second one being made.
TXML_Estimate_Item *TXML_Estimate_Container::AddVidRab(int aID)
{
    if (FContainerType != ecVidRab_Catalog && FContainerType != ecVids_Rab && FContainerType != ecVidRab_Group)
        return nullptr;
    const Variant id(aID);
    for (const auto &child : FItems)
        if (child->Name() == QLatin1String("Vid_Rab") && EqualAsValues(child->GetAttributeByName(kID), id))
            return child.get();
    auto item = MakeItem(EstimateElement::Vid_Rab);
    item->SetAttributeByName(kID, id);
    item->SetAttributeByName(QStringLiteral("Nacl"), Variant(0));
    item->SetAttributeByName(QStringLiteral("Plan"), Variant(0));
    item->SetAttributeByName(QStringLiteral("NaclMask"), Variant(u"ФОТ"));
    item->SetAttributeByName(QStringLiteral("PlanMask"), Variant(u"ФОТ"));
    return AddItem(std::move(item));
}

// Returns null and adds nothing outside a Koefficients container; each Add method below is guarded
// by the same kind check.
TXML_Estimate_Item *TXML_Estimate_Container::AddCoefficient()
{
    if (FContainerType != ecKoefficients)
        return nullptr;
    auto item = MakeItem(EstimateElement::K);
    for (int i = 2; i <= 6; ++i)
        item->SetAttribute(i, Variant(1));
    return AddItem(std::move(item));
}

TXML_Estimate_Item *TXML_Estimate_Container::AddAddZatr()
{
    if (FContainerType != ecAddZatrats && FContainerType != ecAddZatrGlava)
        return nullptr;
    return AddItem(MakeItem(EstimateElement::AddZatr));
}

TXML_Estimate_Index *TXML_Estimate_Container::AddIndex()
{
    if (FContainerType != ecIndexesPos && FContainerType != ecIndexesRes)
        return nullptr;
    auto index = std::make_unique<TXML_Estimate_Index>(Estimate());
    index->InitKind(EstimateElement::Index);
    for (int i = 2; i <= 6; ++i)
        index->SetAttribute(i, Variant(1));
    return AddItem(std::move(index));
}

TXML_Estimate_Item *TXML_Estimate_Container::AddWinterK(bool Common)
{
    if (FContainerType != ecWinterCatalog)
        return nullptr;
    auto item = MakeItem(Common ? EstimateElement::CommonWinterK : EstimateElement::WinterK);
    for (int i = 2; i <= 6; ++i)
        item->SetAttribute(i, Variant(1));
    return AddItem(std::move(item));
}

// cktNR gives CommonNK; any other type gives CommonPK.
TXML_Estimate_Item *TXML_Estimate_Container::AddCommonK(TQv_CommonK_Type CoeffType)
{
    if (FContainerType != ecParameters)
        return nullptr;
    return AddItem(MakeItem(CoeffType == cktNR ? EstimateElement::CommonNK : EstimateElement::CommonPK));
}

// Every attribute of the new item starts at 0.
TXML_Estimate_Item *TXML_Estimate_Container::AddMtsnNPZpm()
{
    if (FContainerType != ecParameters)
        return nullptr;
    auto item = MakeItem(EstimateElement::MtsnNPZpm);
    for (int i = 0; i < item->AttributeCount(); ++i)
        item->SetAttribute(i, Variant(0));
    return AddItem(std::move(item));
}

// Walks depth first in list order and appends to Dest without clearing it; a position is listed
// but not entered, so its resource lines are not listed.
void TXML_Estimate_Container::EnumPositions(std::vector<TXML_Estimate_Position *> &Dest) const
{
    for (const auto &child : FItems) {
        if (TXML_Estimate_Position *position = child->asPosition())
            Dest.push_back(position);
        else if (const TXML_Estimate_Container *container = child->asContainer())
            container->EnumPositions(Dest);
    }
}

// Only non-containers are listed; containers, including positions that are containers, are entered
// instead.
void TXML_Estimate_Container::EnumItems(std::vector<TXML_Estimate_Item *> &Dest) const
{
    for (const auto &child : FItems) {
        if (const TXML_Estimate_Container *container = child->asContainer())
            container->EnumItems(Dest);
        else
            Dest.push_back(child.get());
    }
}

// Only this level and children named Chapter are sorted; containers with other names, headers
// included, keep the order of their own children.
void TXML_Estimate_Container::SortWith(Compare compare)
{
    QuickSortItems(FItems, compare);
    for (const auto &child : FItems) {
        TXML_Estimate_Container *container = child->asContainer();
        if (container && container->Name() == QLatin1String("Chapter"))
            container->SortWith(compare);
    }
}

void TXML_Estimate_Container::SortByID()
{
    SortWith(CompareItemsByID);
}

void TXML_Estimate_Container::SortByNumbers()
{
    SortWith(CompareItemsByNumbers);
}

void TXML_Estimate_Container::SortByCaption()
{
    SortWith(CompareItemsByCaption);
}

// Lifts grandchildren to this level only when every child is a container with SysID and so is
// every grandchild; otherwise it returns empty and changes nothing. [A[a1,a2], B[b1]] becomes
// [a1,a2,b1], and the emptied A and B are returned; an empty container returns empty as well.
std::vector<std::unique_ptr<TXML_Estimate_Item>> TXML_Estimate_Container::LowerLevel()
{
    const auto numbered = [](const TXML_Estimate_Item *item) {
        return item->asContainer() && item->AttributeExists(kSysID, true);
    };
    for (const auto &child : FItems) {
        if (!numbered(child.get()))
            return {};
        for (const auto &grandchild : child->asContainer()->FItems)
            if (!numbered(grandchild.get()))
                return {};
    }
    ItemList former = TakeAll();
    for (auto &child : former) {
        child->SetParent(nullptr);
        // Grandchildren go through Add, so each one is adopted and announced to the document.
        for (auto &grandchild : child->asContainer()->TakeAll())
            Add(std::move(grandchild));
    }
    return former;
}

// A disabled container writes its own node but none of its children.
XmlNode TXML_Estimate_Container::WriteToNode(XmlNode ParentNode, const RegionalSettings &regional)
{
    const XmlNode node = TXML_Estimate_Item::WriteToNode(ParentNode, regional);
    if (Enabled())
        for (const auto &child : FItems)
            child->WriteToNode(node, regional);
    return node;
}

// Each child writes itself in list order, with no Enabled check at this level.
void TXML_Estimate_Container::WriteChildrenToStream(XmlStreamWriter &out, const RegionalSettings &regional)
{
    for (const auto &child : FItems)
        child->WriteToStream(out, regional);
}

bool TXML_Estimate_Container::readElement(XmlReader &reader, int depth)
{
    // Every level is a recursive call: a hostile file must not be able to exhaust the stack.
    if (depth > kMaxReadDepth)
        throw Exception(EstimateMessages::nestingTooDeep(kMaxReadDepth));
    // An element that readStart refuses is skipped whole, so the reader ends up past it and the
    // caller can carry on.
    if (!readStart(reader)) {
        reader.skipElement();
        return false;
    }
    readChildren(reader, depth);
    return true;
}

void TXML_Estimate_Container::readChildren(XmlReader &reader, int depth)
{
    // Resource lines are accepted only in a Resources container whose parent is a position, and
    // prices only when this container is itself a position.
    TXML_Estimate_Position *ownerPosition =
        FContainerType == ecResources && Parent() ? Parent()->asPosition() : nullptr;
    TXML_Estimate_Position *selfPosition = asPosition();
    for (;;) {
        // Text between elements is ignored; the first end element closes this container, and the
        // end of input stops the loop as well.
        switch (reader.next()) {
        case XmlReader::Node::StartElement:
            break;
        case XmlReader::Node::Text:
            continue;
        case XmlReader::Node::EndElement:
        case XmlReader::Node::End:
            return;
        }
        const EstimateElementKind *row = findEstimateElementKind(reader.name());
        static const ReadRole none;
        const ReadRole &role = row ? readRole(row->Kind) : none;
        if (role.container != ecUnknow) {
            // A container kind becomes a chapter that is appended (and announced) first and
            // retyped before reading, whereas a position is read fully before Add, so its notice
            // carries its name.
            TXML_Estimate_Container *container = AddChapter();
            container->SetContainerType(role.container);
            container->readElement(reader, depth + 1);
        } else if (role.position) {
            auto position = std::make_unique<TXML_Estimate_Position>(Estimate());
            position->readElement(reader, depth + 1);
            Add(std::move(position));
        } else if (ownerPosition && role.resource >= 0) {
            ownerPosition->AddResource(TQv_Est_Resource(role.resource))->readElement(reader, depth + 1);
        } else if (selfPosition && role.price >= 0) {
            selfPosition->AddPrice(TQv_Est_Price(role.price))->readElement(reader, depth + 1);
        } else {
            // Unknown elements, and resources or prices in the wrong place, are skipped together
            // with everything inside them.
            reader.skipElement();
        }
    }
}
