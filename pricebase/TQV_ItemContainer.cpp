/*
 * Implements the container item. Besides its internal items, a container owns an ordered list of
 * child items, and each child's FListOwner names the container whose list holds it. Add, Insert
 * and Extract keep that link in step, while Adopt gives the child this container as parent and
 * passes on its document. Searches, enabling, numbering and caption work walk that list depth
 * first, recursing into child containers. Writing, to a DOM node or a stream, first passes
 * PrepareWrite; reading matches chapters against existing siblings and merges elements by code key
 * through a TCodeList.
 */
#include "TQV_ItemContainer.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "ListSort.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseSettings.h"
#include "PriceBaseText.h"
#include "ReadContext.h"
#include "RegionalSettings.h"
#include "TCodeList.h"
#include "TQv_Chapter.h"
#include "TQv_Detail.h"
#include "TQv_Document.h"
#include "TQv_Element.h"
#include "TQv_Outlay.h"
#include "TextHash.h"

#include <array>
#include <optional>
#include <unordered_map>

using namespace PriceBaseText;

TQV_ItemContainer::TQV_ItemContainer(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent)
    : TQV_Item(aName, aDocument, aParent)
{
    // Every container starts with the caption layout's attribute names, all values Unassigned.
    InitAttributes(PriceBaseLayouts::Caption());
}

TQV_ItemContainer::~TQV_ItemContainer()
{
    // Freed from the list first so that no child sees a half-destroyed container.
    FItems.takeAll();
}

// Counts direct children only; the children of nested containers are not counted.
int TQV_ItemContainer::ContainerCount() const
{
    int count = 0;
    for (const auto &item : FItems)
        if (item->asContainer())
            ++count;
    return count;
}

// ---- list ----

void TQV_ItemContainer::Adopt(TQV_Item *aObject)
{
    aObject->SetParent(this);
    aObject->SetDocument(Document());
}

// Returns the child's index, or -1 for null: a list of three gets a new item at index 3.
int TQV_ItemContainer::Add(std::unique_ptr<TQV_Item> aObject)
{
    if (!aObject)
        return -1;
    TQV_Item *raw = aObject.get();
    // An item already in this list is not appended a second time and keeps its position; only its
    // parent and document are set again.
    if (raw->FListOwner == this) {
        // Already held by this list, which stays its only owner.
        (void)aObject.release();
        Adopt(raw);
        return IndexOf(raw);
    }
    FItems.append(std::move(aObject));
    // FListOwner is set after the move, so IndexOf and Extract recognise the item as this list's.
    raw->FListOwner = this;
    Adopt(raw);
    return FItems.count() - 1;
}

// Index is not checked here. An item already in this list keeps its place rather than moving to
// Index.
void TQV_ItemContainer::Insert(std::unique_ptr<TQV_Item> aObject, int Index)
{
    if (!aObject)
        return;
    TQV_Item *raw = aObject.get();
    if (raw->FListOwner == this) {
        (void)aObject.release();
    } else {
        FItems.insertAt(Index, std::move(aObject));
        raw->FListOwner = this;
    }
    Adopt(raw);
}

// Answers -1 at once, without scanning, for null or for an item held by another list.
int TQV_ItemContainer::IndexOf(const TQV_Item *aObject) const
{
    if (!aObject || aObject->FListOwner != this)
        return -1;
    return FItems.indexOf(aObject);
}

// The index is checked against the count before the take. The taken item's FListOwner is cleared,
// while its parent and document stay as they were.
std::unique_ptr<TQV_Item> TQV_ItemContainer::Extract(int Index)
{
    CheckListIndex(Index, FItems.count());
    std::unique_ptr<TQV_Item> taken = FItems.take(Index);
    taken->FListOwner = nullptr;
    return taken;
}

// Null when aObject is not in this list; nothing changes then.
std::unique_ptr<TQV_Item> TQV_ItemContainer::Extract(TQV_Item *aObject)
{
    const int index = IndexOf(aObject);
    return index < 0 ? nullptr : Extract(index);
}

TQV_Item *TQV_ItemContainer::GetItem(int Index) const
{
    CheckListIndex(Index, FItems.count());
    return FItems.at(Index);
}

// ---- containers and searches ----

TQV_ItemContainer *TQV_ItemContainer::FindChildContainer(TQv_Container aContainerType) const
{
    // Only direct children are looked at; the first container of the kind in list order wins.
    for (const auto &item : FItems)
        if (TQV_ItemContainer *container = item->asContainer(); container && container->FContainerType == aContainerType)
            return container;
    return nullptr;
}

// Looks among direct children first. With CreateCNT, a plain container of the kind is made with a
// null parent and appended through AddItem.
TQV_ItemContainer *TQV_ItemContainer::ContainerByType(TQv_Container CNTType, bool CreateCNT)
{
    if (TQV_ItemContainer *found = FindChildContainer(CNTType))
        return found;
    if (!CreateCNT)
        return nullptr;
    auto container = std::make_unique<TQV_ItemContainer>(Document(), nullptr);
    container->SetContainerType(CNTType);
    return AddItem(std::move(container));
}

