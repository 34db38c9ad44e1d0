/*
 * Converts price-base documents between base-data form and price-list form, and copies one
 * document into another. CostValueForZone picks one zone's price from an item's cost.
 * ConvertToQVPrice rewrites every element in place through makePriceLine and then moves the
 * chapter tree under a single resource list. ConvertToCommonFormat goes the other way and builds a
 * separate base-data document for each non-empty resource list. Code lists are cleared before any
 * container they point into is emptied or replaced.
 */
#include "DocumentConversions.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "PriceBaseLayouts.h"
#include "PriceBaseMessages.h"
#include "PriceBaseText.h"
#include "RegionalSettings.h"
#include "TQv_Chapter.h"
#include "TQv_Document.h"
#include "TQv_Element.h"

using namespace PriceBaseText;

// Gives Unassigned when the item or cost is missing, the zone is negative, there are no entries,
// the value is zero, or an Exception is thrown on the way.
Variant CostValueForZone(const TQV_Item *Item, TQv_Cost CostType, int ZoneIndex, const RegionalSettings &regional)
{
    const TQV_Item *cost = Item ? Item->GetInternalCost(CostType) : nullptr;
    if (!cost || ZoneIndex < 0)
        return Variant();
    try {
        const QStringList entries = SplitZones(Clean(cost->GetAttribute(0), regional));
        if (entries.isEmpty())
            return Variant();
        // A zone past the listed entries takes the last one: with three entries and ZoneIndex 5,
        // the third is used.
        const QString &entry = ZoneIndex < entries.size() ? entries[ZoneIndex] : entries.last();
        const double value = VarToFloatDef(Variant(entry), 0, regional);
        // Text that does not parse also lands here, because the default for an unparsable value is
        // 0.
        if (value == 0)
            return Variant();
        return Variant(formatGeneralNumber(value, regional.decimalSeparator));
    } catch (const Exception &) {
        return Variant();
    }
}

namespace {

// An element of price-base data turned into a price-list line in place: the price-list layout, the
// number it was listed with as "Code", the zone's prices, and no costs or outlays any more.
void makePriceLine(TQv_Element *element, const QString &code, int ZoneIndex, bool BasePriceToCurrPrice,
                   TQv_XMLBaseDocumentType base, const RegionalSettings &regional)
{
    // All old values are read out first, because Clear() below drops them.
    const TVariantArray values = element->GetAttributeValues();
    const auto old = [&](const char16_t *name) {
        const int index = element->AttributeIndex(QString::fromUtf16(name));
        return index >= 0 ? values[std::size_t(index)] : Variant();
    };
    const Variant caption = old(u"Caption"), units = old(u"Units"), workClass = old(u"WorkClass"),
                  comment = old(u"Comment"), okp = old(u"OKP");
    const TQV_Item *massProperty = element->GetInternalProperty(ipMass);
    const Variant mass = massProperty && massProperty->AttributeCount() > 0 ? massProperty->GetAttribute(0) : Variant();

    // A cargo element with no price falls back to its cstEM cost.
    Variant priceCE = CostValueForZone(element, cstPrice, ZoneIndex, regional);
    if (base == bdtCargo && priceCE.isUnassigned())
        priceCE = CostValueForZone(element, cstEM, ZoneIndex, regional);
    Variant priceCT;
    // Order of choice: the cstZM cost if present; otherwise cstWSP, unless BasePriceToCurrPrice is
    // set; otherwise cstPriceBT or cstPriceCT, depending on BasePriceToCurrPrice.
    if (element->GetInternalCost(cstZM))
        priceCT = CostValueForZone(element, cstZM, ZoneIndex, regional);
    else if (element->GetInternalCost(cstWSP) && !BasePriceToCurrPrice)
        priceCT = CostValueForZone(element, cstWSP, ZoneIndex, regional);
    else
        priceCT = CostValueForZone(element, BasePriceToCurrPrice ? cstPriceBT : cstPriceCT, ZoneIndex, regional);

    // The element loses its old layout and gets the price-list attributes, filled from the saved
    // values.
    element->Clear();
    element->InitAttributes(PriceBaseLayouts::PriceElement());
    element->SetName(QStringLiteral("Elem"));
    element->SetAttribute(PriceElementAttr::Caption, caption);
    element->SetAttribute(PriceElementAttr::Code, Variant(code));
    element->SetAttribute(PriceElementAttr::Units, units);
    if (massProperty)
        element->SetAttribute(PriceElementAttr::Mass, mass);
    element->SetAttribute(PriceElementAttr::WorkClass, workClass);
    element->SetAttribute(PriceElementAttr::Comment, comment);
    element->SetAttribute(PriceElementAttr::OKP, okp);
    element->SetAttribute(PriceElementAttr::PriceCE, priceCE);
    element->SetAttribute(PriceElementAttr::PriceCT, priceCT);
}

} // namespace

