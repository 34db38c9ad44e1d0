// The estimate filled from a price-base data document, with the work-type guide.
#include "TXML_Estimate_Document.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "InputFile.h"
#include "PriceBaseMessages.h"
#include "QvClasses_v2.h"
#include "RegionalSettings.h"
#include "TXML_Estimate_Position.h"
#include "XmlDocument.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Attribute names shared by chapter, header and guide items.
const QString kCaption = QStringLiteral("Caption");
const QString kSysID = QStringLiteral("SysID");
const QString kID = QStringLiteral("ID");
// The price-level text that selects the 1984 work-type code over the 2001 one.
const QString kYear1984 = QStringLiteral("1984");

// Work-type codes in case-insensitive order, each once.
class CodeSet
{
public:
    // Keeps the list sorted by compareTextRegional and skips a code that compares equal to one
    // already held. With "A" and "C" held, adding "B" inserts it before "C", and adding "C" again
    // changes nothing.
    void add(const QString &code)
    {
        const auto less = [](const QString &a, const QString &b) { return compareTextRegional(a, b) < 0; };
        const auto at = std::lower_bound(m_codes.begin(), m_codes.end(), code, less);
        if (at == m_codes.end() || compareTextRegional(*at, code) != 0)
            m_codes.insert(at, code);
    }
    const QStringList &codes() const { return m_codes; }

private:
    QStringList m_codes;
};

// The conversion of one document: the counters and code lists that run over the whole call.
class CommonFormatReader
{
public:
    // Only references are kept, so the estimate and source must outlive the reader; counters start
    // at zero for each conversion.
    CommonFormatReader(TXML_Estimate_Document &estimate, TQv_Document &source, bool basePriceLevel, int zoneIndex)
        : m_estimate(estimate), m_source(source), m_basePriceLevel(basePriceLevel), m_zoneIndex(zoneIndex)
    {
    }

    // A source chapter met at the top level, where target is the estimate's chapter list, becomes
    // a new chapter numbered 1, 2, 3 across the document. A nested chapter only adds a titled
    // header to the current chapter, so its items flatten into it.
    void convertChapter(const TQv_Chapter &chapter, TXML_Estimate_Container *target)
    {
        // Only chapters and tables carry a caption; other chapter types give no caption and, when
        // nested, no header.
        const bool titled = chapter.ChapterType() == ctChapter || chapter.ChapterType() == ctTable;
        if (target == m_estimate.Chapters()) {
            TXML_Estimate_Container *made = target->AddChapter();
            if (titled)
                made->SetAttributeByName(kCaption, chapter.GetAttribute(ChapterAttr::Caption));
            made->SetAttributeByName(kSysID, Variant(++m_chapterCount));
            target = made;
        } else if (titled) {
            target->AddHeader()->SetAttributeByName(kCaption, chapter.GetAttribute(ChapterAttr::Caption));
        }
        // Items that are neither chapter nor element are skipped.
        for (int i = 0; i < chapter.ItemsCount(); ++i) {
            TQV_Item *item = chapter.GetItem(i);
            if (const TQv_Chapter *inner = item->asChapter())
                convertChapter(*inner, target);
            else if (const TQv_Element *element = item->asElement())
                convertElement(*element, target);
        }
    }

    const CodeSet &codes2001() const { return m_codes2001; }
    const CodeSet &codes1984() const { return m_codes1984; }

private:
    // Reads one cost of the item for the zone chosen when the reader was made.
    Variant zoneValue(const TQV_Item &item, TQv_Cost cost) const { return item.GetInternalCostValue(cost, m_zoneIndex); }

