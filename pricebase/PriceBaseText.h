#pragma once

#include "AttributeText.h"
#include "Variant.h"

#include <QString>
#include <QStringList>

// Text helpers of the price-base items.
namespace PriceBaseText {

// The text normalisation of the values items store: controls 0-17, 20-26, 30, 31 and the no-break
// space become spaces (18, 19 and 27-29 stay); the two 8-bit dash codes become a plain hyphen.
const TextNormalisation &ItemNormalisation();
// A text read from a file as an item stores it: of the 8-bit kind, normalised unless on a detail.
Variant StoredText(QString text, bool normalise);
// The cleaned text of a value under regional (the process's settings by default), both ends trimmed.
QString Clean(const Variant &value, const RegionalSettings &regional = regionalSettings());
// A zone list text split at single spaces.
QStringList SplitZones(const QString &text);
// The pieces joined with single spaces.
QString JoinZones(const QStringList &pieces);
// Throws the list index error unless 0 <= index < count.
void CheckListIndex(int index, int count);
// text without its leading "0" characters.
QString WithoutLeadingZeros(const QString &text);
// A decimal integer in the 32-bit range (optional sign); false otherwise.
bool ReadInteger(const QString &text, int &value);

}
