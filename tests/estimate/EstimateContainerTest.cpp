/*
 * Tests TXML_Estimate_Container as a tree node. The covered behaviour is: finding or creating
 * child containers by kind in a fixed order; the name and attribute table that come with a
 * container type; item makers that work only in their own kinds; adding, inserting, moving and
 * deleting with ownership and range checks; sorting by numbers, ID or caption; enumeration; and
 * LowerLevel flattening. Fixture places each container under a document's chapter list so that
 * ReplenishLog records which additions are reported. CountedItem shows how many times an item is
 * destroyed.
 */
#include "EstimateTestSupport.h"

#include "RegionalSettings.h"

#include <cmath>
#include <limits>

namespace {

// An item that counts its destructions, to see what is freed and how often.
struct CountedItem : TXML_Estimate_Item
{
    explicit CountedItem(int &freed) : freed(freed) { SetName(QStringLiteral("Counted")); }
    // Counts into the caller's int, so that counter must outlive every CountedItem that refers to
    // it.
    ~CountedItem() override { ++freed; }
    int &freed;
};

// A container of a kind, held by a document's chapter list so that its additions are reported.
struct Fixture
{
    // document is declared before log, so it is built first and log(document) can attach to it.
    Fixture() : log(document) {}
    TXML_Estimate_Container *make(TQv_Est_Container kind)
    {
        auto container = std::make_unique<TXML_Estimate_Container>();
        // The kind is set before the container enters the document, so it is added with its final
        // name.
        container->SetContainerType(kind);
        auto *raw = document.Chapters()->AddItem(std::move(container));
        // Clearing the log drops the container's own addition, so tests see only what happens
        // inside it afterwards.
        log.names.clear();
        return raw;
    }
    TXML_Estimate_Document document;
    ReplenishLog log;
};

QStringList childNames(const TXML_Estimate_Container &container)
{
    QStringList names;
    for (int i = 0; i < container.ItemCount(); ++i)
        names << container.GetItem(i)->Name();
    return names;
}

QStringList childValues(const TXML_Estimate_Container &container, const QString &attribute)
{
    QStringList values;
    for (int i = 0; i < container.ItemCount(); ++i) {
        QString text;
        // An attribute that is not set yields whatever toText leaves in the empty string, so
        // values stay aligned with the children.
        container.GetItem(i)->GetAttributeByName(attribute).toText(text);
        values << text;
    }
    return values;
}

TXML_Estimate_Container *chapterWith(TXML_Estimate_Container &parent, const Variant &sysId)
{
    // The chapter is added through AddChapter, so it is owned by parent. SysID is set afterwards
    // and serves as its number for sorting and LowerLevel.
    TXML_Estimate_Container *chapter = parent.AddChapter();
    chapter->SetAttributeByName(QStringLiteral("SysID"), sysId);
    return chapter;
}

} // namespace

TEST(EstimateContainer, ContainersFindsOrMakesAChildOfAKind)
{
    Fixture f;
    TXML_Estimate_Container *chapter = f.make(ecChapter);
    // Passing false only looks for the child, so a missing kind gives null and adds nothing.
    EXPECT_EQ(chapter->Containers(ecResources, false), nullptr);
    EXPECT_EQ(chapter->ItemCount(), 0);

    TXML_Estimate_Container *resources = chapter->Containers(ecResources, true);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->Name(), QStringLiteral("Resources"));
    EXPECT_EQ(resources->Parent(), chapter);
    EXPECT_EQ(resources->Estimate(), &f.document);
    EXPECT_EQ(f.log.names, QStringList{QStringLiteral("Resources")});
    // A second call with true returns the same child and does not add another.
    EXPECT_EQ(chapter->Containers(ecResources, true), resources);
    EXPECT_EQ(chapter->ItemCount(), 1);
}