    // Turns one source element into a position numbered in document order, with quantity 1. It
    // also gives the position a wholesale price, a base or current price, its resource lines and
    // its work list.
    void convertElement(const TQv_Element &element, TXML_Estimate_Container *target)
    {
        using namespace PositionAttr;
        auto *position = target->AddItem(std::make_unique<TXML_Estimate_Position>(&m_estimate));
        position->SetAttribute(Caption, element.GetAttribute(BaseElementAttr::Caption));
        position->SetAttribute(Number, Variant(++m_positionCount));
        position->SetAttribute(Code, Variant(element.Number(false, true)));
        position->SetAttribute(Units, element.GetAttribute(BaseElementAttr::Units));
        position->SetAttribute(Quantity, Variant(1));
        position->SetAttribute(Comment, element.GetAttribute(BaseElementAttr::Comment));
        position->SetAttribute(WorkClass, element.GetAttribute(BaseElementAttr::WorkClass));
        if (const TQV_Item *mass = element.GetInternalProperty(ipMass))
            position->SetAttribute(Mass, mass->GetAttribute(0));

        const TQv_XMLBaseDocumentType base = m_source.BaseDataType();
        // Base types of rates carry a price split into parts, so PZ stands for the whole price.
        // Other types carry a single price.
        const bool rates = base == bdtERs || base == bdtRows || base == bdtESNs;
        const TQv_Cost priceCost = rates ? cstPZ : cstPrice;

        TXML_Estimate_Item *wholesale = position->AddPrice(prtPriceWSP);
        // The wholesale price falls back to the base or current price of the chosen level when the
        // element has none.
        Variant wholesaleValue = zoneValue(element, cstWSP);
        if (wholesaleValue.isEmptyOrNull())
            wholesaleValue = zoneValue(element, m_basePriceLevel ? cstPriceBT : cstPriceCT);
        if (!wholesaleValue.isEmptyOrNull())
            wholesale->SetAttribute(PriceAttr::PZ, wholesaleValue);
        copyResourcePrice(*wholesale, base);

        const Variant workCode = element.GetAttribute(BaseElementAttr::WorkCode);
        const std::int64_t w = VarToInt64Def(workCode, 0);
        // Codes 1 to 9999 are moved into the 2001 range by adding 10000, so 205 becomes 10205.
        // Zero, non-numeric codes (read as 0) and codes from 10000 up are kept as they are.
        const Variant code2001 = w >= 1 && w <= 9999 ? Variant(int(w + 10000)) : workCode;
        TXML_Estimate_Item *price = nullptr;
        if (m_basePriceLevel) {
            const QString year = m_source.AttributeText(BaseDocumentAttr::Year);
            // An empty year in the source counts as 2001.
            position->SetAttribute(PriceLevel, Variant(year.isEmpty() ? QStringLiteral("2001") : year));
            // The position was just made, so only the one code set here is filled. At level 1984
            // the raw work code goes to Vr1984, at any other level the shifted one goes to Vr2001.
            if (VarToCleanStr(position->GetAttribute(PriceLevel)) != kYear1984)
                position->SetAttribute(Vr2001, code2001);
            else
                position->SetAttribute(Vr1984, workCode);
            position->SetAttribute(PriceBase, zoneValue(element, priceCost));
            price = position->AddPrice(prtPriceBase);
        } else {
            position->SetAttribute(PriceLevel, Variant(u"Curr"));
            position->SetAttribute(Vr2001, code2001);
            position->SetAttribute(PriceCurr, zoneValue(element, priceCost));
            price = position->AddPrice(prtPriceCurr);
        }
        // Records the code for enabling work types after conversion: a 2001 code when present,
        // otherwise a 1984 one.
        if (const QString code = VarToCleanStr(position->GetAttribute(Vr2001)); !code.isEmpty())
            m_codes2001.add(code);
        else if (const QString old = VarToCleanStr(position->GetAttribute(Vr1984)); !old.isEmpty())
            m_codes1984.add(old);

        if (rates) {
            const std::pair<TQv_Cost, int> parts[] = {{cstPZ, PriceAttr::PZ}, {cstOZ, PriceAttr::OZ}, {cstEM, PriceAttr::EM},
                                                      {cstZM, PriceAttr::ZM}, {cstMT, PriceAttr::MT}};
            // Only parts that carry a value are written, so missing parts stay unset.
            for (const auto &[cost, attribute] : parts)
                if (const Variant value = zoneValue(element, cost); !value.isEmptyOrNull())
                    price->SetAttribute(attribute, value);
        } else {
            price->SetAttribute(PriceAttr::PZ, zoneValue(element, cstPrice));
            copyResourcePrice(*price, base);
            price->SetAttribute(PriceAttr::ZM, zoneValue(element, cstZM));
        }

        // Each of the four source lists feeds one resource kind. A missing list is skipped, and
        // only outlay items become resource lines.
        const std::pair<TQv_Container, TQv_Est_Resource> lists[] = {
            {cntWorkerList, rtTzr}, {cntMechanicList, rtTzm}, {cntMachineList, rtMch}, {cntMaterialList, rtMat}};
        for (const auto &[kind, resourceType] : lists) {
            const TQV_ItemContainer *list = element.GetInternalContainer(kind);
            for (int i = 0; list && i < list->ItemsCount(); ++i)
                if (TQv_Outlay *outlay = list->GetItem(i)->asOutlay())
                    convertOutlay(*outlay, *position->AddResource(resourceType));
        }

        if (const TQV_ItemContainer *works = element.GetInternalContainer(cntWorksList))
            for (int i = 0; i < works->ItemsCount(); ++i)
                position->AddWork()->SetAttributeByName(kCaption, works->GetItem(i)->GetAttribute(1));
    }

