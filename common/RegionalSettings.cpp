/*
 * Holds the process-wide regional settings and the text conversions that follow them. The settings
 * live in one function-local static built from the system locale on first use;
 * ScopedRegionalSettings overwrites it and restores it. Case changes and comparison go through
 * caseLocale. Numbers are written in the general format into a fixed buffer by way of
 * std::to_chars, and parsed by checking their shape and passing an ASCII copy to std::from_chars.
 * OLE serial dates are turned into text through QDate.
 */
#include "RegionalSettings.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

RegionalSettings &current()
{
    // This is built once, on the first call; afterwards it changes only through
    // ScopedRegionalSettings.
    static RegionalSettings settings = RegionalSettings::fromEnvironment();
    return settings;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

} // namespace

RegionalSettings RegionalSettings::fromEnvironment()
{
    const QLocale system = QLocale::system();
    RegionalSettings s;
    const QString point = system.decimalPoint();
    // Only the first character of the locale's decimal point is used, with '.' when it is empty.
    s.decimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    s.caseLocale = system;
    // Russian and the C locale both get the fixed "dd.MM.yyyy"; any other locale takes its own
    // short format.
    if (system.language() == QLocale::Russian || system.language() == QLocale::C)
        s.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    else
        s.shortDateFormat = system.dateFormat(QLocale::ShortFormat);
    return s;
}

RegionalSettings RegionalSettings::russian()
{
    RegionalSettings s;
    // Only the separator is set; every other field keeps its member default.
    s.decimalSeparator = QLatin1Char(',');
    return s;
}

RegionalSettings RegionalSettings::withDecimalSeparator(QChar separator)
{
    RegionalSettings s = russian();
    s.decimalSeparator = separator;
    return s;
}

const RegionalSettings &regionalSettings()
{
    return current();
}

ScopedRegionalSettings::ScopedRegionalSettings(const RegionalSettings &settings)
    : m_previous(current())
{
    // The previous value is copied before being overwritten. Nested scopes therefore restore in
    // reverse order as their destructors run.
    current() = settings;
}

ScopedRegionalSettings::~ScopedRegionalSettings()
{
    current() = m_previous;
}

QString toLowerRegional(const QString &text)
{
    return regionalSettings().caseLocale.toLower(text);
}

QString toUpperRegional(const QString &text)
{
    return regionalSettings().caseLocale.toUpper(text);
}

int compareTextRegional(const QString &a, const QString &b)
{
    // A collator is costly to make; keep one per thread for the locale in force.
    thread_local std::optional<QCollator> collator;
    const QLocale &locale = regionalSettings().caseLocale;
    // The collator is rebuilt whenever the locale in force differs from its own, for example
    // inside a ScopedRegionalSettings.
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    const int r = collator->compare(a, b);
    // The collator's result is narrowed to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QString formatGeneralNumber(double value)
{
    return formatGeneralNumber(value, regionalSettings().decimalSeparator);
}

QString formatGeneralNumber(double value, QChar decimalSeparator, int precision)
{
    GeneralNumberText text;
    return formatGeneralNumber(value, decimalSeparator, precision, text).toString();
}

QStringView formatGeneralNumber(double value, QChar decimalSeparator, int precision, GeneralNumberText &text)
{
    char16_t *const out = text.data();
    int n = 0;
    auto ascii = [&](const char *from) {
        for (; *from; ++from)
            out[n++] = char16_t(*from);
        return QStringView(out, n);
    };
    if (std::isnan(value))
        return ascii("NAN");
    if (std::isinf(value))
        return ascii(value > 0 ? "INF" : "-INF");
    // Negative zero compares equal to 0, so it is also written as "0".
    if (value == 0)
        return ascii("0");
    precision = std::clamp(precision, 1, 17);

    // Round to `precision` significant digits once; the digits and the decimal exponent follow from that.
    // Numbers are written for every cell shown or exported, so the text is put together in one buffer.
    // The shortest digits that read back as the value are cheap to find; when there are at most 15 of
    // them they are also the value rounded to `precision` (<= 15) digits, since a normal double lies
    // closer to them than half a step of 15 significant digits.
    char buf[64];
    // This gives the shortest text that reads back as the value. For 123.45 it is "1.2345e+02",
    // where the 6 characters before 'e' minus the point give 5 digits.
    auto printed = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific);
    const char *e = std::find(buf, printed.ptr, 'e');
    const long shortestDigits = (e - buf) - (e - buf > 1 ? 1 : 0); // without the point
    // For 1/3 the shortest text has 16 digits, more than 15, so it is printed again with precision
    // - 1 decimals, giving 15 digits. Subnormal values are always printed again.
    if (precision > 15 || shortestDigits > precision || !std::isnormal(value))
        printed = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, precision - 1);
    *printed.ptr = 0;
    // Near the largest finite value, rounding may carry past it: such text would read back as
    // infinity. Those few values get 17 digits, which always read back as the value itself.
    if (precision < 17 && std::fabs(value) > 1e308) {
        double back = 0;
        const auto read = std::from_chars(buf, printed.ptr, back);
        // Rounded to 15 digits, the largest double becomes 1.79769313486232e308, which lies above
        // it. from_chars then reports out of range, and the value is printed again with 17 digits.
        if (read.ec != std::errc() || std::isinf(back)) {
            printed = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 16);
            *printed.ptr = 0;
        }
    }
    // 'e' is looked up again because the buffer may have been rewritten; atoi accepts the sign, as
    // in "+02".
    e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    char digits[24];
    int digitCount = 0;
    for (const char *p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            digits[digitCount++] = *p;
    // Trailing zeros are dropped but one digit always stays: "2.50000e+00" leaves "25".
    while (digitCount > 1 && digits[digitCount - 1] == '0')
        --digitCount;

    auto put = [&](const char *from, int count) {
        for (int i = 0; i < count; ++i)
            out[n++] = char16_t(from[i]);
    };
    auto zeros = [&](int count) {
        for (int i = 0; i < count; ++i)
            out[n++] = u'0';
    };
    if (value < 0)
        out[n++] = u'-';
    // The scientific form covers exponents from 15 up and below -5. With ',' as separator, 1.5e20
    // gives "1,5E20", 1e15 gives "1E15", and 0.00001 (exponent -5) stays fixed as "0,00001".
    if (exponent >= 15 || exponent < -5) {
        out[n++] = char16_t(digits[0]);
        if (digitCount > 1) {
            out[n++] = decimalSeparator.unicode();
            put(digits + 1, digitCount - 1);
        }
        out[n++] = u'E';
        char exponentText[8];
        const auto end = std::to_chars(exponentText, exponentText + sizeof exponentText, exponent).ptr;
        put(exponentText, int(end - exponentText));
    } else if (exponent < 0) {
        out[n++] = u'0';
        out[n++] = decimalSeparator.unicode();
        // For 0.0025 the digits are "25" and the exponent is -3, so 2 zeros follow "0," and the
        // result is "0,0025".
        zeros(-exponent - 1);
        put(digits, digitCount);
    } else {
        const int intDigits = exponent + 1;
        // For 1200 the digits are "12" with exponent 3, so 2 zeros are padded. For 1234.5 the
        // digits are "12345", so 4 integer digits are followed by the separator: "1234,5".
        if (digitCount <= intDigits) {
            put(digits, digitCount);
            zeros(intDigits - digitCount);
        } else {
            put(digits, intDigits);
            out[n++] = decimalSeparator.unicode();
            put(digits + intDigits, digitCount - intDigits);
        }
    }
    return QStringView(out, n);
}

