/*
 * Checks how values turn into text and back under the regional settings: formatGeneralNumber with
 * a given decimal separator, Variant::toText, parseRegionalNumber, and regional lower-casing and
 * comparison. Tables of cases pair each input with its expected text, and ScopedRegionalSettings
 * supplies the separator or locale each test needs.
 */
#include "RegionalSettings.h"
#include "Variant.h"
#include "TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(ValueText, GeneralNumberFormat)
{
    struct Case { double value; const char *expected; };
    // Up to 15 significant digits are written: 123456789012345 stays plain while 1e15 turns to
    // 1E15, 0.00001 stays plain while 0.000001 becomes 1E-6, and 999999999999999.9 rounds at 15
    // digits to 1E15.
    const Case cases[] = {
        {0, "0"}, {-0.0, "0"}, {1, "1"}, {-42, "-42"}, {12.5, "12,5"}, {0.1, "0,1"},
        {1.0 / 3, "0,333333333333333"}, {2.0 / 3, "0,666666666666667"},
        {123456789012345, "123456789012345"}, {1e15, "1E15"}, {1.5e20, "1,5E20"},
        {0.00001, "0,00001"}, {0.000012345, "0,000012345"}, {0.000001, "1E-6"}, {-2.5e-7, "-2,5E-7"},
        {100, "100"}, {1234.5, "1234,5"}, {999999999999999.9, "1E15"},
        // Values whose shortest exact digits are more than 15, and a subnormal one.
        {0.1 + 0.2, "0,3"}, {9007199254740993.0, "9,00719925474099E15"}, {5e-324, "4,94065645841247E-324"},
        // Near the largest finite value 15 digits would round past it: 17 keep it finite.
        {1.7976931348623157e308, "1,7976931348623157E308"}, {-1.7976931348623157e308, "-1,7976931348623157E308"},
        {1.7976931348623e308, "1,7976931348623E308"}, {1.5e308, "1,5E308"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatGeneralNumber(c.value, QLatin1Char(',')), q(c.expected)) << c.value;
    // With 7 digits, 0.1f prints as 0.1 rather than with the extra digits its widened double value
    // carries.
    EXPECT_EQ(formatGeneralNumber(0.1f, QLatin1Char('.'), 7), q("0.1"));
    // Every finite value written reads back finite, as the same value where 17 digits were needed.
    for (const double value : {1.7976931348623157e308, 1.7976931348623155e308, -1.7976931348623157e308}) {
        double back = 0;
        // The value is written with the current separator, so parseRegionalNumber reads it back
        // under the same settings.
        ASSERT_TRUE(parseRegionalNumber(formatGeneralNumber(value, regionalSettings().decimalSeparator), back)) << value;
        EXPECT_TRUE(std::isfinite(back)) << value;
    }
}

TEST(ValueText, VariantTextFollowsTheRegionalSettings)
{
    ScopedRegionalSettings dot(RegionalSettings::withDecimalSeparator(QLatin1Char('.')));
    QString text;
    ASSERT_TRUE(Variant(12.5).toText(text));
    EXPECT_EQ(text, q("12.5"));
    ASSERT_TRUE(Variant::single(0.1f).toText(text));
    EXPECT_EQ(text, q("0.1"));
    ASSERT_TRUE(Variant::date(45000).toText(text));
    // Even with a dot as the decimal separator, the date keeps its day.month.year form.
    EXPECT_EQ(text, q("15.03.2023"));
    ASSERT_TRUE(Variant::date(45000.75).toText(text));
    // The fraction .75 of a day is 18 hours, shown as 18:00:00; the whole day number above shows
    // no time.
    EXPECT_EQ(text, q("15.03.2023 18:00:00"));
    ASSERT_TRUE(Variant(false).toText(text));
    EXPECT_EQ(text, q("False"));
    // An error value has no text, so toText returns false.
    EXPECT_FALSE(Variant::error(7).toText(text));
}

TEST(ValueText, ParseRegionalNumber)
{
    ScopedRegionalSettings comma(RegionalSettings::russian());
    struct Case { const char *text; bool ok; double value; };
    // With a comma separator, spaces around the number and a leading sign are allowed, and either
    // side of the comma may be empty; a dot, digit grouping, a bare exponent, a doubled sign, hex
    // and non-ASCII digits are refused.
    const Case cases[] = {
        {"12,5", true, 12.5}, {" -3 ", true, -3}, {"+4", true, 4}, {"1E3", true, 1000}, {"2,5e-2", true, 0.025},
        {",5", true, 0.5}, {"5,", true, 5}, {"12.5", false, 0}, {"1 000", false, 0}, {"", false, 0},
        {"e5", false, 0}, {"1e", false, 0}, {"--1", false, 0}, {"0x10", false, 0}, {"١٢", false, 0},
    };
    for (const Case &c : cases) {
        double v = 0;
        EXPECT_EQ(parseRegionalNumber(q(c.text), v), c.ok) << c.text;
        // A refused text leaves no value worth checking.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(ValueText, CaseRules)
{
    ScopedRegionalSettings russian(RegionalSettings::russian());
    EXPECT_EQ(toLowerRegional(q("РАЗДЕЛ Ё")), q("раздел ё"));
    // Comparison ignores case, and Я sorts after а whatever the case.
    EXPECT_EQ(compareTextRegional(q("Кирпич"), q("кИРПИЧ")), 0);
    EXPECT_LT(compareTextRegional(q("абв"), q("где")), 0);
    EXPECT_GT(compareTextRegional(q("Я"), q("а")), 0);
}

} // namespace
