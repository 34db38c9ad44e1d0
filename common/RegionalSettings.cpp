#include "RegionalSettings.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

RegionalSettings &current()
{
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
    s.decimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    s.caseLocale = system;
    if (system.language() == QLocale::Russian || system.language() == QLocale::C)
        s.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    else
        s.shortDateFormat = system.dateFormat(QLocale::ShortFormat);
    return s;
}

RegionalSettings RegionalSettings::russian()
{
    RegionalSettings s;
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

void setRegionalSettings(const RegionalSettings &settings)
{
    current() = settings;
}

ScopedRegionalSettings::ScopedRegionalSettings(const RegionalSettings &settings)
    : m_previous(regionalSettings())
{
    setRegionalSettings(settings);
}

ScopedRegionalSettings::~ScopedRegionalSettings()
{
    setRegionalSettings(m_previous);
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
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    const int r = collator->compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QString formatGeneralNumber(double value)
{
    return formatGeneralNumber(value, regionalSettings().decimalSeparator);
}

QString formatGeneralNumber(double value, QChar decimalSeparator, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    precision = std::clamp(precision, 1, 17);

    // Round to `precision` significant digits once; the digits and the decimal exponent follow from that.
    char buf[64];
    const auto printed = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific,
                                       precision - 1);
    *printed.ptr = 0;
    const char *e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    QByteArray digits;
    for (const char *p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    if (exponent >= 15 || exponent < -5) {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            out += decimalSeparator;
            out += QLatin1String(digits.mid(1));
        }
        out += QLatin1Char('E');
        out += QString::number(exponent);
    } else if (exponent < 0) {
        out += QLatin1Char('0');
        out += decimalSeparator;
        out += QString(-exponent - 1, QLatin1Char('0'));
        out += QLatin1String(digits);
    } else {
        const int intDigits = exponent + 1;
        if (digits.size() <= intDigits) {
            out += QLatin1String(digits);
            out += QString(intDigits - digits.size(), QLatin1Char('0'));
        } else {
            out += QLatin1String(digits.left(intDigits));
            out += decimalSeparator;
            out += QLatin1String(digits.mid(intDigits));
        }
    }
    return out;
}

bool parseRegionalNumber(QStringView text, double &out)
{
    text = trimmedBlanks(text);
    if (text.isEmpty() || text.size() > 400)
        return false;
    const QChar separator = regionalSettings().decimalSeparator;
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
    if (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qsizetype mantissaDigits = digitsAt(i);
    if (i < size && text[i] == separator) {
        buf[n++] = '.';
        ++i;
        mantissaDigits += digitsAt(i);
    }
    if (mantissaDigits == 0)
        return false;
    if (i < size && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        buf[n++] = 'e';
        ++i;
        if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            buf[n++] = char(text[i++].unicode());
        if (digitsAt(i) == 0)
            return false;
    }
    if (i != size)
        return false;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(buf, buf + n, value);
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
        if (c.unicode() > 127)
            return false;
        ascii.append(char(c.unicode()));
    }
    const char *b = ascii.constData(), *e = b + ascii.size();
    if (*b == '+')
        ++b;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(b, e, value);
    if (ec != std::errc() || ptr != e)
        return false;
    out = value;
    return true;
}

QString formatDate(double oleDate)
{
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3e6)
        return QString();
    const double days = std::trunc(oleDate);
    // Time of day in whole seconds; OLE dates before 1899-12-30 keep a positive fraction of the day.
    long long seconds = std::llround(std::fabs(oleDate - days) * 86400.0);
    long long dayOffset = (long long)days;
    if (seconds >= 86400) {
        seconds -= 86400;
        dayOffset += oleDate < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(dayOffset);
    QString text = date.toString(regionalSettings().shortDateFormat);
    if (seconds != 0)
        text += QLatin1Char(' ') + QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("H:mm:ss"));
    return text;
}
