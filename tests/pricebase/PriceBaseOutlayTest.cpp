/*
 * Tests how TQv_Outlay keeps its count, one value per zone, and how a "П" count sets the project
 * option. It also checks how the option flags are written and read back in both XML forms, and how
 * resources read from XML get numbers. Each test builds its own document with makeDocument and
 * reads XML through ParsedXml.
 */
#include "PriceBaseTestSupport.h"

TEST(PriceBaseOutlay, CountsAndZones)
{
    // Three zones give a count list of four values. Setting index 2 shows as the third value, and
    // ZoneCount(1) reads that same value, so each zone is one place past its index.
    auto doc = makeDocument(xdtBaseData, 3);
    TQv_Outlay outlay(doc.get(), nullptr);
    EXPECT_EQ(outlay.GetCount(), Variant());
    // The count is reported as existing even while GetCount is still empty.
    EXPECT_TRUE(outlay.CountExists());
    EXPECT_EQ(outlay.ZoneCount(0), Variant(QString()));
    EXPECT_EQ(outlay.GetCountByZone(1, 3), Variant(u"0"));
    outlay.SetCountByZone(Variant(u"5"), 2, false, -1);
    EXPECT_EQ(outlay.GetCount(), Variant(u"0 0 5 0"));
    EXPECT_EQ(outlay.ZoneCount(1), Variant(u"5"));
    // A zone past the end of the list reads "0", while a negative zone below -1 raises the range
    // error.
    EXPECT_EQ(outlay.ZoneCount(7), Variant(u"0"));
    // A second set with false as the third argument leaves the 5 in place.
    outlay.SetCountByZone(Variant(u"6"), 2, false, -1);
    EXPECT_EQ(outlay.GetCount(), Variant(u"0 0 5 0"));
    EXPECT_EQ(errorOf([&] { outlay.SetCountByZone(Variant(u"6"), 9, true, -1); }), u"Индекс списка за пределами диапазона (9)"_s);
    EXPECT_EQ(errorOf([&] { outlay.ZoneCount(-2); }), u"Индекс списка за пределами диапазона (-2)"_s);
    // A single count with no zone list answers for every zone, including -1 and zones past the
    // document's three.
    outlay.SetCount(Variant(u"2.5"));
    for (int zone : {-1, 0, 1, 2, 5})
        EXPECT_EQ(outlay.ZoneCount(zone), Variant(u"2.5")) << zone;
}

TEST(PriceBaseOutlay, ProjectMarkAndOptionForms)
{
    auto doc = makeDocument(xdtBaseData);
    TQv_Outlay outlay(doc.get(), nullptr);
    // The capital letter turns on the project option even with spaces around it. The lowercase
    // form below stays as plain count text.
    outlay.SetCount(Variant(u" П "));
    EXPECT_TRUE(outlay.Options().test(ovProject));
    EXPECT_EQ(outlay.GetAttribute(0), Variant(u"Yes"));
    TQv_Outlay lower(doc.get(), nullptr);
    lower.SetCount(Variant(u"п"));
    EXPECT_FALSE(lower.Options().test(ovProject));
    EXPECT_EQ(lower.GetCount(), Variant(u"п"));

    TQv_Outlay flags(doc.get(), nullptr);
    flags.Options().set(ovProject).set(ovNotCount).set(ovExcludeFromQty);
    // The full form is reported only before the first write. Writing switches it off.
    EXPECT_TRUE(flags.IsFullForm());
    // The flags are written as one Options list, with ovExcludeFromQty under the name "Reserved1".
    EXPECT_EQ(writtenXml(flags), u"<R><Outlay Options=\"Project NotCount Reserved1\"/></R>"_s);
    EXPECT_FALSE(flags.IsFullForm());
    EXPECT_EQ(flags.GetAttribute(2), Variant(u"NotCount"));
    EXPECT_EQ(flags.GetAttribute(1), Variant());
    EXPECT_EQ(errorOf([&] { flags.GetAttribute(8); }), u"Индекс за пределами диапазона"_s);

    // Each case lists the flags that reading its XML must give. This covers the compact Options
    // list and the separate attributes, including the "Projekt" spelling.
    struct Case { QString xml; std::vector<TQv_Outlay_Option_New> options; };
    const Case cases[] = {
        {u"<Outlay Options=\"Project NotCount Reserved1\"/>"_s, {ovProject, ovNotCount, ovExcludeFromQty}},
        {u"<Outlay Options=\"NotCount\"/>"_s, {ovNotCount}},
        {u"<Outlay Projekt=\"Yes\" ExcludeFromQty=\"Yes\"/>"_s, {ovProject, ovExcludeFromQty}},
    };
    for (const Case &c : cases) {
        TQv_Outlay read(doc.get(), nullptr);
        ParsedXml xml(c.xml);
        read.ReadFromNode(xml.root(), true, nullptr, false, false);
        TQvOutlayOptions expected;
        for (TQv_Outlay_Option_New o : c.options)
            expected.set(o);
        EXPECT_EQ(read.Options(), expected) << c.xml.toStdString();
    }
}

// The unknown Other node is skipped, leaving the count plus two resources as the three internal
// items. A resource without Number takes its internal position: index 1 becomes "2".
TEST(PriceBaseOutlay, ResourcesAreReadWithDefaultNumbers)
{
    auto doc = makeDocument(xdtBaseData);
    ParsedXml xml(u"<Outlay NotCount=\"Yes\"><Count Value=\"П\"/><Resource Kind=\"Machinist\"/><Other/>"
                  "<Resource Kind=\"Worker\" Number=\"7\"/></Outlay>"_s);
    TQv_Outlay outlay(doc.get(), nullptr);
    outlay.ReadFromNode(xml.root(), true, nullptr, false, false);
    ASSERT_EQ(outlay.InternalItemCount(), 3);
    auto *machinist = outlay.GetInternalItem(1)->asElement();
    EXPECT_EQ(machinist->GetAttribute(BaseElementAttr::Number), Variant(u"2"));
    EXPECT_EQ(machinist->Kind(), ekMachinist);
    EXPECT_TRUE(machinist->Unused());
    EXPECT_EQ(outlay.GetInternalItem(2)->GetAttribute(BaseElementAttr::Number), Variant(u"7"));
    // The "П" count read from the Count node sets the project option as well.
    EXPECT_TRUE(outlay.Options().test(ovProject));
}
