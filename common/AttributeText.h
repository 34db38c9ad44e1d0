#pragma once

#include "RegionalSettings.h"
#include "SharedConsts.h"
#include "Variant.h"

#include <QString>

// The text that an attribute value is written as under regional (the process's by default): the same
// text as VarToCleanStr with both trims (numbers in the general format with the decimal separator),
// made without intermediate copies for texts, integers and doubles, which is what document files are
// almost entirely made of.
QString AttributeText(const Variant &value, const RegionalSettings &regional);
// The same under the process's settings.
QString AttributeText(const Variant &value);

// AttributeText of a number (a double or an integer kind) made in text without allocating; a null
// view for any other value, and for a number that AttributeText leaves to VarToCleanStr.
QStringView NumberAttributeText(const Variant &value, GeneralNumberText &text,
                                const RegionalSettings &regional = regionalSettings());

// Whether text holds a control character that XML 1.0 forbids (see below).
bool HasForbiddenControls(QStringView text);
// The text with every control character that XML 1.0 forbids (all below 32 but tab, line feed and
// carriage return, and U+FFFE, U+FFFF) turned into a space. XML allows them not even as references;
// one such character would make the whole file unreadable to a strict reader.
QString WithoutForbiddenControls(QString text);

// AttributeText without the forbidden controls: what an attribute is written as. A stored text that
// neither changes is shown as it is, after one look at each character; any other text is made in
// made, and the view shows that.
QStringView WrittenAttributeText(const Variant &value, QString &made, const RegionalSettings &regional = regionalSettings());

// The character sets of the text normalisation of stored attribute values.
struct TextNormalisation
{
    // Characters that become spaces.
    TCharSet Spaced;
    // Characters that become a plain hyphen.
    TCharSet Dashes;
};

// A text value as items store it: the cleaned text, the Spaced characters turned into spaces and the
// Dashes into "-", spaces collapsed, tabs, spaces and no-break spaces cut at both ends; Unassigned
// when nothing or only "-" is left, else native text.
Variant NormalisedText(const Variant &value, const TextNormalisation &rules);
// The same for the text of an 8-bit or OLE wide text value; a text that is normal already is taken
// over, not copied.
Variant NormalisedText(QString text, const TextNormalisation &rules);
