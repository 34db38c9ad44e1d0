/*
 * Checks attribute storage on estimate items and the table of estimate element kinds. SetAttribute
 * is expected to clean text marked as spreadsheet (oleText) or file (ansiText) text, and to keep
 * native strings and non-text values as given. The helper stored() sends a value through a
 * position's Caption and reads it back. Other tests cover index and name bounds, AttributeExists,
 * InitAttributes and the state of a new item. They also check that every catalogue name is unique,
 * can be found by QString and by UTF-8, and is a valid XML name.
 */
#include "EstimateTestSupport.h"

#include "RegionalSettings.h"

namespace {

// Every refused index or unknown name is expected to throw this message.
const QString kOutOfRange = QStringLiteral("Индекс за пределами диапазона");

// What SetAttribute stores for a text of the given kind.
Variant stored(const Variant &value)
{
    TXML_Estimate_Position position;
    position.SetAttribute(PositionAttr::Caption, value);
    return position.GetAttribute(PositionAttr::Caption);
}

} // namespace

TEST(EstimateItem, SetAttributeNormalisesSpreadsheetAndFileText)
{
    struct Case { const char16_t *input; Variant expected; };
    // Runs of blanks collapse to one space and the ends are trimmed. A text that is only "-", "?",
    // blanks or nothing is stored Unassigned. A trailing "?" is dropped, and codes 30 and 31 and
    // line breaks become spaces.
    const Case cases[] = {
        {u"  a\t b  ", Variant(u"a b")},
        {u"-", Variant()},
        {u"   ", Variant()},
        {u"?", Variant()},
        {u"", Variant()},
        {u"Что?", Variant(u"Что")},
        {u"5\u00B0C", Variant(u"5 C")},            // the degree sign becomes a space
        {u"a\u00A0\u00A0b", Variant(u"a b")},      // no-break spaces too, then collapsed
        {u"a\u00ADb", Variant(u"a-b")},            // soft hyphen
        {u"a\u0096b", Variant(u"a-b")},            // the 8-bit dash code
        {u"a\u2013b", Variant(u"a\u2013b")},       // a dash above 255 stays
        {u"a\u0010b", Variant(u"a\u0010b")},       // codes 16 to 29 stay
        {u"a\u001Eb\u001Fc", Variant(u"a b c")},
        {u"\r\n x \r\n", Variant(u"x")},
        {u" - ", Variant()},
        {u"1\n2", Variant(u"1 2")},
    };
    // Both marks are expected to clean a text the same way.
    for (const Case &c : cases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(stored(Variant::oleText(input)), c.expected) << "OLE text: " << input.toStdString();
        EXPECT_EQ(stored(Variant::ansiText(input)), c.expected) << "8-bit text: " << input.toStdString();
    }
}

TEST(EstimateItem, SetAttributeStoresOtherKindsUnchanged)
{
    // Native strings keep their blanks, "-" and "?". Numbers, Null, an empty QString and a UInt8
    // integer also pass through unchanged.
    const Variant values[] = {
        Variant(u"  a  b  "), Variant(u"-"), Variant(u"?"), Variant(0), Variant(1.5), Variant::null(),
        Variant(QString()), Variant::integer(Variant::Kind::UInt8, 7),
    };
    for (const Variant &value : values)
        EXPECT_EQ(stored(value), value) << describe(value).toStdString();
}