// Dest is appended to, never cleared. With Resursive each container is followed by its own
// containers, so A{B} then C gives A, B, C.
void TQV_ItemContainer::EnumContainers(std::vector<TQV_ItemContainer *> &Dest, bool Resursive) const
{
    for (const auto &item : FItems) {
        if (TQV_ItemContainer *container = item->asContainer()) {
            Dest.push_back(container);
            if (Resursive)
                container->EnumContainers(Dest, true);
        }
    }
}

// True as soon as a non-container item is found at any depth. An empty container gives false, and
// so does one whose subtree holds only empty containers.
bool TQV_ItemContainer::IncludeItems() const
{
    for (const auto &item : FItems) {
        const TQV_ItemContainer *container = item->asContainer();
        if (!container || container->IncludeItems())
            return true;
    }
    return false;
}

// Sets Enabled on every descendant, but not on this container itself.
void TQV_ItemContainer::SetChildEnabled(bool Value)
{
    for (const auto &item : FItems) {
        item->SetEnabled(Value);
        if (TQV_ItemContainer *container = item->asContainer())
            container->SetChildEnabled(Value);
    }
}

// Gives the last element in depth-first order: an element found later in the list, or inside a
// later container, replaces the one before. Null when there is none.
TQV_Item *TQV_ItemContainer::LastElement() const
{
    TQV_Item *last = nullptr;
    for (const auto &item : FItems) {
        if (item->asElement())
            last = item.get();
        else if (const TQV_ItemContainer *container = item->asContainer())
            if (TQV_Item *inner = container->LastElement())
                last = inner;
    }
    return last;
}

namespace {

// Class names are compared without case, so "tqv_element" matches "TQv_Element".
bool sameClass(const TQV_Item *item, const QString &typeName)
{
    return item->ClassName().compare(typeName, Qt::CaseInsensitive) == 0;
}

// The outlay's resource (its second internal item), or null.
TQV_Item *outlayResource(TQV_Item *item)
{
    TQv_Outlay *outlay = item->asOutlay();
    return outlay && outlay->InternalItemCount() > 1 ? outlay->GetInternalItem(1) : nullptr;
}

} // namespace

// Searches depth first: a child container's subtree is searched before the container itself is
// compared, and then an outlay's resource is tried. The first hit in that order is returned.
TQV_Item *TQV_ItemContainer::ItemByTag(const Variant &TagValue, const QString &ItemTypeName, bool SearchInChilds) const
{
    for (const auto &item : FItems) {
        if (SearchInChilds)
            if (const TQV_ItemContainer *container = item->asContainer())
                if (TQV_Item *hit = container->ItemByTag(TagValue, ItemTypeName, true))
                    return hit;
        if (sameClass(item.get(), ItemTypeName) && item->Tag() == TagValue)
            return item.get();
        if (TQV_Item *resource = outlayResource(item.get()))
            if (sameClass(resource, ItemTypeName) && resource->Tag() == TagValue)
                return resource;
    }
    return nullptr;
}

// Collects every match in the same order as ItemByTag. An outlay's resource is only looked at when
// the outlay itself did not match.
void TQV_ItemContainer::ItemsByTag(std::vector<TQV_Item *> &Dest, const Variant &TagValue, const QString &ItemTypeName,
                                   bool SearchInChilds) const
{
    for (const auto &item : FItems) {
        if (SearchInChilds)
            if (const TQV_ItemContainer *container = item->asContainer())
                container->ItemsByTag(Dest, TagValue, ItemTypeName, true);
        if (sameClass(item.get(), ItemTypeName) && item->Tag() == TagValue)
            Dest.push_back(item.get());
        else if (TQV_Item *resource = outlayResource(item.get()))
            if (sameClass(resource, ItemTypeName) && resource->Tag() == TagValue)
                Dest.push_back(resource);
    }
}

TQV_Item *TQV_ItemContainer::ItemByAttribute(const QString &AttributeValue, int AttributeIndex,
                                             const QString &ItemTypeName, bool SearchInChilds) const
{
    // The index is checked against each item's own attribute count, so an item with fewer
    // attributes never matches rather than throws. The compared text is trimmed, so AttributeValue
    // must be given trimmed to match.
    const auto matches = [&](const TQV_Item *item) {
        return sameClass(item, ItemTypeName) && AttributeIndex >= 0 && AttributeIndex < item->AttributeCount()
            && item->AttributeText(AttributeIndex) == AttributeValue;
    };
    for (const auto &item : FItems) {
        if (SearchInChilds)
            if (const TQV_ItemContainer *container = item->asContainer())
                if (TQV_Item *hit = container->ItemByAttribute(AttributeValue, AttributeIndex, ItemTypeName, true))
                    return hit;
        if (matches(item.get()))
            return item.get();
        if (TQV_Item *resource = outlayResource(item.get()); resource && matches(resource))
            return resource;
    }
    return nullptr;
}

