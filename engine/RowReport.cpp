/*
 * Builds a CSV table in memory. The constructor writes the optional byte-order mark and the header
 * line, add appends one line per row, csv gives the bytes, and save writes them. preview reads the
 * sheet, classifies its first rows through SheetClassification in order, and returns the table
 * without exporting.
 */
#include "RowReport.h"

#include "ExportRun.h"
#include "RowClassifier.h"
#include "SaveFile.h"
#include "SheetSnapshot.h"

#include <algorithm>

namespace {

// The workbook's own columns of each line, in this order.
constexpr TSpecColumn rowColumns[] = {scNumber, scCode, scCaption, scUnit, scCount};

// Chapter 0 (before any chapter) and position 0 show as empty fields.
QString numberOrEmpty(int n)
{
    return n > 0 ? QString::number(n) : QString();
}

} // namespace

RowReport::RowReport(const ExportRequest &request, CsvForm form)
    : m_columns(request.columns), m_separator(form == CsvForm::Semicolon ? ';' : ',')
{
    // These three bytes are the UTF-8 byte-order mark, written only in the semicolon form.
    if (form == CsvForm::Semicolon)
        m_csv = "\xEF\xBB\xBF";
    addLine({QStringLiteral("Строка"), QStringLiteral("Результат"), QStringLiteral("Раздел"), QStringLiteral("Позиция"),
             QStringLiteral("Причина"), QStringLiteral("№ позиции"), QStringLiteral("Обоснование"), QStringLiteral("Наименование"),
             QStringLiteral("Единица измерения"), QStringLiteral("Количество")});
}

void RowReport::addLine(const QStringList &fields)
{
    bool first = true;
    for (const QString &field : fields) {
        if (!first)
            m_csv += m_separator;
        first = false;
        // A field is quoted when it holds a separator, a quote or a line break; quotes inside are doubled.
        QByteArray bytes = field.toUtf8();
        // The test runs on the UTF-8 bytes; the separator is ASCII, so it matches. Example: a"b;c
        // becomes "a""b;c".
        if (bytes.contains(m_separator) || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
            bytes = '"' + bytes.replace("\"", "\"\"") + '"';
        m_csv += bytes;
    }
    m_csv += "\r\n";
}

void RowReport::add(const TExcelRow &row, const RowClass &c)
{
    const bool skipped = c.kind == RowKind::Skipped;
    // Skipped rows leave the chapter empty, although their RowClass still carries the current
    // chapter.
    QStringList fields{QString::number(row.RowIndex()), rowKindText(c.kind), skipped ? QString() : numberOrEmpty(c.chapter),
                       numberOrEmpty(c.position), skipReasonText(c.reason)};
    for (const TSpecColumn kind : rowColumns) {
        const int column = m_columns[kind];
        // The whole cell text is written, not just its first line, so line breaks can appear;
        // addLine quotes them.
        fields << (column > 0 ? row.CellText(column - 1).asText() : QString());
    }
    addLine(fields);
}

QByteArray RowReport::preview(const ExportRequest &request, int rows, CsvForm form, QStringList &cellMessages)
{
    const std::unique_ptr<SheetSnapshot> sheet = SheetSnapshot::read(request.workbookFileName, request.sheetName);
    cellMessages.clear();
    for (const CellMessage &m : sheet->cellMessages())
        cellMessages << cellMessageLine(request.workbookFileName, m.cell, m.message);
    SheetClassification classes(sheet->sheet(), request, sheet->mergeCount());
    RowReport report(request, form);
    // The row count is capped by the sheet's rows.
    const int count = std::min(rows, sheet->rowCount());
    for (int n = 0; n < count; ++n)
        report.add(sheet->row(n), classes.at(n));
    return report.csv();
}

void RowReport::save(const QString &fileName) const
{
    saveFileWhole(fileName, [this](QIODevice &device) { device.write(m_csv); });
}
