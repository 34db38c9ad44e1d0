#pragma once

#include "ExportRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct RowClass;

// What an export made of each row, as a CSV table (RFC 4180, UTF-8, CR LF): the worksheet row number,
// what the row became, the chapter's "SysID", the position's ordinal (for a resource line: that of its
// position) and the reason for a skip.
class RowReport
{
public:
    RowReport();

    void add(int rowNumber, const RowClass &rowClass);
    // The table so far, the header line first.
    const QByteArray &csv() const { return m_csv; }
    // Writes the table whole or not at all; throws Exception naming the file.
    void save(const QString &fileName) const;

    // One line of the table, ended by CR LF.
    static QByteArray line(int rowNumber, const RowClass &rowClass);

    // The table of the first `rows` rows of the request's sheet as the export would classify them,
    // without exporting. The messages about cells that could not be read go to cellMessages. Throws
    // Exception when the sheet cannot be read or the first data row is below 1.
    static QByteArray preview(const ExportRequest &request, int rows, QStringList &cellMessages);

private:
    QByteArray m_csv;
};