bool parseRegionalNumber(QStringView text, double &out, QChar separator)
{
    text = trimmedBlanks(text);
    // Each character of text adds at most one character to buf, so the 400 limit keeps buf[401]
    // from overflowing.
    if (text.isEmpty() || text.size() > 400)
        return false;
    // Validate the shape [sign] digits [sep digits] [e [sign] digits] and hand an ASCII copy to from_chars,
    // which ignores the C locale.
    char buf[401];
    qsizetype n = 0, i = 0;
    const qsizetype size = text.size();
    auto digitsAt = [&](qsizetype &pos) {
        qsizetype start = pos;
        while (pos < size && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9'))
            buf[n++] = char(text[pos++].unicode());
        return pos - start;
    };
    bool negative = false;
    // The sign is kept apart and applied at the end, since from_chars does not accept '+'.
    if (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qsizetype mantissaDigits = digitsAt(i);
    // Only the given separator starts a fraction. With ',' as separator, "1,5" becomes "1.5" and
    // ",5" and "5," are accepted, while "1.5" stops at '.' and fails the end check.
    if (i < size && text[i] == separator) {
        buf[n++] = '.';
        ++i;
        mantissaDigits += digitsAt(i);
    }
    // Text with no mantissa digits, such as "-" or ",", is not a number.
    if (mantissaDigits == 0)
        return false;
    if (i < size && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        buf[n++] = 'e';
        ++i;
        if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            buf[n++] = char(text[i++].unicode());
        // An exponent must have digits, so "1e" and "1e+" fail.
        if (digitsAt(i) == 0)
            return false;
    }
    if (i != size)
        return false;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(buf, buf + n, value);
    // An out-of-range value such as "1e400" makes from_chars report an error, and the parse fails.
    if (ec != std::errc() || ptr != buf + n)
        return false;
    out = negative ? -value : value;
    return true;
}

bool parseInt64(QStringView text, std::int64_t &out)
{
    text = trimmedBlanks(text);
    if (text.isEmpty() || text.size() > 40)
        return false;
    QByteArray ascii;
    for (QChar c : text) {
        // Only ASCII is accepted, so digits from other scripts fail here.
        if (c.unicode() > 127)
            return false;
        ascii.append(char(c.unicode()));
    }
    const char *b = ascii.constData(), *e = b + ascii.size();
    if (*b == '+')
        ++b;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(b, e, value);
    // A value beyond the range of int64 makes from_chars report an error, and the parse fails.
    if (ec != std::errc() || ptr != e)
        return false;
    out = value;
    return true;
}

QString formatDate(double oleDate, const RegionalSettings &regional)
{
    // Values that are not finite, or beyond 3e6 days, give an empty string.
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3e6)
        return QString();
    const double days = std::trunc(oleDate);
    // Time of day in whole seconds; OLE dates before 1899-12-30 keep a positive fraction of the day.
    long long seconds = std::llround(std::fabs(oleDate - days) * 86400.0);
    long long dayOffset = (long long)days;
    // Rounding can reach a full day, as with 0.9999999. That value becomes midnight of the next
    // day, or of the day before for a negative serial.
    if (seconds >= 86400) {
        seconds -= 86400;
        dayOffset += oleDate < 0 ? -1 : 1;
    }
    // Serial 0 is 1899-12-30, so 2.5 gives 1900-01-01 12:00:00.
    const QDate date = QDate(1899, 12, 30).addDays(dayOffset);
    QString text = date.toString(regional.shortDateFormat);
    if (seconds != 0)
        text += QLatin1Char(' ') + QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("H:mm:ss"));
    return text;
}
