#pragma once

#include "Variant.h"

#include <QString>
#include <QStringList>

// Text helpers of the price-base items.
namespace PriceBaseText {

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