TEST(EstimateItem, AttributeExistsTellsNamesAndSetValuesApart)
{
    TXML_Estimate_Position position;
    // With true the name must hold an assigned value. With false only the name is checked,
    // case-sensitively, and an unknown name gives false rather than an error.
    EXPECT_FALSE(position.AttributeExists(QStringLiteral("Code"), true));
    EXPECT_TRUE(position.AttributeExists(QStringLiteral("Code"), false));
    EXPECT_FALSE(position.AttributeExists(QStringLiteral("code"), false));
    EXPECT_FALSE(position.AttributeExists(QStringLiteral("Glava"), false));

    // Zero and Null both count as set; only Unassigned does not.
    position.SetAttribute(PositionAttr::Code, Variant(0));
    EXPECT_TRUE(position.AttributeExists(QStringLiteral("Code"), true));
    position.SetAttribute(PositionAttr::Code, Variant::null());
    EXPECT_TRUE(position.AttributeExists(QStringLiteral("Code"), true));
    // This OLE text cleans to Unassigned, so the attribute reads as not set.
    position.SetAttribute(PositionAttr::Code, Variant::oleText(QStringLiteral(" - ")));
    EXPECT_FALSE(position.AttributeExists(QStringLiteral("Code"), true));
}

TEST(EstimateItem, IndexesOutsideTheAttributesAreRefused)
{
    TXML_Estimate_Position position;
    position.SetAttribute(0, Variant(u"x"));
    const int count = position.AttributeCount();
    // A position has 25 attributes, so the valid indexes are 0 to 24.
    EXPECT_EQ(count, 25);
    EXPECT_EQ(errorOf([&] { position.GetAttribute(-1); }), kOutOfRange);
    EXPECT_EQ(errorOf([&] { position.GetAttribute(count); }), kOutOfRange);
    EXPECT_EQ(errorOf([&] { position.SetAttribute(count, Variant(1)); }), kOutOfRange);
    EXPECT_EQ(errorOf([&] { position.SetAttribute(-1, Variant(1)); }), kOutOfRange);
    // Names are case-sensitive; an unknown name is an index error.
    EXPECT_EQ(errorOf([&] { position.GetAttributeByName(QStringLiteral("caption")); }), kOutOfRange);
    EXPECT_EQ(errorOf([&] { position.SetAttributeByName(QStringLiteral("Glava"), Variant(1)); }), kOutOfRange);
    // The refused calls leave the stored value alone.
    EXPECT_EQ(position.GetAttribute(0), Variant(u"x"));
}

