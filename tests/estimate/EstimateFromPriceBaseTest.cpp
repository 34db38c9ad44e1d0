/*
 * Checks how ReadFromCommonFormat turns a price-base data document into a TXML_Estimate_Document.
 * Each test builds a fresh source with dataDocument, addChapter, addElement and addOutlay,
 * converts it once, then inspects the estimate's chapters, positions, price records and work-type
 * catalogue. The arguments after the source are the base-price-level flag, a zone number that
 * decides which value of a space-separated cost text is used, and the path of an optional guide
 * file. Errors are caught with errorOf and compared as message text. The guide tests also check
 * what the estimate holds after a guide is refused or missing.
 */
#include "CommonFormatTestSupport.h"

#include <QTemporaryDir>

TEST(EstimateFromPriceBase, ChaptersBecomeOneLevelWithHeadersAndNumberedPositions)
{
    auto source = dataDocument(bdtERs);
    // The code expected at the end, ТЕР01-1-01-1, comes from a document with this number, a
    // section with id 1, a table with id 01 and an element numbered 1.
    source->SetAttribute(BaseDocumentAttr::Number, Variant(u"01"));
    TQV_ItemContainer *top = source->Chapters();
    // This element sits straight under the top, outside every section. Only three positions are
    // expected and none carries its caption, so it is not converted.
    addElement(top, QStringLiteral("9"), QStringLiteral("Не в разделе"));
    TQv_Chapter *first = addChapter(top, ctChapter, QStringLiteral("Раздел 1"), QStringLiteral("1"));
    // The sub-section and the table inside it do not become chapters of their own. They are
    // expected, in this order, as the two Header entries that open section 1.
    TQv_Chapter *inner = addChapter(first, ctChapter, QStringLiteral("Подраздел 1.1"));
    TQv_Chapter *table = addChapter(inner, ctTable, QStringLiteral("Таблица 1"), QStringLiteral("01"));
    addElement(table, QStringLiteral("1"), QStringLiteral("Первая"));
    // The shared title adds no Header, yet its element "Вторая" is expected as the second position
    // of section 1.
    TQv_Chapter *shared = addChapter(table, ctSharedTitle, QStringLiteral("Общий заголовок"));
    addElement(shared, QStringLiteral("2"), QStringLiteral("Вторая"));
    // An empty sub-chapter at the top still becomes a chapter, expected with no caption and no
    // children.
    addChapter(top, ctSubChapter, QStringLiteral("Раздел 2"));
    // A table at the top becomes a chapter that holds its position directly, with no Header before
    // it.
    TQv_Chapter *third = addChapter(top, ctTable, QStringLiteral("Раздел 3"));
    addElement(third, QStringLiteral("3"), QStringLiteral("Третья"));

    TXML_Estimate_Document estimate;
    // A new estimate starts with six signs, and the conversion is expected to leave none.
    ASSERT_EQ(estimate.Signs()->ItemCount(), 6);
    // Current price level, zone 0, no guide file.
    estimate.ReadFromCommonFormat(source.get(), false, 0, QString());

    EXPECT_EQ(estimate.Signs()->ItemCount(), 0);
    TXML_Estimate_Container *chapters = estimate.Chapters();
    // Three chapters are expected: section 1, the empty sub-chapter and the table section. The
    // element outside sections adds none.
    ASSERT_EQ(chapters->ItemCount(), 3);
    struct Row
    {
        QString caption;
        QString sysId;
        QStringList children;
    };
    // The expected SysIDs run 1, 2, 3, although only the first section was given an id.
    const Row rows[] = {
        {QStringLiteral("Раздел 1"), QStringLiteral("1"), {QStringLiteral("Header"), QStringLiteral("Header"), QStringLiteral("Position"), QStringLiteral("Position")}},
        {QString(), QStringLiteral("2"), {}},
        {QStringLiteral("Раздел 3"), QStringLiteral("3"), {QStringLiteral("Position")}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto *chapter = chapters->GetItem(i)->asContainer();
        EXPECT_EQ(chapter->Name(), QStringLiteral("Chapter"));
        EXPECT_EQ(textOf(chapter, QStringLiteral("Caption")), rows[i].caption);
        EXPECT_EQ(textOf(chapter, QStringLiteral("SysID")), rows[i].sysId);
        QStringList names;
        for (int c = 0; c < chapter->ItemCount(); ++c)
            names << chapter->GetItem(c)->Name();
        EXPECT_EQ(names, rows[i].children);
    }
    EXPECT_EQ(textOf(chapters->GetItem(0)->asContainer()->GetItem(0), QStringLiteral("Caption")), QStringLiteral("Подраздел 1.1"));
    EXPECT_EQ(textOf(chapters->GetItem(0)->asContainer()->GetItem(1), QStringLiteral("Caption")), QStringLiteral("Таблица 1"));

    // Positions are numbered 1, 2, 3 across chapters in reading order, each with quantity 1.
    const auto positions = positionsOf(estimate);
    ASSERT_EQ(positions.size(), 3u);
    const QString captions[] = {QStringLiteral("Первая"), QStringLiteral("Вторая"), QStringLiteral("Третья")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(textOf(positions[i], QStringLiteral("Number")), QString::number(i + 1));
        EXPECT_EQ(textOf(positions[i], QStringLiteral("Caption")), captions[i]);
        EXPECT_EQ(textOf(positions[i], QStringLiteral("Quantity")), QStringLiteral("1"));
    }
    EXPECT_EQ(textOf(positions[0], QStringLiteral("Code")), QStringLiteral("ТЕР01-1-01-1"));
}

TEST(EstimateFromPriceBase, PriceLevelAndWorkTypeCodes)
{
    // Each case makes one conversion. The document year and the level flag go in, and the
    // PriceLevel, Vr2001 and Vr1984 texts on the position are checked; an empty QString means an
    // empty text is expected.
    struct Case
    {
        const char *name;
        bool basePriceLevel;
        QString year;
        QString workCode;
        QString priceLevel;
        QString vr2001;
        QString vr1984;
    };
    // Worked pairs: without the year 1984 a short code 15 is written to Vr2001 as 10015, while
    // 10000 stays 10000 and the text code A7 is copied as is. With the year 1984 the code 15 goes
    // unchanged to Vr1984 and Vr2001 is empty. PriceLevel is Curr at the current level; at the
    // base level it is the year, or 2001 when no year is set.
    const Case cases[] = {
        {"current level, short code", false, {}, QStringLiteral("15"), QStringLiteral("Curr"), QStringLiteral("10015"), {}},
        {"current level, code of 10000", false, {}, QStringLiteral("10000"), QStringLiteral("Curr"), QStringLiteral("10000"), {}},
        {"current level, no code", false, {}, {}, QStringLiteral("Curr"), {}, {}},
        {"base level without year", true, {}, QStringLiteral("15"), QStringLiteral("2001"), QStringLiteral("10015"), {}},
        {"base level of 1984", true, QStringLiteral("1984"), QStringLiteral("15"), QStringLiteral("1984"), {}, QStringLiteral("15")},
        {"base level of 2001, a text code", true, QStringLiteral("2001"), QStringLiteral("A7"), QStringLiteral("2001"), QStringLiteral("A7"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = dataDocument(bdtERs);
        source->SetAttribute(BaseDocumentAttr::Year, Variant(c.year));
        TQv_Element *rate = addElement(addChapter(source->Chapters(), ctTable, QStringLiteral("Т")), QStringLiteral("1"));
        rate->SetAttribute(BaseElementAttr::WorkCode, Variant(c.workCode));
        // A single cost value with no zone list, which zone 0 is expected to take as it stands.
        rate->AddInternalCost(cstPZ, Variant(u"120.5"), true);

        TXML_Estimate_Document estimate;
        estimate.ReadFromCommonFormat(source.get(), c.basePriceLevel, 0, QString());
        const TXML_Estimate_Position *position = positionsOf(estimate).at(0);
        EXPECT_EQ(textOf(position, QStringLiteral("PriceLevel")), c.priceLevel);
        EXPECT_EQ(textOf(position, QStringLiteral("Vr2001")), c.vr2001);
        EXPECT_EQ(textOf(position, QStringLiteral("Vr1984")), c.vr1984);
        // Only the record of the chosen level is made: PriceBase at the base level and PriceCurr
        // otherwise. The other record must be absent.
        const TQv_Est_Price main = c.basePriceLevel ? prtPriceBase : prtPriceCurr;
        ASSERT_NE(position->GetPrice(main), nullptr);
        EXPECT_EQ(position->GetPrice(c.basePriceLevel ? prtPriceCurr : prtPriceBase), nullptr);
        // The PZ cost 120.5 shows up twice: as the position's own PriceBase or PriceCurr
        // attribute, and as PZ of the price record.
        EXPECT_EQ(numberOf(position, c.basePriceLevel ? PositionAttr::PriceBase : PositionAttr::PriceCurr), 120.5);
        EXPECT_EQ(numberOf(position->GetPrice(main), PriceAttr::PZ), 120.5);
    }
}

TEST(EstimateFromPriceBase, PricesOfRatesAndResourcesForAZone)
{
    // Rates: the cost parts go into the main price; the wholesale price falls back to the price at
    // the chosen level.
    auto rates = dataDocument(bdtERs, 2);
    TQv_Element *rate = addElement(addChapter(rates->Chapters(), ctTable, QStringLiteral("Т")), QStringLiteral("1"));
    // With zone 1 this cost text is expected to give 200.
    rate->AddInternalCost(cstPZ, Variant(u"0 100 200"), true);
    // Single-value costs are used as they are, even with zone 1.
    rate->AddInternalCost(cstOZ, Variant(u"10"), true);
    rate->AddInternalCost(cstMT, Variant(u"30"), true);
    // BT feeds the wholesale price at the base level and CT feeds it at the current level, giving
    // 7 and 9 below.
    rate->AddInternalCost(cstPriceBT, Variant(u"7"), true);
    rate->AddInternalCost(cstPriceCT, Variant(u"9"), true);
    for (bool base : {true, false}) {
        SCOPED_TRACE(base);
        TXML_Estimate_Document estimate;
        estimate.ReadFromCommonFormat(rates.get(), base, 1, QString());
        const TXML_Estimate_Position *position = positionsOf(estimate).at(0);
        const TXML_Estimate_Item *price = position->GetPrice(base ? prtPriceBase : prtPriceCurr);
        EXPECT_EQ(numberOf(price, PriceAttr::PZ), 200);
        EXPECT_EQ(numberOf(price, PriceAttr::OZ), 10);
        // A rate gets no EM part, neither in the main price nor in the wholesale one.
        EXPECT_TRUE(price->GetAttribute(PriceAttr::EM).isUnassigned());
        EXPECT_EQ(numberOf(price, PriceAttr::MT), 30);
        EXPECT_EQ(numberOf(position->GetPrice(prtPriceWSP), PriceAttr::PZ), base ? 7 : 9);
        EXPECT_TRUE(position->GetPrice(prtPriceWSP)->GetAttribute(PriceAttr::EM).isUnassigned());
    }

    // Machines: "PZ" is also the machine part, in the main price and in the wholesale price.
    auto machines = dataDocument(bdtMachine);
    TQv_Element *machine = addElement(addChapter(machines->Chapters(), ctChapter, QStringLiteral("М")), QStringLiteral("0101"));
    machine->AddInternalCost(cstPrice, Variant(u"250.75"), true);
    machine->AddInternalCost(cstWSP, Variant(u"300"), true);
    // ZM is kept as a part of its own, 40, in the main price.
    machine->AddInternalCost(cstZM, Variant(u"40"), true);
    TXML_Estimate_Document estimate;
    // Current level and zone 0, so the main record here is PriceCurr.
    estimate.ReadFromCommonFormat(machines.get(), false, 0, QString());
    const TXML_Estimate_Position *position = positionsOf(estimate).at(0);
    const TXML_Estimate_Item *wholesale = position->GetPrice(prtPriceWSP);
    EXPECT_EQ(numberOf(wholesale, PriceAttr::PZ), 300);
    EXPECT_EQ(numberOf(wholesale, PriceAttr::EM), 300);
    const TXML_Estimate_Item *main = position->GetPrice(prtPriceCurr);
    EXPECT_EQ(numberOf(main, PriceAttr::PZ), 250.75);
    EXPECT_EQ(numberOf(main, PriceAttr::EM), 250.75);
    EXPECT_EQ(numberOf(main, PriceAttr::ZM), 40);
    // The position's PriceCurr attribute carries the machine price, 250.75.
    EXPECT_EQ(numberOf(position, PositionAttr::PriceCurr), 250.75);
}

TEST(EstimateFromPriceBase, OutlaysBecomeResourceLines)
{
    auto source = dataDocument(bdtERs, 2);
    TQv_Element *rate = addElement(addChapter(source->Chapters(), ctTable, QStringLiteral("Т")), QStringLiteral("1"));
    // The mass property comes out as the position's Mass text, "2.5".
    rate->AddInternalProperty(ipMass, Variant(u"2.5"), true);
    // A material outlay with quantity 1.5 and code 101-0001. Its option flags reappear as the
    // Options text "Project NotCount" on the resource line.
    TQv_Outlay *material = addOutlay(rate, cntMaterialList, QStringLiteral("1.5"), QStringLiteral("101-0001"));
    material->Options().set(ovProject).set(ovNotCount);
    // The outlay's resource element is taken at internal index 1. The kind, caption, units and
    // cost set on it fill the material line.
    auto *sand = material->GetInternalItem(1)->asElement();
    sand->SetKind(ekMaterial);
    sand->SetAttribute(BaseElementAttr::Caption, Variant(u"Песок"));
    sand->SetAttribute(BaseElementAttr::Units, Variant(u"м3"));
    // With zone 1 this cost text gives 66, both as the line's PriceBase attribute and as Value of
    // its PriceBase record.
    sand->AddInternalCost(cstPrice, Variant(u"0 55 66"), true);
    // A worker outlay, quantity 3, code 1-3-5. It is expected as the first resource line, although
    // the material outlay was added before it.
    addOutlay(rate, cntWorkerList, QStringLiteral("3"), QStringLiteral("1-3-5"))->GetInternalItem(1)->asElement()->SetKind(ekWorker);
    // A works-list detail becomes an entry of the position's WorksList with the same caption.
    rate->AddInternalContainer(cntWorksList)->NewDetail(QStringLiteral("Погрузка"));

    TXML_Estimate_Document estimate;
    // Base level and zone 1, so prices go to PriceBase records.
    estimate.ReadFromCommonFormat(source.get(), true, 1, QString());
    TXML_Estimate_Position *position = positionsOf(estimate).at(0);
    EXPECT_EQ(textOf(position, QStringLiteral("Mass")), QStringLiteral("2.5"));

    TXML_Estimate_Container *resources = position->Containers(ecResources, false);
    ASSERT_NE(resources, nullptr);
    ASSERT_EQ(resources->ItemCount(), 2);
    const TXML_Estimate_Item *worker = resources->GetItem(0);
    EXPECT_EQ(worker->Name(), QStringLiteral("Tzr"));
    EXPECT_EQ(textOf(worker, QStringLiteral("Code")), QStringLiteral("1-3-5"));
    EXPECT_EQ(textOf(worker, QStringLiteral("Quantity")), QStringLiteral("3"));
    // The worker outlay had no options set, so its Options text is expected empty.
    EXPECT_EQ(textOf(worker, QStringLiteral("Options")), QString());

    const auto *sandLine = resources->GetItem(1)->asPosition();
    EXPECT_EQ(sandLine->Name(), QStringLiteral("Mat"));
    EXPECT_EQ(textOf(sandLine, QStringLiteral("Options")), QStringLiteral("Project NotCount"));
    EXPECT_EQ(textOf(sandLine, QStringLiteral("Caption")), QStringLiteral("Песок"));
    EXPECT_EQ(textOf(sandLine, QStringLiteral("Code")), QStringLiteral("101-0001"));
    EXPECT_EQ(textOf(sandLine, QStringLiteral("Units")), QStringLiteral("м3"));
    EXPECT_EQ(textOf(sandLine, QStringLiteral("Quantity")), QStringLiteral("1.5"));
    EXPECT_EQ(numberOf(sandLine, PositionAttr::PriceBase), 66);
    EXPECT_EQ(numberOf(sandLine->GetPrice(prtPriceBase), PriceAttr::Value), 66);

    TXML_Estimate_Container *works = position->Containers(ecWorksList, false);
    ASSERT_NE(works, nullptr);
    ASSERT_EQ(works->ItemCount(), 1);
    EXPECT_EQ(textOf(works->GetItem(0), QStringLiteral("Caption")), QStringLiteral("Погрузка"));
}

TEST(EstimateFromPriceBase, AnOutlayWithoutItsResourceStopsWithWhatWasConverted)
{
    auto source = dataDocument(bdtERs);
    TQv_Chapter *table = addChapter(source->Chapters(), ctTable, QStringLiteral("Т"));
    addElement(table, QStringLiteral("1"));
    TQv_Element *broken = addElement(table, QStringLiteral("2"));
    // The outlay is added to element 2 with no resource element behind it, so converting that
    // element fails.
    broken->AddInternalContainer(cntMaterialList)->AddItem(std::make_unique<TQv_Outlay>(source.get(), nullptr));

    // The message names the file the document was read from.
    source->SetXMLFileName(QStringLiteral("/data/rates.xml"));
    TXML_Estimate_Document estimate;
    // The expected message is the out-of-range text, a line break, then the file name set above.
    EXPECT_EQ(errorOf([&] { estimate.ReadFromCommonFormat(source.get(), false, 0, QString()); }),
              QStringLiteral("Индекс за пределами диапазона\n/data/rates.xml"));
    // Two positions, one per element, are left in the estimate: what was converted before the
    // failure is not undone.
    EXPECT_EQ(positionsOf(estimate).size(), 2u);
}

namespace {

// A guide with two typed editions and an edition without Type. In the 2001 edition the group sits
// inside a Folder and one work type has no ID. The tests expect only the two typed editions,
// listing 10015 and 10016 for 2001 and 15 for 1984.
const char *const kGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<Guide>
  <VidRab_Catalog>
    <Vids_Rab Type="Виды работ 2001г">
      <Folder>
        <VidRab_Group Caption="Земляные работы" ID="1">
          <Vid_Rab ID="10015" Caption="Земляные" Nacl="95" NaclMask="ФОТ" Plan="50" PlanMask="ФОТ" OsColumn="3"/>
          <Vid_Rab ID="10016" Caption="Прочие"/>
          <Vid_Rab Caption="Без кода"/>
        </VidRab_Group>
      </Folder>
    </Vids_Rab>
    <Vids_Rab Type="Виды работ 1984г">
      <VidRab_Group Caption="Старые" ID="2"><Vid_Rab ID="15" Caption="Земляные 1984"/></VidRab_Group>
    </Vids_Rab>
    <Vids_Rab><VidRab_Group Caption="Без типа" ID="3"><Vid_Rab ID="99"/></VidRab_Group></Vids_Rab>
  </VidRab_Catalog>
</Guide>
)";

// Writes the given bytes to guide.xml in a temporary directory that is removed with the object, so
// each test gets its own file.
struct GuideFile
{
    // The dir member is built before this body runs, so path() can be used here. If opening fails,
    // nothing is written and the path names a file that does not exist.
    GuideFile(const QByteArray &content)
    {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QString path() const { return dir.filePath(QStringLiteral("guide.xml")); }
    QTemporaryDir dir;
};

// Builds a one-rate document whose rate has work code 15, with the year given. An empty year keeps
// the code on the 2001 side, as in the price-level cases.
std::unique_ptr<TQv_Document> rateWithWorkCode(const QString &year)
{
    auto source = dataDocument(bdtERs);
    source->SetAttribute(BaseDocumentAttr::Year, Variant(year));
    addElement(addChapter(source->Chapters(), ctTable, QStringLiteral("Т")), QStringLiteral("1"))
        ->SetAttribute(BaseElementAttr::WorkCode, Variant(u"15"));
    return source;
}

// "ID=enabled" of every work type below an edition, and the edition's group.
QString workTypes(const TXML_Estimate_Container *edition)
{
    std::vector<TXML_Estimate_Item *> items;
    edition->EnumItems(items);
    QStringList out;
    // Enabled items get "+" and others "-", joined by spaces, e.g. "10015+ 10016-".
    for (const TXML_Estimate_Item *item : items)
        out << textOf(item, QStringLiteral("ID")) + (item->Enabled() ? QStringLiteral("+") : QStringLiteral("-"));
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(EstimateFromPriceBase, TheGuideReplacesTheCatalogueAndEnablesTheUsedWorkTypes)
{
    GuideFile guide(kGuide);
    struct Case
    {
        const char *name;
        QString year;
        bool basePriceLevel;
        QString types2001;
        bool group2001;
        QString types1984;
        bool group1984;
    };
    // Only the work type of the code in use is enabled, together with its group. The code 15 maps
    // to 10015 in the 2001 edition, or stays 15 in the 1984 edition when the year is 1984; the
    // unused edition's group stays disabled.
    const Case cases[] = {
        {"2001 codes", {}, false, QStringLiteral("10015+ 10016-"), true, QStringLiteral("15-"), false},
        {"1984 codes", QStringLiteral("1984"), true, QStringLiteral("10015- 10016-"), false, QStringLiteral("15+"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = rateWithWorkCode(c.year);
        TXML_Estimate_Document estimate;
        estimate.ReadFromCommonFormat(source.get(), c.basePriceLevel, 0, guide.path());

        TXML_Estimate_Container *catalogue = estimate.Containers(ecVidRab_Catalog, false);
        // The two guide editions replace the catalogue, and the edition without Type is not among
        // them.
        ASSERT_EQ(catalogue->ItemCount(), 2);
        EXPECT_TRUE(catalogue->Enabled());
        // CNT2001 and CNT1984 are expected to point at the guide's editions inside the catalogue.
        ASSERT_EQ(estimate.CNT2001(), catalogue->GetItem(0));
        ASSERT_EQ(estimate.CNT1984(), catalogue->GetItem(1));
        EXPECT_EQ(textOf(estimate.CNT2001(), QStringLiteral("Type")), QStringLiteral("Виды работ 2001г"));
        EXPECT_EQ(textOf(estimate.CNT1984(), QStringLiteral("Type")), QStringLiteral("Виды работ 1984г"));
        EXPECT_EQ(workTypes(estimate.CNT2001()), c.types2001);
        EXPECT_EQ(workTypes(estimate.CNT1984()), c.types1984);
        const TXML_Estimate_Container *group2001 = estimate.CNT2001()->Containers(ecVidRab_Group, false);
        EXPECT_EQ(group2001->Enabled(), c.group2001);
        EXPECT_EQ(estimate.CNT1984()->Containers(ecVidRab_Group, false)->Enabled(), c.group1984);
        EXPECT_EQ(textOf(group2001, QStringLiteral("Caption")), QStringLiteral("Земляные работы"));
        const TXML_Estimate_Item *earthworks = group2001->GetItem(0);
        // Attributes of a work type, such as Nacl and OsColumn, are copied from the guide.
        EXPECT_EQ(textOf(earthworks, QStringLiteral("Nacl")), QStringLiteral("95"));
        EXPECT_EQ(textOf(earthworks, QStringLiteral("OsColumn")), QStringLiteral("3"));
    }
}

TEST(EstimateFromPriceBase, AGuideThatIsNotWellFormedIsRefusedBeforeAnythingChanges)
{
    // A truncated document, bytes that are not XML, and an empty file.
    for (const char *bytes : {"<Guide><VidRab_Catalog>", "\x89PNG\r\n", ""}) {
        SCOPED_TRACE(bytes);
        GuideFile garbage(bytes);
        auto source = rateWithWorkCode(QString());
        TXML_Estimate_Document estimate;
        const QString message = errorOf([&] { estimate.ReadFromCommonFormat(source.get(), false, 0, garbage.path()); });
        // The message is accepted if it either begins with the path followed by " не" or quotes
        // the path after «.
        EXPECT_TRUE(message.startsWith(garbage.path() + QStringLiteral(" не")) || message.contains(QStringLiteral("«") + garbage.path()))
            << message.toStdString();
        EXPECT_EQ(estimate.Containers(ecVidRab_Catalog, false)->ItemCount(), 2); // the editions made with it
        // No positions are made: the guide is checked before any rate is converted.
        EXPECT_TRUE(positionsOf(estimate).empty());
    }
}

TEST(EstimateFromPriceBase, WithoutAUsableGuideTheCatalogueHasNoWorkTypes)
{
    // A well-formed guide that has no VidRab_Catalog element.
    GuideFile noCatalogue("<Guide><Vids_Rab Type=\"2001\"/></Guide>");
    struct Case
    {
        const char *name;
        QString guide;
        int editions;
    };
    // With no guide, or with a file that cannot be read, the catalogue is emptied and disabled. A
    // guide that lacks the catalogue keeps the two editions, enabled but with no work types.
    const Case cases[] = {
        {"no guide", QString(), 0},
        {"missing file", QStringLiteral("/nonexistent/guide.xml"), 0},
        {"no catalogue element", noCatalogue.path(), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = rateWithWorkCode(QString());
        TXML_Estimate_Document estimate;
        estimate.ReadFromCommonFormat(source.get(), false, 0, c.guide);
        TXML_Estimate_Container *catalogue = estimate.Containers(ecVidRab_Catalog, false);
        EXPECT_EQ(catalogue->ItemCount(), c.editions);
        EXPECT_EQ(catalogue->Enabled(), c.editions > 0);
        if (c.editions == 0) {
            // The editions made with the document are gone; nothing points at them any more.
            EXPECT_EQ(estimate.CNT2001(), nullptr);
            EXPECT_EQ(estimate.CNT1984(), nullptr);
        } else {
            EXPECT_EQ(estimate.CNT2001(), catalogue->GetItem(0));
            EXPECT_EQ(workTypes(estimate.CNT2001()), QString());
        }
        // The rate is converted in every case; the guide only affects the catalogue.
        EXPECT_EQ(positionsOf(estimate).size(), 1u);
    }
}
