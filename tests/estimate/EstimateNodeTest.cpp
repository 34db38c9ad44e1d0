/*
 * Checks writing estimate items to XML and reading them back. On write, assigned attributes go out
 * in index order and numbers follow the regional decimal separator. The Options attribute is
 * composed from named flags and then kept, disabled items drop out with their subtree, and control
 * characters XML forbids become spaces; AttributeText is also compared with VarToCleanStr over
 * many values. On read, every attribute is replaced by the element's text as file text, Options
 * sets the named flags, a chapter keeps positions with their resources and prices but drops
 * headers, text and comments, and nesting depth is capped. The expected strings show writtenXml
 * putting the output under an R root.
 */
#include "EstimateTestSupport.h"

#include "CommonUtils.h"
#include "RegionalSettings.h"

#include <cmath>

namespace {

// Builds a position with one attribute set through SetAttribute, so text kinds are cleaned on the
// way in.
std::unique_ptr<TXML_Estimate_Position> positionWith(int attribute, const Variant &value)
{
    auto position = std::make_unique<TXML_Estimate_Position>();
    position->SetAttribute(attribute, value);
    return position;
}

} // namespace

TEST(EstimateNode, AttributesAreWrittenInIndexOrderWhenAssigned)
{
    TXML_Estimate_Position position;
    // Attributes are assigned in a different order from the output, which follows attribute index:
    // Caption, Number, Units, Quantity, Comment, Vr2001. A native "12,5" is written as given.
    position.SetAttribute(PositionAttr::Quantity, Variant(u"12,5"));
    position.SetAttribute(PositionAttr::Caption, Variant(u"Кладка"));
    position.SetAttribute(PositionAttr::Vr2001, Variant(300));
    position.SetAttribute(PositionAttr::Comment, Variant(u"   "));     // native spaces: written empty
    position.SetAttribute(PositionAttr::Units, Variant::null());       // Null: written empty
    position.SetAttribute(PositionAttr::Number, Variant(u"?1?"));       // cleaned while writing
    EXPECT_EQ(writtenXml(position),
              QStringLiteral("<R><Position Caption=\"Кладка\" Number=\"1\" Units=\"\" Quantity=\"12,5\" "
                             "Comment=\"\" Vr2001=\"300\"/></R>"));
}

TEST(EstimateNode, NumbersFollowTheRegionalDecimalSeparator)
{
    TXML_Estimate_Item price;
    price.InitKind(EstimateElement::PriceBase);
    price.SetAttribute(PriceAttr::Value, Variant(1.5));
    // The integer-valued -2 has no separator, and 1e20 is written as 1E20 under either setting.
    price.SetAttribute(PriceAttr::PZ, Variant(-2));
    price.SetAttribute(PriceAttr::MT, Variant(1e20));
    {
        // The scope restores the previous settings when it ends.
        ScopedRegionalSettings russian(RegionalSettings::russian());
        EXPECT_EQ(writtenXml(price), QStringLiteral("<R><PriceBase Value=\"1,5\" PZ=\"-2\" MT=\"1E20\"/></R>"));
    }
    {
        ScopedRegionalSettings english(RegionalSettings::withDecimalSeparator(QLatin1Char('.')));
        EXPECT_EQ(writtenXml(price), QStringLiteral("<R><PriceBase Value=\"1.5\" PZ=\"-2\" MT=\"1E20\"/></R>"));
    }
}

TEST(EstimateNode, OptionsAreComposedFromNamedFlagsAndKept)
{
    TXML_Estimate_Position position;
    // Bit 20 has no name and adds nothing to the text.
    position.Options().set(PositionOption::Inactive).set(PositionOption::NotCount).set(20);
    EXPECT_EQ(writtenXml(position), QStringLiteral("<R><Position Options=\"Inactive NotCount\"/></R>"));
    // Writing stores the composed text in the attribute itself.
    EXPECT_EQ(position.GetAttribute(PositionAttr::Options), Variant(u"Inactive NotCount"));

    // The composed text stays: clearing the flags does not change a second writing.
    position.Options().reset();
    EXPECT_EQ(writtenXml(position), QStringLiteral("<R><Position Options=\"Inactive NotCount\"/></R>"));

    // Made Unassigned again, the attribute follows the flags once more; no named flag, no attribute.
    position.SetAttribute(PositionAttr::Options, Variant());
    position.Options().set(20);
    // Bit 20 alone names no flag, so the attribute is left out and stays Unassigned.
    EXPECT_EQ(writtenXml(position), QStringLiteral("<R><Position/></R>"));
    EXPECT_TRUE(position.GetAttribute(PositionAttr::Options).isUnassigned());

    position.Options().set(PositionOption::CustNaclBase).set(PositionOption::Replaced);
    EXPECT_EQ(writtenXml(position), QStringLiteral("<R><Position Options=\"CustNaclBase Replaced\"/></R>"));
}

