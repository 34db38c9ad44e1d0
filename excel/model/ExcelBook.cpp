/*
 * Implements the workbook operations of TExcelBook and the free helpers that work on a workbook
 * Variant, all through the spreadsheet service. Each reading operation gets its workbook from a
 * ReadSession: the workbook the caller passed in, else one the service already holds open for the
 * file, else a new application that opens the file and is quit when the session ends. readSheets
 * is the one path behind Read, ReadSheet and ReadSheetEx. The book's state is FFileName and
 * FSheets; because FSheets holds one model sheet per worksheet, in workbook order, a sheet's index
 * plus one is its worksheet number, and ReadExcelRow relies on that.
 */
#include "ExcelBook.h"

#include "CellReference.h"
#include "CellValueText.h"
#include "CommonUtils.h"
#include "ExcelHooks.h"
#include "ExcelMessages.h"
#include "Exception.h"
#include "RegionalSettings.h"
#include "SpreadsheetApplication.h"
#include "VectorState.h"
#include "Workbook.h"
#include "Worksheet.h"

#include <QFileInfo>

namespace {

// A workbook for one operation: the one the service already holds open (left open), or one opened
// for the operation alone in an application of its own, closed with it however the operation ends.
class ReadSession
{
public:
    // The workbook is looked for in a fixed order: the given one, then one already open under the
    // file name, then a new application. If opening fails, the application it just started is quit
    // before the error goes on, because the destructor does not run for a constructor that throws.
    ReadSession(const QString &fileName, const Variant &given = Variant())
    {
        if (IsAssignedDispatch(given))
            m_workbook = workbookOf(given);
        if (!m_workbook)
            m_workbook = workbookOf(FindOpenWorkbook(fileName));
        if (!m_workbook) {
            m_application = SpreadsheetApplication::start();
            try {
                m_workbook = m_application->openWorkbook(fileName);
            } catch (...) {
                m_application->quit();
                throw;
            }
        }
        if (!m_workbook->isOpen())
            throw Exception(ExcelMessages::workbookClosed(m_workbook->fullName()));
    }
    // Only a session that started its own application closes the workbook, without saving, and
    // quits that application. A workbook that was given or found open is left open.
    ~ReadSession()
    {
        if (m_application) {
            m_workbook->close(false);
            m_application->quit();
        }
    }
    // Copying is not allowed, because a copy would close the workbook and quit the application a
    // second time.
    ReadSession(const ReadSession &) = delete;
    ReadSession &operator=(const ReadSession &) = delete;

    Workbook &workbook() { return *m_workbook; }

private:
    // This is set only when the session started the application, so a non-null value marks the
    // workbook as the session's own.
    std::shared_ptr<SpreadsheetApplication> m_application;
    std::shared_ptr<Workbook> m_workbook;
};

} // namespace

TExcelBook::TExcelBook()
    : FSheets(std::make_unique<TExcelSheets>(this))
{
}

TExcelBook::~TExcelBook() = default;

void TExcelBook::SetFileName(const QString &fileName)
{
    // Setting the same name keeps the sheets already read. A new name drops them first, since they
    // came from the old file.
    if (fileName == FFileName)
        return;
    FSheets->Clear();
    FFileName = fileName;
}

void TExcelBook::checkFileExists() const
{
    // An empty name counts as a missing file, and the message then names an empty file.
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName))
        throw Exception(ExcelMessages::fileNotFound(FFileName));
}

QStringList TExcelBook::GetSheetNames()
{
    // There is no file check here, so a missing file is reported by whatever the session's attempt
    // to open it throws.
    ReadSession session(FFileName);
    return session.workbook().worksheetNames();
}

Variant TExcelBook::Open(bool &BookIsOpen)
{
    checkFileExists();
    // A workbook already open is returned as it is, with BookIsOpen true, and the caller must
    // leave it open. Otherwise the workbook is opened in a new application, which is quit again if
    // opening fails.
    Variant found = FindOpenWorkbook(FFileName);
    if (IsAssignedDispatch(found)) {
        BookIsOpen = true;
        return found;
    }
    BookIsOpen = false;
    auto application = SpreadsheetApplication::start();
    try {
        return Variant::dispatch(application->openWorkbook(FFileName));
    } catch (...) {
        application->quit();
        throw;
    }
}

