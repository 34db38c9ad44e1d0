#pragma once

#include <QString>
#include <array>
#include <optional>

// The kinds of data a spreadsheet column can hold; the ordinals are stored in Setting.ini and used as
// the tags of the column controls.
enum TSpecColumn {
    scNumber, scCode, scUnit, scCount, scPrice, scCaption, scCaption1, scPriceZPM, scPZ, scOZP, scEM,
    scZPM, scMAT, scTZ, scTZM, scResCount, scComment
};

// Number of TSpecColumn values.
inline constexpr int SpecColumnCount = 17;

// The spreadsheet column of each kind of data, indexed by ordinal: 1 to 26 for A to Z, 0 for none.
using TColumnNumbers = std::array<int, SpecColumnCount>;
// One flag per kind of data, indexed by ordinal.
using ColumnFlags = std::array<bool, SpecColumnCount>;

// The enumeration name, e.g. "scNumber".
QString specColumnName(TSpecColumn column);
// The enumeration name without "sc", e.g. "Number": the name part of the controls chNumber, edNumber, udNumber.
QString specColumnShortName(TSpecColumn column);
// The caption of the column's check box, e.g. "№ позиции".
QString specColumnCaption(TSpecColumn column);
// The full name of the kind, e.g. "Прямые затраты (расценки)" for "ПЗ"; no two kinds share one.
QString specColumnDescription(TSpecColumn column);
// The kind whose short name equals name without regard to case; nothing for an unknown name.
std::optional<TSpecColumn> specColumnFromShortName(const QString &name);

// The letter of a column number: 'A' for 1 ... 'Z' for 26; an empty text for 0 or anything out of range.
QString columnLetter(int number);
// The number of a column letter (first character of text, either case): 1 for A ... 26 for Z; 0 when
// the text is empty or does not start with a Latin letter.
int columnNumberOfLetter(const QString &text);
