#pragma once

#include "SharedConsts.h"
#include "Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Value conversion and string helpers. All are pure functions of their arguments and the regional
// settings (the process's unless passed), and never throw, except RomanToInt.

// The text form of a value under regional, "?" and no-break spaces turned into spaces, and with
// trimming the line feeds, carriage returns, spaces, "?" and no-break spaces cut at that end. Empty for
// Unassigned, Null and values without a text form.
QString VarToCleanStr(const Variant &value, bool trimLeft = true, bool trimRight = true,
                      const RegionalSettings &regional = regionalSettings());
// A number from a value: floats as they are, currency unscaled, other values through their cleaned
// text with "." or "," as decimal separator and spaces ignored; the default when not a number.
double VarToFloatDef(const Variant &value, double defaultValue, const RegionalSettings &regional = regionalSettings());
// An integer from a value: integer kinds as they are, others through their cleaned text; the default
// when that is not an integer.
std::int64_t VarToInt64Def(const Variant &value, std::int32_t defaultValue);
// True exactly for a Dispatch value holding an object.
bool IsAssignedDispatch(const Variant &value);

// Every character in chars becomes newChar.
QString ReplaceChars(const QString &text, const TCharSet &chars, QChar newChar);
// Leaves out every character in chars.
QString DeleteChars(const QString &text, const TCharSet &chars);
// Keeps only the characters in chars.
QString KeepChars(const QString &text, const TCharSet &chars);
// Removes characters in chars from the start.
QString TrimLeftChars(const QString &text, const TCharSet &chars);
// Removes characters in chars from the end.
QString TrimRightChars(const QString &text, const TCharSet &chars);
// Removes characters in chars from both ends of text itself, keeping its room for reuse.
void TrimCharsInPlace(QString &text, const TCharSet &chars);
// The text without the control characters and spaces (codes up to 32) at both ends.
QString trimmedControlsAndSpaces(const QString &text);
// Trims control characters and spaces at both ends, then puts fillChar in front up to minLength.
QString PadLeft(const QString &text, int minLength, QChar fillChar);
// Trims as PadLeft does, then turns every run of ch into a single ch.
QString CollapseDoubledChar(const QString &text, QChar ch);
// CollapseDoubledChar with the space.
QString CollapseDoubledSpaces(const QString &text);

// Splits at every character of chars and at line breaks; empty pieces between neighbouring delimiters
// are kept, a delimiter at the very end adds no empty last piece, an empty text gives no pieces.
QStringList SplitByChars(const QString &text, const TCharSet &chars);
// Splits at every character of chars; delimiters receives the character that ended each part
// (defaultDelimiter for a last part that none ends). Both lists are cleared first. Returns the count.
int SplitWithDelimiters(const QString &text, QStringList &parts, QStringList &delimiters,
                        QChar defaultDelimiter, const TCharSet &chars);
// The entries joined with delimiter between them.
QString JoinStrings(const QStringList &list, QChar delimiter);
// The first count entries (all for -1 or more than there are) joined with delimiter between them;
// a delimiter with code 0 joins without any.
QString JoinLeadingStrings(const QStringList &list, QChar delimiter, int count = -1);
// Appends empty entries until the list has at least count entries.
void EnsureStringCount(QStringList &list, int count);

// Rounds to digits decimals (0 to 9), halves going up; negative values are cut toward zero.
double RoundToDigits(double value, std::uint8_t digits);
// A Roman numeral (either case); throws Exception "Invalid character: X" for any other character.
std::int32_t RomanToInt(const QString &text);
// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
QString NewGUIDString();

// The busy cursor. Libraries have no widgets: the window installs a hook that switches the cursor
// (busy true/false) and lets pending events through. Without a hook only the flag changes.
using WaitCursorHook = std::function<void(bool busy)>;
void setWaitCursorHook(WaitCursorHook hook);
// Shows the busy cursor, sets *flag (when given) to true, lets pending events through.
void BeginWaitCursor(bool *flag);
// Restores the cursor, sets *flag (when given) to false, lets pending events through.
void EndWaitCursor(bool *flag);
