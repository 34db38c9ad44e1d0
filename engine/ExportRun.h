#pragma once

#include "ExportRequest.h"

#include <QString>
#include <functional>

class TExcelRow;
struct RowClass;

// How a run reports to its host; every hook may be left empty.
struct ExportHooks
{
    // Shows a status text; an empty text hides the status display.
    std::function<void(const QString &text)> showStatus;
    // Shows the progress display with maximum steps.
    std::function<void(int maximum)> startProgress;
    // Advances the progress display by one step (one scanned row).
    std::function<void()> stepProgress;
    // Sets the progress display to 0 and hides it.
    std::function<void()> endProgress;
    // Lets pending events through (at each status change and after each scanned row).
    std::function<void()> processEvents;
    // A cell that could not be read, with its address ("B14"); the run goes on.
    std::function<void(const QString &message, const QString &cell)> cellMessage;
    // What the run makes of each row, in sheet order: the rows above the first data row, then every
    // row the scan reaches, then the rows below the last data row (none of these after "Стоп").
    std::function<void(const TExcelRow &row, const RowClass &rowClass)> rowClassified;
};

// How the window and the command line list a cell that could not be read: "book.xlsx, B14: " and the
// reader's message.
QString cellMessageLine(const QString &workbookFileName, const QString &cell, const QString &message);

// What a finished run made.
struct ExportSummary
{
    int chapters = 0;
    int headers = 0;
    int positions = 0;
    int resourceLines = 0;
    // Rows that reached the row end (empty rows included).
    int rowsScanned = 0;
    // Of those, the empty ones.
    int rowsEmpty = 0;
    // Rows skipped for their merged cell A, as a single value that is not a chapter, or as a subtotal
    // or signature.
    int rowsSkipped = 0;
    // The run was stopped through the process flag before the last row.
    bool stopped = false;
};

// The export run: reads the chosen sheet of the workbook once, turns its rows into chapters, headers,
// positions, prices and resource lines of an estimate document and writes the estimate XML file.
class ExportRun
{
public:
    ExportRun(ExportRequest request, ExportHooks hooks = {});

    // Runs the export. processFlag is set for the length of the run (busy cursor through
    // BeginWaitCursor/EndWaitCursor) and tested after each scanned row: clearing it from an event ends
    // the scan early and what was built is still written. Throws Exception with the reason when the
    // workbook cannot be read, the sheet is missing, the first row is below 1 or the file cannot be
    // written; no file is written then, and an existing file stays as it was.
    ExportSummary execute(bool &processFlag);

private:
    ExportRequest m_request;
    ExportHooks m_hooks;
};