// ---- details ----

TQv_Detail *TQV_ItemContainer::NewDetail(const QString &aCaption)
{
    // Only the four detail list kinds take details; any other container throws before anything is
    // made.
    if (FContainerType != cntFactorList && FContainerType != cntWorksList && FContainerType != cntNoteList
        && FContainerType != cntZoneList)
        throw Exception(PriceBaseMessages::incompatibleContainer());
    // The detail is made with this container as parent and joins the list through AddItem only
    // after its attributes are set.
    auto detail = std::make_unique<TQv_Detail>(Document(), this);
    switch (FContainerType) {
    case cntFactorList:
        detail->SetName(QStringLiteral("Factor"));
        detail->SetAttribute(DetailAttr::DetailType, Variant(3));
        break;
    case cntWorksList:
        detail->SetAttribute(DetailAttr::DetailType, Variant(1));
        break;
    case cntNoteList:
        detail->SetAttribute(DetailAttr::DetailType, Variant(2));
        break;
    default:
        detail->SetName(QStringLiteral("Zone"));
        // A zone's number is the list size before the add plus one: with two zones present, the
        // new one gets 3.
        detail->SetAttribute(DetailAttr::Number, Variant(ItemsCount() + 1));
        break;
    }
    detail->SetAttribute(DetailAttr::Caption, Variant(aCaption));
    return AddItem(std::move(detail));
}

// Recurses into child containers first. For each element, Details is copied into the element's
// internal container of the same kind; Assign runs with ClearSubitems false, so that container's
// existing items stay. A null Details, or a kind outside the three lists, copies nothing.
void TQV_ItemContainer::MoveDetailsToElements(const TQV_ItemContainer *Details)
{
    for (const auto &item : FItems) {
        if (TQV_ItemContainer *container = item->asContainer()) {
            container->MoveDetailsToElements(Details);
        } else if (TQv_Element *element = item->asElement(); element && Details) {
            const TQv_Container kind = Details->FContainerType;
            if (kind == cntFactorList || kind == cntWorksList || kind == cntNoteList) {
                TQV_ItemContainer *target = element->AddInternalContainer(kind);
                target->Assign(Details, false);
                target->SetParent(element);
            }
        }
    }
    // Each of this container's own detail lists is then taken out of its internal items and pushed
    // down to every element below. taken keeps the list alive through that call and frees it at
    // the end of the iteration.
    for (TQv_Container kind : {cntFactorList, cntWorksList, cntNoteList}) {
        TQV_ItemContainer *own = GetInternalContainer(kind);
        if (!own)
            continue;
        std::unique_ptr<TQV_Item> taken = ExtractInternalItem(own);
        MoveDetailsToElements(own);
    }
}

// Copies only chapters (their caption alone, then their subtree) and elements; other containers
// and items are skipped. The copies are made for Dest's document.
void TQV_ItemContainer::CopyTreeTo(TQV_ItemContainer *Dest, bool ConvertBasePrice, const RegionalSettings &regional) const
{
    for (const auto &item : FItems) {
        if (const TQv_Chapter *chapter = item->asChapter()) {
            auto copy = std::make_unique<TQv_Chapter>(Dest->Document(), nullptr);
            TQv_Chapter *added = Dest->AddItem(std::move(copy));
            added->SetAttribute(ChapterAttr::Caption, chapter->GetAttribute(ChapterAttr::Caption));
            chapter->CopyTreeTo(added, ConvertBasePrice, regional);
        } else if (item->asElement()) {
            TQv_Element *added = Dest->AddItem(std::make_unique<TQv_Element>(Dest->Document(), nullptr));
            added->AssignFromPriceElement(item.get(), ConvertBasePrice, regional);
        }
    }
}

// ---- overrides ----

void TQV_ItemContainer::SetDocument(TQv_Document *Value)
{
    // Pushes the document down the whole subtree, because each child container repeats this step.
    TQV_Item::SetDocument(Value);
    for (const auto &item : FItems)
        item->SetDocument(Value);
}

// Internal items go first, through the base Clear. Then every child is taken out of the list,
// given this container's FreeInternalItems, and cleared recursively, so items handed back at any
// depth are gathered into one vector. The children taken out are not part of the result; only what
// their Clear hands back is.
std::vector<std::unique_ptr<TQV_Item>> TQV_ItemContainer::Clear()
{
    std::vector<std::unique_ptr<TQV_Item>> kept = TQV_Item::Clear();
    for (auto &item : FItems.takeAll()) {
        item->FListOwner = nullptr;
        item->SetFreeInternalItems(FreeInternalItems());
        for (auto &inner : item->Clear())
            kept.push_back(std::move(inner));
    }
    return kept;
}

