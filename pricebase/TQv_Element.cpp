/*
 * Implements the element. Its name and attribute layout follow the document type. In price-base
 * data it also keeps a resource kind: SetKind writes it as the text of the "Kind" attribute and
 * ReadElement parses it back. BreakNumber takes numbers from makeElementNumber, breaks them,
 * stores them back and flags them checked; an element under a number-forming chapter is flagged
 * checked as it is read. OutlayExists and EnumOutlayNumbers look into the resources of the outlays
 * held in the element's internal containers, one per resource kind. AssignFromPriceElement turns a
 * price-list line into a base-data element with cost and property items.
 */
#include "TQv_Element.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "NumberFront.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseText.h"
#include "TQV_ItemContainer.h"
#include "TQv_Chapter.h"
#include "TQv_Document.h"
#include "TQv_Outlay.h"

namespace {

// The table is indexed by the kind's value, so it must follow the enum order ekUnknow, ekWorker,
// ekMachinist, ekMachine, ekMaterial. ekUnknow maps to an empty text, which an empty "Kind"
// attribute matches when read.
const QString &kindText(TQv_Element_Kind kind)
{
    static const QString texts[] = {QString(), QStringLiteral("Worker"), QStringLiteral("Machinist"),
                                     QStringLiteral("Machine"), QStringLiteral("Material")};
    return texts[kind];
}

// The resource-list kind of a resource kind; false for ekUnknow.
bool resourceList(TQv_Element_Kind kind, TQv_Container &list)
{
    switch (kind) {
    case ekWorker: list = cntWorkerList; return true;
    case ekMachinist: list = cntMechanicList; return true;
    case ekMachine: list = cntMachineList; return true;
    case ekMaterial: list = cntMaterialList; return true;
    default: return false;
    }
}

} // namespace

TQv_Element::TQv_Element(const QString &aName, TQv_Document *aDocument, TQV_Item *aParent)
    : TQV_Item(aName, aDocument, aParent)
{
    // An empty name takes the document type's element name, and the attribute layout follows the
    // same type.
    if (aName.isEmpty())
        SetName(ElementName(DocumentType()));
    InitAttributes(PriceBaseLayouts::Element(DocumentType()));
}

std::unique_ptr<TQV_Item> TQv_Element::MakeSameClass(TQv_Document *aDocument) const
{
    // The copy is made without a parent and with the default name for aDocument's type.
    return std::make_unique<TQv_Element>(aDocument, nullptr);
}

void TQv_Element::SetKind(TQv_Element_Kind Value)
{
    // Outside price-base data the call changes nothing, neither FKind nor the attribute.
    if (DocumentType() != xdtBaseData)
        return;
    FKind = Value;
    // The kind and its text are kept in step here and again in ReadElement.
    StoreAttribute(BaseElementAttr::Kind, Variant(kindText(Value)));
}

QString TQv_Element::Number(bool ShortValue, bool IncludeDocName) const
{
    QString result;
    // The number front that makeElementNumber can fill is not needed here and is dropped.
    std::optional<NumberFront> front;
    makeElementNumber(*this, result, ShortValue, IncludeDocName, front);
    return result;
}

void TQv_Element::BreakNumber()
{
    // Before the first break the short number, without chapter and document numbers in front, is
    // broken. Once FNumberChecked is set, a later call breaks the full number.
    const QString broken = BreakNumberText(Number(!FNumberChecked, false));
    // The result goes back to the attribute the number is read from: "Number" in price-base data
    // and "Code" otherwise.
    const int index = DocumentType() == xdtBaseData  ? int(BaseElementAttr::Number)
                      : DocumentType() == xdtIndex ? int(IndexElementAttr::Code)
                                                   : int(PriceElementAttr::Code);
    SetAttribute(index, Variant(broken));
    FNumberChecked = true;
}

QString TQv_Element::FullCaption(bool DisabledChapters, bool DeleteDelim)
{
    return PrefixCaption(AttributeText(CaptionAttribute()), DisabledChapters, DeleteDelim);
}

int TQv_Element::CaptionAttribute() const
{
    return DocumentType() == xdtIndex ? int(IndexElementAttr::Caption) : 0;
}

bool TQv_Element::OutlayExists(const QString &ResourceCode, TQv_Element_Kind ResourceKind) const
{
    TQv_Container kind;
    // ekUnknow has no resource list, so no outlay can match it.
    if (!resourceList(ResourceKind, kind))
        return false;
    // An element without an internal container for that list has no outlay of the kind.
    const TQV_ItemContainer *list = GetInternalContainer(kind);
    if (!list)
        return false;
    for (int i = 0; i < list->ItemsCount(); ++i) {
        // Internal item 0 of an outlay is its count, so item 1 is the first resource. Only that
        // resource's attribute 1 is compared with ResourceCode, as exact text.
        const TQV_Item *resource = list->GetItem(i)->GetInternalItem(1);
        QString code;
        resource->GetAttribute(1).toText(code);
        if (code == ResourceCode)
            return true;
    }
    return false;
}

