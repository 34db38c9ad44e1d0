#pragma once

#include "ExportRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TExcelRow;
struct RowClass;

// The two forms of the table. Semicolon: ";" between fields and a UTF-8 byte-order mark, as a
// spreadsheet set up for a Russian locale reads a file opened by a double click. Comma: plain RFC 4180.
enum class CsvForm { Semicolon, Comma };

// What an export made of each row, as a CSV table (UTF-8, CR LF): the worksheet row number, what the
// row became, the chapter's "SysID", the position's ordinal (for a resource line: that of its
// position), the reason for a skip, then the row's own number, code, caption, unit and quantity as the
// cells of the request's columns hold them (empty for a kind that is not exported).
class RowReport
{
public:
    RowReport(const ExportRequest &request, CsvForm form);

    void add(const TExcelRow &row, const RowClass &rowClass);
    // The table so far, the header line first.
    const QByteArray &csv() const { return m_csv; }
    // Writes the table whole or not at all; throws Exception naming the file.
    void save(const QString &fileName) const;

    // The table of the first `rows` rows of the request's sheet as the export would classify them,
    // without exporting. The messages about cells that could not be read go to cellMessages. Throws
    // Exception when the sheet cannot be read or the first data row is below 1.
    static QByteArray preview(const ExportRequest &request, int rows, CsvForm form, QStringList &cellMessages);

private:
    void addLine(const QStringList &fields);

    TColumnNumbers m_columns;
    char m_separator;
    QByteArray m_csv;
};
