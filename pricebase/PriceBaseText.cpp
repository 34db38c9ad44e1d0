/*
 * Thin wrappers over the common text utilities, fixing the item normalisation, the zone separator
 * and the index and integer checks.
 */
#include "PriceBaseText.h"

#include "CommonUtils.h"
#include "Exception.h"
#include "PriceBaseMessages.h"
#include "RegionalSettings.h"

namespace PriceBaseText {

const TextNormalisation &ItemNormalisation()
{
    static const TextNormalisation rules{TCharSet().addRange(0, 17).addRange(20, 26).add(30).add(31).add(160),
                                          TCharSet{150, 173}};
    return rules;
}

Variant StoredText(QString text, bool normalise)
{
    return normalise ? NormalisedText(std::move(text), ItemNormalisation()) : Variant::ansiText(std::move(text));
}

QString Clean(const Variant &value, const RegionalSettings &regional)
{
    return VarToCleanStr(value, true, true, regional);
}

QStringList SplitZones(const QString &text)
{
    static const TCharSet space{u' '};
    return SplitByChars(text, space);
}

QString JoinZones(const QStringList &pieces)
{
    return JoinStrings(pieces, QLatin1Char(' '));
}

void CheckListIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw Exception(PriceBaseMessages::listIndexOutOfRange(index));
}

QString WithoutLeadingZeros(const QString &text)
{
    qsizetype i = 0;
    // Only '0' characters are stripped, so "000" gives an empty string, and a leading sign or
    // space stops the scan at once.
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    return text.mid(i);
}

bool ReadInteger(const QString &text, int &value)
{
    std::int64_t v = 0;
    // Text with surrounding whitespace is refused whatever parseInt64 would make of it; parsing
    // into 64 bits lets out-of-range values be refused, so "3000000000" returns false. value is
    // left unchanged on every failure.
    if (text.isEmpty() || text.trimmed() != text || !parseInt64(text, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int(v);
    return true;
}

}
