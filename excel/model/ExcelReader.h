#pragma once

// The workbook reader: the row model (book, sheets, rows) and the operations that fill it through
// the program's own spreadsheet service.
#include "ExcelBook.h"
#include "ExcelHooks.h"
#include "ExcelMessages.h"
#include "ExcelRow.h"
#include "ExcelRows.h"
#include "ExcelSheet.h"
#include "ExcelSheets.h"
#include "SheetSnapshot.h"