TEST(EstimateNode, OptionsTextSetByACallerWins)
{
    auto position = positionWith(PositionAttr::Options, Variant(u"Project"));
    // The Deleted flag is ignored because the attribute already holds the caller's text.
    position->Options().set(PositionOption::Deleted);
    EXPECT_EQ(writtenXml(*position), QStringLiteral("<R><Position Options=\"Project\"/></R>"));

    // Kinds with an "Options" attribute but no option names write it only when a caller set it.
    TXML_Estimate_Item index;
    index.InitKind(EstimateElement::WinterK);
    index.Options().set(0);
    EXPECT_EQ(writtenXml(index), QStringLiteral("<R><WinterK/></R>"));
}

TEST(EstimateNode, DisabledItemsAreLeftOutWithTheirSubtree)
{
    TXML_Estimate_Container chapters;
    chapters.SetContainerType(ecChapters);
    TXML_Estimate_Container *off = chapters.AddChapter();
    off->SetAttribute(0, Variant(u"off"));
    off->Add(std::make_unique<TXML_Estimate_Position>());
    // Disabling the first chapter drops it together with its attribute and its position.
    off->SetEnabled(false);
    chapters.AddChapter();
    TXML_Estimate_Container *third = chapters.AddChapter();
    third->Add(positionWith(PositionAttr::Number, Variant(1)));
    // Only the position is disabled, so the third chapter is written empty.
    third->GetItem(0)->SetEnabled(false);
    EXPECT_EQ(writtenXml(chapters), QStringLiteral("<R><Chapters><Chapter/><Chapter/></Chapters></R>"));

    // A disabled item writes nothing and is not checked at all.
    TXML_Estimate_Item nameless;
    nameless.SetEnabled(false);
    XmlDocument dom(XmlEncoding::Utf8, QStringLiteral("R"));
    // WriteToNode hands back the node it was given, null or not, and raises none of the errors
    // checked below.
    EXPECT_EQ(nameless.WriteToNode(dom.documentElement()), dom.documentElement());
    EXPECT_EQ(nameless.WriteToNode(XmlNode()), XmlNode());
}

TEST(EstimateNode, WritingErrors)
{
    TXML_Estimate_Position position;
    // A null parent node is refused.
    EXPECT_EQ(errorOf([&] { position.WriteToNode(XmlNode()); }), QStringLiteral("Не определен родительский узел"));

    XmlDocument dom(XmlEncoding::Utf8, QStringLiteral("R"));
    TXML_Estimate_Item nameless;
    // An item with no name cannot be written.
    EXPECT_EQ(errorOf([&] { nameless.WriteToNode(dom.documentElement()); }), QStringLiteral("Не определено имя узла"));

    // A name XML does not allow is refused instead of spoiling the file.
    TXML_Estimate_Item badName;
    badName.SetName(QStringLiteral("a b"));
    EXPECT_EQ(errorOf([&] { badName.WriteToNode(dom.documentElement()); }),
              QStringLiteral("Недопустимое имя узла XML «a b»"));
    TXML_Estimate_Item badAttribute;
    badAttribute.SetName(QStringLiteral("X"));
    badAttribute.InitAttributes(QStringList{QStringLiteral("ok"), QStringLiteral("1st")});
    badAttribute.SetAttribute(0, Variant(1));
    // An invalid attribute name is harmless while that attribute is Unassigned, because unassigned
    // attributes are not written.
    EXPECT_EQ(writtenXml(badAttribute), QStringLiteral("<R><X ok=\"1\"/></R>"));
    badAttribute.SetAttribute(1, Variant(1));
    EXPECT_EQ(errorOf([&] { badAttribute.WriteToNode(dom.documentElement()); }),
              QStringLiteral("Недопустимое имя узла XML «1st»"));

    // Reading from a null node is refused too.
    EXPECT_EQ(errorOf([&] { position.ReadFromNode(XmlNode()); }), QStringLiteral("Не определен узел"));
}

