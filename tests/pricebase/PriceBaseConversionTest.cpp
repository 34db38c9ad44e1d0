/*
 * Tests conversion between base-data resource documents and price lists, and the helpers these
 * conversions use. ConvertToQVPrice turns a data document's chapter rows into price-list elements,
 * taking each cost's figure for one zone. ConvertToCommonFormat splits a price list into data
 * documents by list. CostValueForZone picks a zone's figure from a cost's space-separated values.
 * The anonymous-namespace helpers build documents from XML fragments and write them back as
 * windows-1251 text for comparison. Other tests check that LoadObjects makes a copy detached from
 * its source, that GlueElementCaptions treats shared titles correctly, and that regional settings
 * passed into a conversion stay with the calling thread.
 */
#include "PriceBaseTestSupport.h"

#include "AnsiCodec.h"

#include <thread>

namespace {

// Builds a data document of the given resource Type with one zone and the given chapters XML.
// TypeName and Comment are fixed, so tests can see which of them a conversion keeps or replaces.
std::unique_ptr<TQv_Document> resources(const QString &type, const QString &chapters)
{
    return documentFrom(u"DocumentType=\""_s + dataGuid + u"\" Type=\""_s + type + u"\" TypeName=\"СЦЭМ\" Comment=\"Ресурсы\""_s,
                        u"<Zones><Zone Number=\"1\" Caption=\"Зона 1\"/></Zones><Chapters>"_s + chapters + u"</Chapters>"_s);
}

// The Comment set here is the one the split test expects to find on every data document made from
// this price list.
std::unique_ptr<TQv_Document> priceList(const QString &body)
{
    return documentFrom(u"DocumentType=\""_s + priceGuid + u"\" Comment=\"Прайс\""_s, body);
}

// The first element below a container, depth first.
TQV_Item *firstElement(const TQV_ItemContainer *container)
{
    NumberList list;
    container->EnumElementNumbers(list, true, false, false);
    // A container with no elements at any depth yields nullptr.
    return list.empty() ? nullptr : list.front().Object;
}

QString written(TQv_Document &document)
{
    // Writes through the tree writer and decodes the windows-1251 bytes, so that QString::contains
    // can match Cyrillic text in the result.
    return Cp1251::toUnicode(document.WriteToXmlDocument(false, true)->saveToBytes());
}

} // namespace

// Traced cases: "100 120 130" gives 120 for zone 1, and 130 for zone 5, past the last value. A
// single value serves every zone. "12.5" comes back as "12,5" in the regional separator. A zero
// figure, an empty cost, a negative zone and text that is not a number all give an empty Variant,
// as does an item with no such cost.
TEST(PriceBaseConversion, CostValueForZone)
{
    // The ',' separator holds only for this scope, and is what turns "12.5" into "12,5".
    ScopedRegionalSettings regional(RegionalSettings::withDecimalSeparator(QLatin1Char(',')));
    auto doc = makeDocument(xdtBaseData);
    struct Case { const char16_t *value; int zone; Variant expected; };
    const Case cases[] = {
        {u"100 120 130", 0, Variant(u"100")}, {u"100 120 130", 1, Variant(u"120")},
        {u"100 120 130", 2, Variant(u"130")}, {u"100 120 130", 5, Variant(u"130")},
        {u"150", 0, Variant(u"150")},         {u"150", 3, Variant(u"150")},
        {u"12.5", 0, Variant(u"12,5")},       {u"0 7", 0, Variant()},
        {u"0", 0, Variant()},                 {u"", 0, Variant()},
        {u"100 120", -1, Variant()},          {u"abc", 0, Variant()},
    };
    for (const Case &c : cases) {
        // A fresh item for each case, so costs added in one case never carry over into the next.
        TQV_Item item(doc.get(), nullptr);
        item.AddInternalCost(cstZM, Variant(c.value), true);
        EXPECT_EQ(CostValueForZone(&item, cstZM, c.zone), c.expected) << QString::fromUtf16(c.value).toStdString() << " zone " << c.zone;
    }
    TQV_Item none(doc.get(), nullptr);
    EXPECT_EQ(CostValueForZone(&none, cstZM, 0), Variant());
}

