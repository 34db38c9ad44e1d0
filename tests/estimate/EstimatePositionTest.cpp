/*
 * Tests how an estimate position makes and finds its resource lines, prices, coefficients and
 * other child lists, how resource lines are sorted and compared, and how an index finds or makes
 * its add-ons. Most tests use a Fixture: a position in a new chapter of a document whose
 * container-replenish events are recorded, so a test can check which lists were made and in what
 * order. Expected XML comes from writtenXml, which writes an item inside a root R.
 */
#include "EstimateTestSupport.h"

#include "RegionalSettings.h"

namespace {

struct Fixture
{
    // The document is declared before log, so it is already built when the log registers its
    // handler. Reordering these fields would hand the log an unconstructed document.
    Fixture() : log(document)
    {
        position = document.Chapters()->AddChapter()->AddItem(std::make_unique<TXML_Estimate_Position>(&document));
        // Drops the events raised while the chapter and position were added, so each test sees
        // only the events from its own calls.
        log.names.clear();
    }
    TXML_Estimate_Document document;
    ReplenishLog log;
    TXML_Estimate_Position *position = nullptr;
};

// Builds a line with no document, whose element name is kind and whose Code is code, so
// comparisons can be set up from a kind name and a code alone.
std::unique_ptr<TXML_Estimate_Position> line(const char16_t *kind, const char16_t *code)
{
    auto made = std::make_unique<TXML_Estimate_Position>();
    made->SetName(QString::fromUtf16(kind));
    made->SetAttribute(PositionAttr::Code, Variant(code));
    return made;
}

// Both temporary lines live until the end of the full expression, so they outlast the
// CompareResources call.
int compareLines(const char16_t *kindA, const char16_t *codeA, const char16_t *kindB, const char16_t *codeB)
{
    return CompareResources(line(kindA, codeA).get(), line(kindB, codeB).get());
}

} // namespace

TEST(EstimatePosition, AddResourceMakesALineWithItsDefaults)
{
    Fixture f;
    TXML_Estimate_Position *tzr = f.position->AddResource(rtTzr);
    // The first resource raises three events: one for the new Resources list and two named Tzr.
    EXPECT_EQ(f.log.names, (QStringList{QStringLiteral("Resources"), QStringLiteral("Tzr"), QStringLiteral("Tzr")}));
    TXML_Estimate_Container *resources = f.position->Containers(ecResources, false);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(tzr->Parent(), resources);
    EXPECT_EQ(tzr->Estimate(), &f.document);
    // A Tzr line is given caption, code 1-0-0 and units, and a Tzm line code 2. An Mch line gets
    // no attributes.
    EXPECT_EQ(writtenXml(*tzr), QStringLiteral("<R><Tzr Caption=\"Затраты труда рабочих\" Code=\"1-0-0\" Units=\"чел.час\"/></R>"));
    EXPECT_EQ(writtenXml(*f.position->AddResource(rtTzm)),
              QStringLiteral("<R><Tzm Caption=\"Затраты труда машинистов\" Code=\"2\" Units=\"чел.час\"/></R>"));
    EXPECT_EQ(writtenXml(*f.position->AddResource(rtMch)), QStringLiteral("<R><Mch/></R>"));

    TXML_Estimate_Position *mat1 = f.position->AddResource(rtMat);
    TXML_Estimate_Position *mat2 = f.position->AddResource(rtMat);
    EXPECT_NE(mat1, mat2);
    // There are five lines: Tzr, Tzm, Mch and two distinct Mat lines. The position itself holds
    // only the Resources list.
    EXPECT_EQ(resources->ItemCount(), 5);
    EXPECT_EQ(f.position->ItemCount(), 1);
}

TEST(EstimatePosition, GetResourceSkipsTheLastOne)
{
    Fixture f;
    // Looking up a kind that is absent returns null.
    EXPECT_EQ(f.position->GetResource(rtMch, nullptr), nullptr);
    TXML_Estimate_Container *resources = f.position->Containers(ecResources, false);
    ASSERT_NE(resources, nullptr); // the look-up made an empty list
    EXPECT_EQ(resources->ItemCount(), 0);

    TXML_Estimate_Position *mat1 = f.position->AddResource(rtMat);
    f.position->AddResource(rtMch);
    TXML_Estimate_Position *mat2 = f.position->AddResource(rtMat);
    // The second argument is the line to skip. With null the first Mat comes back, skipping mat1
    // gives mat2, and skipping mat2 gives mat1 again, so a caller holding one line can find
    // another of the same kind.
    EXPECT_EQ(f.position->GetResource(rtMat, nullptr), mat1);
    EXPECT_EQ(f.position->GetResource(rtMat, mat1), mat2);
    EXPECT_EQ(f.position->GetResource(rtMat, mat2), mat1);
    EXPECT_EQ(f.position->GetResource(rtTzr, nullptr), nullptr);
}