TEST(EstimateNode, ReadingReplacesEveryAttributeAndKeepsTheText)
{
    ParsedXml xml(QStringLiteral("<Position Number=\" 7 \" Code=\"Ø 20 ✓\" Extra=\"x\" Units=\"\"/>"));
    TXML_Estimate_Position position;
    position.SetAttribute(PositionAttr::Caption, Variant(u"old"));
    // ReadFromNode returns the node it read. Caption, absent from the element, becomes Unassigned.
    EXPECT_EQ(position.ReadFromNode(xml.root()), xml.root());
    EXPECT_TRUE(position.GetAttribute(PositionAttr::Caption).isUnassigned());
    // Stored as read, marked as file text, without the normalisation of SetAttribute.
    EXPECT_EQ(position.GetAttribute(PositionAttr::Number), Variant::ansiText(QStringLiteral(" 7 ")));
    EXPECT_EQ(position.GetAttribute(PositionAttr::Code), Variant::ansiText(QStringLiteral("Ø 20 ✓")));
    EXPECT_EQ(position.GetAttribute(PositionAttr::Units), Variant::ansiText(QString()));
}

TEST(EstimateNode, ReadingOptionsSetsTheNamedFlags)
{
    struct Case { const char *options; std::vector<int> flags; };
    // Unknown words, even ones that contain a flag name, are ignored. A repeated word sets its
    // flag once, and an empty text clears all flags.
    const Case cases[] = {
        {"Deleted Added", {PositionOption::Deleted, PositionOption::Added}},
        {"XDeletedX", {}},
        {"Inactive", {PositionOption::Inactive}},
        {"", {}},
        {"Replaced NotCount Replaced", {PositionOption::NotCount, PositionOption::Replaced}},
    };
    for (const Case &c : cases) {
        TXML_Estimate_Position position;
        // Project and the unnamed bit 30 are set first, so each case shows the read replacing the
        // whole set.
        position.Options().set(PositionOption::Project).set(30);
        ParsedXml xml(QStringLiteral("<Position Options=\"%1\"/>").arg(QString::fromUtf8(c.options)));
        position.ReadFromNode(xml.root());
        TOptions expected;
        for (int flag : c.flags)
            expected.set(std::size_t(flag));
        EXPECT_EQ(position.Options(), expected) << c.options;
    }

    // Without an "Options" attribute the flags stay as they were.
    TXML_Estimate_Position position;
    position.Options().set(PositionOption::Project);
    ParsedXml xml(QStringLiteral("<Position Caption=\"x\"/>"));
    position.ReadFromNode(xml.root());
    EXPECT_TRUE(position.Options().test(PositionOption::Project));
}

TEST(EstimateNode, ReadingAnotherElementReadsNothing)
{
    ParsedXml xml(QStringLiteral("<Chapters><Chapter Caption=\"a\"/></Chapters>"));
    TXML_Estimate_Container chapter;
    chapter.SetContainerType(ecChapter);
    chapter.SetAttribute(0, Variant(u"kept"));
    // Another element name gives a null node; the container keeps its attribute and stays empty.
    EXPECT_TRUE(chapter.ReadFromNode(xml.root()).isNull());
    EXPECT_EQ(chapter.GetAttribute(0), Variant(u"kept"));
    EXPECT_EQ(chapter.ItemCount(), 0);
}