// Both an ERs data document and a document that is already a price list are refused with the same
// message. Their written text, with GUIDs removed, must be unchanged afterwards.
TEST(PriceBaseConversion, ToPriceListRefusesOtherDocumentsAndChangesNothing)
{
    auto rates = documentFrom(u"DocumentType=\""_s + dataGuid + u"\" Type=\"ERs\""_s,
                              u"<Chapters><Chapter Caption=\"Р\"><Row Number=\"1\"/></Chapter></Chapters>"_s);
    auto price = priceList(u"<Machines><Elem Code=\"1\"/></Machines>"_s);
    for (TQv_Document *doc : {rates.get(), price.get()}) {
        const QString before = written(*doc);
        EXPECT_EQ(errorOf([&] { doc->ConvertToQVPrice(0, false); }), u"Операция невозможна"_s);
        // GUIDs are stripped because two writes of one document can differ in them, as the
        // document tests show.
        EXPECT_EQ(withoutGuids(written(*doc).toUtf8()), withoutGuids(before.toUtf8()));
    }
}

// Converting with zone 1 takes the second figure of each cost: Price "100 120 130" becomes PriceCE
// 120, and ZM "0 30 35" becomes PriceCT 30. WSP is not used for machines, and PriceBE stays empty.
// The chapters and zones are emptied, and the document's type and DocumentType attribute switch to
// the price list. Its Comment is cleared.
TEST(PriceBaseConversion, MachinesBecomeAPriceListForOneZone)
{
    auto doc = resources(u"Machines"_s,
                         u"<Chapter Caption=\"Краны\" Number=\"02\" NumberFormative=\"Yes\" Type=\"Chapter\">"
                         "<Chapter Caption=\"Башенные\"><Row Caption=\"Кран\" Number=\"1\" Units=\"маш.-ч\" WorkClass=\"5\" OKP=\"123\" Comment=\"к\">"
                         "<Price Value=\"100 120 130\"/><ZM Value=\"0 30 35\"/><WSP Value=\"25\"/><Mass Value=\"12\"/>"
                         "<WorkerList><Outlay><Count Value=\"1\"/><Resource Kind=\"Worker\" Number=\"1-3\"/></Outlay></WorkerList></Row>"
                         "</Chapter></Chapter><Row Caption=\"Каток\" Number=\"7\"><Price Value=\"0\"/></Row>"_s);
    EXPECT_TRUE(doc->ConvertToQVPrice(1, true));
    EXPECT_EQ(doc->GetDocumentType(), xdtQvPrice);
    EXPECT_EQ(doc->BaseDataType(), bdtMachine);
    EXPECT_FALSE(doc->DataIsEmpty());
    EXPECT_EQ(doc->Chapters()->ItemsCount(), 0);
    EXPECT_EQ(doc->Zones()->ItemsCount(), 0);
    // Code "021" joins chapter Number "02", marked NumberFormative, with row Number "1". The inner
    // chapter has no number and adds nothing. The row outside any chapter keeps "7".
    EXPECT_EQ(outline(doc->Machines()), u"Краны[Башенные[021]] 7"_s);
    const TQV_Item *crane = firstElement(doc->Machines());
    EXPECT_EQ(crane->Parent()->Parent()->Parent(), doc->Machines());
    EXPECT_EQ(crane->Name(), u"Elem"_s);
    // The row's costs, mass and worker list become element attributes or are dropped, so the
    // element keeps no internal items.
    EXPECT_EQ(crane->InternalItemCount(), 0);
    const std::pair<int, const char16_t *> expected[] = {
        {PriceElementAttr::Caption, u"Кран"}, {PriceElementAttr::Code, u"021"}, {PriceElementAttr::Units, u"маш.-ч"},
        {PriceElementAttr::Mass, u"12"},      {PriceElementAttr::WorkClass, u"5"}, {PriceElementAttr::Comment, u"к"},
        {PriceElementAttr::OKP, u"123"},      {PriceElementAttr::PriceCE, u"120"}, {PriceElementAttr::PriceCT, u"30"},
        {PriceElementAttr::PriceBE, u""},
    };
    for (const auto &[index, value] : expected)
        EXPECT_EQ(crane->AttributeText(index), QString::fromUtf16(value)) << crane->AttributeNames()->name(index).toStdString();
    // The second element has Price "0", and a zero figure gives no price, as in CostValueForZone.
    EXPECT_EQ(doc->Machines()->GetItem(1)->AttributeText(PriceElementAttr::PriceCE), QString());
    EXPECT_EQ(doc->AttributeText(PriceDocumentAttr::Comment), QString());
    EXPECT_EQ(doc->AttributeText(PriceDocumentAttr::DocumentType), priceGuid);

    // The written text shows chapters as nested Folder elements and no Zones block.
    const QString xml = written(*doc);
    EXPECT_TRUE(xml.contains(u"<Machines><Folder Caption=\"Краны\"><Folder Caption=\"Башенные\"><Elem Caption=\"Кран\" Code=\"021\""_s)) << xml.toStdString();
    EXPECT_FALSE(xml.contains(u"<Zones"_s));
}