TEST(EstimatePosition, PricesAreMadeOncePerKind)
{
    Fixture f;
    TXML_Estimate_Item *price = f.position->AddPrice(prtPriceBase);
    // The first AddPrice of a kind raises two PriceBase events. A repeat returns the same record
    // and raises one more.
    EXPECT_EQ(f.log.names, (QStringList{QStringLiteral("PriceBase"), QStringLiteral("PriceBase")}));
    f.log.names.clear();
    EXPECT_EQ(f.position->AddPrice(prtPriceBase), price);
    EXPECT_EQ(f.log.names, QStringList{QStringLiteral("PriceBase")});
    EXPECT_EQ(f.position->GetPrice(prtPriceBase), price);
    EXPECT_EQ(price->AttributeCount(), 6);

    // GetPrice for an absent kind creates nothing, so the position still holds only the base
    // price.
    EXPECT_EQ(f.position->GetPrice(prtPriceWSP), nullptr);
    EXPECT_EQ(f.position->ItemCount(), 1);
    EXPECT_NE(f.position->AddPrice(prtPriceWSP), price);
    EXPECT_EQ(f.position->AddPrice(prtPriceCurr)->Name(), QStringLiteral("PriceCurr"));
}

TEST(EstimatePosition, ListsStandInKindOrderPricesWhereAdded)
{
    Fixture f;
    f.position->AddWork()->SetAttribute(0, Variant(u"w"));
    f.position->AddResource(rtMat);
    f.position->AddPrice(prtPriceCurr);
    TXML_Estimate_Item *k = f.position->AddCoefficient();
    f.position->AddImplementation()->SetAttribute(0, Variant(2024));
    f.position->AddCustomNP(cnpCustomNPCurr);
    // Lists are written in a fixed kind order (coefficients, resources, implementation, works),
    // not in the order they were added. Prices and custom NP records follow in adding order.
    EXPECT_EQ(writtenXml(*f.position),
              QStringLiteral("<R><Position><Koefficients><K Value_PZ=\"1\" Value_OZ=\"1\" Value_EM=\"1\" Value_ZM=\"1\" "
                             "Value_MT=\"1\"/></Koefficients><Resources><Mat/></Resources>"
                             "<Implementation><Item Year=\"2024\"/></Implementation>"
                             "<WorksList><Works Caption=\"w\"/></WorksList><PriceCurr/><CustomNPCurr/></Position></R>"));
    EXPECT_EQ(k->OptionIndex(QStringLiteral("MatQty")), 6);
    // Items are stored in the written order: Koefficients 0, Resources 1, Implementation 2,
    // WorksList 3, PriceCurr 4, CustomNPCurr 5. A repeat of the same custom NP kind returns item
    // 5, while another kind makes a new record.
    EXPECT_EQ(f.position->AddCustomNP(cnpCustomNPCurr), f.position->GetItem(5));
    EXPECT_NE(f.position->AddCustomNP(cnpCustomNPBase), f.position->GetItem(5));
}

TEST(EstimatePosition, SortResourcesByKindAndCode)
{
    // A position with no document still sorts its own resource list.
    TXML_Estimate_Position position;
    const std::pair<TQv_Est_Resource, const char16_t *> lines[] = {
        {rtMat, u"1.10"}, {rtMch, u"3"}, {rtMat, u"1.2а"}, {rtTzr, u"1-0-0"}, {rtMat, u"1.2"},
    };
    for (const auto &[kind, code] : lines)
        position.AddResource(kind)->SetAttribute(PositionAttr::Code, Variant(code));
    position.SortResources();
    const TXML_Estimate_Container *resources = position.Containers(ecResources, false);
    QStringList order;
    for (int i = 0; i < resources->ItemCount(); ++i)
        order << resources->GetItem(i)->Name() + QLatin1Char(' ') + resources->GetItem(i)->GetAttribute(PositionAttr::Code).asText();
    // Lines are ordered by kind first (Tzr, Mch, Mat), then by code compared group by group as
    // numbers. So 1.2 < 1.2а < 1.10, although 1.10 would sort before 1.2 as plain text.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Tzr 1-0-0"), QStringLiteral("Mch 3"), QStringLiteral("Mat 1.2"),
                                  QStringLiteral("Mat 1.2а"), QStringLiteral("Mat 1.10")}));
}

