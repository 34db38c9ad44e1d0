#include "SheetPreview.h"

#include "CellReference.h"
#include "ExcelReader.h"

TSheetPreview::TSheetPreview(const QString &workbookFileName, const QString &sheetName)
    : m_workbookFileName(workbookFileName), m_book(std::make_unique<TExcelBook>())
{
    m_book->SetFileName(workbookFileName);
    bool bookIsOpen = false;
    Variant workbook = m_book->Open(bookIsOpen);
    setCellMessageHandler([this](const QString &message, int column, int row) {
        m_cellMessages << cellMessageLine(m_workbookFileName, cellAddress(row, column), message);
    });
    try {
        // The layout first: reading the rows lets the worksheet's cells go.
        if (const std::shared_ptr<Workbook> opened = workbookOf(workbook)) {
            for (int i = 1; i <= opened->worksheetCount(); ++i) {
                Worksheet &worksheet = opened->worksheet(i);
                if (worksheet.name() != sheetName)
                    continue;
                const SheetData &data = worksheet.data();
                for (const RowData &row : data.rows) {
                    if (row.hidden) {
                        if (size_t(row.row) >= m_hiddenRows.size())
                            m_hiddenRows.resize(size_t(row.row) + 1);
                        m_hiddenRows[size_t(row.row)] = true;
                    }
                }
                for (int column : data.hiddenColumns) {
                    if (size_t(column) >= m_hiddenColumns.size())
                        m_hiddenColumns.resize(size_t(column) + 1);
                    m_hiddenColumns[size_t(column)] = true;
                }
                m_mergeList = data.merges;
                m_merges = MergeIndex(data.merges);
                break;
            }
        }
        m_book->ReadSheetEx(sheetName, true, true);
        m_sheet = m_book->Sheets().ItemByName(sheetName);
    } catch (...) {
        setCellMessageHandler(nullptr);
        if (!bookIsOpen)
            m_book->Close(workbook);
        throw;
    }
    setCellMessageHandler(nullptr);
    if (!bookIsOpen)
        m_book->Close(workbook);
}

TSheetPreview::~TSheetPreview() = default;

int TSheetPreview::rowCount() const
{
    return m_sheet ? m_sheet->Rows().Count() : 0;
}

int TSheetPreview::columnCount() const
{
    return m_sheet ? m_sheet->ColumnCount() : 0;
}

bool TSheetPreview::rowHidden(int index) const
{
    if (index < 0 || index >= rowCount())
        return false;
    const size_t row = size_t(m_sheet->Rows().Items(index)->RowIndex());
    return row < m_hiddenRows.size() && m_hiddenRows[row];
}

bool TSheetPreview::columnHidden(int column) const
{
    return column >= 0 && size_t(column) < m_hiddenColumns.size() && m_hiddenColumns[size_t(column)];
}

TMergeCount TSheetPreview::mergeCount() const
{
    return [this](int row, int column) -> long long {
        const CellRange *merge = m_merges.find(row, column);
        return merge ? merge->cellCount() : 1;
    };
}