// Shows which source cost fills PriceCE or PriceCT, by resource type and by the baseToCurrent
// switch. Machines take ZM as PriceCT either way. Materials take WSP as PriceCT, or PriceBT when
// the switch is on. Without WSP, materials take PriceCT itself. Cargo takes EM as PriceCE unless a
// Price cost is present. WorkerScale gets neither price from EM.
TEST(PriceBaseConversion, CurrentWholesalePriceByCostsAndSwitch)
{
    struct Case { QString type; QString costs; bool baseToCurrent; QString priceCE; QString priceCT; };
    const Case cases[] = {
        {u"Machines"_s, u"<ZM Value=\"30\"/><WSP Value=\"25\"/>"_s, false, QString(), u"30"_s},
        {u"Machines"_s, u"<ZM Value=\"30\"/><WSP Value=\"25\"/>"_s, true, QString(), u"30"_s},
        {u"Materials"_s, u"<WSP Value=\"25\"/><PriceBT Value=\"5\"/><PriceCT Value=\"6\"/>"_s, false, QString(), u"25"_s},
        {u"Materials"_s, u"<WSP Value=\"25\"/><PriceBT Value=\"5\"/><PriceCT Value=\"6\"/>"_s, true, QString(), u"5"_s},
        {u"Materials"_s, u"<PriceBT Value=\"5\"/><PriceCT Value=\"6\"/>"_s, false, QString(), u"6"_s},
        {u"Cargo"_s, u"<EM Value=\"8\"/>"_s, false, u"8"_s, QString()},
        {u"Cargo"_s, u"<Price Value=\"9\"/><EM Value=\"8\"/>"_s, false, u"9"_s, QString()},
        {u"WorkerScale"_s, u"<EM Value=\"8\"/>"_s, false, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.type + u" "_s + c.costs).toStdString());
        auto doc = resources(c.type, u"<Row Number=\"1\">"_s + c.costs + u"</Row>"_s);
        doc->ConvertToQVPrice(0, c.baseToCurrent);
        // Materials go to the Materials list and WorkerScale to the Workers list. Machines and
        // Cargo both land in the Machines list.
        TQV_ItemContainer *list = c.type == u"Materials"_s ? doc->Materials() : c.type == u"WorkerScale"_s ? doc->Workers() : doc->Machines();
        ASSERT_EQ(list->ItemsCount(), 1);
        EXPECT_EQ(list->GetItem(0)->AttributeText(PriceElementAttr::PriceCE), c.priceCE);
        EXPECT_EQ(list->GetItem(0)->AttributeText(PriceElementAttr::PriceCT), c.priceCT);
    }
}

