/*
 * The number conversions parse the cleaned text that VarToCleanStr makes from a value's regional
 * text form, unless the value already holds a number of a matching kind. The character-set helpers
 * walk a string against a TCharSet, and ReplaceChars and the trims hand back the input itself
 * where nothing changes. The cleaning sets and the busy-cursor hook are function-local statics
 * made on first use; the hook is one process-wide function that setWaitCursorHook replaces and
 * both wait-cursor calls invoke.
 */
#include "CommonUtils.h"

#include "Exception.h"
#include "RegionalSettings.h"

#include <QUuid>
#include <cmath>

namespace {

const TCharSet &replacedBySpace()
{
    static const TCharSet set{u'?', 160};
    return set;
}

const TCharSet &trimmedByClean()
{
    static const TCharSet set{10, 13, u' ', u'?', 160};
    return set;
}

WaitCursorHook &waitCursorHook()
{
    // A function-local static: the hook exists on first use, whatever order static objects are
    // built in.
    static WaitCursorHook hook;
    return hook;
}

} // namespace

QString VarToCleanStr(const Variant &value, bool trimLeft, bool trimRight, const RegionalSettings &regional)
{
    QString text;
    if (!value.toText(text, regional))
        return QString();
    text = ReplaceChars(text, replacedBySpace(), QLatin1Char(' '));
    // Both ends in one cut: a text spaced at both ends (as captions are) is copied once.
    const TCharSet &trimmed = trimmedByClean();
    qsizetype b = 0, e = text.size();
    // at(), not []: the text still shares the value's characters, and [] would copy them.
    while (trimLeft && b < e && trimmed.contains(text.at(b)))
        ++b;
    while (trimRight && e > b && trimmed.contains(text.at(e - 1)))
        --e;
    // Example: " ?ab\n" with both trims is "  ab\n" after the replacement, then b = 2 and e = 4
    // give "ab"; when nothing is cut the text itself is returned, still sharing its characters.
    return b == 0 && e == text.size() ? text : text.mid(b, e - b);
}

double VarToFloatDef(const Variant &value, double defaultValue, const RegionalSettings &regional)
{
    switch (value.kind()) {
    case Variant::Kind::Single:
    case Variant::Kind::Double:
        return value.asDouble();
    case Variant::Kind::Currency:
        // Currency holds an integer of ten-thousandths: 12345 gives 1.2345.
        return double(value.asInt64()) / 10000.0;
    default:
        break;
    }
    QString text = VarToCleanStr(value, true, true, regional);
    const QChar separator = regional.decimalSeparator;
    // Only the first "." and the first "," become the separator: with separator "." the text "1
    // 234,5" becomes "1 234.5", and removing spaces gives "1234.5".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text[dot] = separator;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = separator;
    text.remove(QLatin1Char(' '));
    double result = 0;
    // A text that parseRegionalNumber rejects gives defaultValue.
    return parseRegionalNumber(text, result, separator) ? result : defaultValue;
}

std::int64_t VarToInt64Def(const Variant &value, std::int32_t defaultValue)
{
    if (value.isInteger())
        return value.asInt64();
    std::int64_t result = 0;
    return parseInt64(VarToCleanStr(value, true, true), result) ? result : defaultValue;
}

bool IsAssignedDispatch(const Variant &value)
{
    return value.kind() == Variant::Kind::Dispatch && value.asDispatch() != nullptr;
}

QString ReplaceChars(const QString &text, const TCharSet &chars, QChar newChar)
{
    QString out = text;
    QChar *d = nullptr;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // std::as_const keeps the read from detaching; out shares text's characters until the
        // first replacement, so an unchanged text is returned without a copy.
        if (chars.contains(std::as_const(out)[i])) {
            if (!d)
                d = out.data(); // detach only when something changes
            d[i] = newChar;
        }
    }
    return out;
}

QString DeleteChars(const QString &text, const TCharSet &chars)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!chars.contains(c))
            out += c;
    return out;
}

QString KeepChars(const QString &text, const TCharSet &chars)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (chars.contains(c))
            out += c;
    return out;
}

namespace {

// Where text starts and ends without the characters in chars at its ends.
qsizetype trimmedStart(QStringView text, const TCharSet &chars)
{
    qsizetype b = 0;
    while (b < text.size() && chars.contains(text[b]))
        ++b;
    return b;
}

qsizetype trimmedEnd(QStringView text, const TCharSet &chars)
{
    qsizetype e = text.size();
    while (e > 0 && chars.contains(text[e - 1]))
        --e;
    return e;
}

} // namespace

QString TrimLeftChars(const QString &text, const TCharSet &chars)
{
    const qsizetype b = trimmedStart(text, chars);
    return b == 0 ? text : text.mid(b);
}

QString TrimRightChars(const QString &text, const TCharSet &chars)
{
    const qsizetype e = trimmedEnd(text, chars);
    return e == text.size() ? text : text.left(e);
}

void TrimCharsInPlace(QString &text, const TCharSet &chars)
{
    // The end is cut first, so the start scan and the shift that remove makes cover only what is
    // kept; an all-trimmed text is already empty when the start is scanned.
    text.truncate(trimmedEnd(text, chars));
    text.remove(0, trimmedStart(text, chars));
}

