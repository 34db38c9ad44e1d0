/*
 * Checks a sheet snapshot against an export request and lists what looks wrong, without exporting
 * anything. findSheetProblems builds a ProblemScan, whose run checks the row settings, then the
 * column mapping, then the rows above the first data row, then the data rows in one pass. Every
 * finding goes into a ProblemList, which orders the result and caps row entries per kind, building
 * a row's text only when it is listed. During the data pass, look records in a ColumnSeen per
 * mapped kind what its cells hold, and only after the pass does columnContents turn those records
 * into column-wide entries.
 */
#include "SheetProblems.h"

#include "ColumnRules.h"
#include "CommonUtils.h"
#include "ExcelBook.h"
#include "ExcelRow.h"
#include "ExcelRows.h"
#include "ExcelSheet.h"
#include "RegionalSettings.h"
#include "RowClassifier.h"
#include "SheetSnapshot.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Wraps the kind's check-box caption in «» quotes, the form every message uses to name a kind.
QString kindName(TSpecColumn k)
{
    return QStringLiteral("«%1»").arg(specColumnCaption(k));
}

// "столбец G («Количество»)"
QString columnOfKind(int column, TSpecColumn k)
{
    return QStringLiteral("%1 (%2)").arg(ColumnLetters(column), kindName(k));
}

// A value counts as a number when the variant is numeric or VarToFloatDef converts it; a NaN
// result, the default passed in, is taken as a failed conversion.
bool isNumberValue(const Variant &value)
{
    if (value.isNumeric())
        return true;
    return !std::isnan(VarToFloatDef(value, std::numeric_limits<double>::quiet_NaN()));
}

// Kinds whose cells the document keeps as text; a column of them holding only numbers is likely the wrong one.
bool textKind(TSpecColumn k)
{
    return k == scCaption || k == scCaption1 || k == scUnit;
}

// Kinds the export reads as numbers.
bool numberKind(TSpecColumn k)
{
    // The range scPZ..scTZM relies on the enum order and takes in scPZ, scOZP, scEM, scZPM, scMAT,
    // scTZ and scTZM.
    return k == scCount || k == scPrice || k == scPriceZPM || (k >= scPZ && k <= scTZM) || k == scResCount;
}

// The text a row shows: the caption when mapped and filled, else its first value.
QString rowText(const RowClassifier &classifier, const TExcelRow &row)
{
    // Caption and the extra caption column are joined with a space and cleaned; when that leaves
    // nothing, the first non-empty cell of the row stands in.
    QString text = VarToCleanStr(Variant(classifier.firstLine(row, scCaption) + QLatin1Char(' ') + classifier.firstLine(row, scCaption1)));
    for (int i = 0; text.isEmpty() && i < int(row.Values().size()); ++i) {
        if (!row.ValueIsEmpty(i))
            text = row.CellText(i).asText();
    }
    // Only the first line of a multi-line text is kept, so a message stays on one line.
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    return lineFeed >= 0 ? text.left(lineFeed) : text;
}

// The list as it is built: entries without a row first, then the rows in sheet order; row entries
// beyond maxProblemRows of a kind are counted, not listed, and summed up at the end.
class ProblemList
{
public:
    // Entries that concern no row are never capped and go before all row entries.
    void add(SheetProblemKind kind, int column, const QString &text) { m_general.push_back({kind, 0, column, 1, text}); }

    // A row's entry; its text is made only when the entry is listed.
    template <typename Text>
    void addRow(SheetProblemKind kind, int row, int column, Text &&text)
    {
        // Example: with maxProblemRows 20 and 25 hidden rows exported, the first 20 of that kind
        // are listed, and the 21st row's number and a count of 5 are kept for the summary entry.
        int &listed = m_listed[size_t(kind)];
        if (listed >= maxProblemRows) {
            if (m_moreCount[size_t(kind)]++ == 0)
                m_moreRow[size_t(kind)] = row;
            return;
        }
        ++listed;
        // text is called here, while the caller's captured references are still alive; for a kind
        // past its cap it is never called, so no message is formatted for omitted rows.
        m_rows.push_back({kind, row, column, 1, text()});
    }