std::unique_ptr<TQV_Item> TQV_ItemContainer::MakeSameClass(TQv_Document *aDocument) const
{
    return std::make_unique<TQV_ItemContainer>(aDocument, nullptr);
}

// Source must be a container (a chapter also is); assigning a container to itself does nothing.
// The base Assign always runs with ClearSubitems true, while the list is cleared only when
// ClearSubitems asks. Each child of source is copied through CreateOfSameClass and Assign and then
// appended, so without clearing the copies follow the existing children.
void TQV_ItemContainer::Assign(const TQV_Item *Source, bool ClearSubitems)
{
    const TQV_ItemContainer *source = Source ? Source->asContainer() : nullptr;
    if (!source)
        throw Exception(PriceBaseMessages::incompatibleObjects());
    if (source == this)
        return;
    TQV_Item::Assign(Source, true);
    if (ClearSubitems)
        FItems.takeAll();
    FContainerType = source->FContainerType;
    for (const auto &child : source->FItems) {
        std::unique_ptr<TQV_Item> copy = child->CreateOfSameClass(Document());
        copy->Assign(child.get(), true);
        Add(std::move(copy));
    }
}

XmlNode TQV_ItemContainer::WriteToNode(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                                       const RegionalSettings &regional)
{
    return WriteContainer(ParentNode, CheckAttributes, MakePrefixGroup, regional);
}

// ExcludeWrite turns Enabled off on the item itself, and it stays off after the write. The name is
// rewritten from the container kind and document type each time.
bool TQV_ItemContainer::PrepareWrite()
{
    if (priceBaseSettings().ExcludeWrite.contains(FContainerType))
        SetEnabled(false);
    if (!Enabled())
        return false;
    SetName(ContainerName(FContainerType, DocumentType()));
    return true;
}

// A top-level material list of a price document asked for prefix groups gives true; the same list
// with a parent gives false.
bool TQV_ItemContainer::PrefixGroupWritten(bool MakePrefixGroup) const
{
    return MakePrefixGroup && Document() && DocumentType() == xdtQvPrice && !Parent()
        && (FContainerType == cntMachineList || FContainerType == cntMaterialList);
}

namespace {

const QString kUnprefixedGroup = QStringLiteral("Ресурсы без префикса");
const QString kPrefixedGroup = QStringLiteral("Ресурсы с префикcом");

} // namespace

XmlNode TQV_ItemContainer::WriteContainer(XmlNode ParentNode, bool CheckAttributes, bool MakePrefixGroup,
                                          const RegionalSettings &regional)
{
    if (!PrepareWrite())
        return XmlNode();
    // The container's own attributes are checked only for a base-data chapter without a GUID,
    // whatever CheckAttributes says; CheckAttributes goes to the children. The own element never
    // makes prefix groups.
    const bool checkOwn = asChapter() && DocumentType() == xdtBaseData && AttributeText(ChapterAttr::GUID).isEmpty();
    const XmlNode node = TQV_Item::WriteToNode(ParentNode, checkOwn, false, regional);
    const auto writeChildren = [&](XmlNode into, bool prefixGroup) {
        for (const auto &item : FItems)
            item->WriteToNode(into, CheckAttributes, prefixGroup, regional);
    };
    // Each child is written twice, once into each folder, with prefixGroup off and then on, so the
    // two folders hold the same items without and with the code prefix.
    if (PrefixGroupWritten(MakePrefixGroup)) {
        XmlNode plain = XmlNode(node).appendElement("Folder");
        plain.setAttribute("Caption", kUnprefixedGroup);
        writeChildren(plain, false);
        XmlNode prefixed = XmlNode(node).appendElement("Folder");
        prefixed.setAttribute("Caption", kPrefixedGroup);
        writeChildren(prefixed, true);
    } else {
        writeChildren(node, MakePrefixGroup);
    }
    return node;
}

bool TQV_ItemContainer::StreamContainer(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                                        const RegionalSettings &regional)
{
    if (!PrepareWrite())
        return false;
    const bool checkOwn = asChapter() && DocumentType() == xdtBaseData && AttributeText(ChapterAttr::GUID).isEmpty();
    // The count taken before starting tells afterwards whether anything went inside the
    // container's element.
    const long long before = out.elementCount();
    const bool opened = StartStreamElement(out, checkOwn, false, regional);
    const auto writeChildren = [&](bool prefixGroup) {
        for (const auto &item : FItems)
            item->WriteToStream(out, CheckAttributes, prefixGroup, regional);
    };
    if (PrefixGroupWritten(MakePrefixGroup)) {
        for (const auto &[caption, prefixGroup] : {std::pair{&kUnprefixedGroup, false}, std::pair{&kPrefixedGroup, true}}) {
            out.startElement("Folder");
            out.attribute("Caption", *caption);
            writeChildren(prefixGroup);
            out.endElement();
        }
    } else {
        writeChildren(MakePrefixGroup);
    }
    if (opened)
        out.endElement();
    // True only when the own element was started and the count grew by more than that one element:
    // a count going from 10 to 11 means an empty container and gives false.
    return opened && out.elementCount() - before > 1;
}