    // A resource price's "PZ" is also its machine, material or labour part.
    static void copyResourcePrice(TXML_Estimate_Item &price, TQv_XMLBaseDocumentType base)
    {
        // For example, with a material base the price's MT takes the value of its PZ. Base types
        // not listed leave the price as it is. PZ must already be set when this runs.
        int part = -1;
        if (base == bdtMachine || base == bdtCargo)
            part = PriceAttr::EM;
        else if (base == bdtMaterial)
            part = PriceAttr::MT;
        else if (base == bdtWorkerScale)
            part = PriceAttr::OZ;
        if (part >= 0)
            price.SetAttribute(part, price.GetAttribute(PriceAttr::PZ));
    }

    // Fills one resource line from an outlay and the resource it refers to; its quantity is the
    // outlay's count for the chosen zone.
    void convertOutlay(TQv_Outlay &outlay, TXML_Estimate_Position &line)
    {
        using namespace PositionAttr;
        QString options;
        // Each set flag adds its text and a space; trimming drops the last space, so flags 0 and 2
        // give their two texts joined by one space.
        for (int o = 0; o < kOutlayOptionCount; ++o)
            if (outlay.Options().test(std::size_t(o)))
                options += TQv_Outlay::OptionText(TQv_Outlay_Option_New(o)) + QLatin1Char(' ');
        line.SetAttribute(Options, Variant(options.trimmed()));

        // An outlay without its resource is a broken file: the range error passes to the caller.
        const TQv_Element *resource = outlay.GetInternalItem(1)->asElement();
        if (!resource)
            throw Exception(PriceBaseMessages::incompatibleObjects());
        line.SetAttribute(Caption, resource->GetAttribute(BaseElementAttr::Caption));
        line.SetAttribute(Code, Variant(resource->Number(false, true)));
        line.SetAttribute(Units, resource->GetAttribute(BaseElementAttr::Units));
        line.SetAttribute(Quantity, outlay.ZoneCount(m_zoneIndex));
        line.SetAttribute(Comment, resource->GetAttribute(BaseElementAttr::Comment));
        line.SetAttribute(WorkClass, resource->GetAttribute(BaseElementAttr::WorkClass));

        const Variant value = zoneValue(*resource, cstPrice);
        line.SetAttribute(m_basePriceLevel ? PriceBase : PriceCurr, value);
        // A resource line's price goes into Value rather than PZ, at the same level as the
        // position.
        TXML_Estimate_Item *price = line.AddPrice(m_basePriceLevel ? prtPriceBase : prtPriceCurr);
        price->SetAttribute(PriceAttr::Value, value);
        price->SetAttribute(PriceAttr::ZM, zoneValue(*resource, cstZM));
    }