QString PadLeft(const QString &text, int minLength, QChar fillChar)
{
    QString out = trimmedControlsAndSpaces(text);
    // Example: PadLeft(" 7 ", 3, '0') trims to "7" and prepends two zeros, giving "007"; a text of
    // minLength or longer is not shortened.
    if (out.size() < minLength)
        out.prepend(QString(minLength - out.size(), fillChar));
    return out;
}

QString CollapseDoubledChar(const QString &text, QChar ch)
{
    const QString trimmed = trimmedControlsAndSpaces(text);
    QString out;
    out.reserve(trimmed.size());
    for (QChar c : trimmed)
        if (!(c == ch && !out.isEmpty() && out.back() == ch))
            out += c;
    return out;
}

QString CollapseDoubledSpaces(const QString &text)
{
    return CollapseDoubledChar(text, QLatin1Char(' '));
}

QStringList SplitByChars(const QString &text, const TCharSet &chars)
{
    // Delimiters become line feeds and the text splits into lines: a break at the very end opens no
    // new line, and a carriage return before a line feed (a delimiter included) is one break.
    auto mapped = [&chars](QChar c) { return chars.contains(c) ? QChar(u'\n') : c; };
    QStringList lines;
    QString line;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = mapped(text[i]);
        const bool cr = c == QLatin1Char('\r');
        // Example with chars {';'}: "a;b;" gives "a" and "b", "a\r\nb" gives "a" and "b", and ";;"
        // gives two empty lines, as each break appends the line so far.
        if (cr || c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            open = false;
            // A carriage return followed by a line feed or a mapped delimiter is one break:
            // "a\r;b" gives "a" and "b".
            if (cr && i + 1 < text.size() && mapped(text[i + 1]) == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.append(line);
    return lines;
}

int SplitWithDelimiters(const QString &text, QStringList &parts, QStringList &delimiters,
                        QChar defaultDelimiter, const TCharSet &chars)
{
    parts.clear();
    delimiters.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (chars.contains(text[i])) {
            parts.append(text.mid(start, i - start));
            delimiters.append(QString(text[i]));
            start = i + 1;
        } else if (i == text.size() - 1) {
            parts.append(text.mid(start));
            delimiters.append(QString(defaultDelimiter));
        }
    }
    return int(parts.size());
}

QString JoinStrings(const QStringList &list, QChar delimiter)
{
    QString out;
    for (const QString &s : list) {
        out += s;
        out += delimiter;
    }
    // Removes the delimiter added after the last entry; a list of two empty texts joined with ','
    // gives ",".
    if (!out.isEmpty())
        out.chop(1);
    return out;
}

QString JoinLeadingStrings(const QStringList &list, QChar delimiter, int count)
{
    if (count == -1 || count > list.size())
        count = int(list.size());
    QString out;
    for (int i = 0; i < count; ++i) {
        out += list[i];
        if (i < count - 1 && delimiter.unicode() != 0)
            out += delimiter;
    }
    return out;
}

void EnsureStringCount(QStringList &list, int count)
{
    while (list.size() < count)
        list.append(QString());
}

double RoundToDigits(double value, std::uint8_t digits)
{
    // The scale is a 32-bit integer: 10^9 is the largest that fits.
    // The product is taken in extended precision so that a value stored just below a half (2.675 is
    // 2.67499999...) is not rounded up to it by the multiplication itself.
    static const long double powers[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L};
    // Digits above 9 round as 9.
    const long double p = powers[std::min<int>(digits, 9)];
    const long double b = (long double)value * p;
    const long double t = std::trunc(b);
    // Halves go up only for positive values: 2.675 to 2 digits gives b = 267.4999..., t = 267, so
    // 2.67; -1.25 to 1 digit gives b - t = -0.5, so -1.2.
    return double(b - t >= 0.5L ? (t + 1) / p : t / p);
}

std::int32_t RomanToInt(const QString &text)
{
    // Wide enough that no text can overflow it; the result saturates at the 32-bit range.
    std::int64_t result = 0;
    int previous = 0;
    // Read from right to left: a numeral less than the one to its right is subtracted, so "XIV"
    // gives 5, then 5 - 1 = 4, then 4 + 10 = 14; an empty text gives 0.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        int v = 0;
        switch (c) {
        case u'I': v = 1; break;
        case u'V': v = 5; break;
        case u'X': v = 10; break;
        case u'L': v = 50; break;
        case u'C': v = 100; break;
        case u'D': v = 500; break;
        case u'M': v = 1000; break;
        default:
            throw Exception(QStringLiteral("Invalid character: %1").arg(text[i]));
        }
        result = v < previous ? result - v : result + v;
        previous = v;
    }
    return std::int32_t(std::clamp<std::int64_t>(result, INT32_MIN, INT32_MAX));
}

QString NewGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString trimmedControlsAndSpaces(const QString &text)
{
    qsizetype b = 0, e = text.size();
    // Only codes up to 32 are cut: a no-break space (160) stays.
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

void setWaitCursorHook(WaitCursorHook hook)
{
    waitCursorHook() = std::move(hook);
}

void BeginWaitCursor(bool *flag)
{
    if (flag)
        *flag = true;
    // An empty std::function means no hook is installed; then only the flag changes.
    if (waitCursorHook())
        waitCursorHook()(true);
}

void EndWaitCursor(bool *flag)
{
    if (flag)
        *flag = false;
    if (waitCursorHook())
        waitCursorHook()(false);
}
