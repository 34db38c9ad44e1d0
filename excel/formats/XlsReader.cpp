#include "XlsReader.h"

#include "BiffRecords.h"
#include "CompoundFile.h"
#include "ExcelMessages.h"
#include "Exception.h"
#include "NumberFormat.h"
#include "SystemMessages.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <map>

using namespace Biff;

namespace {

// Files above this size are refused before they are read into memory.
constexpr qint64 maxFileSize = qint64(1) << 30;

constexpr std::uint16_t bofGlobals = 0x0005;
constexpr std::uint16_t bofWorksheet = 0x0010;

struct SheetEntry
{
    QString name;
    qsizetype offset = 0; // of the sheet's BOF in the workbook stream
};

// What the workbook globals hold for reading the sheets.
struct WorkbookGlobals
{
    std::unique_ptr<CompoundFile> container;
    QByteArrayView stream; // the workbook stream, held by the container
    bool biff8 = true;
    bool date1904 = false;
    CodePage codePage;
    std::vector<QString> sst;
    std::map<int, QString> formats;       // FORMAT: id -> format code
    std::vector<std::uint16_t> xfFormats; // XF index -> format id
    std::vector<bool> xfIsDate;
    std::vector<SheetEntry> sheets;
};

} // namespace

struct XlsReader::Globals : WorkbookGlobals
{
};

namespace {

// A cell made right in its row's storage: its value moves once, where a braced temporary moves it twice.
struct NewCell
{
    int column; // 1-based
    Variant &value;
    operator CellData() && { return {column, std::move(value)}; }
};

// One worksheet's records as they are read, before they become a SheetData. Writers store cells by
// row and column, so cells go straight into their rows; a cell out of that order sends the sheet
// through a sort at the end.
class SheetBuilder
{
public:
    // rowLimit: the last worksheet row kept (1-based), 0 for all.
    SheetBuilder(const std::vector<bool> &xfIsDate, bool date1904, int rowLimit)
        : m_xfIsDate(xfIsDate), m_date1904(date1904), m_rowLimit(rowLimit)
    {
    }

    void addCell(int row, int column, Variant value)
    {
        if (column >= maxColumns)
            throw Exception(ExcelMessages::columnOutsideSheet(column + 1, maxColumns));
        m_pendingString = nullptr;
        if (beyondLimit(row)) {
            m_lastValue = nullptr; // a STRING record after it has no cell to fill
            return;
        }
        if (m_rows.empty() || row + 1 > m_rows.back().row) {
            RowData data;
            data.row = row + 1;
            data.cells.reserve(m_lastRowWidth);
            m_rows.push_back(std::move(data));
        } else if (row + 1 < m_rows.back().row || column + 1 <= m_rows.back().cells.back().column) {
            m_stragglers.push_back({row, column, std::move(value)});
            m_lastValue = &m_stragglers.back().value;
            return;
        }
        std::vector<CellData> &cells = m_rows.back().cells;
        m_lastValue = &cells.emplace_back(NewCell{column + 1, value}).value;
        m_lastRowWidth = std::max(m_lastRowWidth, cells.size());
    }
    // A number as its cell's format shows it: a date for a date or time format. Infinities and NaNs,
    // which no spreadsheet stores, are unreadable values (Unassigned).
    Variant number(std::uint16_t xf, double value) const
    {
        if (!std::isfinite(value))
            return Variant();
        if (xf < m_xfIsDate.size() && m_xfIsDate[xf])
            return dateCellValue(value, m_date1904);
        return Variant(value);
    }
    // The cell just added is a formula whose text result follows in a STRING record.
    // Nothing is added before that record, so the pointer stays valid until then.
    void expectString() { m_pendingString = m_lastValue; }
    void setPendingString(QString text)
    {
        if (m_pendingString)
            *m_pendingString = Variant::oleText(std::move(text));
        m_pendingString = nullptr;
    }
    void hideRow(int row)
    {
        if (!beyondLimit(row))
            m_hiddenRows.push_back(row + 1);
    }
    void hideColumns(int first, int last)
    {
        for (int c = first; c <= last && c < maxColumns; ++c)
            m_hiddenColumns[c] = true;
    }
    void addMerge(int firstRow, int lastRow, int firstColumn, int lastColumn)
    {
        if (firstRow > lastRow || firstColumn > lastColumn || lastRow >= maxRows || lastColumn >= maxColumns)
            throw Exception(ExcelMessages::badMergedRange(firstRow + 1, lastRow + 1, firstColumn + 1, lastColumn + 1));
        if (!beyondLimit(firstRow))
            m_merges.push_back({firstRow + 1, firstColumn + 1, lastRow + 1, lastColumn + 1});
    }