    TXML_Estimate_Document &m_estimate;
    TQv_Document &m_source;
    bool m_basePriceLevel;
    int m_zoneIndex;
    // Pre-incremented before use, so the first chapter's SysID and the first position's Number are
    // both 1.
    int m_chapterCount = 0;
    int m_positionCount = 0;
    CodeSet m_codes2001;
    CodeSet m_codes1984;
};

// Reads node into a work-type edition: a "VidRab_Group" as a group (every group of an edition
// shares its one group container), any other node by its children.
void readGuideNode(const XmlNode &node, TXML_Estimate_Container &edition, int depth)
{
    // A guide is a small file; a hostile one must not exhaust the stack.
    if (depth > TXML_Estimate_Container::kMaxReadDepth)
        return;
    // Nodes other than groups are only walked through. Their depth grows by one per level, which
    // keeps the limit above in force.
    if (node.name() != QLatin1String("VidRab_Group")) {
        for (XmlNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            readGuideNode(child, edition, depth + 1);
        return;
    }
    // Groups start disabled and stay so until enableUsedWorkTypes finds a used code below them.
    TXML_Estimate_Container *group = edition.Containers(ecVidRab_Group, true);
    group->SetEnabled(false);
    for (const QString &name : {kCaption, kID})
        if (node.hasAttribute(name))
            group->SetAttributeByName(name, Variant::oleText(node.attribute(name)));
    // The attributes copied to each work type; those missing in the node are left unset.
    static const QString names[] = {kID,          kCaption, QStringLiteral("Nacl"), QStringLiteral("NaclMask"),
                                    QStringLiteral("Plan"), QStringLiteral("PlanMask"), QStringLiteral("OsColumn")};
    for (const XmlNode &workType : node.selectNodes(QStringLiteral("Vid_Rab"))) {
        if (!workType.hasAttribute(kID))
            continue;
        // An ID that does not read as a number becomes work type 0.
        const auto id = std::int32_t(VarToInt64Def(Variant::oleText(workType.attribute(kID)), 0));
        TXML_Estimate_Item *item = group->AddVidRab(id);
        for (const QString &name : names)
            if (workType.hasAttribute(name))
                item->SetAttributeByName(name, Variant::oleText(workType.attribute(name)));
        item->SetEnabled(false);
    }
}

// Depth-first search in document order for the first element with that name. Children deeper than
// the read limit are not visited, and a null node is returned when nothing matches.
XmlNode firstElementNamed(const XmlNode &node, const QString &name, int depth)
{
    for (XmlNode child = node.firstChild(); !child.isNull() && depth <= TXML_Estimate_Container::kMaxReadDepth;
         child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        if (child.name() == name)
            return child;
        if (const XmlNode found = firstElementNamed(child, name, depth + 1); !found.isNull())
            return found;
    }
    return XmlNode();
}

// Enables the work types of an edition whose "ID" is one of codes, with everything above them.
void enableUsedWorkTypes(TXML_Estimate_Container *edition, const QStringList &codes)
{
    // An edition that was never made (no guide loaded) is left alone.
    if (!edition)
        return;
    std::vector<TXML_Estimate_Item *> items;
    edition->EnumItems(items);
    const auto enableAncestors = [](TXML_Estimate_Item *item) {
        for (TXML_Estimate_Item *p = item->Parent(); p; p = p->Parent())
            p->SetEnabled(true);
    };
    // For each code, items are scanned in enumeration order until the first one whose ID equals
    // it. The parents of every enabled item passed on the way, as well as of the match, are
    // enabled too. A code that matches nothing leaves items unchanged, apart from ancestors of
    // items enabled earlier.
    for (const QString &code : codes) {
        const Variant wanted(code);
        for (TXML_Estimate_Item *item : items) {
            const bool match = EqualAsValues(item->GetAttributeByName(kID), wanted);
            if (match)
                item->SetEnabled(true);
            if (item->Enabled())
                enableAncestors(item);
            if (match)
                break;
        }
    }
}

} // namespace