bool TQv_Document::ConvertToQVPrice(int ZoneIndex, bool BasePriceToCurrPrice, const RegionalSettings &regional)
{
    const TQv_XMLBaseDocumentType base = FState.BaseDataType;
    // Only base-data documents of machines, materials, worker scales or cargo can be converted;
    // anything else throws.
    if (FState.DocumentType != xdtBaseData
        || (base != bdtMachine && base != bdtMaterial && base != bdtWorkerScale && base != bdtCargo))
        throw Exception(PriceBaseMessages::operationImpossible());

    // The code lists may refer to items of the lists about to be emptied.
    for (TCodeList &list : FCodeLists)
        list.Clear();
    // The four resource lists are emptied and keep their names; the three lists below are emptied
    // and left unnamed.
    const std::pair<TQV_ItemContainer *, const char *> resourceLists[] = {
        {Machines(), "Machines"}, {Materials(), "Materials"}, {Workers(), "Workers"}, {Mechanics(), "Mechanics"}};
    for (const auto &[container, name] : resourceLists) {
        container->Clear();
        container->SetName(QString::fromLatin1(name));
    }
    for (TQV_ItemContainer *container : {IndexAddOnTypes(), ResourceBulletin(), Zones()}) {
        container->Clear();
        container->SetName(QString());
    }

    // Every number is listed before any element changes, since numbers are made from the tree.
    NumberList elements;
    Chapters()->EnumElementNumbers(elements, false, false, false);
    for (const NumberEntry &entry : elements)
        makePriceLine(entry.Object->asElement(), entry.Number, ZoneIndex, BasePriceToCurrPrice, base, regional);

    // Each chapter keeps only its caption; the caption is read before InitAttributes resets the
    // attributes.
    std::vector<TQV_ItemContainer *> folders;
    Chapters()->EnumContainers(folders, true);
    for (TQV_ItemContainer *folder : folders) {
        if (!folder->asChapter())
            continue;
        const Variant caption = folder->GetAttribute(ChapterAttr::Caption);
        folder->InitAttributes(PriceBaseLayouts::Caption());
        folder->SetAttribute(ChapterAttr::Caption, caption);
    }

    // Worker scales go to Workers, materials to Materials, and both machines and cargo to
    // Machines.
    TQV_ItemContainer *target = base == bdtWorkerScale ? Workers() : base == bdtMaterial ? Materials() : Machines();
    std::vector<std::unique_ptr<TQV_Item>> tops;
    // Taking items from the end and adding them back in reverse keeps their order: tops A, B, C
    // come out as C, B, A and are added as A, B, C.
    while (Chapters()->ItemsCount() > 0)
        tops.push_back(Chapters()->Extract(Chapters()->ItemsCount() - 1));
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        target->Add(std::move(*it));

    FState.DocumentTypeInitialized = false;
    SetDocumentType(xdtQvPrice);
    return true;
}

bool TQv_Document::ConvertToCommonFormat(std::vector<std::unique_ptr<TQv_Document>> &DestList, bool ConvertBasePrice,
                                         const RegionalSettings &regional)
{
    // Only a price-list document can be split back.
    if (FState.DocumentType != xdtQvPrice)
        throw Exception(PriceBaseMessages::operationImpossible());
    struct Part
    {
        const TQV_ItemContainer *source;
        TQv_XMLBaseDocumentType type;
        const char16_t *caption;
    };
    const Part parts[] = {
        {Workers(), bdtWorkerScale, u"Затраты труда рабочих"},
        {Machines(), bdtMachine, u"Машины и механизмы"},
        {Materials(), bdtMaterial, u"Материалы"},
    };
    bool result = false;
    // Parts are produced in the order workers, machines, materials; empty lists are skipped, and
    // the result is true only when at least one document was produced.
    for (const Part &part : parts) {
        if (part.source->ItemsCount() == 0)
            continue;
        result = true;
        auto document = std::make_unique<TQv_Document>();
        document->SetDocumentType(xdtBaseData);
        document->SetBaseDataType(part.type);
        document->SetTag(Tag());
        document->SetAttribute(BaseDocumentAttr::Comment, GetAttribute(PriceDocumentAttr::Comment));
        TQV_ItemContainer *into = document->Chapters();
        // When the list's first item is not a chapter, the copy goes under a new chapter captioned
        // with the part's name; only the first item is checked.
        if (!part.source->GetItem(0)->asChapter()) {
            TQv_Chapter *chapter = into->AddItem(std::make_unique<TQv_Chapter>(document.get(), nullptr));
            chapter->SetAttribute(ChapterAttr::Caption, Variant(part.caption));
            into = chapter;
        }
        part.source->CopyTreeTo(into, ConvertBasePrice, regional);
        DestList.push_back(std::move(document));
    }
    return result;
}

void TQv_Document::LoadObjects(const TQv_Document *Source)
{
    // A null source, or the document itself, leaves everything unchanged.
    if (!Source || Source == this)
        return;
    InitAttributes(Source->AttributeNames());
    SetAttributeValues(Source->GetAttributeValues());
    FState.XMLRowCount = Source->FState.XMLRowCount;
    FState.DocumentType = Source->FState.DocumentType;
    FState.BaseDataType = Source->FState.BaseDataType;
    FState.NameDelimiter = Source->FState.NameDelimiter;
    // The flag is marked set because the document type was copied from the source rather than
    // detected.
    FState.DocumentTypeInitialized = true;

    // The code lists refer to items of the containers about to go.
    for (TCodeList &list : FCodeLists)
        list.Clear();
    MakeTops();
    // Each of the eight top containers is replaced by the source's container of the same kind.
    for (TQv_Container kind : {cntIndexAddOnTypes, cntResourceBulletin, cntZoneList, cntChapters, cntMachineList,
                               cntMaterialList, cntWorkerList, cntMechanicList})
        TopContainer(kind)->Assign(Source->TopContainer(kind), true);
}
