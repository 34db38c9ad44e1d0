/*
 * Tests conversion of an estimate into common-format price-base documents. Positions are grouped
 * into documents by the type name and collection number read from their code, placed in chapters
 * and tables built from the code's later groups, and their resource lines become outlays.
 * addPosition and addLine build the input, and convert runs ConvertToCommonFormat into a fresh
 * list. placeOf and elementsOf flatten the result into path strings that the tests compare.
 * Handlers set with SetOnPositionConvert are checked for the indices they receive and for stopping
 * the run.
 */
#include "CommonFormatTestSupport.h"

namespace {

TXML_Estimate_Position *addPosition(TXML_Estimate_Container *chapter, const QString &code, const QString &caption = QStringLiteral("Работа"))
{
    // The position is tied to the chapter's own document, so it belongs to the estimate being
    // converted.
    auto *position = chapter->AddItem(std::make_unique<TXML_Estimate_Position>(chapter->Estimate()));
    position->SetAttribute(PositionAttr::Code, Variant(code));
    position->SetAttribute(PositionAttr::Caption, Variant(caption));
    return position;
}

// Adds a resource line of the given kind to position and sets its quantity, which may be a number,
// a text or empty.
TXML_Estimate_Position *addLine(TXML_Estimate_Position *position, TQv_Est_Resource kind, const Variant &quantity)
{
    TXML_Estimate_Position *line = position->AddResource(kind);
    line->SetAttribute(PositionAttr::Quantity, quantity);
    return line;
}

struct Converted
{
    std::vector<std::unique_ptr<TQv_Document>> documents;
};

// Starts from an empty list. ConvertToCommonFormat can also add to a list that already holds
// documents, as a later test does.
Converted convert(TXML_Estimate_Document &estimate, TQv_XMLBaseDocumentType type)
{
    Converted out;
    estimate.ConvertToCommonFormat(out.documents, type);
    return out;
}

// The chapter path of an element: each chapter's "Number" and type ("T" for a table), then the element's number.
QString placeOf(const TQV_Item *element)
{
    QStringList path{element->AttributeText(BaseElementAttr::Number)};
    // Walks up while the parent is a chapter, prepending each chapter's number. In the paths
    // expected below the first part is empty, so the outermost chapter there has no Number.
    for (const TQV_Item *p = element->Parent(); p && p->asChapter(); p = p->Parent()) {
        const TQv_Chapter *chapter = p->asChapter();
        path.prepend(chapter->AttributeText(ChapterAttr::Number) + (chapter->ChapterType() == ctTable ? QStringLiteral("T") : QString()));
    }
    return path.join(QLatin1Char('/'));
}

// Depth-first: each item that is a container is replaced by its own contents, so only leaf
// elements remain, in document order.
std::vector<TQV_Item *> elementsOf(const TQV_ItemContainer *container)
{
    std::vector<TQV_Item *> out;
    for (int i = 0; i < container->ItemsCount(); ++i) {
        TQV_Item *item = container->GetItem(i);
        if (const TQV_ItemContainer *inner = item->asContainer()) {
            const auto below = elementsOf(inner);
            out.insert(out.end(), below.begin(), below.end());
        } else {
            out.push_back(item);
        }
    }
    return out;
}

} // namespace

