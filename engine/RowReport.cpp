#include "RowReport.h"

#include "ExportRun.h"
#include "RowClassifier.h"
#include "SaveFile.h"
#include "SheetSnapshot.h"

#include <algorithm>

namespace {

// A field quoted when it holds a separator, a quote or a line break; quotes inside are doubled.
QByteArray csvField(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        bytes = '"' + bytes.replace("\"", "\"\"") + '"';
    return bytes;
}

QString numberOrEmpty(int n)
{
    return n > 0 ? QString::number(n) : QString();
}

} // namespace

RowReport::RowReport() : m_csv("Строка,Результат,Раздел,Позиция,Причина\r\n")
{
}

QByteArray RowReport::line(int rowNumber, const RowClass &c)
{
    const bool skipped = c.kind == RowKind::Skipped;
    QByteArray out = QByteArray::number(rowNumber);
    for (const QString &field : {rowKindText(c.kind), skipped ? QString() : numberOrEmpty(c.chapter),
                                 numberOrEmpty(c.position), skipReasonText(c.reason)}) {
        out += ',';
        out += csvField(field);
    }
    return out + "\r\n";
}

void RowReport::add(int rowNumber, const RowClass &rowClass)
{
    m_csv += line(rowNumber, rowClass);
}

QByteArray RowReport::preview(const ExportRequest &request, int rows, QStringList &cellMessages)
{
    const std::unique_ptr<SheetSnapshot> sheet = SheetSnapshot::read(request.workbookFileName, request.sheetName);
    cellMessages.clear();
    for (const CellMessage &m : sheet->cellMessages())
        cellMessages << cellMessageLine(request.workbookFileName, m.cell, m.message);
    SheetClassification classes(sheet->sheet(), request, sheet->mergeCount());
    RowReport report;
    const int count = std::min(rows, sheet->rowCount());
    for (int n = 0; n < count; ++n)
        report.add(sheet->row(n).RowIndex(), classes.at(n));
    return report.csv();
}

void RowReport::save(const QString &fileName) const
{
    saveFileWhole(fileName, [this](QIODevice &device) { device.write(m_csv); });
}