    std::vector<SheetProblem> take()
    {
        // m_general is moved out and left empty; run calls take only as its last step.
        std::vector<SheetProblem> all = std::move(m_general);
        all.insert(all.end(), m_rows.begin(), m_rows.end());
        // Summary entries follow all listed rows, one per kind that overflowed, in enum order,
        // with column 0 and count set to the rows left out.
        for (size_t k = 0; k < kindCount; ++k) {
            if (m_moreCount[k] > 0)
                all.push_back({SheetProblemKind(k), m_moreRow[k], 0, m_moreCount[k],
                               QStringLiteral("Ещё строк того же рода: %1, первая — %2").arg(m_moreCount[k]).arg(m_moreRow[k])});
        }
        return all;
    }

private:
    // Sizes the per-kind arrays, relying on EmptyPosition being the last enumerator.
    static constexpr size_t kindCount = size_t(SheetProblemKind::EmptyPosition) + 1;
    std::vector<SheetProblem> m_general;
    std::vector<SheetProblem> m_rows;
    std::array<int, kindCount> m_listed{};
    // The rows of each kind left out of the list: how many, and the first.
    std::array<int, kindCount> m_moreCount{};
    std::array<int, kindCount> m_moreRow{};
};

// What the scan learns of one mapped column over the positions and resource lines.
struct ColumnSeen
{
    bool filled = false;
    bool number = false;   // a number seen
    bool text = false;     // a value that is no number seen
    int values = 0;        // non-empty values looked at, up to 2
};

class ProblemScan
{
public:
    // m_last is lastRow clipped to the sheet, or the last sheet row when lastRow is 0 or less;
    // e.g. 30 rows with lastRow 50 give 30. Only kinds whose column lies in 1..columnCount enter
    // m_mapped, so later reads of a row's values at column - 1 stay inside the sheet's columns; a
    // kind mapped past the sheet is reported by columns instead.
    ProblemScan(const SheetSnapshot &sheet, const ExportRequest &request, const std::atomic<bool> *cancel)
        : m_sheet(sheet), m_request(request), m_cancel(cancel), m_columnCount(sheet.columnCount()), m_rowCount(sheet.rowCount()),
          m_first(request.firstRow), m_last(request.lastRow > 0 ? std::min<long long>(request.lastRow, m_rowCount) : m_rowCount)
    {
        for (int k = 0; k < SpecColumnCount; ++k) {
            const int c = request.columns[k];
            if (c > 0 && c <= m_columnCount)
                m_mapped.push_back(TSpecColumn(k));
        }
    }

    std::vector<SheetProblem> run()
    {
        // Goes first so that an invalid first or last row throws before anything is listed.
        RowClassifier::checkRows(m_request);
        if (m_rowCount == 0) {
            m_list.add(SheetProblemKind::NoDataRows, 0, QStringLiteral("Лист пуст: выгружать нечего"));
            return m_list.take();
        }
        settings();
        columns();
        rowsBeforeFirstRow();
        const bool anyData = dataRows();
        // A cancelled scan returns nothing rather than a partial list.
        if (cancelled())
            return {};
        // When the first data row lies after the last, settings has already said why nothing is
        // exported, so NoDataRows is added only when data rows exist yet none became anything;
        // column contents are judged only when some row is exported.
        if (anyData)
            columnContents();
        else if (m_first <= m_last)
            m_list.add(SheetProblemKind::NoDataRows, 0,
                       QStringLiteral("Ни одна строка не станет разделом или позицией: выгружать нечего"));
        return m_list.take();
    }

private:
    // A relaxed load: the flag is polled between rows and guards no other data.
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    void settings()
    {
        // The two checks are independent and can both fire, e.g. first row 40 on a 30-row sheet
        // with last row 10.
        if (m_first > m_rowCount)
            m_list.add(SheetProblemKind::FirstRowPastData, 0,
                       QStringLiteral("Первая строка данных %1 ниже последней строки листа (%2): выгружать нечего")
                           .arg(m_first).arg(m_rowCount));
        if (m_request.lastRow > 0 && m_request.lastRow < m_first)
            m_list.add(SheetProblemKind::LastRowAboveFirstRow, 0,
                       QStringLiteral("Последняя строка данных %1 выше первой (%2): выгружать нечего")
                           .arg(m_request.lastRow).arg(m_first));
    }