TEST(EstimateToPriceBase, DocumentsByCollectionAndChaptersFromTheCode)
{
    TXML_Estimate_Document estimate;
    TXML_Estimate_Container *chapter = estimate.Chapters()->AddChapter();
    // Six positions: two ТЕР01 rates sharing a table, one ФЕР02, one under a header, one whose
    // code has too few groups, and one with no code.
    addPosition(chapter, QStringLiteral("ТЕР01-01-001-01"), QStringLiteral("Первая"));
    addPosition(chapter, QStringLiteral("ТЕР01-01-001-02"));
    addPosition(chapter, QStringLiteral("ФЕР02-001-05"));
    addPosition(chapter->AddHeader(), QStringLiteral("ТЕР01-02-003-01"));
    addPosition(chapter, QStringLiteral("ТЕР01.02"));
    addPosition(chapter, QString());

    std::vector<int> events;
    // count reports all six positions, but events come only for the four whose codes convert,
    // numbered from 1.
    estimate.SetOnPositionConvert([&](TXML_Estimate_Document *sender, int index, int count, bool &) {
        EXPECT_EQ(sender, &estimate);
        EXPECT_EQ(count, 6);
        events.push_back(index);
    });
    Converted out = convert(estimate, bdtERs);
    EXPECT_EQ(events, (std::vector<int>{1, 2, 3, 4}));
    // There is one document per type name and collection: ТЕР 01 first, then ФЕР 02.
    ASSERT_EQ(out.documents.size(), 2u);

    const TQv_Document &rates = *out.documents[0];
    EXPECT_EQ(rates.BaseDataType(), bdtERs);
    EXPECT_EQ(rates.AttributeText(BaseDocumentAttr::TypeName), QStringLiteral("ТЕР"));
    EXPECT_EQ(rates.AttributeText(BaseDocumentAttr::Number), QStringLiteral("01"));
    ASSERT_EQ(rates.Chapters()->ItemsCount(), 1);
    QStringList places;
    for (const TQV_Item *element : elementsOf(rates.Chapters()))
        places << placeOf(element);
    // The position under a header lands in chapter 02, table 003 as its code says, not according
    // to where it stood in the estimate. Numbers such as 01 in the code become 1 for the element.
    EXPECT_EQ(places, (QStringList{QStringLiteral("/01/001T/1"), QStringLiteral("/01/001T/2"), QStringLiteral("/02/003T/1")}));
    EXPECT_EQ(elementsOf(rates.Chapters())[0]->AttributeText(BaseElementAttr::Caption), QStringLiteral("Первая"));
    const TQv_Chapter *collection = rates.Chapters()->GetItem(0)->asContainer()->GetItem(0)->asChapter();
    // Chapters built from the code are plain chapters marked NumberFormative Yes.
    EXPECT_EQ(collection->AttributeText(ChapterAttr::NumberFormative), QStringLiteral("Yes"));
    EXPECT_EQ(collection->ChapterType(), ctChapter);

    const TQv_Document &federal = *out.documents[1];
    EXPECT_EQ(federal.AttributeText(BaseDocumentAttr::TypeName), QStringLiteral("ФЕР"));
    EXPECT_EQ(federal.AttributeText(BaseDocumentAttr::Number), QStringLiteral("02"));
    // ФЕР02-001-05 has one group fewer, so there is no chapter level: table 001 holds element 5
    // directly.
    EXPECT_EQ(placeOf(elementsOf(federal.Chapters()).at(0)), QStringLiteral("/001T/5"));
}

TEST(EstimateToPriceBase, PositionsJoinDocumentsAlreadyInTheList)
{
    TXML_Estimate_Document first;
    addPosition(first.Chapters()->AddChapter(), QStringLiteral("ТЕР01-01-001-01"));
    Converted out = convert(first, bdtERs);
    TXML_Estimate_Document second;
    addPosition(second.Chapters()->AddChapter(), QStringLiteral("ТЕР01-01-001-07"));
    // The second estimate's ТЕР01 position joins the document and table already in the list
    // instead of making a new document.
    second.ConvertToCommonFormat(out.documents, bdtERs);
    ASSERT_EQ(out.documents.size(), 1u);
    QStringList places;
    for (const TQV_Item *element : elementsOf(out.documents[0]->Chapters()))
        places << placeOf(element);
    EXPECT_EQ(places, (QStringList{QStringLiteral("/01/001T/1"), QStringLiteral("/01/001T/7")}));
}

TEST(EstimateToPriceBase, ResourceDocumentsTakeNoChaptersFromTheCode)
{
    // Each case pairs a resource document type with the member function that returns the root list
    // for that type; it is called below through the member pointer.
    const std::pair<TQv_XMLBaseDocumentType, TQV_ItemContainer *(TQv_Document::*)() const> cases[] = {
        {bdtMachine, &TQv_Document::Machines},     {bdtMaterial, &TQv_Document::Materials},
        {bdtWorkerScale, &TQv_Document::Workers},  {bdtRows, &TQv_Document::Chapters},
    };
    for (const auto &[type, container] : cases) {
        SCOPED_TRACE(int(type));
        TXML_Estimate_Document estimate;
        addPosition(estimate.Chapters()->AddChapter(), QStringLiteral("СЦЭМ-0101-0201"));
        Converted out = convert(estimate, type);
        ASSERT_EQ(out.documents.size(), 1u);
        EXPECT_EQ(out.documents[0]->BaseDataType(), type);
        const TQV_ItemContainer *root = (out.documents[0].get()->*container)();
        // For these types the code is not split into chapters: the root holds one chapter with the
        // element directly inside.
        ASSERT_EQ(root->ItemsCount(), 1);
        const TQV_ItemContainer *chapter = root->GetItem(0)->asContainer();
        ASSERT_EQ(chapter->ItemsCount(), 1);
        EXPECT_NE(chapter->GetItem(0)->asElement(), nullptr);
    }
}