// The answer of StreamContainer is not used here.
void TQV_ItemContainer::WriteToStream(XmlStreamWriter &out, bool CheckAttributes, bool MakePrefixGroup,
                                      const RegionalSettings &regional)
{
    StreamContainer(out, CheckAttributes, MakePrefixGroup, regional);
}

namespace {

// The child chapters of a container by the text of their number and of their caption, for matching
// the chapters read into it: find gives the first child chapter whose text equals the value, as
// ItemByAttribute does, without a walk over all siblings for every chapter read. Made on the first
// look-up from the children there are; note adds a chapter once read (its texts are known then), and
// again after a later read into it may have changed them.
class SiblingChapters
{
public:
    explicit SiblingChapters(const TQV_ItemContainer &parent) : m_parent(parent) {}

    // Candidates are checked again against their current text, because a chapter's text may change
    // after it was noted. Among those left, the one noted first wins, which is list order for
    // chapters noted at build time.
    TQV_ItemContainer *find(const QString &value, int attrIndex)
    {
        if (!m_built) {
            m_built = true;
            // The build walks the current children; note drops those that are not chapters.
            for (int i = 0; i < m_parent.ItemsCount(); ++i)
                if (TQV_ItemContainer *chapter = m_parent.GetItem(i)->asContainer())
                    note(chapter);
        }
        const auto &byText = m_byText[attrIndex == ChapterAttr::Number ? 0 : 1];
        const auto found = byText.find(value);
        if (found == byText.end())
            return nullptr;
        TQV_ItemContainer *first = nullptr;
        for (TQV_ItemContainer *chapter : found->second)
            if (attrIndex < chapter->AttributeCount() && chapter->AttributeText(attrIndex) == value
                && (!first || m_order.at(chapter) < m_order.at(first)))
                first = chapter;
        return first;
    }

    void note(TQV_ItemContainer *chapter)
    {
        // Before the first find nothing is recorded, since the build will see the chapter in the
        // list anyway. try_emplace keeps a chapter's first order on a later note. The back check
        // stops a repeated note with unchanged text from adding the chapter twice to one bucket; a
        // stale entry in an old bucket is caught by find's text check.
        if (!m_built || !sameClass(chapter, QStringLiteral("TQv_Chapter")))
            return;
        m_order.try_emplace(chapter, int(m_order.size()));
        for (int at = 0; at < 2; ++at) {
            const int attrIndex = at == 0 ? ChapterAttr::Number : ChapterAttr::Caption;
            if (attrIndex >= chapter->AttributeCount())
                continue;
            std::vector<TQV_ItemContainer *> &same = m_byText[at][chapter->AttributeText(attrIndex)];
            if (same.empty() || same.back() != chapter)
                same.push_back(chapter);
        }
    }

private:
    const TQV_ItemContainer &m_parent;
    bool m_built = false;
    std::unordered_map<const TQV_Item *, int> m_order;
    // Index 0 is keyed by number, index 1 by caption.
    std::unordered_map<QString, std::vector<TQV_ItemContainer *>, TextHash> m_byText[2];
};

// The element's own code (price lists) or short number (data and index documents).
QString ownCode(const TQv_Element &element, TQv_XMLDocumentType type)
{
    const int attrIndex = type == xdtQvPrice ? int(PriceElementAttr::Code)
                          : type == xdtIndex ? int(IndexElementAttr::Code)
                                             : int(BaseElementAttr::Number);
    return element.AttributeText(attrIndex).trimmed();
}

} // namespace