TEST(EstimatePosition, CompareResourcesRules)
{
    struct Case { const char16_t *kindA, *codeA, *kindB, *codeB; int expected; };
    const Case cases[] = {
        {u"Mat", u"5", u"Mat", u"12", -1},            // whole numbers
        {u"Mat", u"12", u"Mat", u"12", 0},
        {u"Mat", u"5", u"Mat", u"1-0-0", 1},          // by groups
        {u"Mat", u"1.2", u"Mat", u"1.2а", -1},        // the plain number first
        {u"Mat", u"1.2а", u"Mat", u"1.10", -1},       // 12а counts as 12... here 2а as 2
        {u"Mat", u"1.2а", u"Mat", u"1.2Б", -1},       // equal numbers: the letters, without case
        {u"Mat", u"1.2а", u"Mat", u"1.2А", 0},
        {u"Mat", u"1-2_3", u"Mat", u"1.2.4", -1},     // all three delimiters
        {u"Mat", u"101-1234", u"Mat", u"101-1234-1", -1}, // missing group is empty
        {u"Mat", u"А-1", u"Mat", u"Б-1", -1},         // texts where no number
        {u"Mch", u"1", u"Mat", u"0", -1},             // the kind decides first
        {u"Tzr", u"9", u"Tzm", u"1", -1},
        {u"X", u"1", u"Tzr", u"1", -1},               // unknown kinds before all
    };
    for (const Case &c : cases) {
        const int result = compareLines(c.kindA, c.codeA, c.kindB, c.codeB);
        // Only the sign is checked, folded to -1, 0 or 1. Each case is also run with the arguments
        // swapped, which must give the opposite sign.
        EXPECT_EQ((result > 0) - (result < 0), c.expected)
            << QString::fromUtf16(c.codeA).toStdString() << " vs " << QString::fromUtf16(c.codeB).toStdString();
        const int reverse = compareLines(c.kindB, c.codeB, c.kindA, c.codeA);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected) << "reversed";
    }
}

TEST(EstimatePosition, IndexAddOnsAreFoundOrMadeByType)
{
    TXML_Estimate_Container indexes;
    // The container is given its index type before AddIndex is called.
    indexes.SetContainerType(ecIndexesPos);
    TXML_Estimate_Index *index = indexes.AddIndex();
    // A look-up without creation returns null, yet the empty add-on list exists afterwards, as the
    // checks below show.
    EXPECT_EQ(index->AddOns(TQv_EstIndexAddOn_Type::NR, false), nullptr);
    TXML_Estimate_Container *list = index->Containers(ecIndexesAddOns, false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemCount(), 0);

    TXML_Estimate_Item *nr = index->AddOns(TQv_EstIndexAddOn_Type::NR, true);
    ASSERT_NE(nr, nullptr);
    EXPECT_EQ(writtenXml(*nr), QStringLiteral("<R><AddOn Type=\"NR\"/></R>"));
    // With create set, each type is made once: repeating NR returns the same item, and SP adds a
    // second one.
    EXPECT_EQ(index->AddOns(TQv_EstIndexAddOn_Type::NR, true), nr);
    EXPECT_NE(index->AddOns(TQv_EstIndexAddOn_Type::SP, true), nr);
    EXPECT_EQ(list->ItemCount(), 2);

    // A caller's item with too few attributes in the list.
    list->Add(std::make_unique<TXML_Estimate_Item>());
    // With that item in the list, a search for an absent type ends in the out-of-range error
    // instead of returning null.
    EXPECT_EQ(errorOf([&] { index->AddOns(TQv_EstIndexAddOn_Type::ZU, false); }),
              QStringLiteral("Индекс за пределами диапазона"));
}