    void columns()
    {
        for (int k = 0; k < SpecColumnCount; ++k) {
            const int c = m_request.columns[k];
            // Unmapped kinds hold 0 and never pass the count. The max with 1 keeps a sheet without
            // columns named as ending at the first column.
            if (c > m_columnCount)
                m_list.add(SheetProblemKind::ColumnBeyondSheet, c,
                           QStringLiteral("Столбец %1 для %2 за последним столбцом листа (%3)")
                               .arg(ColumnLetters(c), kindName(TSpecColumn(k)), ColumnLetters(std::max(m_columnCount, 1))));
        }
        // Mapped columns run from 1 to 26 (A to Z), so only these are checked; a column mapped to
        // three kinds gives one entry naming all three.
        for (int c = 1; c <= 26; ++c) {
            QStringList kinds;
            for (int k = 0; k < SpecColumnCount; ++k) {
                if (m_request.columns[k] == c)
                    kinds << kindName(TSpecColumn(k));
            }
            if (kinds.size() > 1)
                m_list.add(SheetProblemKind::SharedColumn, c,
                           QStringLiteral("Столбец %1 задан сразу для %2").arg(ColumnLetters(c), kinds.join(QStringLiteral(", "))));
        }
    }

    // Rows above the first data row that would be positions with a caption and a number in a
    // quantity or price column: the first row is set too low.
    void rowsBeforeFirstRow()
    {
        // Rows above the first data row, as list indexes 0 to end - 1; e.g. first row 5 checks
        // rows 1 to 4, fewer when the sheet is shorter.
        const int end = int(std::min<long long>(m_first - 1, m_rowCount));
        if (end <= 0)
            return;
        // A copy of the request starting at row 1 with no last row, so the classifier treats the
        // upper rows as it would treat data rows.
        ExportRequest fromTop = m_request;
        fromTop.firstRow = 1;
        fromTop.lastRow = 0;
        RowClassifier classifier(fromTop, m_columnCount, m_sheet.mergeCount());
        for (int n = 0; n < end && !cancelled(); ++n) {
            const TExcelRow &row = m_sheet.row(n);
            // Being classified a position is not enough; looksLikePosition also asks for a caption
            // and a number.
            if (classifier.classify(row).kind == RowKind::Position && looksLikePosition(classifier, row))
                m_list.addRow(SheetProblemKind::RowBeforeFirstRow, row.RowIndex(), 0, [&] {
                    return QStringLiteral("Строка %1 выше первой строки данных (%2) похожа на позицию: «%3»")
                        .arg(row.RowIndex()).arg(m_first).arg(rowText(classifier, row));
                });
        }
    }

    // A caption that is itself a number does not count; then any mapped quantity, price or cost
    // kind holding a number makes the row look like a position.
    bool looksLikePosition(const RowClassifier &classifier, const TExcelRow &row) const
    {
        const QString caption = classifier.firstLine(row, scCaption);
        if (caption.isEmpty() || isNumberValue(Variant(caption)))
            return false;
        for (TSpecColumn k : m_mapped) {
            if (numberKind(k) && !row.ValueIsEmpty(m_request.columns[k] - 1) && isNumberValue(row.Values()[size_t(m_request.columns[k] - 1)]))
                return true;
        }
        return false;
    }

    // The data rows in one pass; whether any of them becomes something.
    bool dataRows()
    {
        if (m_first > m_last)
            return false;
        RowClassifier classifier(m_request, m_columnCount, m_sheet.mergeCount());
        const std::vector<CellErrorValue> &errors = m_sheet.errorCells();
        // Error cells are in row order, so a cursor starts at the first error at or after the
        // first data row and only moves forward, in step with the rows; e.g. errors in rows 3, 12
        // and 12 with first row 10 start it at the first row-12 entry.
        auto error = std::lower_bound(errors.begin(), errors.end(), int(m_first),
                                      [](const CellErrorValue &e, int row) { return e.row < row; });
        bool anyData = false;
        // n is a list index, so the first data row 10 starts at index 9.
        for (long long n = m_first - 1; n < m_last && !cancelled(); ++n) {
            const TExcelRow &row = m_sheet.row(int(n));
            const int rowNumber = row.RowIndex();
            const RowClass c = classifier.classify(row);
            const bool exported = c.kind != RowKind::Skipped;
            anyData = anyData || exported;
            // Hidden state is looked up by list index, while messages name the worksheet row
            // number.
            if (exported && m_sheet.rowHidden(int(n)))
                m_list.addRow(SheetProblemKind::HiddenRowExported, rowNumber, 0, [&] {
                    return QStringLiteral("Скрытая строка %1 будет выгружена: %2").arg(rowNumber).arg(rowClassText(c));
                });
            // Only rows skipped for partial merging are checked as possible chapters.
            if (c.reason == SkipReason::PartlyMerged)
                chapterSkipped(row);
            for (TSpecColumn k : m_mapped) {
                const int column = m_request.columns[k];
                // An unassigned variant marks a cell that could not be read, as opposed to an
                // empty one.
                if (row.Values()[size_t(column - 1)].isUnassigned())
                    m_list.addRow(SheetProblemKind::UnreadableCell, rowNumber, column, [&] {
                        return QStringLiteral("Ячейка %1 не прочитана: %2 будет пустым").arg(CellAddress(rowNumber, column), kindName(k));
                    });
            }
            // Each error in this row yields one entry per mapped kind on its column, two for a
            // shared column; an error in an unmapped column adds nothing.
            for (; error != errors.end() && error->row == rowNumber; ++error) {
                for (TSpecColumn k : m_mapped) {
                    if (m_request.columns[k] == error->column)
                        m_list.addRow(SheetProblemKind::ErrorCell, rowNumber, error->column, [&] {
                            return QStringLiteral("В ячейке %1 ошибка %2: %3 будет пустым")
                                .arg(CellAddress(rowNumber, error->column), error->text, kindName(k));
                        });
                }
            }
            // Column contents are judged from positions and resource lines only, so headers and
            // chapters do not decide whether a column is empty.
            if (c.kind == RowKind::Position || c.kind == RowKind::ResourceLine)
                look(row);
            if (c.kind == RowKind::Position)
                emptyPosition(classifier, row);
        }
        return anyData;
    }