TEST(EstimateToPriceBase, AWorkerGradeBecomesTheResourceNumber)
{
    struct Case
    {
        const char *name;
        Variant workClass;
        QString number;
        QString grade;
    };
    // 3.3 is held as slightly less than 3.3 in binary floating point: its tenth is 2.
    const Case cases[] = {
        {"3.5", Variant(3.5), QStringLiteral("1-3-5"), QStringLiteral("3.5")},
        {"0.4 scales to 4", Variant(0.4), QStringLiteral("1-4-0"), QStringLiteral("4")},
        {"0.035 scales to 3.5", Variant(u"0.035"), QStringLiteral("1-3-5"), QStringLiteral("3.5")},
        {"3.3", Variant(3.3), QStringLiteral("1-3-2"), QStringLiteral("3.3")},
        {"none", Variant(), QStringLiteral("1-0-0"), QString()},
        {"-1 means none", Variant(-1), QStringLiteral("1-0-0"), QString()},
        {"zero has no grade", Variant(0), QStringLiteral("1-0-0"), QString()},
        {"negative has no grade", Variant(-2.5), QStringLiteral("1-0-0"), QString()},
    };
    // Each case converts one rate holding a Tzr line of quantity 2 and the given WorkClass. Grade
    // 3.5 gives number 1-3-5, its whole part and tenth. 0.4 is read as 4 and 0.035 as 3.5. Empty,
    // -1, zero and negative grades give 1-0-0 with an empty WorkClass.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TXML_Estimate_Document estimate;
        TXML_Estimate_Position *rate = addPosition(estimate.Chapters()->AddChapter(), QStringLiteral("ТЕР01-01-001-01"));
        addLine(rate, rtTzr, Variant(2))->SetAttribute(PositionAttr::WorkClass, c.workClass);
        Converted out = convert(estimate, bdtERs);
        const TQV_ItemContainer *workers = elementsOf(out.documents.at(0)->Chapters()).at(0)->GetInternalContainer(cntWorkerList);
        ASSERT_NE(workers, nullptr);
        // Internal item 1 of the worker outlay carries the resource whose number, grade and kind
        // are checked.
        const TQV_Item *resource = workers->GetItem(0)->GetInternalItem(1);
        EXPECT_EQ(resource->AttributeText(BaseElementAttr::Number), c.number);
        EXPECT_EQ(resource->AttributeText(BaseElementAttr::WorkClass), c.grade);
        EXPECT_EQ(resource->AttributeText(BaseElementAttr::Kind), QStringLiteral("Worker"));
    }
}