TEST(EstimateItem, ByNameAccessUsesTheFirstMatchAndNormalises)
{
    TXML_Estimate_Item item;
    // "A" appears at 0 and at 2. The by-name write lands on index 0 and its text is cleaned; index
    // 2 stays Unassigned.
    item.InitAttributes(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    item.SetAttributeByName(QStringLiteral("A"), Variant::oleText(QStringLiteral("  x  ")));
    EXPECT_EQ(item.GetAttribute(0), Variant(u"x"));
    EXPECT_TRUE(item.GetAttribute(2).isUnassigned());
    EXPECT_EQ(item.GetAttributeByName(QStringLiteral("A")), Variant(u"x"));
}

TEST(EstimateItem, InitAttributesReplacesNamesAndClearsValues)
{
    TXML_Estimate_Item item;
    EXPECT_EQ(item.AttributeCount(), 0);
    EXPECT_EQ(errorOf([&] { item.GetAttribute(0); }), kOutOfRange);

    // With the second argument 1, the three names give two attributes, A and B, and C is not
    // found.
    item.InitAttributes(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 1);
    EXPECT_EQ(item.AttributeCount(), 2);
    EXPECT_EQ(item.AttributeIndex(QStringLiteral("B")), 1);
    EXPECT_EQ(item.AttributeIndex(QStringLiteral("C")), -1);
    item.SetAttribute(1, Variant(5));

    // Re-initialising drops the values even when the names stay the same.
    item.InitAttributes(QStringList{QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_TRUE(item.GetAttribute(1).isUnassigned());

    // An empty list leaves no attributes, so index 0 is refused.
    item.InitAttributes(QStringList());
    EXPECT_EQ(item.AttributeCount(), 0);
    EXPECT_EQ(errorOf([&] { item.SetAttribute(0, Variant(1)); }), kOutOfRange);
}

TEST(EstimateItem, NewItemState)
{
    TXML_Estimate_Document document;
    TXML_Estimate_Item item(&document);
    EXPECT_EQ(item.Estimate(), &document);
    EXPECT_EQ(item.Parent(), nullptr);
    EXPECT_TRUE(item.Enabled());
    EXPECT_TRUE(item.Tag().isUnassigned());
    EXPECT_TRUE(item.Name().isEmpty());
    EXPECT_TRUE(item.Options().none());
    EXPECT_EQ(item.OptionNames(), nullptr);

    // Options set beyond the names stay in the set.
    TXML_Estimate_Position position;
    // Bit 20 has no option name but stays set. OptionIndex maps a name to its PositionOption
    // value.
    position.Options().set(20);
    EXPECT_TRUE(position.Options().test(20));
    EXPECT_EQ(position.OptionIndex(QStringLiteral("Replaced")), PositionOption::Replaced);
}

TEST(EstimateCatalogue, NamesAreUniqueValidXmlAndFoundByName)
{
    // Each row must be found by its QString name and by its UTF-8 name, and must be a valid XML
    // name. When a row has attributes, their names must be unique and valid, and each must be
    // found at its own index through indexOf.
    for (const EstimateElementKind &row : estimateCatalogue()) {
        EXPECT_EQ(findEstimateElementKind(row.Element), &row) << row.Element.toStdString();
        EXPECT_EQ(findEstimateElementKind(row.ElementUtf8.toStdString()), &row) << row.Element.toStdString();
        EXPECT_TRUE(isValidXmlName(row.Element));
        if (row.Attributes) {
            EXPECT_FALSE(row.Attributes->hasDuplicates()) << row.Element.toStdString();
            EXPECT_EQ(row.Attributes->firstInvalidXmlName(), -1) << row.Element.toStdString();
            for (int i = 0; i < row.Attributes->count(); ++i)
                EXPECT_EQ(row.Attributes->indexOf(row.Attributes->utf8(i).toStdString()), i);
        }
    }
    // Wrong case, a prefix, an extra letter, Cyrillic, an empty name and an over-long name must
    // match no kind and no position attribute.
    for (const char16_t *other : {u"position", u"", u"Positio", u"Positionn", u"Позиция", u"PositionPositionPositionPositionPosition"}) {
        EXPECT_EQ(findEstimateElementKind(other), nullptr);
        EXPECT_EQ(findEstimateElementKind(QString::fromUtf16(other).toStdString()), nullptr);
        EXPECT_EQ(estimateElementKind(EstimateElement::Position).Attributes->indexOf(QString::fromUtf16(other).toStdString()), -1);
    }
    // The first of a repeated name is found.
    EXPECT_EQ(makeNames({u"a", u"b", u"a"})->indexOf(std::string_view("a")), 0);
}

TEST(EstimateCatalogue, XmlNameCheck)
{
    // The XML 1.0 Name production: the middle dot and combining marks may follow a first character;
    // the micro sign, the ordinal indicators and the multiplication sign are no name characters.
    for (const char16_t *good : {u"a", u"Vid_Rab", u"_x", u"Value_PZ", u"a-b.c", u"Раздел", u"ns:x", u"a\u00B7b",
                                 u"e\u0301", u"a\u203Fb", u"\u00C0", u"\U00010000x", u"x\u00F8"})
        EXPECT_TRUE(isValidXmlName(QString::fromUtf16(good))) << QString::fromUtf16(good).toStdString();
    // Refused: names that start with a digit, hyphen, dot, middle dot or combining mark, and names
    // that contain a blank, a markup character or a sign outside the Name ranges.
    for (const char16_t *bad : {u"", u"1a", u"-a", u".a", u"a b", u"a<b", u"a\"", u"a&b", u"a/b", u"\u00B5", u"\u00AA",
                                u"\u00BA", u"\u00B7a", u"\u0301", u"a\u00D7", u"a\u00F7", u"\u2160\u037E"})
        EXPECT_FALSE(isValidXmlName(QString::fromUtf16(bad))) << QString::fromUtf16(bad).toStdString();
}