    void chapterSkipped(const TExcelRow &row)
    {
        // Reported only for a row with exactly one filled value whose text starts with "раздел"
        // after lowering and trimming, and whose cell A is merged.
        if (row.FiledValuesCount() != 1)
            return;
        QString text;
        for (int i = 0; text.isEmpty() && i < int(row.Values().size()); ++i)
            text = row.ValueIsEmpty(i) ? QString() : row.CellText(i).asText();
        if (!trimmedControlsAndSpaces(toLowerRegional(text)).startsWith(QStringLiteral("раздел")))
            return;
        const CellRange *merge = m_sheet.mergeAt(row.RowIndex(), 1);
        if (!merge)
            return;
        m_list.addRow(SheetProblemKind::ChapterSkipped, row.RowIndex(), 0, [&] {
            QStringList hidden;
            // The hidden columns between the merge's end and the sheet's end are named; e.g. merge
            // A:F on an 8-column sheet with G hidden adds "(столбец G скрыт)".
            for (int c = merge->lastColumn + 1; c <= m_columnCount; ++c) {
                if (m_sheet.columnHidden(c))
                    hidden << ColumnLetters(c);
            }
            QString why = QStringLiteral("Строка %1 «%2» пропущена: ячейка A объединена до столбца %3, а раздел должен "
                                         "занимать всю ширину листа, до столбца %4")
                              .arg(row.RowIndex())
                              .arg(trimmedControlsAndSpaces(text), ColumnLetters(merge->lastColumn), ColumnLetters(m_columnCount));
            if (hidden.size() == 1)
                why += QStringLiteral(" (столбец %1 скрыт)").arg(hidden.front());
            else if (hidden.size() > 1)
                why += QStringLiteral(" (столбцы %1 скрыты)").arg(hidden.join(QStringLiteral(", ")));
            return why;
        });
    }

    // Notes what the mapped cells of a position or resource line hold, until every column is settled.
    void look(const TExcelRow &row)
    {
        for (TSpecColumn k : m_mapped) {
            ColumnSeen &seen = m_seen[k];
            const int index = m_request.columns[k] - 1;
            // A kind is settled once filled and, for a text kind, once a non-number is seen, or
            // for a number kind, once a number is seen; any other kind is settled by its first
            // value. Settled kinds are skipped.
            if (seen.filled && (!textKind(k) || seen.text) && (!numberKind(k) || seen.number))
                continue;
            if (row.ValueIsEmpty(index))
                continue;
            seen.filled = true;
            ++seen.values;
            // Only text and number kinds are sorted; e.g. a caption column seeing "12" and then
            // "15" ends with number set, text unset and values 2.
            if (textKind(k) || numberKind(k)) {
                if (isNumberValue(row.Values()[size_t(index)]))
                    seen.number = true;
                else
                    seen.text = true;
            }
        }
    }