// Splitting writes numbers in the regional '.' separator, so PriceCE "120,5" becomes the Price
// cost "120.5". For machines, PriceCE maps to cstPrice and PriceCT to cstZM. The Mechanics list
// yields no document, so only two come back. The price list's Tag and Comment are copied to each
// document.
TEST(PriceBaseConversion, PriceListSplitIntoDataDocuments)
{
    ScopedRegionalSettings regional(RegionalSettings::withDecimalSeparator(QLatin1Char('.')));
    auto price = priceList(u"<Machines><Folder Caption=\"Краны\"><Elem Caption=\"Кран\" Code=\"021141\" PriceCE=\"120,5\" PriceCT=\"30\"/></Folder>"
                           "<Elem Caption=\"Каток\" Code=\"0001\" PriceBE=\"9\"/></Machines>"
                           "<Materials><Elem Caption=\"Песок\" Code=\"101-0001\" PriceCE=\"450\" PriceCT=\"400\" Mass=\"1,6\"/></Materials>"
                           "<Mechanics><Elem Code=\"4-1\"/></Mechanics>"_s);
    price->SetTag(Variant(7));
    const QString before = written(*price);
    std::vector<std::unique_ptr<TQv_Document>> documents;
    EXPECT_TRUE(price->ConvertToCommonFormat(documents, false));
    // The source price list is compared as whole text, GUIDs included, after the split.
    EXPECT_EQ(written(*price), before);
    ASSERT_EQ(documents.size(), 2u);

    TQv_Document &machines = *documents[0];
    EXPECT_EQ(machines.AttributeText(BaseDocumentAttr::Type), u"Machines"_s);
    EXPECT_EQ(machines.AttributeText(BaseDocumentAttr::TypeName), u"СЦЭМ"_s);
    EXPECT_EQ(machines.AttributeText(BaseDocumentAttr::Comment), u"Прайс"_s);
    EXPECT_EQ(machines.Tag(), Variant(7));
    EXPECT_EQ(outline(machines.Chapters()), u"Краны[021141] 0001"_s);
    const TQV_Item *crane = firstElement(machines.Chapters());
    EXPECT_EQ(crane->GetInternalCost(cstPrice)->AttributeText(0), u"120.5"_s);
    EXPECT_EQ(crane->GetInternalCost(cstZM)->AttributeText(0), u"30"_s);
    // Without current prices the base prices are taken.
    EXPECT_EQ(machines.Chapters()->GetItem(1)->GetInternalCost(cstPrice)->AttributeText(0), u"9"_s);

    TQv_Document &materials = *documents[1];
    EXPECT_EQ(materials.BaseDataType(), bdtMaterial);
    EXPECT_EQ(materials.AttributeText(BaseDocumentAttr::TypeName), u"СЦМ"_s);
    EXPECT_EQ(outline(materials.Chapters()), u"Материалы[101-0001]"_s);
    const TQV_Item *sand = firstElement(materials.Chapters());
    // For materials the current wholesale price, PriceCT 400, becomes WSP rather than PriceCE 450.
    // Mass goes to ipMass as written, with its comma kept.
    EXPECT_EQ(sand->GetInternalCost(cstWSP)->AttributeText(0), u"400"_s);
    EXPECT_EQ(sand->GetInternalProperty(ipMass)->AttributeText(0), u"1,6"_s);
    // Elements outside any folder are put under a new chapter captioned for the list, written with
    // Type="Chapter".
    EXPECT_TRUE(written(materials).contains(u"<Chapter Caption=\"Материалы\" Type=\"Chapter\""_s));

    auto workers = priceList(u"<Workers><Elem Code=\"1-3\" PriceCE=\"150\"/></Workers>"_s);
    documents.clear();
    // The Workers list becomes a worker-scale document with its own chapter caption.
    EXPECT_TRUE(workers->ConvertToCommonFormat(documents, true));
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->BaseDataType(), bdtWorkerScale);
    EXPECT_EQ(outline(documents[0]->Chapters()), u"Затраты труда рабочих[1-3]"_s);

    auto mechanics = priceList(u"<Mechanics><Elem Code=\"4-1\"/></Mechanics>"_s);
    documents.clear();
    // A price list holding only Mechanics converts to nothing and reports false. A data document
    // is refused with the same message ConvertToQVPrice gives.
    EXPECT_FALSE(mechanics->ConvertToCommonFormat(documents, false));
    EXPECT_TRUE(documents.empty());
    auto data = resources(u"Machines"_s, QString());
    EXPECT_EQ(errorOf([&] { data->ConvertToCommonFormat(documents, false); }), u"Операция невозможна"_s);
}

// LoadObjects takes the source's type, base type, row count and written content. It keeps the
// copy's own file name, does not take the Tag, and replaces the copy's measure units. The edits
// made below to the copy's row, cost and zone must leave the source's written text unchanged, so
// the copy's items are its own.
TEST(PriceBaseConversion, LoadObjectsMakesAnIndependentCopy)
{
    TQv_Document source;
    source.ReadFromXML(pricebaseData("rates.xml"), false, false, false, false);
    source.SetTag(Variant(3));
    TQv_Document copy;
    copy.SetXMLFileName(u"mine.xml"_s);
    copy.MeasureUnits()->Add(std::make_unique<TQV_Item>(&copy, nullptr));
    copy.LoadObjects(&source);
    EXPECT_EQ(copy.GetDocumentType(), xdtBaseData);
    EXPECT_EQ(copy.BaseDataType(), bdtERs);
    EXPECT_EQ(copy.XMLRowCount(), source.XMLRowCount());
    EXPECT_EQ(copy.XMLFileName(), u"mine.xml"_s);
    EXPECT_EQ(copy.Tag(), Variant());
    EXPECT_EQ(copy.MeasureUnits()->ItemsCount(), 0);
    const QByteArray sourceXml = withoutGuids(source.WriteToXmlDocument(false, true)->saveToBytes());
    EXPECT_EQ(withoutGuids(copy.WriteToXmlDocument(false, true)->saveToBytes()), sourceXml);

    TQV_Item *row = firstElement(copy.Chapters());
    // Items of the copy report the copy as their document, not the source.
    EXPECT_EQ(row->Document(), &copy);
    row->SetAttribute(BaseElementAttr::Caption, Variant(u"изменено"));
    row->GetInternalCost(cstPZ)->SetAttribute(0, Variant(u"1"));
    copy.Zones()->GetItem(0)->SetAttribute(1, Variant(u"Другая"));
    EXPECT_EQ(withoutGuids(source.WriteToXmlDocument(false, true)->saveToBytes()), sourceXml);
}