TEST(EstimateContainer, ContainersKeepsKindOrderAndInsertsSilently)
{
    Fixture f;
    TXML_Estimate_Container *parent = f.make(ecChapter);
    parent->Add(std::make_unique<TXML_Estimate_Position>());
    // Position stays first because it was added with Add, not through Containers.
    for (TQv_Est_Container kind : {ecVidRab_Catalog, ecChapters, ecSigns})
        parent->Containers(kind, true);
    f.log.names.clear();

    // Koefficients lands between VidRab_Catalog and Chapters by kind order, and this insertion is
    // not logged. Appending IndexesAddOns at the end is logged.
    parent->Containers(ecKoefficients, true);
    EXPECT_EQ(childNames(*parent), (QStringList{QStringLiteral("Position"), QStringLiteral("VidRab_Catalog"),
                                                QStringLiteral("Koefficients"), QStringLiteral("Chapters"),
                                                QStringLiteral("Signs")}));
    EXPECT_TRUE(f.log.names.isEmpty());
    parent->Containers(ecIndexesAddOns, true);
    EXPECT_EQ(f.log.names, QStringList{QStringLiteral("IndexesAddOns")});
}

TEST(EstimateContainer, SetContainerTypeGivesNameAndTable)
{
    TXML_Estimate_Container container;
    container.SetContainerType(ecParameters);
    EXPECT_EQ(container.Name(), QStringLiteral("Parameters"));
    // ecParameters brings a table of 9 attributes. "CustNPZpm" has index 9, equal to
    // AttributeCount, so options are numbered after the attributes.
    EXPECT_EQ(container.AttributeCount(), 9);
    EXPECT_EQ(container.OptionIndex(QStringLiteral("CustNPZpm")), 9);

    container.SetAttribute(0, Variant(1));
    container.SetContainerType(ecSigns); // no table: attributes unchanged
    EXPECT_EQ(container.Name(), QStringLiteral("Signs"));
    EXPECT_EQ(container.GetAttribute(0), Variant(1));
    // ecUnknow leaves the name empty but is still kept as the type.
    container.SetContainerType(ecUnknow);
    EXPECT_TRUE(container.Name().isEmpty());
    EXPECT_EQ(container.ContainerType(), ecUnknow);
}

TEST(EstimateContainer, MakersWorkOnlyInTheirKinds)
{
    struct Case {
        TQv_Est_Container allowed;
        TQv_Est_Container refused;
        std::function<TXML_Estimate_Item *(TXML_Estimate_Container *)> make;
        const char *name;
    };
    const Case cases[] = {
        {ecVidRab_Group, ecChapter, [](auto *c) { return c->AddVidRab(1); }, "Vid_Rab"},
        {ecVids_Rab, ecParameters, [](auto *c) { return c->AddVidRab(1); }, "Vid_Rab"},
        {ecKoefficients, ecChapter, [](auto *c) { return c->AddCoefficient(); }, "K"},
        {ecAddZatrGlava, ecKoefficients, [](auto *c) { return c->AddAddZatr(); }, "AddZatr"},
        {ecIndexesRes, ecIndexes, [](auto *c) { return c->AddIndex(); }, "Index"},
        {ecWinterCatalog, ecChapter, [](auto *c) { return c->AddWinterK(false); }, "WinterK"},
        {ecWinterCatalog, ecParameters, [](auto *c) { return c->AddWinterK(true); }, "CommonWinterK"},
        {ecParameters, ecWinterCatalog, [](auto *c) { return c->AddCommonK(cktNR); }, "CommonNK"},
        {ecParameters, ecChapter, [](auto *c) { return c->AddCommonK(cktSP); }, "CommonPK"},
        {ecParameters, ecUnknow, [](auto *c) { return c->AddMtsnNPZpm(); }, "MtsnNPZpm"},
    };
    for (const Case &c : cases) {
        // A fresh fixture per case gives each maker an empty document and log.
        Fixture f;
        TXML_Estimate_Container *refused = f.make(c.refused);
        // A maker called in a kind it does not serve returns null and adds no child.
        EXPECT_EQ(c.make(refused), nullptr) << c.name;
        EXPECT_EQ(refused->ItemCount(), 0) << c.name;

        TXML_Estimate_Container *allowed = f.make(c.allowed);
        TXML_Estimate_Item *item = c.make(allowed);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->Name(), QString::fromUtf8(c.name));
        EXPECT_EQ(item->Parent(), allowed);
        // The one logged name shows that a maker adds its item through the reported path.
        EXPECT_EQ(f.log.names, QStringList{QString::fromUtf8(c.name)});
    }
}