int TQV_ItemContainer::ReadElementChildren(XmlReader &reader, ReadContext &context, TCodeList *CodeList, bool TreeOnly,
                                           bool SynchronizeFolders)
{
    TQv_Document *document = Document();
    // A kind its document does not read is skipped whole: the reader is moved past its end and 0
    // is returned.
    if (document && document->ExcludeRead().contains(FContainerType)) {
        reader.skipElement();
        return 0;
    }
    const TQv_XMLDocumentType type = DocumentType();
    // Built once per process: each document type's element name as UTF-8, so each child's name
    // compares without a conversion.
    static const std::array<QByteArray, kDocumentTypeCount> elementNames = [] {
        std::array<QByteArray, kDocumentTypeCount> names;
        for (int t = 0; t < kDocumentTypeCount; ++t)
            names[std::size_t(t)] = ElementName(TQv_XMLDocumentType(t)).toUtf8();
        return names;
    }();
    const std::string_view elementName(elementNames[type].constData(), std::size_t(elementNames[type].size()));
    // Counts only the container children read, whether found or new; elements, details and outlays
    // do not add to it.
    int count = 0;
    SiblingChapters siblings(*this);
    const bool synchronize = SynchronizeFolders && type == xdtBaseData;
    QString key; // the code key of each element, made in the same room
    const ReadContext::CodeKeys keys(context);
    while (reader.nextChildElement()) {
        const std::string_view name = reader.name();

        if (const TKindsNamed *kinds = KindsNamed(name, type); kinds && !kinds->Containers.empty()) {
            const TQv_Container kind = kinds->Containers.front();
            ++count;
            TQV_ItemContainer *target = nullptr;
            // Kinds from cntWorkerList through cntResourceBulletin, in enum order, are matched
            // only by kind among direct children.
            if (kind >= cntWorkerList && kind <= cntResourceBulletin) {
                target = FindChildContainer(kind);
            } else if (FCheckItemsCode || synchronize) {
                // An empty number matches nothing: such a chapter is matched by its caption.
                const QString number = Clean(Variant(reader.attribute("Number")));
                const QString caption = Clean(Variant(reader.attribute("Caption")));
                // With code checking, a non-empty number decides, or else an existing Caption
                // attribute. Under synchronisation (base data only), the number and then the
                // caption are tried as a fallback, so an empty caption can match a chapter whose
                // caption is empty.
                if (FCheckItemsCode) {
                    if (!number.isEmpty())
                        target = siblings.find(number, ChapterAttr::Number);
                    else if (reader.hasAttribute("Caption"))
                        target = siblings.find(caption, ChapterAttr::Caption);
                }
                if (!target && synchronize && !number.isEmpty())
                    target = siblings.find(number, ChapterAttr::Number);
                if (!target && synchronize)
                    target = siblings.find(caption, ChapterAttr::Caption);
            }
            // A new container joins the tree before it is read, so that the elements read into it
            // see all their chapters (their full numbers are their code keys).
            if (!target)
                target = AddItem(CreateContainer(kind));
            // The code-check setting passes down to each child container before it reads.
            target->FCheckItemsCode = FCheckItemsCode;
            target->ReadElement(reader, context, true, CodeList, TreeOnly, SynchronizeFolders);
            // Noting after the read files the chapter under its texts as read.
            siblings.note(target);
            continue;
        }

        // Resource elements, and AddOn or AddOnType in index documents, are read as elements even
        // with TreeOnly; they keep their own tag as their name.
        const bool resourceLike = name == "Resource" || (type == xdtIndex && (name == "AddOn" || name == "AddOnType"));
        if ((name == elementName && !TreeOnly) || resourceLike) {
            auto element = std::make_unique<TQv_Element>(document, this);
            if (name != elementName)
                element->SetName(reader.nameText());
            element->ReadElement(reader, context, true, CodeList, TreeOnly, SynchronizeFolders);
            // An element without a code of its own is never merged.
            if (FCheckItemsCode && CodeList && !ownCode(*element, type).isEmpty()) {
                // Price lists key by code and work class, so code "A1" and class "3" give "A1 3";
                // other document types build the key through the context.
                if (type == xdtQvPrice) {
                    key.resize(0);
                    key.append(element->AttributeText(PriceElementAttr::Code));
                    key.append(QLatin1Char(' '));
                    key.append(element->AttributeText(PriceElementAttr::WorkClass));
                } else {
                    context.makeCodeKey(*element, key);
                }
                if (!key.isEmpty()) {
                    // When the code list gives back an earlier element, that element takes this
                    // one's values, and the new element is freed at the continue; otherwise the
                    // new element joins the list.
                    if (TQV_Item *earlier = CodeList->AddOrFind(key, element.get())) {
                        earlier->Assign(element.get(), true);
                        continue;
                    }
                }
            }
            Add(std::move(element));
            continue;
        }

        const bool zone = name == "Zone";
        if ((name == "Detail" && !TreeOnly) || name == "Factor" || zone) {
            // NewDetail adds the detail before it reads and throws unless this container is a
            // factor, works, note or zone list. A zone detail then takes the zone layout's names
            // in place of the ones it was made with, and no subitems are read for a detail.
            TQv_Detail *detail = NewDetail(reader.nameText());
            if (zone)
                detail->InitAttributes(PriceBaseLayouts::Zone());
            detail->ReadElement(reader, context, false, CodeList, TreeOnly, SynchronizeFolders);
            continue;
        }

        if (name == "Outlay" && !TreeOnly) {
            auto outlay = std::make_unique<TQv_Outlay>(document, this);
            outlay->ReadElement(reader, context, true, CodeList, TreeOnly, SynchronizeFolders);
            Add(std::move(outlay));
            continue;
        }
        // Any other child element is passed over whole.
        reader.skipElement();
    }
    return count;
}

// ---- numbers and captions ----

