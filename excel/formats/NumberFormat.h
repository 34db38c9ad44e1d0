#pragma once

#include "Variant.h"

#include <QStringView>

// Number formats of workbook cells: which of them show dates and times.

// Whether a cell in the built-in number format id (no format code stored in the file) shows a date
// or a time: ids 14 to 22 and 45 to 47.
bool isBuiltInDateFormat(int numFmtId);
// Whether a number format code shows a date or a time: it has d, m, y, h or s (either case) outside
// quoted texts, bracketed parts ([Red], [$-419]), escaped characters (\x, _x, *x).
bool isDateFormatCode(QStringView code);
// The excel serial number of a date cell as an automation date (days since 1899-12-30): serials
// before 1900-03-01 are shifted past the non-existent 1900-02-29, the 1904 system is moved to 1900.
double serialToOleDate(double serial, bool date1904);
// The value of a number in a cell with a date or time format: the automation date, or the number
// itself beyond 9999-12-31, the last date the calendar shows.
Variant dateCellValue(double serial, bool date1904);
