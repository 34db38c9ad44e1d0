/*
 * Checks the shared string, number and Variant helpers under Russian regional settings, which the
 * fixture installs for each test, so the decimal separator is a comma unless a test scopes
 * another. Most tests are tables of inputs and expected outputs run through one helper, with
 * describe() naming the failing Variant in the message. They cover converting Variants to text and
 * numbers, character-set filtering, trimming and splitting, joining, padding, rounding, Roman
 * numerals, GUID strings and the wait-cursor hook.
 */
#include "CommonUtils.h"
#include "Exception.h"
#include "RegionalSettings.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The no-break space is expected to be trimmed like a plain space and to be ignored inside
// numbers.
const QChar nbsp(0x00A0);


class CommonUtils : public ::testing::Test
{
protected:
    // Built with each fixture, so every TEST_F below runs under Russian settings.
    ScopedRegionalSettings regional{RegionalSettings::russian()};
};

TEST_F(CommonUtils, VarToCleanStrReplacesAndTrims)
{
    struct Case { Variant value; bool left, right; QString expected; };
    // Question marks are trimmed at the ends and become a space inside the text. Numbers use the
    // regional comma, true becomes "True", and errors and dispatch objects become empty. A
    // currency value is scaled by 10000, so 123456 gives "12,3456".
    const Case cases[] = {
        {Variant(), true, true, QString()},
        {Variant::null(), true, true, QString()},
        {Variant(q(" ?abc? ")), true, true, q("abc")},
        {Variant(q("a?b")), true, true, q("a b")},
        {Variant(q("\r\nab\r\n")), true, false, q("ab\r\n")},
        {Variant(q("\r\nab\r\n")), false, true, q("\r\nab")},
        {Variant(QString(nbsp) + q("x") + nbsp), true, true, q("x")},
        {Variant::oleText(q("  x  ")), false, false, q("  x  ")},
        {Variant(12.5), true, true, q("12,5")},
        {Variant(42), true, true, q("42")},
        {Variant(true), true, true, q("True")},
        {Variant::error(42), true, true, QString()},
        {Variant::dispatch(std::make_shared<DispatchObject>()), true, true, QString()},
        {Variant::currencyScaled(123456), true, true, q("12,3456")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VarToCleanStr(c.value, c.left, c.right), c.expected) << qPrintable(describe(c.value));
}

TEST_F(CommonUtils, VarToFloatDefAcceptsBothSeparatorsAndSpaces)
{
    struct Case { Variant value; double expected; };
    // Both comma and dot are read as the decimal point, and spaces and no-break spaces are
    // dropped. A dot used with a comma fails: "1.234,5" gives the default -1. Empty text, null and
    // dates also give the default, while exponents such as "1E3" are read.
    const Case cases[] = {
        {Variant(q("1 234,50")), 1234.5},
        {Variant(q("12.5")), 12.5},
        {Variant(q("12,5")), 12.5},
        {Variant(q(" -3 ")), -3},
        {Variant(QString(q("1")) + nbsp + q("000")), 1000},
        {Variant(q("1.234,5")), -1},
        {Variant(q("abc")), -1},
        {Variant(q("")), -1},
        {Variant::null(), -1},
        {Variant(), -1},
        {Variant::currencyScaled(123456), 12.3456},
        {Variant::single(0.5f), 0.5},
        {Variant(7), 7},
        {Variant(q("1E3")), 1000},
        {Variant::date(45000), -1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(VarToFloatDef(c.value, -1), c.expected) << qPrintable(describe(c.value));
}

TEST_F(CommonUtils, VarToFloatDefFollowsTheRegionalSeparator)
{
    // With a dot as the regional separator, a lone comma is still a decimal point, yet "1,234.5"
    // is rejected rather than read as a group separator.
    ScopedRegionalSettings dot(RegionalSettings::withDecimalSeparator(QLatin1Char('.')));
    EXPECT_DOUBLE_EQ(VarToFloatDef(Variant(q("1 234,5")), -1), 1234.5);
    EXPECT_DOUBLE_EQ(VarToFloatDef(Variant(q("2.25")), -1), 2.25);
    EXPECT_DOUBLE_EQ(VarToFloatDef(Variant(q("1,234.5")), -1), -1);
}

TEST_F(CommonUtils, VarToInt64Def)
{
    struct Case { Variant value; std::int64_t expected; };
    // Unlike VarToFloatDef, inner spaces are not dropped: "4 2" gives the default. One past
    // INT64_MAX and a fractional double also give the default, while 5.0 and an unsigned 32-bit
    // value above INT32_MAX convert.
    const Case cases[] = {
        {Variant(q("42")), 42},
        {Variant(q(" 42 ")), 42},
        {Variant(q("4 2")), -7},
        {Variant(q("-17")), -17},
        {Variant(q("9223372036854775807")), INT64_MAX},
        {Variant(q("9223372036854775808")), -7},
        {Variant(5.0), 5},
        {Variant(2.5), -7},
        {Variant::integer(Variant::Kind::UInt32, 4000000000LL), 4000000000LL},
        {Variant::null(), -7},
        {Variant(q("abc")), -7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VarToInt64Def(c.value, -7), c.expected) << qPrintable(describe(c.value));
}

TEST_F(CommonUtils, IsAssignedDispatch)
{
    EXPECT_TRUE(IsAssignedDispatch(Variant::dispatch(std::make_shared<DispatchObject>())));
    EXPECT_FALSE(IsAssignedDispatch(Variant::dispatch(nullptr)));
    EXPECT_FALSE(IsAssignedDispatch(Variant(false)));
    EXPECT_FALSE(IsAssignedDispatch(Variant()));
}

TEST_F(CommonUtils, CharacterSetRoutinesIgnoreCharactersAbove255)
{
    // A character above 255 is never a member, so Я survives every filter and stops every trim.
    const TCharSet set{u'a', u'-'};
    const QString text = q("a-Яa");
    EXPECT_EQ(ReplaceChars(text, set, QLatin1Char('_')), q("__Я_"));
    EXPECT_EQ(DeleteChars(text, set), q("Я"));
    EXPECT_EQ(KeepChars(text, set), q("a-a"));
    EXPECT_EQ(TrimLeftChars(text, set), q("Яa"));
    EXPECT_EQ(TrimRightChars(text, set), q("a-Я"));
    EXPECT_EQ(TrimLeftChars(q("aaa"), set), QString());
    // Trimming in place must equal trimming the right side and then the left, including the cases
    // where everything is trimmed and where the text is empty.
    for (const char *both : {"a-Яa", "aaa", "Я", ""}) {
        QString trimmed = q(both);
        TrimCharsInPlace(trimmed, set);
        EXPECT_EQ(trimmed, TrimLeftChars(TrimRightChars(q(both), set), set)) << both;
    }
    // Adding a code point above 255 leaves the set without it.
    EXPECT_FALSE(TCharSet{}.add(0x42F).contains(QChar(0x42F)));
    EXPECT_FALSE(TCharSet{u'/'}.contains(QChar(0x012F))); // same low byte, different character
}

TEST_F(CommonUtils, PadLeftAndCollapse)
{
    // Whitespace, including tabs and line breaks, is trimmed before padding, and a longer value is
    // never cut: "1234" stays as it is.
    EXPECT_EQ(PadLeft(q(" 7 "), 3, QLatin1Char('0')), q("007"));
    EXPECT_EQ(PadLeft(q("1234"), 3, QLatin1Char('0')), q("1234"));
    EXPECT_EQ(PadLeft(q(""), 2, QLatin1Char('0')), q("00"));
    EXPECT_EQ(PadLeft(q("\t5\r\n"), 2, QLatin1Char('0')), q("05"));
    // Runs of spaces collapse to one and the ends are trimmed, so text of spaces alone gives an
    // empty string.
    EXPECT_EQ(CollapseDoubledSpaces(q("  a   b ")), q("a b"));
    EXPECT_EQ(CollapseDoubledSpaces(q("   ")), QString());
    EXPECT_EQ(CollapseDoubledChar(q("1..2...3"), QLatin1Char('.')), q("1.2.3"));
}

TEST_F(CommonUtils, SplitByChars)
{
    const TCharSet space{u' '};
    // Adjacent delimiters give an empty part, a trailing delimiter adds no part, and a lone space
    // gives one empty part. With an empty set the text splits on line breaks, where CR LF counts
    // once.
    EXPECT_EQ(SplitByChars(q("a  b"), space), (QStringList{q("a"), q(""), q("b")}));
    EXPECT_EQ(SplitByChars(q("a b "), space), (QStringList{q("a"), q("b")}));
    EXPECT_EQ(SplitByChars(q(""), space), QStringList());
    EXPECT_EQ(SplitByChars(q("a\r\nb\nc"), TCharSet{}), (QStringList{q("a"), q("b"), q("c")}));
    EXPECT_EQ(SplitByChars(q(" "), space), QStringList{QString()});
    EXPECT_EQ(SplitByChars(q("1;2,3"), TCharSet{u';', u','}), (QStringList{q("1"), q("2"), q("3")}));
    // A carriage return and the delimiter after it are one break, as a carriage return and a line feed are.
    EXPECT_EQ(SplitByChars(q("01\r-02"), TCharSet{u'-'}), (QStringList{q("01"), q("02")}));
    // CR LF is one break here and the '-' a second one, hence the empty middle part.
    EXPECT_EQ(SplitByChars(q("01\r\n-02"), TCharSet{u'-'}), (QStringList{q("01"), q(""), q("02")}));
    EXPECT_EQ(SplitByChars(q("01\r"), TCharSet{u'\r'}), QStringList{q("01")});
}

TEST_F(CommonUtils, SplitWithDelimiters)
{
    // parts starts non-empty to show that it is cleared. Each part is paired with the delimiter
    // after it, and the filler '#' appears only when the text does not end in a delimiter. The
    // return value is the part count.
    QStringList parts{q("old")}, delimiters;
    EXPECT_EQ(SplitWithDelimiters(q("12-3.4"), parts, delimiters, QLatin1Char('#'), TCharSet{u'-', u'.'}), 3);
    EXPECT_EQ(parts, (QStringList{q("12"), q("3"), q("4")}));
    EXPECT_EQ(delimiters, (QStringList{q("-"), q("."), q("#")}));

    EXPECT_EQ(SplitWithDelimiters(q("1..2."), parts, delimiters, QLatin1Char('#'), TCharSet{u'.'}), 3);
    EXPECT_EQ(parts, (QStringList{q("1"), q(""), q("2")}));
    EXPECT_EQ(delimiters, (QStringList{q("."), q("."), q(".")}));

    // Empty input returns 0 and clears both lists.
    EXPECT_EQ(SplitWithDelimiters(q(""), parts, delimiters, QLatin1Char('#'), TCharSet{u'.'}), 0);
    EXPECT_TRUE(parts.isEmpty());
    EXPECT_TRUE(delimiters.isEmpty());
}

TEST_F(CommonUtils, Joining)
{
    EXPECT_EQ(JoinStrings({q("a"), q("b")}, QLatin1Char(',')), q("a,b"));
    EXPECT_EQ(JoinStrings({}, QLatin1Char(',')), QString());
    // The count limits how many leading items are joined: -1 or a count past the end takes them
    // all, and 0 gives an empty string. A null QChar joins the items with nothing between them.
    EXPECT_EQ(JoinLeadingStrings({q("a"), q("b"), q("c")}, QLatin1Char('-'), 2), q("a-b"));
    EXPECT_EQ(JoinLeadingStrings({q("a"), q("b"), q("c")}, QChar(0), -1), q("abc"));
    EXPECT_EQ(JoinLeadingStrings({q("a"), q("b")}, QLatin1Char('-'), 9), q("a-b"));
    EXPECT_EQ(JoinLeadingStrings({q("a")}, QLatin1Char('-'), 0), QString());

    QStringList list{q("x")};
    // The list is only ever grown, padded with empty strings, and never shrunk.
    EnsureStringCount(list, 3);
    EXPECT_EQ(list, (QStringList{q("x"), q(""), q("")}));
    EnsureStringCount(list, 1);
    EXPECT_EQ(list.size(), 3);
}

TEST_F(CommonUtils, RoundToDigits)
{
    struct Case { double value; int digits; double expected; };
    // 0.125 and 1.5 round up at the half, while 2.675 gives 2.67 because that double lies just
    // below 2.675.
    const Case cases[] = {
        {2.344, 2, 2.34}, {2.3451, 2, 2.35}, {7, 0, 7}, {0.125, 2, 0.13}, {2.675, 2, 2.67},
        {-2.678, 2, -2.67}, {1.5, 0, 2}, {123.456789, 9, 123.456789}, {1e12 + 0.5, 0, 1e12 + 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundToDigits(c.value, std::uint8_t(c.digits)), c.expected) << c.value << " " << c.digits;
}

TEST_F(CommonUtils, RomanToInt)
{
    // Letters are read case-insensitively, subtractive pairs are honoured, non-canonical forms
    // such as IIII and IC are accepted, and empty text gives 0. Any other character throws an
    // exception that names it, including a Cyrillic look-alike.
    EXPECT_EQ(RomanToInt(q("mcmxcix")), 1999);
    EXPECT_EQ(RomanToInt(q("XIV")), 14);
    EXPECT_EQ(RomanToInt(q("IIII")), 4);
    EXPECT_EQ(RomanToInt(q("IC")), 99);
    EXPECT_EQ(RomanToInt(q("")), 0);
    try {
        RomanToInt(q("XA"));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), q("Invalid character: A"));
    }
    EXPECT_THROW(RomanToInt(q("Х")), Exception); // Cyrillic Ha is not a numeral
}

TEST_F(CommonUtils, NewGUIDString)
{
    // Two calls must differ, and each result is uppercase hex in 8-4-4-4-12 groups inside braces.
    const QString a = NewGUIDString(), b = NewGUIDString();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QRegularExpression(q("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(a).hasMatch()) << qPrintable(a);
}

TEST_F(CommonUtils, WaitCursorSetsTheFlagAndCallsTheHook)
{
    // The hook gets true on begin and false on end, and the flag pointer may be null. After the
    // hook is cleared, EndWaitCursor no longer reaches it, so only three calls are recorded.
    QList<bool> calls;
    setWaitCursorHook([&](bool busy) { calls.append(busy); });
    bool flag = false;
    BeginWaitCursor(&flag);
    EXPECT_TRUE(flag);
    EndWaitCursor(&flag);
    EXPECT_FALSE(flag);
    BeginWaitCursor(nullptr);
    setWaitCursorHook({});
    EndWaitCursor(nullptr);
    EXPECT_EQ(calls, (QList<bool>{true, false, true}));
}

} // namespace