void TExcelBook::Close(Variant &WB)
{
    // A Variant without a workbook makes this a no-op. The application is taken before the
    // workbook is closed, and it is quit only when no workbook is left in it, so an application
    // shared with other workbooks keeps running.
    std::shared_ptr<Workbook> workbook = workbookOf(WB);
    if (!workbook)
        return;
    std::shared_ptr<SpreadsheetApplication> application = workbook->application();
    workbook->close(false);
    WB = Variant();
    if (application && application->workbookCount() == 0)
        application->quit();
}

void TExcelBook::Read(const Variant &aWorkBook, bool AllowFormat)
{
    readSheets(aWorkBook, SheetReading::All, QString(), AllowFormat, false);
}

void TExcelBook::ReadSheet(const QString &aSheetName, bool AllowFormat)
{
    readSheets(Variant(), SheetReading::OneHiddenLeftOut, aSheetName, AllowFormat, false);
}

TExcelSheet *TExcelBook::ReadSheetEx(const QString &aSheetName, bool AllowFormat, bool ShowDetail)
{
    return readSheets(Variant(), SheetReading::OneDetailed, aSheetName, AllowFormat, ShowDetail);
}

TExcelSheet *TExcelBook::ReadSheetEx(const Variant &aWorkBook, const QString &aSheetName, bool AllowFormat, bool ShowDetail)
{
    return readSheets(aWorkBook, SheetReading::OneDetailed, aSheetName, AllowFormat, ShowDetail);
}

// One model sheet is added for every worksheet, so indexes match worksheet positions. Only the
// first worksheet whose name matches exactly is filled. For example, with worksheets "A", "B" and
// "C" and sheetName "B", three sheets are listed, only index 1 is read, and that sheet is
// returned. Reading All returns null.
TExcelSheet *TExcelBook::readSheets(const Variant &given, SheetReading how, const QString &sheetName, bool AllowFormat,
                            bool ShowDetail)
{
    clearWideVectorState();
    checkFileExists();
    // The sheets are cleared before the workbook is opened, so a failed open leaves the book with
    // no sheets.
    FSheets->Clear();
    ReadSession session(FFileName, given);
    Workbook &workbook = session.workbook();
    TExcelSheet *found = nullptr;
    for (int i = 1; i <= workbook.worksheetCount(); ++i) {
        Worksheet &worksheet = workbook.worksheet(i);
        TExcelSheet *sheet = FSheets->Items(FSheets->Add(std::make_unique<TExcelSheet>()));
        if (how == SheetReading::All) {
            sheet->ReadFromWorksheet(worksheet, AllowFormat);
        } else if (!found && worksheet.name() == sheetName) {
            found = sheet;
            if (how == SheetReading::OneDetailed)
                sheet->ReadFromWorksheetEx(worksheet, AllowFormat, ShowDetail);
            else
                sheet->ReadFromWorksheet(worksheet, AllowFormat);
        }
    }
    // The error is thrown after the loop, so every worksheet is still listed, each one empty.
    if (how != SheetReading::All && !found)
        throw Exception(ExcelMessages::sheetNotFound(sheetName, FFileName));
    return found;
}

int TExcelBook::sheetIndexOf(const TExcelRow *row) const
{
    // This is a linear search through every sheet's rows. The result is the sheet's index, which
    // is also its worksheet position minus one.
    for (int n = 0; n < FSheets->Count(); ++n) {
        if (FSheets->Items(n)->Rows().IndexOf(row) >= 0)
            return n;
    }
    return -1;
}

