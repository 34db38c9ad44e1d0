#pragma once

#include "ExportSettings.h"
#include "SpecColumn.h"

#include <QChar>
#include <QString>

struct RegionalSettings;

// What one export needs: the workbook and sheet, the first data row, the run's column table, the
// choices of the window and the decimal separator of the numbers written.
struct ExportRequest
{
    // The workbook file (.xls or .xlsx, recognised by content).
    QString workbookFileName;
    // The worksheet to export, matched exactly.
    QString sheetName;
    // Worksheet row number of the first data row; below 1 is refused.
    long long firstRow = 1;
    // Worksheet row number of the last data row; 0 reads to the end of the sheet, below 0 is refused.
    long long lastRow = 0;
    // Position rows that are subtotals or signatures are skipped (isTotalOrSignature).
    bool skipTotals = false;
    // The run's column table (runColumnTable): 1 to 26 for A to Z, 0 for a kind that is not used.
    TColumnNumbers columns{};
    // ExportPriceLevel: current, 2001, 1984.
    int priceLevelIndex = 0;
    // ExportDataType: rates, machines, materials.
    int dataTypeIndex = 0;
    // "ресурсная часть в расценках".
    bool includeResource = false;
    // The estimate XML file to write.
    QString outputFileName;
    // The decimal separator of the numbers in the file: the regional one unless a caller says otherwise.
    QChar decimalSeparator;

    // The settings the run makes its texts of numbers and dates with: the process's, with the
    // request's decimal separator when it has one.
    RegionalSettings regional() const;
};

// The request for the sheet of a workbook written to outputFileName with the choices Setting.ini
// keeps: the first and last data rows, the subtotal option, price level, data type and resource option as chosen, the column table
// of the columns that are checked and available (runColumnTable), the regional decimal separator.
ExportRequest makeExportRequest(const ExportSettings &choices, const QString &workbookFileName,
                                 const QString &sheetName, const QString &outputFileName);
