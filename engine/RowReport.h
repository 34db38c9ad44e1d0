#pragma once

#include "ExportRequest.h"
#include "RowClassifier.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class SheetSnapshot;
class TExcelRow;

// The two forms of the table. Semicolon: ";" between fields and a UTF-8 byte-order mark, as a
// spreadsheet set up for a Russian locale reads a file opened by a double click. Comma: plain RFC 4180.
enum class CsvForm { Semicolon, Comma };

// Which of a row's own cells the table shows after what the row became.
enum class ReportFields {
    // Number, code, caption, unit and quantity under their captions, empty for a kind that is not
    // exported: the same columns whatever the mapping (the run's report).
    Fixed,
    // Every kind the request exports, under its caption and column letter ("Количество (E)"), in
    // reading order: number, code, captions, unit, quantity, price or costs, note (the preview).
    Mapped,
};

// One row of a sheet as an export would take it: its worksheet row number, what it becomes, and the
// text of its cell in the column of each kind the request exports (empty for the other kinds).
struct PreviewRow
{
    int rowNumber = 0;
    RowClass rowClass;
    std::array<QString, SpecColumnCount> values;
};

// The first `rows` rows of sheet as the export under request would classify them, without exporting.
// Throws Exception as RowClassifier does for a first row below 1 or a last row below 0.
std::vector<PreviewRow> previewRows(const SheetSnapshot &sheet, const ExportRequest &request, int rows);

// The kinds ReportFields::Mapped shows for the request, in its order.
std::vector<TSpecColumn> mappedKinds(const ExportRequest &request);

// What an export made of each row, as a CSV table (UTF-8, CR LF): the worksheet row number, what the
// row became, the chapter's "SysID", the position's ordinal (for a resource line: that of its
// position), the reason for a skip, then the row's own cells as fields says.
class RowReport
{
public:
    RowReport(const ExportRequest &request, CsvForm form, ReportFields fields = ReportFields::Fixed);

    void add(const TExcelRow &row, const RowClass &rowClass);
    void add(const PreviewRow &row);
    // The table so far, the header line first.
    const QByteArray &csv() const { return m_csv; }
    // Writes the table whole or not at all; throws Exception naming the file.
    void save(const QString &fileName) const;

private:
    void addLine(const QStringList &fields);

    TColumnNumbers m_columns;
    std::vector<TSpecColumn> m_kinds;
    char m_separator;
    QByteArray m_csv;
};