void TQV_ItemContainer::EnumElementNumbers(NumberList &Dest, bool ShortValue, bool IncludeDocName, bool SortList) const
{
    // Dest is appended to; element numbers are gathered depth first in list order, each paired
    // with its element.
    for (const auto &item : FItems) {
        if (const TQv_Element *element = item->asElement())
            Dest.push_back({element->Number(ShortValue, IncludeDocName), item.get()});
        else if (const TQV_ItemContainer *container = item->asContainer())
            container->EnumElementNumbers(Dest, ShortValue, IncludeDocName, SortList);
    }
    // With SortList, each nested call also sorts the whole of Dest as it stands, and this call
    // sorts it again at the end.
    if (SortList)
        // Text order is consistent everywhere: a run of distinct numbers may leave the quicksort.
        QuickSortRange(
            Dest, 0, int(Dest.size()) - 1,
            [](const NumberEntry &a, const NumberEntry &b, int, int) { return compareTextRegional(a.Number, b.Number); },
            [](int, int) { return true; });
}

// Index documents are refused. Dest is filled sorted by number, and the result holds each position
// where the unit text changes from the one before: units m, m, kg, kg give 0 and 2. Position 0 is
// left out when its unit is empty, because unit starts empty.
std::vector<int> TQV_ItemContainer::IndexElementByUnit(NumberList &Dest) const
{
    const TQv_XMLDocumentType type = DocumentType();
    if (type == xdtIndex)
        throw Exception(PriceBaseMessages::invalidOperation());
    EnumElementNumbers(Dest, false, false, true);
    std::vector<int> result;
    QString unit;
    const int unitIndex = type == xdtQvPrice ? int(PriceElementAttr::Units) : int(BaseElementAttr::Units);
    for (int i = 0; i < int(Dest.size()); ++i) {
        const QString current = Dest[std::size_t(i)].Object->AttributeText(unitIndex);
        if (current != unit) {
            result.push_back(i);
            unit = current;
        }
    }
    return result;
}

// A chapter's own number is taken apart first, then every element and nested container below it.
void TQV_ItemContainer::BreakElementNumbers()
{
    if (TQv_Chapter *chapter = asChapter())
        chapter->ExtractNumber();
    for (const auto &item : FItems) {
        if (TQV_ItemContainer *container = item->asContainer())
            container->BreakElementNumbers();
        else if (TQv_Element *element = item->asElement())
            element->BreakNumber();
    }
}

void TQV_ItemContainer::NormalizeNumbers(const QString &NumberMask)
{
    // Numbers are split at the document's name delimiter ('-' without a document). A number whose
    // group count, prefix aside, differs from the mask's is left as it is.
    NumberList list;
    EnumElementNumbers(list, true, false, true);
    const QChar D = Document() ? Document()->NameDelimiter() : QLatin1Char('-');
    const auto split = [D](const QString &text) {
        return D.isNull() ? QStringList{text} : text.split(D);
    };
    const QStringList mask = split(NumberMask);
    const PriceBaseSettings &settings = priceBaseSettings();
    for (const NumberEntry &entry : list) {
        QString number = entry.Number;
        // With a one-group mask the delimiters are removed first, so "12-3" is handled as "123".
        if (mask.size() == 1 && !D.isNull())
            number.remove(D);
        QStringList groups = split(number);
        QString prefix;
        bool hasPrefix = false;
        // A leading group is a prefix only when at least one group follows it and it is a listed
        // machine or material prefix. It is not padded, and it goes back in front afterwards.
        if (groups.size() >= 2
            && (settings.MachinePrefix.contains(groups.front()) || settings.MaterialPrefix.contains(groups.front()))) {
            prefix = groups.takeFirst();
            hasPrefix = true;
        }
        if (groups.size() != mask.size())
            continue;
        // Short groups are padded with zeros on the left; long ones are cut to the mask's width,
        // with the rest appended as an extra group. Mask "000-00" on "5-123" gives "005", "12" and
        // "3". Only the mask's positions are visited, so extra groups are not reshaped.
        for (int i = 0; i < mask.size(); ++i) {
            QString &group = groups[i];
            if (group.size() < mask[i].size())
                group = group.rightJustified(mask[i].size(), QLatin1Char('0'));
            else if (group.size() > mask[i].size()) {
                const QString surplus = group.mid(mask[i].size());
                group.truncate(mask[i].size());
                groups.append(surplus);
            }
        }
        if (hasPrefix)
            groups.prepend(prefix);
        // Index documents store the result at their code attribute, other document types at
        // attribute 1.
        const int index = DocumentType() == xdtIndex ? int(IndexElementAttr::Code) : 1;
        entry.Object->SetAttribute(index, Variant(JoinLeadingStrings(groups, D)));
    }
}

// Each element's caption attribute gets its full caption. A chapter's TitleFormative is cleared
// only after its children have used it.
void TQV_ItemContainer::GlueElementCaptions(bool DisabledChapters, bool SetTitleFormativeFalse, bool DeleteDelim)
{
    for (const auto &item : FItems) {
        if (TQV_ItemContainer *container = item->asContainer())
            container->GlueElementCaptions(DisabledChapters, SetTitleFormativeFalse, DeleteDelim);
        else if (TQv_Element *element = item->asElement())
            element->SetAttribute(element->CaptionAttribute(), Variant(element->FullCaption(DisabledChapters, DeleteDelim)));
    }
    if (SetTitleFormativeFalse && asChapter())
        SetAttribute(ChapterAttr::TitleFormative, Variant());
}