TEST(EstimateContainer, MakersGiveTheirInitialValues)
{
    TXML_Estimate_Container koefficients;
    koefficients.SetContainerType(ecKoefficients);
    TXML_Estimate_Item *k = koefficients.AddCoefficient();
    EXPECT_EQ(writtenXml(*k), QStringLiteral("<R><K Value_PZ=\"1\" Value_OZ=\"1\" Value_EM=\"1\" Value_ZM=\"1\" Value_MT=\"1\"/></R>"));
    // The option index is checked apart from the written XML, which shows only the five attributes
    // the maker fills.
    EXPECT_EQ(k->OptionIndex(QStringLiteral("Percent")), 7);

    TXML_Estimate_Container indexes;
    indexes.SetContainerType(ecIndexesPos);
    TXML_Estimate_Index *index = indexes.AddIndex();
    EXPECT_EQ(writtenXml(*index), QStringLiteral("<R><Index PZ=\"1\" OZ=\"1\" EM=\"1\" ZM=\"1\" MT=\"1\"/></R>"));

    TXML_Estimate_Container parameters;
    parameters.SetContainerType(ecParameters);
    EXPECT_EQ(writtenXml(*parameters.AddMtsnNPZpm()), QStringLiteral("<R><MtsnNPZpm NB=\"0\" PB=\"0\" NC=\"0\" PC=\"0\"/></R>"));

    TXML_Estimate_Container group;
    group.SetContainerType(ecVidRab_Group);
    EXPECT_EQ(writtenXml(*group.AddVidRab(300)),
              QStringLiteral("<R><Vid_Rab ID=\"300\" Nacl=\"0\" NaclMask=\"ФОТ\" Plan=\"0\" PlanMask=\"ФОТ\"/></R>"));
}

TEST(EstimateContainer, AddVidRabReusesAnEntryWithTheSameId)
{
    TXML_Estimate_Container group;
    group.SetContainerType(ecVidRab_Group);
    TXML_Estimate_Item *first = group.AddVidRab(100);
    // Asking for an ID that is already present returns the existing entry instead of adding one.
    EXPECT_EQ(group.AddVidRab(100), first);
    EXPECT_EQ(group.ItemCount(), 1);
    // The text "200" equals 200 as a value.
    first->SetAttributeByName(QStringLiteral("ID"), Variant(u"200"));
    EXPECT_EQ(group.AddVidRab(200), first);
    EXPECT_NE(group.AddVidRab(100), first);
    EXPECT_EQ(group.ItemCount(), 2);
}

TEST(EstimateContainer, AddInsertAndChapters)
{
    Fixture f;
    TXML_Estimate_Container *list = f.make(ecChapters);
    TXML_Estimate_Container *a = list->AddChapter();
    TXML_Estimate_Container *header = list->AddHeader();
    EXPECT_EQ(f.log.names, (QStringList{QStringLiteral("Chapter"), QStringLiteral("Header")}));
    EXPECT_EQ(header->ContainerType(), ecChapter);
    // A header is a chapter-kind container with SysID at attribute index 1.
    EXPECT_EQ(header->AttributeIndex(QStringLiteral("SysID")), 1);
    f.log.names.clear();

    auto x = std::make_unique<TXML_Estimate_Position>();
    // The list has two items, so index 5 is past the end and the item is appended at index 2 and
    // logged like an Add.
    EXPECT_EQ(list->Insert(5, std::move(x)), 2);
    EXPECT_EQ(f.log.names, QStringList{QStringLiteral("Position")}); // past the end it is Add
    f.log.names.clear();

    // Inserting at 0 shifts a to 1, sets the parent and the estimate, and is not logged.
    TXML_Estimate_Container *b = list->InsertChapter(0);
    EXPECT_EQ(list->GetItem(0), b);
    EXPECT_EQ(list->GetItem(1), a);
    EXPECT_EQ(b->Parent(), list);
    EXPECT_EQ(b->Estimate(), &f.document);
    EXPECT_TRUE(f.log.names.isEmpty());
    // The list now holds b, a, header, x, so 99 appends at index 4.
    TXML_Estimate_Container *last = list->InsertChapter(99);
    EXPECT_EQ(list->GetItem(4), last);

    EXPECT_EQ(errorOf([&] { list->Insert(-1, std::make_unique<TXML_Estimate_Item>()); }),
              QStringLiteral("Индекс списка за пределами диапазона (-1)"));
    // With 5 items, index 5 is out of range. Neither refused call changes the count.
    EXPECT_EQ(errorOf([&] { list->GetItem(5); }), QStringLiteral("Индекс списка за пределами диапазона (5)"));
    EXPECT_EQ(errorOf([&] { list->Add(nullptr); }), QStringLiteral("Не передан элемент для добавления в контейнер"));
    EXPECT_EQ(list->ItemCount(), 5);
}