TEST(EstimateNode, ReadingAChapterTakesPositionsResourcesAndPricesOnly)
{
    ParsedXml xml(QStringLiteral(
        "<Chapters><!-- note --><Chapter Caption=\"Раздел 1\" SysID=\"1\">text"
        "<Header Caption=\"h\"/>"
        "<Position Number=\"1\" Options=\"Deleted\"><K Caption=\"k\"/><PriceBase Value=\"2\"/>"
        "<PriceBase PZ=\"3\"/>"
        "<Resources><Tzr Quantity=\"1\"><PriceCurr Value=\"5\"/></Tzr><Sign/><Mat Code=\"101\"/></Resources>"
        "<WorksList><Works Caption=\"w\"/></WorksList></Position>"
        "<Vid_Rab ID=\"1\"/></Chapter></Chapters>"));
    TXML_Estimate_Container chapters;
    chapters.SetContainerType(ecChapters);
    // The read starts at the root node itself, which is the Chapters element.
    chapters.ReadFromNode(xml.root());

    ASSERT_EQ(chapters.ItemCount(), 1);
    auto *chapter = chapters.GetItem(0)->asContainer();
    EXPECT_EQ(chapter->Name(), QStringLiteral("Chapter"));
    EXPECT_EQ(chapter->ContainerType(), ecChapter);
    EXPECT_EQ(chapter->GetAttribute(0), Variant::ansiText(QStringLiteral("Раздел 1")));
    // The Header and the Vid_Rab are dropped, leaving only the position.
    ASSERT_EQ(chapter->ItemCount(), 1);
    auto *position = chapter->GetItem(0)->asPosition();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->Parent(), chapter);
    EXPECT_TRUE(position->Options().test(PositionOption::Deleted));

    // One price record: the second "PriceBase" element is read into the same item.
    TXML_Estimate_Item *price = position->GetPrice(prtPriceBase);
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(price->GetAttribute(PriceAttr::Value).isUnassigned());
    EXPECT_EQ(price->GetAttribute(PriceAttr::PZ), Variant::ansiText(QStringLiteral("3")));

    // A "Tzr" without "Code" loses the default code; the line keeps its own price.
    TXML_Estimate_Position *tzr = position->GetResource(rtTzr, nullptr);
    ASSERT_NE(tzr, nullptr);
    EXPECT_TRUE(tzr->GetAttribute(PositionAttr::Code).isUnassigned());
    EXPECT_TRUE(tzr->GetAttribute(PositionAttr::Caption).isUnassigned());
    ASSERT_NE(tzr->GetPrice(prtPriceCurr), nullptr);
    EXPECT_EQ(tzr->GetPrice(prtPriceCurr)->GetAttribute(PriceAttr::Value), Variant::ansiText(QStringLiteral("5")));
    // The Sign inside Resources does not stop the Mat line from being read.
    ASSERT_NE(position->GetResource(rtMat, nullptr), nullptr);

    // The works list is a container kind and is kept, its entries are not.
    TXML_Estimate_Container *works = position->Containers(ecWorksList, false);
    ASSERT_NE(works, nullptr);
    EXPECT_EQ(works->ItemCount(), 0);
    EXPECT_EQ(works->Name(), QStringLiteral("WorksList"));

    // Positions and resource lines are not among the leaves; the two found are the price records
    // of the position and of the Tzr line.
    std::vector<TXML_Estimate_Item *> leaves;
    chapters.EnumItems(leaves);
    EXPECT_EQ(leaves.size(), 2u); // the two prices
}

TEST(EstimateNode, ReadContainersGetTheirKindsTable)
{
    ParsedXml xml(QStringLiteral("<Chapters><Indexes IndexesMode=\"2\"/><OsInfo Caption=\"c\"/></Chapters>"));
    TXML_Estimate_Container chapters;
    chapters.SetContainerType(ecChapters);
    chapters.ReadFromNode(xml.root());
    // Both Indexes and OsInfo are kept as containers under Chapters.
    ASSERT_EQ(chapters.ItemCount(), 2);
    auto *indexes = chapters.GetItem(0)->asContainer();
    EXPECT_EQ(indexes->ContainerType(), ecIndexes);
    EXPECT_EQ(indexes->GetAttributeByName(QStringLiteral("IndexesMode")), Variant::ansiText(QStringLiteral("2")));
    // A kind without a table keeps the chapter's "Caption" and "SysID".
    auto *osInfo = chapters.GetItem(1)->asContainer();
    EXPECT_EQ(osInfo->Name(), QStringLiteral("OsInfo"));
    EXPECT_EQ(osInfo->GetAttributeByName(QStringLiteral("Caption")), Variant::ansiText(QStringLiteral("c")));
}