namespace {

// The shared first part of a caption, up to and including its first ":", under a container whose own
// caption is own; empty when the caption has none.
QString groupCaption(const QString &caption, const QString &own)
{
    // "Walls: brick" gives "Walls:", while "Walls" and "Walls:" give empty. When the caption
    // begins with the own caption and that ends in ":", the whole own caption is the group: own
    // "Works: stone:" with caption "Works: stone: laying" gives "Works: stone:".
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    if (caption.isEmpty() || colon < 0 || colon == caption.size() - 1)
        return QString();
    if (!own.isEmpty() && caption.startsWith(own) && own.endsWith(QLatin1Char(':')))
        return own;
    return caption.left(colon + 1);
}

// The attribute an item's caption is in: the glued and the broken captions are the same attribute.
int captionAttribute(const TQV_Item &item)
{
    const TQv_Element *element = item.asElement();
    return element ? element->CaptionAttribute() : 0;
}

// Cuts the group's length off the front without checking the text there, trims the rest, and drops
// one leading ":".
void stripGroupCaption(TQV_Item *item, const QString &group)
{
    const int index = captionAttribute(*item);
    QString caption = item->AttributeText(index).mid(group.size()).trimmed();
    if (caption.startsWith(QLatin1Char(':')))
        caption.remove(0, 1);
    item->SetAttribute(index, Variant(caption));
}

} // namespace

// Groups items S..E under caption G and sets i to the position where scanning resumes.
void TQV_ItemContainer::MakeGroup(int S, int E, const QString &G, int &i)
{
    TQv_Chapter *self = asChapter();
    // A shared-title chapter whose own caption is G is already the group. It is enabled, the
    // captions lose G, and i moves past E with nothing moved.
    if (G == OwnCaption() && self && self->ChapterType() == ctSharedTitle) {
        SetEnabled(true);
        for (int k = S; k <= E && k < ItemsCount(); ++k)
            stripGroupCaption(GetItem(k), G);
        i = E + 1;
        return;
    }
    std::unique_ptr<TQV_ItemContainer> group;
    if (self) {
        // In a chapter the group is a shared-title chapter, title-forming in base data; elsewhere
        // it is a plain container.
        auto chapter = std::make_unique<TQv_Chapter>(Document(), this);
        chapter->SetChapterType(ctSharedTitle);
        if (DocumentType() == xdtBaseData)
            chapter->SetAttribute(ChapterAttr::TitleFormative, Variant(u"Yes"));
        group = std::move(chapter);
    } else {
        group = std::make_unique<TQV_ItemContainer>(Document(), this);
    }
    group->SetAttribute(0, Variant(G));
    // Extracting at S every time takes the items in order, because the list closes up behind each
    // one.
    for (int k = S; k <= E; ++k) {
        std::unique_ptr<TQV_Item> moved = Extract(S);
        stripGroupCaption(moved.get(), G);
        group->Add(std::move(moved));
    }
    // The group takes the run's place: with S=2 and E=4, three items move, the group sits at 2,
    // and i becomes 3.
    Insert(std::move(group), S);
    i = S + 1;
}

void TQV_ItemContainer::BreakElementCaptions()
{
    // The scan keeps G, the group caption of the current run, and S, its start. Each change of
    // group caption closes the run before it into a group.
    const QString own = OwnCaption();
    QString G;
    int S = 0;
    int i = 0;
    while (i < ItemsCount()) {
        TQV_Item *item = GetItem(i);
        if (item->asContainer()) {
            // A run sharing the container's own caption is not grouped when a child container ends
            // it.
            if (!G.isEmpty() && G == own)
                G.clear();
            if (!G.isEmpty())
                MakeGroup(S, i - 1, G, i);
            else
                ++i;
            G.clear();
            // After a group was made, i is on the child container again, so i-1 is the new group,
            // which is broken in turn. The container itself is handled on the next pass with G
            // empty. Without a group, i-1 is the container.
            if (TQV_ItemContainer *container = GetItem(i - 1)->asContainer())
                container->BreakElementCaptions();
            continue;
        }
        // An item whose caption has no group part gets an empty K and starts no run.
        const QString K = groupCaption(item->AttributeText(captionAttribute(*item)), own);
        if (K != G) {
            if (!G.isEmpty()) {
                MakeGroup(S, i - 1, G, i);
                // After MakeGroup, i is the current item's position, which starts the next run.
                S = i;
            } else {
                S = i;
                ++i;
            }
            G = K;
        } else {
            ++i;
        }
    }
    // A run that reaches the end of the list is grouped too.
    if (!G.isEmpty())
        MakeGroup(S, ItemsCount() - 1, G, i);
}