    std::unique_ptr<SheetData> finish(const QString &name);

private:
    struct Cell
    {
        int row, column; // 0-based
        Variant value;
    };
    void sortStragglersIn();
    void markHiddenRows();
    // Whether a 0-based row lies past the row limit.
    bool beyondLimit(int row) const { return m_rowLimit > 0 && row >= m_rowLimit; }

    const std::vector<bool> &m_xfIsDate;
    bool m_date1904;
    int m_rowLimit;
    std::vector<RowData> m_rows;
    std::size_t m_lastRowWidth = 0;
    std::vector<Cell> m_stragglers;
    Variant *m_lastValue = nullptr;
    Variant *m_pendingString = nullptr;
    std::vector<int> m_hiddenRows; // 1-based
    bool m_hiddenColumns[maxColumns] = {};
    std::vector<CellRange> m_merges;
};

void SheetBuilder::sortStragglersIn()
{
    std::vector<Cell> all;
    for (RowData &row : m_rows)
        for (CellData &cell : row.cells)
            all.push_back({row.row - 1, cell.column - 1, std::move(cell.value)});
    // Stragglers come after the in-order cells, so a stable sort keeps a cell's last record last.
    for (Cell &cell : m_stragglers)
        all.push_back(std::move(cell));
    m_stragglers.clear();
    std::stable_sort(all.begin(), all.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    m_rows.clear();
    for (Cell &cell : all) {
        if (m_rows.empty() || m_rows.back().row != cell.row + 1) {
            m_rows.emplace_back();
            m_rows.back().row = cell.row + 1;
        }
        std::vector<CellData> &cells = m_rows.back().cells;
        if (!cells.empty() && cells.back().column == cell.column + 1)
            cells.back().value = std::move(cell.value); // a cell recorded twice keeps its last record
        else
            cells.push_back({cell.column + 1, std::move(cell.value)});
    }
}

void SheetBuilder::markHiddenRows()
{
    std::sort(m_hiddenRows.begin(), m_hiddenRows.end());
    m_hiddenRows.erase(std::unique(m_hiddenRows.begin(), m_hiddenRows.end()), m_hiddenRows.end());
    std::vector<RowData> emptyHidden;
    for (int row : m_hiddenRows) {
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                         [](const RowData &r, int number) { return r.row < number; });
        if (it != m_rows.end() && it->row == row) {
            it->hidden = true;
        } else {
            RowData data;
            data.row = row;
            data.hidden = true;
            emptyHidden.push_back(std::move(data));
        }
    }
    if (emptyHidden.empty())
        return;
    std::vector<RowData> merged;
    merged.reserve(m_rows.size() + emptyHidden.size());
    std::merge(std::make_move_iterator(m_rows.begin()), std::make_move_iterator(m_rows.end()),
               std::make_move_iterator(emptyHidden.begin()), std::make_move_iterator(emptyHidden.end()),
               std::back_inserter(merged), [](const RowData &a, const RowData &b) { return a.row < b.row; });
    m_rows = std::move(merged);
}

std::unique_ptr<SheetData> SheetBuilder::finish(const QString &name)
{
    if (!m_stragglers.empty())
        sortStragglersIn();

    auto sheet = std::make_unique<SheetData>();
    sheet->name = name;
    markHiddenRows();
    sheet->rows = std::move(m_rows);
    for (int c = 0; c < maxColumns; ++c)
        if (m_hiddenColumns[c])
            sheet->hiddenColumns.push_back(c + 1);
    sheet->merges = std::move(m_merges);
    sheet->computeUsedRange();
    return sheet;
}

// --- record parsers; each checks the record's length before reading it ---

// Filled in where the parser uses it: returned by value, the header went through a stack slot that
// was read back wider than it was written, a stall on every cell record.
struct CellHeader
{
    CellHeader(RecordReader &in, qsizetype minimumLength)
    {
        in.require(minimumLength);
        row = in.u16();
        column = in.u16();
        xf = in.u16();
    }
    int row, column;
    std::uint16_t xf;
};

void parseBlank(RecordReader &in, SheetBuilder &sheet)
{
    const CellHeader h(in, 6);
    sheet.addCell(h.row, h.column, Variant::null());
}

void parseMulBlank(RecordReader &in, SheetBuilder &sheet)
{
    if (in.size() < 8 || (in.size() - 6) % 2 != 0)
        throw Exception(ExcelMessages::recordLengthMismatch(in.size()));
    const int row = in.u16();
    const int first = in.u16();
    const int count = int((in.size() - 6) / 2);
    in.seek(in.size() - 2);
    const int last = in.u16();
    if (last != first + count - 1)
        throw Exception(ExcelMessages::columnRangeMismatch(first + 1, last + 1, count));
    for (int i = 0; i < count; ++i)
        sheet.addCell(row, first + i, Variant::null());
}

void parseMulRk(RecordReader &in, SheetBuilder &sheet)
{
    if (in.size() < 12 || (in.size() - 6) % 6 != 0)
        throw Exception(ExcelMessages::recordLengthMismatch(in.size()));
    const int row = in.u16();
    const int first = in.u16();
    const int count = int((in.size() - 6) / 6);
    {
        RecordReader tail = in;
        tail.seek(in.size() - 2);
        const int last = tail.u16();
        if (last != first + count - 1)
            throw Exception(ExcelMessages::columnRangeMismatch(first + 1, last + 1, count));
    }
    for (int i = 0; i < count; ++i) {
        const std::uint16_t xf = in.u16();
        const std::uint32_t rk = in.u32();
        sheet.addCell(row, first + i, sheet.number(xf, decodeRk(rk)));
    }
}

void parseNumber(RecordReader &in, SheetBuilder &sheet)
{
    const CellHeader h(in, 14);
    sheet.addCell(h.row, h.column, sheet.number(h.xf, in.f64()));
}

void parseRk(RecordReader &in, SheetBuilder &sheet)
{
    const CellHeader h(in, 10);
    sheet.addCell(h.row, h.column, sheet.number(h.xf, decodeRk(in.u32())));
}

void parseLabelSst(RecordReader &in, SheetBuilder &sheet, const std::vector<QString> &sst)
{
    const CellHeader h(in, 10);
    const std::uint32_t index = in.u32();
    // A string missing from the table leaves the cell recorded but unreadable (Unassigned).
    sheet.addCell(h.row, h.column, index < sst.size() ? Variant::oleText(sst[index]) : Variant());
}

void parseLabel(RecordReader &in, SheetBuilder &sheet)
{
    const CellHeader h(in, 8);
    sheet.addCell(h.row, h.column, Variant::oleText(in.string16()));
}

void parseBoolErr(RecordReader &in, SheetBuilder &sheet)
{
    const CellHeader h(in, 8);
    const std::uint8_t value = in.u8();
    const bool isError = in.u8() != 0;
    sheet.addCell(h.row, h.column, isError ? Variant::error(value) : Variant(value != 0));
}

void parseFormula(RecordReader &in, SheetBuilder &sheet)
{
    const CellHeader h(in, 20);
    const QByteArrayView result = in.bytes(8);
    const auto byteAt = [&result](int i) { return static_cast<std::uint8_t>(result[i]); };
    if (byteAt(6) != 0xFF || byteAt(7) != 0xFF) {
        ByteReader number(result);
        sheet.addCell(h.row, h.column, sheet.number(h.xf, number.f64()));
        return;
    }
    switch (byteAt(0)) {
    case 0: // text: it follows in a STRING record
        sheet.addCell(h.row, h.column, Variant::oleText(QString()));
        sheet.expectString();
        break;
    case 1:
        sheet.addCell(h.row, h.column, Variant(byteAt(2) != 0));
        break;
    case 2:
        sheet.addCell(h.row, h.column, Variant::error(byteAt(2)));
        break;
    case 3:
        sheet.addCell(h.row, h.column, Variant::oleText(QString()));
        break;
    default: // a result type that does not exist: the value cannot be read
        sheet.addCell(h.row, h.column, Variant());
        break;
    }
}

void parseString(RecordReader &in, SheetBuilder &sheet)
{
    in.require(2);
    sheet.setPendingString(in.string16());
}

void parseRow(RecordReader &in, SheetBuilder &sheet)
{
    in.require(16);
    const int row = in.u16();
    in.skip(10);
    const std::uint16_t flags = in.u16();
    if (flags & 0x0020) // fDyZero: the row is hidden
        sheet.hideRow(row);
}

void parseColInfo(RecordReader &in, SheetBuilder &sheet)
{
    in.require(10);
    const int first = in.u16();
    const int last = in.u16();
    const int width = in.u16();
    in.skip(2);
    const std::uint16_t flags = in.u16();
    // Some writers let the last column run one past the sheet (256); that is harmless.
    if (first > last || first >= maxColumns)
        throw Exception(ExcelMessages::badColumnRange(first + 1, last + 1));
    if ((flags & 0x0001) || width == 0) // fHidden, or no width at all
        sheet.hideColumns(first, last);
}

void parseMergedCells(RecordReader &in, SheetBuilder &sheet)
{
    in.require(2);
    const int count = in.u16();
    in.require(qsizetype(count) * 8);
    for (int i = 0; i < count; ++i) {
        const int firstRow = in.u16();
        const int lastRow = in.u16();
        const int firstColumn = in.u16();
        const int lastColumn = in.u16();
        sheet.addMerge(firstRow, lastRow, firstColumn, lastColumn);
    }
}

// --- the workbook globals' records ---

void parseCodePage(RecordReader &in, WorkbookGlobals &g)
{
    in.require(2);
    const int codePage = in.u16();
    // BIFF8 stores its texts in UTF-16 whatever the code page says.
    if (!g.biff8 && !g.codePage.set(codePage))
        throw Exception(ExcelMessages::codePageUnsupported(codePage));
}

void parseDateMode(RecordReader &in, WorkbookGlobals &g)
{
    in.require(2);
    g.date1904 = in.u16() != 0;
}

void parseBoundSheet(RecordReader &in, WorkbookGlobals &g)
{
    in.require(7);
    const std::uint32_t offset = in.u32();
    in.u8(); // hsState: hidden sheets are still worksheets
    const std::uint8_t type = in.u8();
    const QString name = in.string8();
    if (type == 0) // 0 worksheet or dialog sheet; 1 macro sheet; 2 chart; 6 VBA module
        g.sheets.push_back({name, qsizetype(offset)});
}

void parseSst(RecordReader &in, WorkbookGlobals &g)
{
    in.require(8);
    in.u32(); // cstTotal
    const std::uint32_t unique = in.u32();
    // Each string takes at least three bytes, which bounds the reservation.
    g.sst.reserve(std::min<qsizetype>(unique, in.remaining() / 3));
    for (std::uint32_t i = 0; i < unique && !in.atEnd(); ++i)
        g.sst.push_back(in.richExtendedString());
}

void parseFormat(RecordReader &in, WorkbookGlobals &g)
{
    in.require(3);
    const int id = in.u16();
    g.formats[id] = g.biff8 ? in.string16() : in.string8();
}

void parseXf(RecordReader &in, WorkbookGlobals &g)
{
    in.require(4);
    in.u16(); // font
    g.xfFormats.push_back(in.u16());
}

} // namespace