void TExcelBook::ReadExcelRow(TExcelRow *Source)
{
    checkFileExists();
    ReadSession session(FFileName);
    const int n = sheetIndexOf(Source);
    // The workbook may now hold fewer worksheets than when it was read. A row whose sheet no
    // longer exists is left untouched.
    if (n < 0 || n >= session.workbook().worksheetCount())
        return;
    Worksheet &worksheet = session.workbook().worksheet(n + 1);
    const Range used = worksheet.usedRange();
    // The row is read by its own number and from column A, so that value k stays the cell of column
    // k + 1 as in the rest of the model, wherever the used range begins.
    const int columnCount = used.isEmpty() ? 0 : used.column() + used.columnCount() - 1;
    // With a used range that starts at column C and spans three columns, columnCount is 3 + 3 - 1
    // = 5, so the row gets five values, A to E.
    TVariantArray &values = Source->Values();
    // Every value starts Unassigned and stays so when the worksheet records nothing for the row,
    // so such a row counts as empty.
    values.assign(size_t(columnCount), Variant());
    const RowData *row = worksheet.rowData(Source->RowIndex());
    if (!row || used.isEmpty())
        return;
    // In a recorded row, every column first becomes empty text. Then each non-null cell within the
    // columns overwrites its own column with its cleaned text.
    for (int k = 0; k < columnCount; ++k)
        values[size_t(k)] = Variant(QString());
    for (const CellData &cell : row->cells) {
        if (cell.column <= columnCount && !cell.value.isNull())
            values[size_t(cell.column - 1)] = Variant(CleanCellText(cell.value));
    }
}

void TExcelBook::ShowExcelRow(TExcelRow *Source)
{
    // The file is checked before the row is looked up, so a missing file throws even for a row of
    // another book.
    checkFileExists();
    if (sheetIndexOf(Source) < 0)
        return;
    openDocumentInDesktop(QFileInfo(FFileName).absoluteFilePath());
}

void TExcelBook::ShowExcelRow(TExcelSheet *Source, int Index)
{
    Q_UNUSED(Index); // see the header: there is no row to select in the desktop's application
    checkFileExists();
    // A null Source passes this test and shows the workbook itself. A sheet of another book
    // returns here.
    if (Source && FSheets->IndexOf(Source) < 0)
        return;
    openDocumentInDesktop(QFileInfo(FFileName).absoluteFilePath());
}

Variant TExcelBook::New(Variant &ExcelApplication)
{
    std::shared_ptr<SpreadsheetApplication> application = applicationOf(ExcelApplication);
    // The caller's application is reused while it runs. Otherwise a new one is started and written
    // back into ExcelApplication for later calls.
    if (!application || !application->isRunning()) {
        application = SpreadsheetApplication::start();
        ExcelApplication = Variant::dispatch(application);
    }
    Variant result = Variant::dispatch(application->addWorkbook());
    // The sheets and the file name are cleared only after the workbook has been added, so a failed
    // add leaves them as they were.
    FSheets->Clear();
    FFileName.clear();
    return result;
}

Variant FindOpenWorkbook(const QString &FileName)
{
    // An empty name returns false without asking the service.
    if (FileName.isEmpty())
        return Variant(false);
    const QString fullName = QFileInfo(FileName).absoluteFilePath();
    // The search goes through each running application's workbooks, numbered from 1, and returns
    // the first one whose full path matches.
    for (const auto &application : SpreadsheetApplication::running()) {
        for (int i = 1; i <= application->workbookCount(); ++i) {
            std::shared_ptr<Workbook> workbook = application->workbook(i);
            if (workbook && sameTextRegional(workbook->fullName(), fullName))
                return Variant::dispatch(workbook);
        }
    }
    return Variant(false);
}

namespace {

// what() names what was asked in the message; it is made only when the workbook is not open, since
// some questions are asked for every row.
template <typename What>
Workbook &openWorkbookOf(const Variant &WB, What &&what)
{
    // what is called only on failure, so the message is built only when the workbook is not open.
    const std::shared_ptr<Workbook> workbook = workbookOf(WB);
    if (!workbook || !workbook->isOpen())
        throw Exception(ExcelMessages::workbookNotOpen(what()));
    return *workbook;
}

} // namespace

long long MergeAreaCellCount(const Variant &WB, const QString &SheetName, int Row, int Column)
{
    Workbook &workbook = openWorkbookOf(WB, [&] { return ExcelMessages::askedMergeArea(cellAddress(Row, Column), SheetName); });
    // The sheet is looked up by name and the cell by its 1-based row and column.
    return workbook.worksheet(SheetName).cells(Row, Column).mergeArea().cellCount();
}

QStringList WorksheetNames(const Variant &WB)
{
    return openWorkbookOf(WB, [] { return ExcelMessages::askedSheetNames(); }).worksheetNames();
}

QString CellAddress(int Row, int Column)
{
    return cellAddress(Row, Column);
}

QString ColumnLetters(int Column)
{
    return columnLetters(Column);
}