void TXML_Estimate_Document::LoadWorkTypeGuide(const XmlDocument &guide)
{
    // The two editions are made before the guide is read, so FCNT2001 and FCNT1984 exist even when
    // the guide has no catalogue.
    TXML_Estimate_Container *catalogue = Containers(ecVidRab_Catalog, true);
    const auto addEdition = [&](const QString &type) {
        auto edition = std::make_unique<TXML_Estimate_Container>(Estimate());
        edition->SetContainerType(ecVids_Rab);
        // Attribute 0 of an edition holds its type text.
        edition->SetAttribute(0, Variant(type));
        return catalogue->AddItem(std::move(edition));
    };
    FCNT2001 = addEdition(QStringLiteral("Виды работ 2001г"));
    FCNT1984 = addEdition(QStringLiteral("Виды работ 1984г"));

    const XmlNode root = guide.documentElement();
    if (root.isNull())
        return;
    // The catalogue may be the root itself or nested anywhere below it.
    const XmlNode list = root.name() == QLatin1String("VidRab_Catalog")
                             ? root
                             : firstElementNamed(root, QStringLiteral("VidRab_Catalog"), 0);
    if (list.isNull())
        return;
    for (const XmlNode &edition : list.selectNodes(QStringLiteral("Vids_Rab"))) {
        if (!edition.hasAttribute(QStringLiteral("Type")))
            continue;
        // A type text containing "84" selects the 1984 edition; any other type goes to the 2001
        // edition. An edition node without a type is skipped.
        const bool old = edition.attribute(QStringLiteral("Type")).contains(QLatin1String("84"));
        for (XmlNode child = edition.firstChild(); !child.isNull(); child = child.nextSibling())
            readGuideNode(child, old ? *FCNT1984 : *FCNT2001, 0);
    }
}

// Rebuilds the work-type catalogue, chapters and signs from the source. With a null source it
// stops after clearing them, leaving an empty estimate apart from any guide editions.
void TXML_Estimate_Document::ReadFromCommonFormat(TQv_Document *Source, bool BasePriceLevel, int ZoneIndex,
                                                  const QString &VrGuide)
{
    // A guide that is no XML, or is cut short, is refused with the reader's message, which names it,
    // before anything changes.
    const bool guided = !VrGuide.isEmpty() && QFileInfo(VrGuide).isFile();
    // Loading is done before anything in the document changes.
    XmlDocument guide;
    if (guided)
        guide.loadFromFile(VrGuide);
    TXML_Estimate_Container *catalogue = Containers(ecVidRab_Catalog, true);
    // The editions made with the document go with the catalogue's children; nothing may point at them.
    FCNT2001 = nullptr;
    FCNT1984 = nullptr;
    catalogue->Clear();
    if (guided)
        LoadWorkTypeGuide(guide);

    // Chapters and signs are cleared even when the source is null.
    FChapters->Clear();
    FSigns->Clear();
    if (!Source)
        return;
    Source->GlueElementCaptions(false, true);

    // The catalogue is written only when it holds editions, which happens only when a guide was
    // loaded.
    catalogue->SetEnabled(catalogue->ItemCount() > 0);
    CommonFormatReader reader(*this, *Source, BasePriceLevel, ZoneIndex);
    // What the source holds may be refused (an outlay without its resource): the message names its file.
    try {
        // Only chapters at the source's top level are converted; other top-level items are
        // skipped.
        for (int i = 0; i < Source->Chapters()->ItemsCount(); ++i)
            if (const TQv_Chapter *chapter = Source->Chapters()->GetItem(i)->asChapter())
                reader.convertChapter(*chapter, FChapters);
    } catch (const Exception &error) {
        // The error is raised again with the source's file name attached; the document is left as
        // far as the conversion got.
        throw errorInFile(error, Source->XMLFileName());
    }
    // Work types stay disabled unless a converted position used their code; without a guide there
    // are no editions to mark.
    if (guided) {
        enableUsedWorkTypes(FCNT1984, reader.codes1984().codes());
        enableUsedWorkTypes(FCNT2001, reader.codes2001().codes());
    }
}
