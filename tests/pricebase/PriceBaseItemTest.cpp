/*
 * Tests the price-base item classes by building a document with makeDocument and attaching items
 * with no parent. The tests cover how attributes are normalised and bounds-checked, how cost and
 * property sub-items store and read values per zone, how containers are ordered, which classes
 * Assign accepts, cloning by class, and how items are handed back through extract, delete and
 * clear. Errors are compared by their message text, which errorOf captures from the throwing call.
 */
#include "PriceBaseTestSupport.h"

TEST(PriceBaseItem, SetAttributeNormalisesReadAndWideTextsOnly)
{
    auto doc = makeDocument(xdtQvPrice);
    TQv_Element element(doc.get(), nullptr);
    TQv_Detail detail(doc.get(), nullptr);
    // Each case pairs an input with the value GetAttribute must return after SetAttribute. Ansi
    // and OLE text is trimmed, tabs, character 17 and non-breaking space runs become single
    // spaces, soft hyphen and character 0x96 become "-", and "-", empty or "?" text is stored as
    // an empty Variant.
    struct Case { Variant in; Variant stored; };
    const Case cases[] = {
        {Variant::ansiText(u"  a\tb  "_s), Variant(u"a b")},
        {Variant::oleText(u"x\u0011y\u0012z"_s), Variant(u"x y\u0012z")}, // 17 becomes a space, 18 stays
        {Variant::ansiText(u"a\u00A0\u00A0b"_s), Variant(u"a b")},
        {Variant::ansiText(u"1\u00AD2\u00963"_s), Variant(u"1-2-3")},
        {Variant::ansiText(u"-"_s), Variant()},
        {Variant::ansiText(u""_s), Variant()},
        {Variant::ansiText(u" ? "_s), Variant()},
        {Variant(u"  a  "), Variant(u"  a  ")}, // native text is stored as it is
        {Variant(12.5), Variant(12.5)},
    };
    for (const Case &c : cases) {
        element.SetAttribute(0, c.in);
        // describe labels a failing case with its input, because several cases share an expected
        // value.
        EXPECT_EQ(element.GetAttribute(0), c.stored) << describe(c.in).toStdString();
    }
    // A detail does not normalise its attribute 1, so the same text that an element trims is kept
    // here with its tab and spaces.
    detail.SetAttribute(1, Variant::ansiText(u"  a\tb  "_s));
    EXPECT_EQ(detail.GetAttribute(1), Variant::ansiText(u"  a\tb  "_s));
}

TEST(PriceBaseItem, AttributeIndexesAndValueArraysAreChecked)
{
    auto doc = makeDocument(xdtQvPrice);
    TQv_Element element(doc.get(), nullptr);
    // An element has 14 attributes, indexes 0 to 13, so 14 and -1 fail. An element with no
    // sub-items rejects index 0.
    EXPECT_EQ(errorOf([&] { element.GetAttribute(14); }), u"Индекс за пределами диапазона"_s);
    EXPECT_EQ(errorOf([&] { element.SetAttribute(-1, Variant(1)); }), u"Индекс за пределами диапазона"_s);
    EXPECT_EQ(errorOf([&] { element.GetInternalItem(0); }), u"Индекс за пределами диапазона"_s);
    // An array whose length is not the attribute count is rejected as a whole.
    EXPECT_EQ(errorOf([&] { element.SetAttributeValues(TVariantArray(3)); }), u"Некорректные данные"_s);
    element.SetAttribute(2, Variant(u"м"));
    // Reading all values, changing one and writing them back leaves the other slots, here
    // attribute 2, as they were.
    TVariantArray values = element.GetAttributeValues();
    ASSERT_EQ(values.size(), 14u);
    values[0] = Variant(u"c");
    element.SetAttributeValues(values);
    EXPECT_EQ(element.GetAttribute(0), Variant(u"c"));
    EXPECT_EQ(element.GetAttribute(2), Variant(u"м"));
}

TEST(PriceBaseItem, AddInternalCostRoundsAppendsAndRewrites)
{
    // Russian settings make the comma the decimal separator, so PZ values are rounded to two
    // places and written with a comma.
    ScopedRegionalSettings settings(RegionalSettings::russian());
    auto doc = makeDocument(xdtQvPrice);
    TQV_Item item(doc.get(), nullptr);
    // 12.346 rounds to "12,35" and 7,004 rounds to 7 with no decimals kept. TZ on the next line is
    // stored unrounded.
    EXPECT_EQ(item.AddInternalCost(cstPZ, Variant(u"12.346 7,004"), true)->GetAttribute(0), Variant(u"12,35 7"));
    EXPECT_EQ(item.AddInternalCost(cstTZ, Variant(u"12.346"), true)->GetAttribute(0), Variant(u"12.346"));
    item.AddInternalCost(cstOZ, Variant(u"5"), false);
    // Adding without rewrite starts the value with a leading "0", giving "0 5", and a second add
    // appends, giving "0 5 5".
    TQV_Item *oz = item.AddInternalCost(cstOZ, Variant(u"5"), false);
    EXPECT_EQ(oz->GetAttribute(0), Variant(u"0 5 5"));
    // With rewrite the existing OZ item is returned and its whole value replaced, so the count
    // stays at three: PZ, TZ and OZ.
    EXPECT_EQ(item.AddInternalCost(cstOZ, Variant(u"7"), true), oz);
    EXPECT_EQ(oz->GetAttribute(0), Variant(u"7"));
    EXPECT_EQ(item.InternalItemCount(), 3);
    EXPECT_EQ(item.AddInternalProperty(ipMass, Variant(u"1.234"), false)->GetAttribute(0), Variant(u"0 1.234"));
}

