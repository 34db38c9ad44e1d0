#include "RowReport.h"

#include "ExcelRow.h"
#include "RowClassifier.h"
#include "SaveFile.h"
#include "SheetSnapshot.h"

#include <algorithm>
#include <iterator>

namespace {

// The workbook's own columns of each line of the run's report, in this order.
constexpr TSpecColumn fixedKinds[] = {scNumber, scCode, scCaption, scUnit, scCount};
// Every kind in the order a bill's columns are read.
constexpr TSpecColumn readingOrder[] = {scNumber, scCode,  scCaption, scCaption1, scUnit, scCount,    scPrice,  scPriceZPM, scPZ,
                                        scOZP,    scEM,    scZPM,     scMAT,      scTZ,   scTZM,      scResCount, scComment};
static_assert(std::size(readingOrder) == SpecColumnCount);

// The texts of the row's cells of kinds (each with a column).
std::array<QString, SpecColumnCount> cellTexts(const TExcelRow &row, const TColumnNumbers &columns,
                                               const std::vector<TSpecColumn> &kinds)
{
    std::array<QString, SpecColumnCount> values;
    for (const TSpecColumn kind : kinds)
        if (columns[kind] > 0)
            values[kind] = row.CellText(columns[kind] - 1).asText();
    return values;
}

QString numberOrEmpty(int n)
{
    return n > 0 ? QString::number(n) : QString();
}

} // namespace

std::vector<PreviewRow> previewRows(const SheetSnapshot &sheet, const ExportRequest &request, int rows)
{
    SheetClassification classes(sheet.sheet(), request, sheet.mergeCount());
    const std::vector<TSpecColumn> kinds = mappedKinds(request);
    std::vector<PreviewRow> out;
    const int count = std::min(rows, sheet.rowCount());
    out.reserve(std::size_t(std::max(count, 0)));
    for (int n = 0; n < count; ++n) {
        const TExcelRow &row = sheet.row(n);
        out.push_back({row.RowIndex(), classes.at(n), cellTexts(row, request.columns, kinds)});
    }
    return out;
}

std::vector<TSpecColumn> mappedKinds(const ExportRequest &request)
{
    std::vector<TSpecColumn> kinds;
    for (const TSpecColumn kind : readingOrder)
        if (request.columns[kind] > 0)
            kinds.push_back(kind);
    return kinds;
}

RowReport::RowReport(const ExportRequest &request, CsvForm form, ReportFields fields)
    : m_columns(request.columns), m_separator(form == CsvForm::Semicolon ? ';' : ',')
{
    if (form == CsvForm::Semicolon)
        m_csv = "\xEF\xBB\xBF";
    QStringList header{QStringLiteral("Строка"), QStringLiteral("Результат"), QStringLiteral("Раздел"), QStringLiteral("Позиция"),
                       QStringLiteral("Причина")};
    if (fields == ReportFields::Fixed) {
        m_kinds.assign(std::begin(fixedKinds), std::end(fixedKinds));
        for (const TSpecColumn kind : m_kinds)
            header << specColumnCaption(kind);
    } else {
        m_kinds = mappedKinds(request);
        for (const TSpecColumn kind : m_kinds)
            header << QStringLiteral("%1 (%2)").arg(specColumnCaption(kind), columnLetter(m_columns[kind]));
    }
    addLine(header);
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
        if (bytes.contains(m_separator) || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
            bytes = '"' + bytes.replace("\"", "\"\"") + '"';
        m_csv += bytes;
    }
    m_csv += "\r\n";
}

void RowReport::add(const TExcelRow &row, const RowClass &rowClass)
{
    add(PreviewRow{row.RowIndex(), rowClass, cellTexts(row, m_columns, m_kinds)});
}

void RowReport::add(const PreviewRow &row)
{
    const RowClass &c = row.rowClass;
    const bool skipped = c.kind == RowKind::Skipped;
    QStringList fields{QString::number(row.rowNumber), rowKindText(c.kind), skipped ? QString() : numberOrEmpty(c.chapter),
                       numberOrEmpty(c.position), skipReasonText(c.reason)};
    for (const TSpecColumn kind : m_kinds)
        fields << row.values[kind];
    addLine(fields);
}

void RowReport::save(const QString &fileName) const
{
    saveFileWhole(fileName, [this](QIODevice &device) { device.write(m_csv); });
}
