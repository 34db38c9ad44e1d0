#pragma once

#include "ExportRequest.h"

#include <QString>
#include <functional>

class SheetCache;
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
    // A cell that could not be read, with its address ("B14"), told once the sheet is read (also when
    // the run takes a sheet read before); the run goes on. Left empty, such cells go untold.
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
    // When stopped: the worksheet row number of the last row read; rows after it are not in the file.
    int stoppedAfterRow = 0;
    // The rows of the sheet.
    int rowCount = 0;
};

// The export run: takes the chosen sheet of the workbook, turns its rows into chapters, headers,
// positions, prices and resource lines of an estimate document and writes the estimate XML file as
// the chapters are finished.
class ExportRun
{
public:
    // sheets, when given (and outliving the run), is where the run takes the sheet from: one read
    // there before and unchanged since is not read again. Without it the run reads the sheet itself
    // and lets its rows go before the end of the file is written.
    ExportRun(ExportRequest request, ExportHooks hooks = {}, SheetCache *sheets = nullptr);

    // Runs the export. processFlag is set for the length of the run (busy cursor through
    // BeginWaitCursor/EndWaitCursor) and tested after each scanned row: clearing it from an event ends
    // the scan early and what was built is still written. Throws Exception with the reason when the
    // workbook cannot be read, the sheet is missing, the first row is below 1 or the file cannot be
    // written; no file is written then, and an existing file stays as it was.
    ExportSummary execute(bool &processFlag);

private:
    ExportRequest m_request;
    ExportHooks m_hooks;
    SheetCache *m_sheets;
};