TEST(PriceBaseItem, ZoneValuesAreSetAtTheirPositions)
{
    auto doc = makeDocument(xdtQvPrice);
    TQV_Item item(doc.get(), nullptr);
    // Three zones give four fields, and zone 2 is the field index, so "9" lands in the third
    // field.
    TQV_Item *cost = item.AddInternalCostEx(cstPZ, Variant(u"9"), 3, 2, false);
    EXPECT_EQ(cost->GetAttribute(0), Variant(u"0 0 9 0"));
    // Without rewrite an existing value is left as it is.
    item.AddInternalCostEx(cstPZ, Variant(u"8"), 3, 2, false);
    EXPECT_EQ(cost->GetAttribute(0), Variant(u"0 0 9 0"));
    item.AddInternalCostEx(cstPZ, Variant(u"8"), 3, 2, true);
    EXPECT_EQ(cost->GetAttribute(0), Variant(u"0 0 8 0"));
    // Zone 4 is past the last field index, 3, and the failed call leaves the stored value
    // unchanged.
    EXPECT_EQ(errorOf([&] { item.AddInternalCostEx(cstPZ, Variant(u"1"), 3, 4, true); }),
              u"Индекс списка за пределами диапазона (4)"_s);
    EXPECT_EQ(cost->GetAttribute(0), Variant(u"0 0 8 0"));
    // With one zone and zone 0, the trimmed value is stored alone, not as a list.
    item.AddInternalCostEx(cstOZ, Variant(u" 4 "), 1, 0, false);
    EXPECT_EQ(item.GetInternalCost(cstOZ)->GetAttribute(0), Variant(u"4"));

    // SetCostAttributeEx: 1-based zones, a leading general value only in data documents.
    auto data = makeDocument(xdtBaseData);
    TQv_Element rate(data.get(), nullptr);
    // A data document keeps the leading general field, so zone 2 of 3 is field 2.
    rate.SetCostAttributeEx(BaseElementAttr::WinterK, Variant(u"5"), 3, 2, false);
    EXPECT_EQ(rate.GetAttribute(BaseElementAttr::WinterK), Variant(u"0 0 5 0"));
    TQv_Element line(doc.get(), nullptr);
    // A price document has no general field, so zone 2 is field 1, and zone 0 maps to -1 and
    // fails.
    line.SetCostAttributeEx(PriceElementAttr::PriceCE, Variant(u"5"), 3, 2, false);
    EXPECT_EQ(line.GetAttribute(PriceElementAttr::PriceCE), Variant(u"0 5 0"));
    EXPECT_EQ(errorOf([&] { line.SetCostAttributeEx(PriceElementAttr::PriceCE, Variant(u"5"), 3, 0, false); }),
              u"Индекс списка за пределами диапазона (-1)"_s);
}