    void emptyPosition(const RowClassifier &classifier, const TExcelRow &row)
    {
        // The position is fine when any of code, unit or quantity is mapped within the sheet and
        // filled; with none of the three mapped, every position is listed.
        for (TSpecColumn k : {scCode, scUnit, scCount}) {
            if (classifier.mapped(k) && m_request.columns[k] <= m_columnCount && !row.ValueIsEmpty(m_request.columns[k] - 1))
                return;
        }
        m_list.addRow(SheetProblemKind::EmptyPosition, row.RowIndex(), 0, [&] {
            QString text = QStringLiteral("Строка %1: позиция без шифра, единицы и количества «%2»").arg(row.RowIndex()).arg(rowText(classifier, row));
            if (classifier.totalOrSignature(row))
                text += QStringLiteral(" — похоже на итог или подпись");
            return text;
        });
    }

    void columnContents()
    {
        // The checks exclude one another in this order: a column with no value gets only
        // EmptyColumn, with a note when it is hidden.
        for (TSpecColumn k : m_mapped) {
            const int column = m_request.columns[k];
            const ColumnSeen &seen = m_seen[k];
            if (!seen.filled) {
                m_list.add(SheetProblemKind::EmptyColumn, column,
                           QStringLiteral("Столбец %1 пуст во всех позициях%2")
                               .arg(columnOfKind(column, k), m_sheet.columnHidden(column) ? QStringLiteral(": столбец скрыт") : QString()));
            } else if (textKind(k) && !seen.text && seen.values > 1) {
                // Needs at least two values, so a single number in a caption or unit column is not
                // reported.
                m_list.add(SheetProblemKind::NumbersOnly, column,
                           QStringLiteral("В столбце %1 только числа").arg(columnOfKind(column, k)));
            } else if (numberKind(k) && !seen.number) {
                // A number kind with values but not one number among them.
                m_list.add(SheetProblemKind::NoNumbers, column,
                           QStringLiteral("В столбце %1 нет ни одного числа").arg(columnOfKind(column, k)));
            }
        }
    }

    // Both references must outlive the scan; findSheetProblems uses the scan only within its own
    // call.
    const SheetSnapshot &m_sheet;
    const ExportRequest &m_request;
    const std::atomic<bool> *m_cancel;
    int m_columnCount;
    int m_rowCount;
    long long m_first;
    // The last data row, within the sheet.
    long long m_last;
    // The kinds mapped to a column of the sheet.
    std::vector<TSpecColumn> m_mapped;
    // Indexed by kind ordinal; entries of unmapped kinds stay untouched.
    std::array<ColumnSeen, SpecColumnCount> m_seen{};
    ProblemList m_list;
};

} // namespace

// Each enumerator has a fixed code; a value outside them gives an empty text.
QString sheetProblemCode(SheetProblemKind kind)
{
    switch (kind) {
    case SheetProblemKind::FirstRowPastData:
        return QStringLiteral("first-row-past-data");
    case SheetProblemKind::LastRowAboveFirstRow:
        return QStringLiteral("last-row-above-first-row");
    case SheetProblemKind::ColumnBeyondSheet:
        return QStringLiteral("column-beyond-sheet");
    case SheetProblemKind::SharedColumn:
        return QStringLiteral("shared-column");
    case SheetProblemKind::NoDataRows:
        return QStringLiteral("no-data-rows");
    case SheetProblemKind::EmptyColumn:
        return QStringLiteral("empty-column");
    case SheetProblemKind::NumbersOnly:
        return QStringLiteral("numbers-only");
    case SheetProblemKind::NoNumbers:
        return QStringLiteral("no-numbers");
    case SheetProblemKind::RowBeforeFirstRow:
        return QStringLiteral("row-before-first-row");
    case SheetProblemKind::ChapterSkipped:
        return QStringLiteral("chapter-skipped");
    case SheetProblemKind::HiddenRowExported:
        return QStringLiteral("hidden-row-exported");
    case SheetProblemKind::UnreadableCell:
        return QStringLiteral("unreadable-cell");
    case SheetProblemKind::ErrorCell:
        return QStringLiteral("error-cell");
    case SheetProblemKind::EmptyPosition:
        return QStringLiteral("empty-position");
    }
    return QString();
}

std::vector<SheetProblem> findSheetProblems(const SheetSnapshot &sheet, const ExportRequest &request,
                                            const std::atomic<bool> *cancel)
{
    // The scan lives only for this call, so no state carries over between calls.
    return ProblemScan(sheet, request, cancel).run();
}
