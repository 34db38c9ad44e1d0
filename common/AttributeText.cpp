#include "AttributeText.h"

#include "CommonUtils.h"
#include "RegionalSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool isTrimmed(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u' ' || c == u'?' || c == QChar(0xA0);
}

} // namespace

namespace {

// Whether a text value is its own attribute text, which most are.
bool isOwnAttributeText(const Variant &value)
{
    if (!value.isText())
        return false;
    const QString &text = value.asText();
    // One pass for both characters: the texts are short, a search for each costs more.
    const QStringView view(text);
    const auto cleaned = [](char16_t c) { return c == u'?' || c == 0xA0; };
    return text.isEmpty()
        || (!isTrimmed(text.front()) && !isTrimmed(text.back())
            && std::none_of(view.utf16(), view.utf16() + view.size(), cleaned));
}

} // namespace

QString AttributeText(const Variant &value)
{
    // Texts need no settings: they are not looked up for them.
    return isOwnAttributeText(value) ? value.asText() : AttributeText(value, regionalSettings());
}

QString AttributeText(const Variant &value, const RegionalSettings &regional)
{
    switch (value.kind()) {
    case Variant::Kind::Unassigned:
    case Variant::Kind::Null:
        return QString();
    case Variant::Kind::OleText:
    case Variant::Kind::AnsiText:
    case Variant::Kind::NativeText:
        if (isOwnAttributeText(value))
            return value.asText();
        break;
    default: {
        GeneralNumberText buffer;
        const QStringView number = NumberAttributeText(value, buffer, regional);
        if (!number.isNull())
            return number.toString();
        break;
    }
    }
    return VarToCleanStr(value, true, true, regional);
}

QStringView NumberAttributeText(const Variant &value, GeneralNumberText &text, const RegionalSettings &regional)
{
    auto integer = [&text](qint64 number) {
        char digits[24];
        const char *end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        std::copy(static_cast<const char *>(digits), end, text.begin());
        return QStringView(text.data(), end - digits);
    };
    if (value.kind() == Variant::Kind::Double) {
        const QChar separator = regional.decimalSeparator;
        const double number = value.asDouble();
        if (isTrimmed(separator) || !std::isfinite(number))
            return {};
        if (std::fabs(number) < 1e15 && number == std::trunc(number))
            return integer(static_cast<qint64>(number)); // 0 also for -0
        return formatGeneralNumber(number, separator, 15, text);
    }
    if (value.isInteger())
        return integer(value.asInt64());
    return {};
}

namespace {

bool isForbiddenControl(char16_t c)
{
    return c < 0x20 ? (c != 9 && c != 10 && c != 13) : (c == 0xFFFE || c == 0xFFFF);
}

} // namespace

bool HasForbiddenControls(QStringView text)
{
    return std::any_of(text.utf16(), text.utf16() + text.size(), isForbiddenControl);
}

QString WithoutForbiddenControls(QString text)
{
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype i = 0;
    while (i < text.size() && !isForbiddenControl(data[i]))
        ++i;
    if (i == text.size())
        return text;
    for (QChar *d = text.data(); i < text.size(); ++i)
        if (isForbiddenControl(d[i].unicode()))
            d[i] = QLatin1Char(' ');
    return text;
}

QStringView WrittenAttributeText(const Variant &value, QString &made, const RegionalSettings &regional)
{
    if (value.isText()) {
        const QString &text = value.asText();
        const auto plain = [](char16_t c) {
            return c < 0x100 ? c >= 0x20 && c != u'?' && c != 0xA0 : c < 0xFFFE;
        };
        // Looked at through a view: QString::utf16() copies a text made from a literal or raw data.
        const QStringView view(text);
        if (view.isEmpty()
            || (!isTrimmed(view.front()) && !isTrimmed(view.back())
                && std::all_of(view.utf16(), view.utf16() + view.size(), plain)))
            return view;
    }
    made = WithoutForbiddenControls(AttributeText(value, regional));
    return made;
}

namespace {

// Whether normalising text would leave it as it is: no character to replace or cut, no doubled
// space, not empty and not "-". Most texts read from files are such.
bool alreadyNormal(const QString &text, const TextNormalisation &rules)
{
    if (text.isEmpty() || text == QLatin1String("-") || text.front() == u' ' || text.back() == u' ')
        return false;
    // One look-up for every character below 256 that normalising replaces or cuts.
    static const TCharSet fixed = TCharSet().addRange(0, 31).add(u'?').add(0xA0);
    const TCharSet changed = fixed + rules.Spaced + rules.Dashes;
    char16_t previous = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Letters past Latin-1 (most of a text in Cyrillic) are normal as they are.
        if (changed.contains(c) || (c == u' ' && previous == u' '))
            return false;
        previous = c;
    }
    return true;
}

} // namespace

Variant NormalisedText(QString text, const TextNormalisation &rules)
{
    if (alreadyNormal(text, rules))
        return Variant(std::move(text));
    return NormalisedText(Variant::ansiText(std::move(text)), rules);
}

Variant NormalisedText(const Variant &value, const TextNormalisation &rules)
{
    static const TCharSet blanks{9, 32, 160};
    if (value.isText() && alreadyNormal(value.asText(), rules))
        return Variant(value.asText());
    QString text = VarToCleanStr(value, true, true);
    text = ReplaceChars(text, rules.Spaced, QLatin1Char(' '));
    text = ReplaceChars(text, rules.Dashes, QLatin1Char('-'));
    text = CollapseDoubledSpaces(trimmedControlsAndSpaces(text));
    text = TrimLeftChars(TrimRightChars(text, blanks), blanks);
    if (text.isEmpty() || text == QLatin1String("-"))
        return Variant();
    return Variant(std::move(text));
}