TEST(PriceBaseItem, CostAndPropertyValuesReadPerZone)
{
    // The second argument sets the number of zones, here three.
    auto doc = makeDocument(xdtBaseData, 3);
    TQV_Item item(doc.get(), nullptr);
    EXPECT_EQ(item.GetInternalCostValue(cstPZ, 0), Variant());
    TQV_Item *single = item.AddInternalCost(cstTZ, Variant(u"100"), true);
    TQV_Item *zoned = item.AddInternalCost(cstTZM, Variant(u"5 10 20 30"), true);
    item.AddInternalCost(cstWSP, Variant(u""), true);
    struct Case { int zone; double byKind; QString byItem; double zonedValue; };
    // By kind, a single value such as TZ "100" reads the same for every zone. By kind, TZM "5 10
    // 20 30" skips the leading 5, so zone 0 reads 10 and zone 3 reads 0. By item, TZ reads "100"
    // for zone 0, "0" for zones 1 and 2, and nothing for zone 3.
    const Case cases[] = {{0, 100, u"100"_s, 10}, {1, 100, u"0"_s, 20}, {2, 100, u"0"_s, 30}, {3, 100, QString(), 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(item.GetInternalCostValue(cstTZ, c.zone), Variant(c.byKind)) << c.zone;
        EXPECT_EQ(text(item.GetInternalCostValue(single, c.zone)), c.byItem) << c.zone;
        EXPECT_EQ(item.GetInternalCostValue(cstTZM, c.zone), Variant(c.zonedValue)) << c.zone;
    }
    EXPECT_EQ(item.GetInternalCostValue(zoned, 5), Variant());
    // A null item or an unset kind reads as an empty Variant, while an empty stored string reads
    // as 0.
    EXPECT_EQ(item.GetInternalCostValue(nullptr, 0), Variant());
    EXPECT_EQ(item.GetInternalCostValue(cstWSP, 1), Variant(0.0));

    auto two = makeDocument(xdtBaseData, 2);
    TQV_Item holder(two.get(), nullptr);
    holder.AddInternalProperty(ipMass, Variant(u"1 2 3 4"), true);
    // With two zones and four values, the zones read from the last two values, 3 and 4. Zone -1 or
    // a zone past the end reads the last zone.
    for (auto [zone, expected] : std::initializer_list<std::pair<int, const char16_t *>>{{0, u"3"}, {1, u"4"}, {-1, u"4"}, {5, u"4"}})
        EXPECT_EQ(holder.GetInternalPropertyValue(ipMass, zone), Variant(expected)) << zone;
    // -2 is the first index that fails.
    EXPECT_EQ(errorOf([&] { holder.GetInternalPropertyValue(ipMass, -2); }), u"Индекс списка за пределами диапазона (-2)"_s);
    // Fewer values than zones: the missing ones read "0".
    auto three = makeDocument(xdtBaseData, 3);
    TQV_Item fewer(three.get(), nullptr);
    fewer.AddInternalProperty(ipMass, Variant(u"7 8"), true);
    // "7 8" is padded with "0" up to three zones, so zones 2, -1 and 5 all read "0".
    for (auto [zone, expected] : std::initializer_list<std::pair<int, const char16_t *>>{{0, u"7"}, {1, u"8"}, {2, u"0"}, {-1, u"0"}, {5, u"0"}})
        EXPECT_EQ(fewer.GetInternalPropertyValue(ipMass, zone), Variant(expected)) << zone;
    EXPECT_EQ(errorOf([&] { fewer.GetInternalPropertyValue(ipMass, -2); }), u"Индекс списка за пределами диапазона (-2)"_s);
    EXPECT_EQ(holder.GetInternalPropertyValue(ipVariable, 0), Variant());
}

TEST(PriceBaseItem, InternalContainersStayInKindOrder)
{
    auto doc = makeDocument(xdtBaseData);
    TQv_Element element(doc.get(), nullptr);
    element.AddInternalCost(cstPZ, Variant(u"1"), true);
    TQV_ItemContainer *five = element.AddInternalContainer(TQv_Container(5));
    element.AddInternalContainer(TQv_Container(2));
    element.AddInternalContainer(TQv_Container(9));
    // Adding a container type that already exists returns the existing container instead of adding
    // another.
    EXPECT_EQ(element.AddInternalContainer(TQv_Container(5)), five);
    std::vector<int> kinds;
    for (int i = 0; i < element.InternalItemCount(); ++i)
        if (const TQV_ItemContainer *c = element.GetInternalItem(i)->asContainer())
            kinds.push_back(c->ContainerType());
    // Containers are kept sorted by type whatever the order they were added in, and the PZ cost
    // stays at index 0 ahead of them.
    EXPECT_EQ(kinds, (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(element.GetInternalItem(0)->Name(), u"PZ"_s);
    EXPECT_EQ(five->Name(), u"MaterialList"_s);
    EXPECT_EQ(five->Parent(), &element);
    // A container added directly to the document has no parent item.
    EXPECT_EQ(doc->AddInternalContainer(cntNoteList)->Parent(), nullptr);
    EXPECT_TRUE(element.CreateContainer(cntChapter)->asChapter());
}

TEST(PriceBaseItem, AssignFollowsTheClassRule)
{
    auto doc = makeDocument(xdtQvPrice);
    TQv_Element element(doc.get(), nullptr);
    element.SetAttribute(1, Variant(u"A-1"));
    element.AddInternalCost(cstPZ, Variant(u"1"), true);
    element.AddInternalCost(cstOZ, Variant(u"2"), true);
    element.SetTag(Variant(7));
    element.SetSecondaryTag(Variant(8));

    TQv_Chapter chapter(doc.get(), nullptr);
    // A chapter refuses an element as its source.
    EXPECT_EQ(errorOf([&] { chapter.Assign(&element, true); }), u"Несовместимые типы данных"_s);
    TQV_Item plain(doc.get(), nullptr);
    plain.Assign(&element, true);
    EXPECT_EQ(plain.Name(), u"Elem"_s);
    EXPECT_EQ(plain.GetAttribute(1), Variant(u"A-1"));
    EXPECT_EQ(plain.Tag(), Variant(7));
    // A plain item takes the name, attributes and Tag of an element, but not its SecondaryTag.
    EXPECT_EQ(plain.SecondaryTag(), Variant());

    TQv_Element target(doc.get(), nullptr);
    target.AddInternalProperty(ipMass, Variant(u"1"), true);
    target.AddInternalProperty(ipVariable, Variant(u"2"), true);
    target.Assign(&element, false);
    // Assigning with false keeps the target's two properties and appends copies of the source's
    // two costs. The copies are new objects whose parent is the target.
    ASSERT_EQ(target.InternalItemCount(), 4);
    EXPECT_EQ(target.GetInternalItem(2)->Name(), u"PZ"_s);
    EXPECT_EQ(target.GetInternalItem(3)->Parent(), &target);
    EXPECT_NE(target.GetInternalItem(2), element.GetInternalItem(0));

    TQv_Element other(doc.get(), nullptr);
    // An element refuses a chapter with a different message from the one a chapter gives for an
    // element. A document cannot be cloned by class at all.
    EXPECT_EQ(errorOf([&] { other.Assign(&chapter, true); }), u"Объекты несовместимого типа"_s);
    EXPECT_EQ(errorOf([&] { doc->CreateOfSameClass(doc.get()); }), u"Недопустимая операция"_s);
}

TEST(PriceBaseItem, CreateOfSameClassKeepsTheClass)
{
    auto doc = makeDocument(xdtBaseData);
    std::vector<std::unique_ptr<TQV_Item>> items;
    items.push_back(std::make_unique<TQV_Item>(doc.get(), nullptr));
    items.push_back(std::make_unique<TQV_ItemContainer>(doc.get(), nullptr));
    items.push_back(std::make_unique<TQv_Chapter>(doc.get(), nullptr));
    items.push_back(std::make_unique<TQv_Element>(doc.get(), nullptr));
    items.push_back(std::make_unique<TQv_Detail>(doc.get(), nullptr));
    items.push_back(std::make_unique<TQv_Price_Element>(doc.get(), nullptr));
    items.push_back(std::make_unique<TQv_Outlay>(doc.get(), nullptr));
    const QStringList names{u"TQV_Item"_s, u"TQV_ItemContainer"_s, u"TQv_Chapter"_s, u"TQv_Element"_s, u"TQv_Detail"_s,
                            u"TQv_Price_Element"_s, u"TQv_Outlay"_s};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->ClassName(), names[qsizetype(i)]);
        // Each of the seven classes clones to an object that reports the same class name.
        EXPECT_EQ(items[i]->CreateOfSameClass(doc.get())->ClassName(), names[qsizetype(i)]);
    }
}

TEST(PriceBaseItem, ExtractDeleteAndClearHandOwnershipBack)
{
    auto doc = makeDocument(xdtQvPrice);
    TQV_Item item(doc.get(), nullptr);
    TQV_Item *cost = item.AddInternalCost(cstPZ, Variant(u"1"), true);
    TQV_Item stranger(doc.get(), nullptr);
    // An item that is not a child here is neither extracted nor deleted, and the count stays at 1.
    EXPECT_EQ(item.ExtractInternalItem(&stranger), nullptr);
    EXPECT_EQ(item.DeleteInternalItem(&stranger, true), nullptr); // not ours: left alone
    EXPECT_EQ(item.InternalItemCount(), 1);

    std::unique_ptr<TQV_Item> taken = item.ExtractInternalItem(cost);
    EXPECT_EQ(taken.get(), cost);
    // Extraction hands over ownership but leaves the parent pointer set.
    EXPECT_EQ(taken->Parent(), &item);
    item.AppendInternalItem(std::move(taken));
    std::unique_ptr<TQV_Item> deleted = item.DeleteInternalItem(cost, false);
    // DeleteInternalItem with false returns the item with its parent cleared.
    EXPECT_EQ(deleted->Parent(), nullptr);
    EXPECT_EQ(item.InternalItemCount(), 0);

    TQV_Item owner(doc.get(), nullptr);
    owner.AddInternalCost(cstPZ, Variant(u"3"), true);
    owner.SetFreeInternalItems(false);
    // With freeing turned off, Clear returns the removed items, and their attribute 0 then reads
    // empty.
    std::vector<std::unique_ptr<TQV_Item>> kept = owner.Clear();
    EXPECT_EQ(owner.InternalItemCount(), 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->GetAttribute(0), Variant());
    owner.SetFreeInternalItems(true);
    owner.AddInternalCost(cstPZ, Variant(u"3"), true);
    // With freeing turned on, Clear returns nothing.
    EXPECT_TRUE(owner.Clear().empty());
}
