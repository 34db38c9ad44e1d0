/*
 * Checks how price-base items are written to XML and read back. The expected strings show that
 * writtenXml puts an item's output under an <R> root, ParsedXml supplies a parsed root node, and
 * errorOf returns the text of the error a call raises. The cases cover which items, attributes and
 * costs are left out on write, prefixes on codes in price lists, and what reading keeps, trims or
 * drops. They also cover progress callbacks, excluded containers and the nesting limit.
 * ScopedPriceBaseSettings applies changed settings while it stays in scope.
 */
#include "PriceBaseTestSupport.h"

TEST(PriceBaseNode, EmptyDisabledAndOutlayItemsAreWrittenByTheirRules)
{
    auto doc = makeDocument(xdtQvPrice);
    TQv_Element element(doc.get(), nullptr);
    element.AddInternalCost(cstPZ, Variant(u"5"), true);
    // The element holds a PZ cost but has no attribute of its own. With the second argument true
    // it is left out despite the cost; with false it is written with the cost as a child.
    EXPECT_EQ(writtenXml(element, true), u"<R/>"_s);
    EXPECT_EQ(writtenXml(element, false), u"<R><Elem><PZ Value=\"5\"/></Elem></R>"_s);
    TQv_Outlay outlay(doc.get(), nullptr);
    EXPECT_EQ(writtenXml(outlay, true), u"<R><Outlay/></R>"_s);
    // The '?' in the caption comes out as a space on write, as the last check of this block shows.
    element.SetAttribute(0, Variant(u"a?b"));
    // A disabled element writes nothing, whatever it holds.
    element.SetEnabled(false);
    EXPECT_EQ(writtenXml(element), u"<R/>"_s);
    element.SetEnabled(true);
    EXPECT_EQ(writtenXml(element), u"<R><Elem Caption=\"a b\"><PZ Value=\"5\"/></Elem></R>"_s);

    ScopedPriceBaseSettings settings([] { PriceBaseSettings s; s.WriteEmptyAttributes = true; return s; }());
    TQv_Chapter chapter(doc.get(), nullptr);
    chapter.SetName(u"Folder"_s);
    EXPECT_EQ(writtenXml(static_cast<TQV_Item &>(chapter)), u"<R/>"_s); // no enabled element: not written
    TQV_Item plain(u"P"_s, doc.get(), nullptr);
    // With WriteEmptyAttributes set, the two attributes of the Zone layout are written with empty
    // values instead of being dropped.
    plain.InitAttributes(PriceBaseLayouts::Zone());
    EXPECT_EQ(writtenXml(plain), u"<R><P Number=\"\" Caption=\"\"/></R>"_s);
}

TEST(PriceBaseNode, CodesGetTheResourcePrefixInPriceLists)
{
    struct Case { TQv_Container list; const char16_t *code; bool group; const char16_t *written; };
    // In machine and material lists, a bare number written as a group member gets the list's
    // prefix. Codes that already hold a '-' stay as given, material codes written with the group
    // flag false stay bare, and worker codes never get a prefix.
    const Case cases[] = {
        {cntMachineList, u"123", true, u"СЦЭМ-123"},
        {cntMachineList, u"ABC-5", true, u"ABC-5"},
        {cntMachineList, u"1СЦЭМ-2", true, u"1СЦЭМ-2"},
        {cntMaterialList, u"123", true, u"СЦМ-123"},
        {cntMaterialList, u"123", false, u"123"},
        {cntWorkerList, u"123", true, u"123"},
    };
    auto doc = makeDocument(xdtQvPrice);
    for (const Case &c : cases) {
        TQV_ItemContainer list(doc.get(), nullptr);
        list.SetContainerType(c.list);
        TQv_Element *element = list.AddItem(std::make_unique<TQv_Element>(doc.get(), nullptr));
        element->SetAttribute(PriceElementAttr::Code, Variant(c.code));
        XmlDocument dom(XmlEncoding::Utf8, u"R"_s);
        element->WriteToNode(dom.documentElement(), true, c.group);
        EXPECT_EQ(dom.documentElement().firstChild().attribute(u"Code"_s), QString::fromUtf16(c.written)) << QString::fromUtf16(c.code).toStdString();
    }
    // In a base data document a row writes its Number unchanged, even inside a machine list and
    // with both flags true.
    auto data = makeDocument(xdtBaseData);
    TQV_ItemContainer machines(data.get(), nullptr);
    machines.SetContainerType(cntMachineList);
    TQv_Element *row = machines.AddItem(std::make_unique<TQv_Element>(data.get(), nullptr));
    row->SetAttribute(BaseElementAttr::Number, Variant(u"123"));
    EXPECT_EQ(writtenXml(*row, true, true), u"<R><Row Number=\"123\"/></R>"_s);
}

TEST(PriceBaseNode, ZeroCostsAreLeftOutOnlyWithOneZone)
{
    // An empty value has no attribute to write, so its element is left out by the attribute check.
    struct Case { const char16_t *value; bool writtenWithOneZone; bool writtenWithTwoZones; };
    // With one zone, a cost of "0", "0,00" or the non-number "abc" is dropped and only "5" stays.
    // With two zones every value except the empty one is kept.
    const Case cases[] = {{u"0", false, true}, {u"0,00", false, true}, {u"", false, false}, {u"abc", false, true}, {u"5", true, true}};
    for (int zones : {1, 2}) {
        auto doc = makeDocument(xdtBaseData, zones);
        for (const Case &c : cases) {
            TQv_Element element(doc.get(), nullptr);
            element.SetAttribute(0, Variant(u"x"));
            element.AddInternalCost(cstTZ, Variant(c.value), true);
            const bool written = writtenXml(element).contains(u"<TZ"_s);
            EXPECT_EQ(written, zones == 2 ? c.writtenWithTwoZones : c.writtenWithOneZone) << zones << QString::fromUtf16(c.value).toStdString();
        }
    }
}