TEST(EstimateToPriceBase, ResourceLinesBecomeOutlays)
{
    TXML_Estimate_Document estimate;
    TXML_Estimate_Position *rate = addPosition(estimate.Chapters()->AddChapter(), QStringLiteral("ТЕР01-01-001-01"));
    TXML_Estimate_Item *price = rate->AddPrice(prtPriceBase);
    price->SetAttribute(PriceAttr::PZ, Variant(1234.567));
    price->SetAttribute(PriceAttr::OZ, Variant(100.0));
    rate->AddPrice(prtPriceCurr)->SetAttribute(PriceAttr::Value, Variant(9999.0));
    addLine(rate, rtTzr, Variant(2));
    addLine(rate, rtTzr, Variant(u"3"));
    // The zero-quantity line below also carries a current price and is kept, so the mechanic list
    // holds counts 0 and 1.5.
    addLine(rate, rtTzm, Variant(0));                                                    // skipped
    addLine(rate, rtTzm, Variant(0))->AddPrice(prtPriceCurr)->SetAttribute(PriceAttr::Value, Variant(5.0));
    addLine(rate, rtTzm, Variant(1.5));
    TXML_Estimate_Position *projected = addLine(rate, rtMat, Variant(4));
    projected->SetAttribute(PositionAttr::Code, Variant(u"101-0001"));
    addLine(rate, rtMat, Variant());
    TXML_Estimate_Position *priced = addLine(rate, rtMat, Variant(1));
    priced->AddPrice(prtPriceBase)->SetAttribute(PriceAttr::Value, Variant(55.5));
    addLine(rate, rtMch, Variant(0.5));

    Converted out = convert(estimate, bdtERs);
    const TQV_Item *element = elementsOf(out.documents.at(0)->Chapters()).at(0);
    // The base price's PZ of 1234.567 comes out as 1234.57. The current price is not carried over,
    // so the element has no Price cost.
    EXPECT_EQ(VarToFloatDef(element->GetInternalCostValue(cstPZ, 0), 0), 1234.57);
    EXPECT_EQ(VarToFloatDef(element->GetInternalCostValue(cstOZ, 0), 0), 100);
    EXPECT_EQ(element->GetInternalCost(cstPrice), nullptr);
    // TZ equals the sum of the worker quantities 2 and the text "3". TZM equals 0 + 0 + 1.5 from
    // the mechanic lines.
    EXPECT_EQ(VarToFloatDef(element->GetInternalCostValue(cstTZ, 0), 0), 5);
    EXPECT_EQ(VarToFloatDef(element->GetInternalCostValue(cstTZM, 0), 0), 1.5);

    // Lists each outlay's count, followed by the names of its Project and NotCount options where
    // they are set.
    const auto counts = [&](TQv_Container kind) {
        QStringList out;
        const TQV_ItemContainer *list = element->GetInternalContainer(kind);
        for (int i = 0; list && i < list->ItemsCount(); ++i) {
            TQv_Outlay *outlay = list->GetItem(i)->asOutlay();
            QString options;
            for (auto option : {ovProject, ovNotCount})
                if (outlay->Options().test(option))
                    options += QLatin1Char(' ') + TQv_Outlay::OptionText(option);
            out << VarToCleanStr(outlay->GetCount()) + options;
        }
        return out;
    };
    EXPECT_EQ(counts(cntWorkerList), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(counts(cntMechanicList), (QStringList{QStringLiteral("0"), QStringLiteral("1.5")}));
    // The coded material with a quantity is marked Project. The one with no quantity gets an empty
    // count and NotCount. The priced one is a plain 1.
    EXPECT_EQ(counts(cntMaterialList), (QStringList{QStringLiteral("4 Project"), QStringLiteral(" NotCount"), QStringLiteral("1")}));
    EXPECT_EQ(counts(cntMachineList), (QStringList{QStringLiteral("0.5")}));

    const TQV_ItemContainer *materials = element->GetInternalContainer(cntMaterialList);
    const TQV_Item *sand = materials->GetItem(0)->GetInternalItem(1);
    EXPECT_EQ(sand->AttributeText(BaseElementAttr::Number), QStringLiteral("101-0001"));
    EXPECT_EQ(sand->AttributeText(BaseElementAttr::Kind), QStringLiteral("Material"));
    // The priced material's base value of 55.5 becomes the Price cost of its resource.
    EXPECT_EQ(VarToFloatDef(materials->GetItem(2)->GetInternalItem(1)->GetInternalCostValue(cstPrice, 0), 0), 55.5);
}

TEST(EstimateToPriceBase, AHandlerStopsTheConversion)
{
    TXML_Estimate_Document estimate;
    TXML_Estimate_Container *chapter = estimate.Chapters()->AddChapter();
    for (int i = 1; i <= 3; ++i)
        addPosition(chapter, QStringLiteral("ТЕР01-01-001-%1").arg(i));
    int calls = 0;
    // The handler asks to stop on its first call, so it runs once and only the first of the three
    // positions reaches the document.
    estimate.SetOnPositionConvert([&](TXML_Estimate_Document *, int, int, bool &breakConvert) {
        ++calls;
        breakConvert = true;
    });
    Converted out = convert(estimate, bdtERs);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(out.documents.size(), 1u);
    EXPECT_EQ(elementsOf(out.documents[0]->Chapters()).size(), 1u);
}