TEST(EstimateContainer, DeleteHandsOverOrFreesExactlyOnce)
{
    int freed = 0;
    TXML_Estimate_Container list;
    // AddItem takes ownership and returns a raw pointer that remains valid while the list holds
    // the item.
    auto *kept = list.AddItem(std::make_unique<CountedItem>(freed));
    auto *dropped = list.AddItem(std::make_unique<CountedItem>(freed));

    // Without freeing: the caller receives the item, outside the tree.
    std::unique_ptr<TXML_Estimate_Item> out = list.Delete(kept, false);
    EXPECT_EQ(out.get(), kept);
    EXPECT_EQ(out->Parent(), nullptr);
    EXPECT_EQ(list.ItemCount(), 1);
    EXPECT_EQ(freed, 0);

    // With freeing: the child is freed once.
    EXPECT_EQ(list.Delete(dropped, true), nullptr);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list.ItemCount(), 0);

    // A raw pointer to an item this container does not hold is left alone.
    EXPECT_EQ(list.Delete(out.get(), true), nullptr);
    EXPECT_EQ(freed, 1);

    // A loose item handed over by its owner is freed.
    EXPECT_EQ(list.Delete(std::move(out), true), nullptr);
    EXPECT_EQ(freed, 2);

    // Even if a caller managed to own a child too, it is freed once only.
    auto *child = list.AddItem(std::make_unique<CountedItem>(freed));
    list.Delete(std::unique_ptr<TXML_Estimate_Item>(child), true);
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(list.ItemCount(), 0);
}

TEST(EstimateContainer, MoveAndClear)
{
    int freed = 0;
    TXML_Estimate_Container list;
    std::vector<TXML_Estimate_Item *> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(list.AddItem(std::make_unique<CountedItem>(freed)));
    // Trace of the two moves: [0,1,2,3] becomes [1,2,3,0] after moving items[0] to 3, then
    // [2,1,3,0] after moving items[2] to 0.
    list.Move(items[0], 3);
    list.Move(items[2], 0);
    EXPECT_EQ(list.GetItem(0), items[2]);
    EXPECT_EQ(list.GetItem(1), items[1]);
    EXPECT_EQ(list.GetItem(2), items[3]);
    EXPECT_EQ(list.GetItem(3), items[0]);
    // Valid targets are 0–3 for four items, so 4 throws.
    EXPECT_EQ(errorOf([&] { list.Move(items[0], 4); }), QStringLiteral("Индекс списка за пределами диапазона (4)"));
    TXML_Estimate_Item stranger;
    stranger.SetName(QStringLiteral("X"));
    EXPECT_EQ(errorOf([&] { list.Move(&stranger, 0); }), QStringLiteral("Элемент «X» не принадлежит контейнеру"));
    // Clear destroys every child, so all four counts are reached.
    list.Clear();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(freed, 4);
}