// In rates.xml the first chapter's first child is a shared title. Gluing prefixes each row caption
// with the title's caption, giving "Трубы: диаметр 50 мм". When disabled chapters are asked for,
// the title's own caption is emptied, but the title stays enabled.
TEST(PriceBaseConversion, GluedSharedTitlesAreEmptiedWhenDisabledChaptersAreAskedFor)
{
    for (const bool disabledChapters : {false, true}) {
        TQv_Document doc;
        doc.ReadFromXML(pricebaseData("rates.xml"), false, false, false, false);
        doc.GlueElementCaptions(disabledChapters, false);
        const TQV_ItemContainer *title = doc.Chapters()->GetItem(0)->asContainer()->GetItem(0)->asContainer();
        EXPECT_EQ(firstElement(title)->AttributeText(BaseElementAttr::Caption), u"Трубы: диаметр 50 мм"_s);
        EXPECT_TRUE(title->Enabled());
        EXPECT_EQ(title->AttributeText(ChapterAttr::Caption), disabledChapters ? QString() : u"Трубы:"_s);
    }
}

TEST(PriceBaseConversion, ConversionsOnSeveralThreadsMakeNumbersWithTheirOwnSettings)
{
    // Each conversion passes its settings down; none is set for the process, so conversions running
    // at once keep theirs. A third separator shows that the written costs are also read back with the
    // conversion's own (a cost that does not read as a number is not written).
    struct Case { QChar separator; QString priceLine; QString dataCost; };
    const Case cases[] = {
        {QLatin1Char(','), u"PriceCE=\"120,5\" PriceCT=\"30\""_s, u"<Price Value=\"120,5\"/>"_s},
        {QLatin1Char('.'), u"PriceCE=\"120.5\" PriceCT=\"30\""_s, u"<Price Value=\"120.5\"/>"_s},
        {QLatin1Char(';'), u"PriceCE=\"120;5\" PriceCT=\"30\""_s, u"<Price Value=\"120;5\"/>"_s},
    };
    // Read before any thread starts, so that the last check can show that no conversion changed
    // the process-wide setting.
    const QChar processSeparator = regionalSettings().decimalSeparator;
    std::vector<QString> failures(std::size(cases));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each thread writes only failures[i] for its own i, and nothing reads it until every
        // thread has joined.
        threads.emplace_back([&, i] {
            const Case &c = cases[i];
            const RegionalSettings regional = RegionalSettings::withDecimalSeparator(c.separator);
            // Twenty rounds per thread give the conversions time to overlap. A thread stops after
            // its first failure, keeping the offending text.
            for (int round = 0; round < 20 && failures[i].isEmpty(); ++round) {
                auto data = resources(u"Machines"_s, u"<Row Caption=\"Кран\" Number=\"1\"><Price Value=\"100 120.5\"/>"
                                                      "<ZM Value=\"0 30\"/></Row>"_s);
                // The regional settings passed here must decide the separator in the written
                // PriceCE: "120,5", "120.5" or "120;5" for the three cases.
                data->ConvertToQVPrice(1, false, regional);
                const QString price = Cp1251::toUnicode(data->WriteToBytes(false, true, regional));
                if (!price.contains(c.priceLine))
                    failures[i] = price;

                auto list = priceList(u"<Machines><Elem Caption=\"Кран\" Code=\"1\" PriceCE=\"120,5\"/></Machines>"_s);
                std::vector<std::unique_ptr<TQv_Document>> documents;
                // The same per-thread settings are passed to the split, which must produce a Price
                // cost in this thread's separator.
                list->ConvertToCommonFormat(documents, false, regional);
                const QString split = Cp1251::toUnicode(documents.at(0)->WriteToBytes(false, true, regional));
                if (!split.contains(c.dataCost))
                    failures[i] = split;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(failures[i], QString()) << "separator " << QString(cases[i].separator).toStdString();
    EXPECT_EQ(regionalSettings().decimalSeparator, processSeparator);
}