TEST(EstimateNode, DeepNestingIsRefused)
{
    // The nesting goes ten levels past the limit, and the expected message names 256 levels.
    const int depth = TXML_Estimate_Container::kMaxReadDepth + 10;
    QString text = QStringLiteral("<Chapters>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<Chapter>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</Chapter>");
    text += QStringLiteral("</Chapters>");
    ParsedXml xml(text);
    TXML_Estimate_Container chapters;
    chapters.SetContainerType(ecChapters);
    // ParsedXml accepts the text, so the refusal comes from ReadFromNode.
    EXPECT_EQ(errorOf([&] { chapters.ReadFromNode(xml.root()); }),
              QStringLiteral("Вложенность элементов превышает 256 уровней"));
}

TEST(EstimateNode, WrittenTextIsTheCleanedText)
{
    // Fixed edge cases cover empty and Null values, text that needs cleaning, integer kinds,
    // currency, date and single values, signed zero, values around 1e15 and 1e-5, tiny and huge
    // doubles, and halves that rounding could change.
    std::vector<Variant> values = {
        Variant(), Variant::null(), Variant(u""), Variant(u"abc"), Variant(u" ?abc? "), Variant(u"a?b"),
        Variant(u"a\u00A0b"), Variant(u"\r\nx\r\n"), Variant::oleText(QStringLiteral(" x")), Variant::ansiText(QStringLiteral("x ")),
        Variant(0), Variant(-42), Variant(1234567890123LL), Variant::integer(Variant::Kind::UInt32, 4000000000u),
        Variant(true), Variant::single(1.1f), Variant::currency(12.3456), Variant::date(45000.5),
        Variant(0.0), Variant(-0.0), Variant(1.5), Variant(-2.0), Variant(0.1 + 0.2), Variant(1e14), Variant(1e15),
        Variant(999999999999999.0), Variant(123456789012345.6), Variant(1e-5), Variant(1.5e-5), Variant(9.99999e-6),
        Variant(-1.25e20), Variant(1e300), Variant(5e-324), Variant(2.675), Variant(1234.56), Variant(100.5),
    };
    // A fixed seed makes the 10000 generated values the same on every run. Each step is a xorshift
    // of the state.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 5000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The mantissa runs from 0 to 99999.999999 with six decimals. The exponent, taken from the
        // top six bits, runs from -32 to 31, so magnitudes reach about 1e36.
        const double mantissa = double(state % 100000000000ull) / 1e6;
        const int exponent = int(state >> 58) - 32;
        values.push_back(Variant((state & 1 ? -1 : 1) * mantissa * std::pow(10.0, exponent)));
        // A second value with two decimals, from -10000.00 to 9999.99.
        values.push_back(Variant(double(std::int64_t(state % 2000000) - 1000000) / 100.0));
    }
    // Both separators are tried, since number text depends on the separator.
    for (QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        ScopedRegionalSettings settings(RegionalSettings::withDecimalSeparator(separator));
        for (const Variant &value : values)
            ASSERT_EQ(AttributeText(value), VarToCleanStr(value, true, true)) << describe(value).toStdString();
    }
}

TEST(EstimateNode, ControlCharactersXmlForbidsAreWrittenAsSpaces)
{
    // Codes 16 to 29 survive the normalisation of spreadsheet text; tab and line breaks are allowed.
    auto position = positionWith(PositionAttr::Caption, Variant::oleText(QStringLiteral("a\x10z\x1D")));
    position->SetAttribute(PositionAttr::Comment, Variant(u"x\u0001y\ty\nz\uFFFF"));
    // 0x10, 0x1D, 0x01 and U+FFFF become spaces, while tab and line feed are written as &#09; and
    // &#10;.
    EXPECT_EQ(writtenXml(*position), QStringLiteral("<R><Position Caption=\"a z\" Comment=\"x y&#09;y&#10;z \"/></R>"));
}