TEST(EstimateContainer, SortByNumbersOrdersChaptersThenTheirChildren)
{
    // The separator is '.' so "9.5" reads as a number, and positions sort numerically as 2, 9.5,
    // 10 and not as text.
    ScopedRegionalSettings settings(RegionalSettings::withDecimalSeparator(QLatin1Char('.')));
    TXML_Estimate_Container list;
    list.SetContainerType(ecChapters);
    for (int sysId : {3, 1, 2}) {
        TXML_Estimate_Container *chapter = chapterWith(list, Variant(sysId));
        for (const char16_t *number : {u"10", u"9.5", u"2"}) {
            auto position = std::make_unique<TXML_Estimate_Position>();
            position->SetAttribute(PositionAttr::Number, Variant(number));
            chapter->Add(std::move(position));
        }
    }
    // Children of a "Header" keep their order.
    TXML_Estimate_Container *header = list.GetItem(0)->asContainer()->AddHeader();
    chapterWith(*header, Variant(2));
    chapterWith(*header, Variant(1));

    list.SortByNumbers();
    EXPECT_EQ(childValues(list, QStringLiteral("SysID")), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(childValues(*list.GetItem(i)->asContainer(), QStringLiteral("Number")),
                  (QStringList{QStringLiteral("2"), QStringLiteral("9.5"), QStringLiteral("10")}));
    EXPECT_EQ(childValues(*header, QStringLiteral("SysID")), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
}

TEST(EstimateContainer, ComparisonRules)
{
    TXML_Estimate_Position p1, p2;
    TXML_Estimate_Container header;
    header.SetContainerType(ecChapter);
    p1.SetAttribute(PositionAttr::Number, Variant(1));
    p2.SetAttribute(PositionAttr::Number, Variant(2));
    header.SetAttributeByName(QStringLiteral("SysID"), Variant(5));
    EXPECT_LT(CompareItemsByNumbers(&p1, &p2), 0);
    EXPECT_GT(CompareItemsByNumbers(&p2, &p1), 0);
    // Items of different classes, or a null item, compare as equal, so a sort leaves their order
    // as it was.
    EXPECT_EQ(CompareItemsByNumbers(&p1, &header), 0); // different classes
    EXPECT_EQ(CompareItemsByNumbers(&p1, nullptr), 0);

    // Without numbers both ways, codes compare as text without letter case.
    p1.SetAttribute(PositionAttr::Number, Variant());
    p1.SetAttribute(PositionAttr::Code, Variant(u"Б-2"));
    p2.SetAttribute(PositionAttr::Code, Variant(u"а-10"));
    // The numbers are cleared, so the codes decide. Without case, "б" follows "а", so "Б-2" >
    // "а-10".
    EXPECT_GT(CompareItemsByNumbers(&p1, &p2), 0);

    p1.SetAttribute(PositionAttr::Caption, Variant(u"Кладка"));
    p2.SetAttribute(PositionAttr::Caption, Variant(u"КЛАДКА"));
    EXPECT_EQ(CompareItemsByCaption(&p1, &p2), 0);
    p2.SetAttribute(PositionAttr::Caption, Variant(u"бетон"));
    EXPECT_GT(CompareItemsByCaption(&p1, &p2), 0);
    p2.SetAttribute(PositionAttr::Caption, Variant());
    // An empty caption compares equal to any other caption here.
    EXPECT_EQ(CompareItemsByCaption(&p1, &p2), 0);

    // Numbers are equal within 1e-16, relative to the smaller magnitude (absolute below 1).
    const auto byId = [](const Variant &x, const Variant &y) {
        TXML_Estimate_Container a, b;
        a.SetContainerType(ecVidRab_Group);
        b.SetContainerType(ecVidRab_Group);
        a.SetAttributeByName(QStringLiteral("ID"), x);
        b.SetAttributeByName(QStringLiteral("ID"), y);
        return CompareItemsByID(&a, &b);
    };
    // 0.1+0.2 differs from 0.3 by about 5.6e-17, which is below 1e-16.
    EXPECT_EQ(byId(Variant(0.1 + 0.2), Variant(0.3)), 0);
    // Both values are below 1, so the absolute tolerance applies: |1e-17−5e-17| = 4e-17 < 1e-16.
    EXPECT_EQ(byId(Variant(1e-17), Variant(5e-17)), 0);
    // The difference is 1e-15, above 1e-16×1, so the values are unequal.
    EXPECT_LT(byId(Variant(1.0), Variant(1.0 + 1e-15)), 0);
    // The text "10" is compared as the number 10, not as text, so it is greater than 9.
    EXPECT_GT(byId(Variant(u"10"), Variant(9)), 0);
}

TEST(EstimateContainer, SortByIdAndCaption)
{
    TXML_Estimate_Container group;
    group.SetContainerType(ecVidRab_Group);
    for (int id : {300, 100, 200})
        group.AddVidRab(id);
    group.SortByID();
    EXPECT_EQ(childValues(group, QStringLiteral("ID")), (QStringList{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")}));

    TXML_Estimate_Container chapter;
    chapter.SetContainerType(ecChapter);
    for (const char16_t *caption : {u"в", u"Б", u"а"}) {
        auto position = std::make_unique<TXML_Estimate_Position>();
        position->SetAttribute(PositionAttr::Caption, Variant(caption));
        chapter.Add(std::move(position));
    }
    chapter.SortByCaption();
    // The captions sort without case, so "Б" falls between "а" and "в".
    EXPECT_EQ(childValues(chapter, QStringLiteral("Caption")), (QStringList{QStringLiteral("а"), QStringLiteral("Б"), QStringLiteral("в")}));
}

TEST(EstimateContainer, SortStopsOnAValueThatIsNoNumber)
{
    ScopedRegionalSettings settings(RegionalSettings::russian());
    TXML_Estimate_Container list;
    chapterWith(list, Variant(2));
    chapterWith(list, Variant(u"два"));
    // A value that cannot be read as a number stops the sort with an error that names the value
    // and the attribute.
    EXPECT_EQ(errorOf([&] { list.SortByNumbers(); }), QStringLiteral("Значение «два» атрибута SysID не является числом"));
    // Under Russian settings the point is no decimal separator.
    TXML_Estimate_Container other;
    chapterWith(other, Variant(2));
    chapterWith(other, Variant(u"1.5"));
    // The decimal separator comes from the regional settings in force, so under Russian settings
    // the same "1.5" is refused.
    EXPECT_EQ(errorOf([&] { other.SortByNumbers(); }), QStringLiteral("Значение «1.5» атрибута SysID не является числом"));
}

TEST(EstimateContainer, EnumPositionsAndItems)
{
    TXML_Estimate_Document document;
    TXML_Estimate_Container *chapter = document.Chapters()->AddChapter();
    auto *first = chapter->AddItem(std::make_unique<TXML_Estimate_Position>(&document));
    first->AddPrice(prtPriceBase);
    first->AddResource(rtMat)->AddPrice(prtPriceCurr);
    TXML_Estimate_Container *header = chapter->AddHeader();
    auto *second = header->AddItem(std::make_unique<TXML_Estimate_Position>(&document));
    document.CNT2001()->Containers(ecVidRab_Group, true)->AddVidRab(100);

    std::vector<TXML_Estimate_Position *> positions;
    document.EnumPositions(positions);
    // The position inside the header is found as well, in tree order after the chapter's own
    // position.
    EXPECT_EQ(positions, (std::vector<TXML_Estimate_Position *>{first, second}));

    std::vector<TXML_Estimate_Item *> items;
    document.EnumItems(items);
    QStringList names;
    for (const TXML_Estimate_Item *item : items)
        names << item->Name();
    // Positions, resources and containers do not appear in the list. Vid_Rab from CNT2001 comes
    // first, then the position's PriceBase, then the resource's PriceCurr, followed by six Sign
    // items that this test does not add.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Vid_Rab"), QStringLiteral("PriceBase"), QStringLiteral("PriceCurr"),
                                  QStringLiteral("Sign"), QStringLiteral("Sign"), QStringLiteral("Sign"),
                                  QStringLiteral("Sign"), QStringLiteral("Sign"), QStringLiteral("Sign")}));
}

TEST(EstimateContainer, LowerLevelLiftsNumberedGrandchildren)
{
    Fixture f;
    TXML_Estimate_Container *list = f.make(ecChapters);
    TXML_Estimate_Container *sectionA = chapterWith(*list, Variant(1));
    TXML_Estimate_Container *sectionB = chapterWith(*list, Variant(2));
    TXML_Estimate_Container *a1 = chapterWith(*sectionA, Variant(11));
    TXML_Estimate_Container *a2 = chapterWith(*sectionA, Variant(12));
    TXML_Estimate_Container *b1 = chapterWith(*sectionB, Variant(21));
    b1->Add(std::make_unique<TXML_Estimate_Position>());
    TXML_Estimate_Container *empty = chapterWith(*list, Variant(3)); // nothing to lift
    f.log.names.clear();

    // Every child is replaced by its own children in order. The former children come back emptied,
    // detached and owned by the caller, and an empty child such as chapter 3 is simply removed.
    std::vector<std::unique_ptr<TXML_Estimate_Item>> former = list->LowerLevel();
    ASSERT_EQ(former.size(), 3u);
    EXPECT_EQ(former[0].get(), sectionA);
    EXPECT_EQ(former[2].get(), empty);
    EXPECT_EQ(sectionA->ItemCount(), 0);
    EXPECT_EQ(sectionA->Parent(), nullptr);
    ASSERT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->GetItem(0), a1);
    EXPECT_EQ(list->GetItem(1), a2);
    EXPECT_EQ(list->GetItem(2), b1);
    EXPECT_EQ(b1->Parent(), list);
    EXPECT_EQ(b1->ItemCount(), 1);
    // Only the three lifted chapters are logged.
    EXPECT_EQ(f.log.names, (QStringList{QStringLiteral("Chapter"), QStringLiteral("Chapter"), QStringLiteral("Chapter")}));
}

TEST(EstimateContainer, LowerLevelChangesNothingUnlessEveryLevelIsNumbered)
{
    struct Case { const char *what; std::function<void(TXML_Estimate_Container &)> build; };
    // Each case breaks one condition: every child must be a numbered container whose children are
    // all numbered chapters.
    const Case cases[] = {
        {"a grandchild position", [](auto &list) {
             chapterWith(list, Variant(1));
             chapterWith(list, Variant(2))->Add(std::make_unique<TXML_Estimate_Position>());
         }},
        {"a grandchild chapter without number", [](auto &list) {
             chapterWith(*chapterWith(list, Variant(1)), Variant(11));
             chapterWith(list, Variant(2))->AddChapter();
         }},
        {"a child without number", [](auto &list) {
             chapterWith(*chapterWith(list, Variant(1)), Variant(11));
             list.AddChapter();
         }},
        {"a child that is no container", [](auto &list) {
             chapterWith(*chapterWith(list, Variant(1)), Variant(11));
             auto price = std::make_unique<TXML_Estimate_Item>();
             price->InitKind(EstimateElement::PriceBase);
             list.Add(std::move(price));
         }},
    };
    for (const Case &c : cases) {
        TXML_Estimate_Container list;
        list.SetContainerType(ecChapters);
        c.build(list);
        const QString before = writtenXml(list);
        // If any part fails, LowerLevel returns nothing and the written XML stays the same byte
        // for byte.
        EXPECT_TRUE(list.LowerLevel().empty()) << c.what;
        EXPECT_EQ(writtenXml(list), before) << c.what;
    }
    TXML_Estimate_Container empty;
    // A list with no children returns an empty result.
    EXPECT_TRUE(empty.LowerLevel().empty());
}

TEST(EstimateContainer, SortOrdersNanAndInfinitiesConsistently)
{
    // Such values come through the API; a file's "nan" text is refused as no number.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    TXML_Estimate_Container list;
    for (const Variant &id : {Variant(nan), Variant(3.0), Variant(inf), Variant(-inf), Variant(1.0),
                              Variant(nan), Variant(inf)})
        chapterWith(list, id);
    // NaN values sort after +inf, and infinities stay at the ends.
    list.SortByNumbers();
    QStringList order;
    for (int i = 0; i < list.ItemCount(); ++i) {
        double x = 0;
        list.GetItem(i)->GetAttributeByName(QStringLiteral("SysID")).toDouble(x);
        // QString::number prints "inf", "-inf" and "nan", which the expected list relies on.
        order << QString::number(x);
    }
    EXPECT_EQ(order, QStringList({"-inf", "1", "3", "inf", "inf", "nan", "nan"}));

    // A list of NaN only: every comparison is "equal", nothing is read outside the list.
    TXML_Estimate_Container nans;
    // Nine items, all NaN: every comparison is "equal", so the sort must end with the same nine
    // items.
    for (int i = 0; i < 9; ++i)
        chapterWith(nans, Variant(nan));
    nans.SortByNumbers();
    EXPECT_EQ(nans.ItemCount(), 9);
}