// --- XlsReader ---

namespace {

// The whole content of an open workbook file, from its start.
QByteArray fileContent(QFile &file, const QString &sourceName)
{
    if (file.size() > maxFileSize)
        throw Exception(ExcelMessages::xlsTooLarge(sourceName, file.size()));
    const QByteArray content = file.seek(0) ? file.readAll() : QByteArray();
    if (content.size() != file.size())
        throw Exception(ExcelMessages::xlsUnreadable(sourceName, fileErrorText(file)));
    return content;
}

} // namespace

XlsReader::XlsReader(const QString &fileName) : m_sourceName(fileName)
{
    QFile file(fileName);
    if (!file.exists())
        throw Exception(ExcelMessages::fileNotFound(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(ExcelMessages::xlsCannotOpen(fileName, fileErrorText(file)));
    load(fileContent(file, fileName));
}

XlsReader::XlsReader(QFile &file, const QString &sourceName) : m_sourceName(sourceName)
{
    load(fileContent(file, sourceName));
}

XlsReader::XlsReader(QByteArray content, const QString &sourceName) : m_sourceName(sourceName)
{
    load(content);
}

XlsReader::~XlsReader() = default;

void XlsReader::fail(const QString &sheet, const QString &record, qsizetype offset, const QString &what) const
{
    throw Exception(ExcelMessages::fileDamaged(m_sourceName, what, sheet, record, offset));
}

void XlsReader::load(const QByteArray &content)
{
    m_globals = std::make_unique<Globals>();
    if (!CompoundFile::hasSignature(content))
        throw Exception(ExcelMessages::notAnXlsWorkbook(m_sourceName));
    m_globals->container = std::make_unique<CompoundFile>(content, m_sourceName);
    const CompoundFile &container = *m_globals->container;
    // An encrypted Office Open XML package travels in a compound file of its own.
    if (container.contains(QStringLiteral("EncryptedPackage")))
        throw Exception(ExcelMessages::passwordProtected(m_sourceName));
    if (container.contains(QStringLiteral("Workbook")))
        m_globals->stream = container.readStream(QStringLiteral("Workbook"));
    else if (container.contains(QStringLiteral("Book")))
        m_globals->stream = container.readStream(QStringLiteral("Book"));
    else
        throw Exception(ExcelMessages::noWorkbookStream(m_sourceName));
    readGlobals();
}

void XlsReader::readGlobals()
{
    Globals &g = *m_globals;
    std::unique_ptr<RecordIterator> records;
    Record record;
    try {
        records = std::make_unique<RecordIterator>(g.stream, 0);
        if (!records->next(record))
            throw Exception(ExcelMessages::workbookStreamEmpty());
    } catch (const Exception &e) {
        fail(QString(), QString(), 0, e.message());
    }
    if (record.id != idBof) {
        // BIFF2 to BIFF4 begin with older BOF records (0x0009, 0x0209, 0x0409).
        if (record.id == 0x0009 || record.id == 0x0209 || record.id == 0x0409)
            throw Exception(ExcelMessages::oldXlsFormat(m_sourceName));
        fail(QString(), QString(), 0, ExcelMessages::streamWithoutBof());
    }
    {
        RecordReader in(record, true, &g.codePage);
        if (in.size() < 4)
            fail(QString(), recordName(record.id), record.offset, ByteReader::truncatedMessage());
        const std::uint16_t version = in.u16();
        const std::uint16_t type = in.u16();
        if (version == 0x0600)
            g.biff8 = true;
        else if (version == 0x0500)
            g.biff8 = false;
        else
            throw Exception(ExcelMessages::unknownXlsVersion(m_sourceName, version));
        if (type != bofGlobals)
            fail(QString(), recordName(record.id), record.offset, ExcelMessages::streamWithoutGlobals());
    }

    for (;;) {
        throwIfCancelled();
        try {
            if (!records->next(record))
                break; // a stream cut before EOF keeps what was read; the sheets' offsets are checked later
        } catch (const Exception &e) {
            fail(QString(), QString(), 0, e.message());
        }
        if (record.id == idFilePass) // FILEPASS, MS-XLS 2.4.117
            throw Exception(ExcelMessages::passwordProtected(m_sourceName));
        if (record.id == idEof) // EOF, 2.4.103
            break;
        try {
            RecordReader in(record, g.biff8, &g.codePage);
            switch (record.id) {
            case idCodePage: parseCodePage(in, g); break;     // CODEPAGE, 2.4.52
            case idDateMode: parseDateMode(in, g); break;     // DATEMODE (Date1904), 2.4.77
            case idBoundSheet: parseBoundSheet(in, g); break; // BOUNDSHEET (BoundSheet8), 2.4.28
            case idSst: parseSst(in, g); break;               // SST, 2.4.265
            case idFormat: parseFormat(in, g); break;         // FORMAT, 2.4.126
            case idXf: parseXf(in, g); break;                 // XF, 2.4.353
            default: break;
            }
        } catch (const Exception &e) {
            fail(QString(), recordName(record.id), record.offset, e.message());
        }
    }

    g.xfIsDate.resize(g.xfFormats.size());
    for (std::size_t i = 0; i < g.xfFormats.size(); ++i) {
        const int id = g.xfFormats[i];
        const auto format = g.formats.find(id);
        g.xfIsDate[i] = isBuiltInDateFormat(id) || (format != g.formats.end() && isDateFormatCode(format->second));
    }
}

QStringList XlsReader::sheetNames() const
{
    QStringList names;
    for (const SheetEntry &sheet : m_globals->sheets)
        names << sheet.name;
    return names;
}

int XlsReader::biffVersion() const
{
    return m_globals->biff8 ? 8 : 5;
}

bool XlsReader::uses1904Dates() const
{
    return m_globals->date1904;
}

std::unique_ptr<SheetData> XlsReader::readSheet(int index)
{
    const Globals &g = *m_globals;
    if (index < 0 || index >= int(g.sheets.size()))
        throw Exception(ExcelMessages::xlsNoSheetNumber(m_sourceName, index + 1, qsizetype(g.sheets.size())));
    const SheetEntry &entry = g.sheets[index];

    std::unique_ptr<RecordIterator> records;
    Record record;
    try {
        records = std::make_unique<RecordIterator>(g.stream, entry.offset);
        if (!records->next(record))
            throw Exception(ExcelMessages::sheetPastStream());
    } catch (const Exception &e) {
        fail(entry.name, QString(), 0, e.message());
    }
    {
        RecordReader in(record, g.biff8, &g.codePage);
        if (record.id != idBof || in.size() < 4)
            fail(entry.name, recordName(record.id), record.offset, ExcelMessages::sheetWithoutBof());
        in.u16();
        if (in.u16() != bofWorksheet)
            fail(entry.name, recordName(record.id), record.offset, ExcelMessages::sheetNotWorksheet());
    }

    SheetBuilder sheet(g.xfIsDate, g.date1904, rowLimit());
    int depth = 1; // embedded charts sit in BOF/EOF pairs of their own inside the sheet
    for (;;) {
        try {
            if (!records->next(record))
                break;
        } catch (const Exception &e) {
            fail(entry.name, QString(), 0, e.message());
        }
        if (record.id == idBof) { // BOF, 2.4.21
            ++depth;
            continue;
        }
        if (record.id == idEof) { // EOF, 2.4.103
            if (--depth == 0)
                break;
            continue;
        }
        if (depth > 1)
            continue;
        try {
            RecordReader in(record, g.biff8, &g.codePage);
            switch (record.id) {
            case idBlank: parseBlank(in, sheet); break;                     // BLANK, 2.4.20
            case idMulBlank: parseMulBlank(in, sheet); break;               // MULBLANK, 2.4.174
            case idNumber: parseNumber(in, sheet); break;                   // NUMBER, 2.4.180
            case idRk: parseRk(in, sheet); break;                           // RK, 2.4.220
            case idMulRk: parseMulRk(in, sheet); break;                     // MULRK, 2.4.175
            case idLabelSst: parseLabelSst(in, sheet, g.sst); break;        // LABELSST, 2.4.149
            case idLabel: parseLabel(in, sheet); break;                     // LABEL, 2.4.148
            case idRString: parseLabel(in, sheet); break;                   // RSTRING: a LABEL with formatting runs after the text
            case idBoolErr: parseBoolErr(in, sheet); break;                 // BOOLERR, 2.4.24
            case idFormula: parseFormula(in, sheet); break;                 // FORMULA, 2.4.127
            case idString: parseString(in, sheet); break;                   // STRING, 2.4.268
            case idRow: parseRow(in, sheet); break;                         // ROW, 2.4.221
            case idColInfo: parseColInfo(in, sheet); break;                 // COLINFO, 2.4.53
            case idMergedCells: parseMergedCells(in, sheet); break;         // MERGEDCELLS (MergeCells), 2.4.168
            default: break; // DIMENSIONS (2.4.90) among others: the used range comes from the cells
            }
        } catch (const Exception &e) {
            fail(entry.name, recordName(record.id), record.offset, e.message());
        }
    }
    return sheet.finish(entry.name);
}
