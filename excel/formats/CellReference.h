#pragma once

#include "WorkbookData.h"

#include <QString>
#include <string_view>

// Cell addresses in the A1 notation: column letters A to XFD, then row digits 1 to 1048576.

constexpr int maxSheetRows = 1048576;
constexpr int maxSheetColumns = 16384;

// Parses "B7" (dollar signs allowed, letters in either case). False for anything else or a cell
// outside the sheet's bounds.
bool parseCellReference(std::string_view text, int &row, int &column);
bool parseCellReference(const QString &text, int &row, int &column);
// Parses "A1:C3" or a single cell "B2"; the corners are put in order. False when malformed.
bool parseRangeReference(std::string_view text, CellRange &range);
bool parseRangeReference(const QString &text, CellRange &range);
// The column letters of a 1-based column number ("A", "AB"); empty when out of bounds.
QString columnLetters(int column);
// The A1 address of a cell.
QString cellAddress(int row, int column);