TEST(PriceBaseNode, ReadingKeepsEveryCharacterAndSkipsWhatTreeOnlyLeavesOut)
{
    auto doc = makeDocument(xdtQvPrice);
    ParsedXml xml(u"<Elem Caption=\" a\u4E00b  c \" Code=\"\u4E01\" Bogus=\"1\" Code2=\"x\">"
                  "<PZ Value=\"1.5\"/><Mass Value=\"2\"/><Unknown/><Workers Caption=\"w\"/></Elem>"_s);
    TQv_Element element(doc.get(), nullptr);
    // A node whose name matches the item is read and returned as it came in.
    EXPECT_EQ(element.ReadFromNode(xml.root(), true, nullptr, false, false), xml.root());
    // The caption loses its outer spaces, its inner run of spaces becomes one space, and the
    // non-ASCII characters are kept.
    EXPECT_EQ(element.GetAttribute(0), Variant(u"a\u4E00b c"));
    EXPECT_EQ(element.GetAttribute(1), Variant(u"\u4E01"));
    EXPECT_EQ(element.GetAttribute(2), Variant());
    // Three of the four child nodes become internal items, and the PZ cost is among them.
    EXPECT_EQ(element.InternalItemCount(), 3);
    EXPECT_EQ(element.GetInternalCost(cstPZ)->GetAttribute(0), Variant(u"1.5"));

    TQV_Item tree(u"Elem"_s, doc.get(), nullptr);
    // With the fourth argument true, only the Workers child is taken as an internal item.
    tree.ReadFromNode(xml.root(), true, nullptr, true, false);
    ASSERT_EQ(tree.InternalItemCount(), 1);
    EXPECT_EQ(tree.GetInternalItem(0)->Name(), u"Workers"_s);

    TQV_Item other(u"Row"_s, doc.get(), nullptr);
    // An item named Row does not read an Elem node and returns a null node instead.
    EXPECT_TRUE(other.ReadFromNode(xml.root(), true, nullptr, false, false).isNull());
    // Reading from or writing to a null node raises the same error.
    EXPECT_EQ(errorOf([&] { other.ReadFromNode(XmlNode(), true, nullptr, false, false); }),
              u"Не определен родительский узел"_s);
    EXPECT_EQ(errorOf([&] { TQv_Document().WriteToNode(XmlNode(), true, false); }), u"Не определен родительский узел"_s);
}

TEST(PriceBaseNode, ProgressReportsEveryStepAndExcludedContainersAreNotRead)
{
    auto doc = makeDocument(xdtBaseData);
    std::vector<int> steps;
    PriceBaseSettings s;
    s.Progress = [&steps](int step, int) { steps.push_back(step); };
    ScopedPriceBaseSettings settings(s);
    ParsedXml xml(u"<Row Caption=\"c\" Number=\"1\"><PZ Value=\"1\"/><MaterialList/></Row>"_s);
    TQv_Element element(doc.get(), nullptr);
    element.ReadFromNode(xml.root(), true, nullptr, false, false);
    EXPECT_EQ(steps, (std::vector<int>{1, 0, 4})); // the cost, the list, the row (2 attributes + 2 children)

    steps.clear();
    // With the material list excluded, its node is skipped: it reports no step and the container
    // stays empty.
    doc->SetExcludeRead(TQv_ExcludeRead_Set{cntMaterialList});
    TQv_Element again(doc.get(), nullptr);
    again.ReadFromNode(xml.root(), true, nullptr, false, false);
    EXPECT_EQ(steps, (std::vector<int>{1, 4}));
    EXPECT_EQ(again.GetInternalContainer(cntMaterialList)->ItemsCount(), 0);
}

TEST(PriceBaseNode, NestingBeyondTheLimitIsRefused)
{
    auto doc = makeDocument(xdtBaseData);
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += u"<Chapter Caption=\"x\">"_s;
    for (int i = 0; i < 5000; ++i)
        text += u"</Chapter>"_s;
    // 5000 nested Chapter nodes go far past the 256-level limit. The error names both the limit
    // and the element that crossed it.
    ParsedXml xml(u"<Chapters>"_s + text + u"</Chapters>"_s);
    TQV_ItemContainer chapters(u"Chapters"_s, doc.get(), nullptr);
    chapters.SetContainerType(cntChapters);
    EXPECT_EQ(errorOf([&] { chapters.ReadFromNode(xml.root(), true, nullptr, false, false); }),
              u"Вложенность элементов превышает 256 уровней: Chapter"_s);
    TQV_ItemContainer fine(u"Chapters"_s, doc.get(), nullptr);
    ParsedXml shallow(u"<Chapters><Chapter><Chapter><Row Number=\"1\"/></Chapter></Chapter></Chapters>"_s);
    fine.ReadFromNode(shallow.root(), true, nullptr, false, false); // the depth count is back to 0
    EXPECT_NE(fine.LastElement(), nullptr);
}