void TQv_Element::EnumOutlayNumbers(NumberList &Dest, const TQv_Container_Set &CNTs) const
{
    // The four lists are walked in this fixed order, so Dest gets worker, machinist, machine and
    // material numbers in that order. Dest is appended to, not cleared.
    for (TQv_Container kind : {cntWorkerList, cntMechanicList, cntMachineList, cntMaterialList}) {
        if (!CNTs.contains(kind))
            continue;
        const TQV_ItemContainer *list = GetInternalContainer(kind);
        if (!list)
            continue;
        for (int i = 0; i < list->ItemsCount(); ++i) {
            TQV_Item *outlay = list->GetItem(i);
            if (!outlay->asOutlay())
                continue;
            // Only internal items that are elements are taken, which are the resources and not the
            // plain count item. Their short numbers are used.
            for (int j = 0; j < outlay->InternalItemCount(); ++j)
                if (TQv_Element *resource = outlay->GetInternalItem(j)->asElement())
                    Dest.push_back({resource->Number(true, false), resource});
        }
    }
}

NumberList TQv_Element::EnumOutlayNumbers(const TQv_Container_Set &CNTs) const
{
    NumberList list;
    EnumOutlayNumbers(list, CNTs);
    return list;
}

void TQv_Element::AssignFromPriceElement(const TQV_Item *Source, bool ConvertBasePrice, const RegionalSettings &regional)
{
    // Attributes past the source's count read as an empty Variant, so a shorter source layout
    // empties the targets instead of failing.
    const auto source = [Source](int index) {
        return index < Source->AttributeCount() ? Source->GetAttribute(index) : Variant();
    };
    const std::pair<int, int> copies[] = {
        {BaseElementAttr::Caption, PriceElementAttr::Caption}, {BaseElementAttr::Number, PriceElementAttr::Code},
        {BaseElementAttr::Units, PriceElementAttr::Units}, {BaseElementAttr::WorkClass, PriceElementAttr::WorkClass},
        {BaseElementAttr::Comment, PriceElementAttr::Comment}, {BaseElementAttr::OKP, PriceElementAttr::OKP},
        {BaseElementAttr::PriceCurrComment, PriceElementAttr::PriceCurrComment},
    };
    for (const auto &[target, from] : copies)
        SetAttribute(target, source(from));
    // The price pair starts at PriceBE or PriceCE, and its second price is the next attribute. If
    // both of that pair are empty, the other pair is used. Example: ConvertBasePrice true, both
    // base prices empty and PriceCE "12.5" give a cstPrice cost of "12.5".
    int first = ConvertBasePrice ? PriceElementAttr::PriceBE : PriceElementAttr::PriceCE;
    int second = first + 1;
    if (source(first).isEmptyOrNull() && source(second).isEmptyOrNull()) {
        first = ConvertBasePrice ? PriceElementAttr::PriceCE : PriceElementAttr::PriceBE;
        second = first + 1;
    }
    if (!source(first).isEmptyOrNull())
        AddInternalCost(cstPrice, source(first), true, regional);
    // The second price becomes a cstZM cost in a machine base-data document and a cstWSP cost
    // otherwise, including when there is no document.
    if (!source(second).isEmptyOrNull())
        AddInternalCost(Document() && Document()->BaseDataType() == bdtMachine ? cstZM : cstWSP, source(second), true,
                        regional);
    if (!source(PriceElementAttr::Mass).isEmptyOrNull())
        AddInternalProperty(ipMass, source(PriceElementAttr::Mass), true);
}

bool TQv_Element::ReadElement(XmlReader &reader, ReadContext &context, bool ReadSubitems, TCodeList *CodeList, bool,
                              bool)
{
    // TreeOnly and SynchronizeFolders are not passed on: the base read always gets false for both.
    const bool result = TQV_Item::ReadElement(reader, context, ReadSubitems, CodeList, false, false);
    const bool data = DocumentType() == xdtBaseData;
    // The walk goes up only through container parents. In price-base data, a number-forming
    // chapter among them marks the number checked and ends the read before the kind is parsed, so
    // FKind keeps its value.
    for (const TQV_Item *p = Parent(); p && p->asContainer(); p = p->Parent()) {
        const TQv_Chapter *chapter = p->asChapter();
        if (data && chapter && chapter->AttributeText(ChapterAttr::NumberFormative) == QLatin1String("Yes")) {
            FNumberChecked = true;
            return result;
        }
    }
    // A "Kind" text that matches none of the five leaves FKind unchanged.
    if (data) {
        const QString kind = AttributeText(BaseElementAttr::Kind);
        for (TQv_Element_Kind k : {ekUnknow, ekWorker, ekMachinist, ekMachine, ekMaterial})
            if (kind == kindText(k)) {
                FKind = k;
                break;
            }
    }
    return result;
}

void TQv_Element::Assign(const TQV_Item *Source, bool ClearSubitems)
{
    // A null or non-element source is refused before anything is copied.
    const TQv_Element *source = Source ? Source->asElement() : nullptr;
    if (!source)
        throw Exception(PriceBaseMessages::incompatibleObjects());
    TQV_Item::Assign(Source, ClearSubitems);
    // Besides what the base Assign copies, only FUnused and FNumberChecked are taken.
    FUnused = source->FUnused;
    FNumberChecked = source->FNumberChecked;
}
