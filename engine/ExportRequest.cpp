/*
 * Builds the request for one export from the saved choices and gives back the regional settings
 * the run writes numbers with. The decimal separator is read from the process when the request is
 * made, and regional() lays it over a fresh copy of the process's settings.
 */
#include "ExportRequest.h"

#include "ColumnRules.h"
#include "RegionalSettings.h"

ExportRequest makeExportRequest(const ExportSettings &choices, const QString &workbookFileName,
                                 const QString &sheetName, const QString &outputFileName)
{
    ExportRequest request;
    request.workbookFileName = workbookFileName;
    request.sheetName = sheetName;
    request.firstRow = choices.firstRow;
    request.lastRow = choices.lastRow;
    request.skipTotals = choices.skipTotals;
    request.priceLevelIndex = choices.priceLevelIndex;
    request.dataTypeIndex = choices.dataTypeIndex;
    request.includeResource = choices.includeResource;
    request.columns = runColumnTable(choices.columns, choices.checked, choices.dataTypeIndex, choices.includeResource);
    request.outputFileName = outputFileName;
    // Stored as a value, so a later change to the process's separator does not reach a request
    // already made.
    request.decimalSeparator = regionalSettings().decimalSeparator;
    return request;
}

RegionalSettings ExportRequest::regional() const
{
    RegionalSettings settings = regionalSettings();
    // A null separator, as a default-constructed request has, keeps the process's own separator.
    if (!decimalSeparator.isNull())
        settings.decimalSeparator = decimalSeparator;
    return settings;
}
