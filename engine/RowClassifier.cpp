/*
 * Turns each sheet row into a RowClass: skipped with a reason, chapter, header, position or
 * resource line. RowClassifier::classify keeps state between calls, so it must see the rows once
 * each and in sheet order. The chapter counter, the position count, whether the chapter holds
 * items and the last code for a ditto mark all carry over from earlier rows. SheetClassification
 * drives it lazily. It marks rows outside firstRow..lastRow as skipped without calling classify,
 * and caches every result. writtenValueText reads the cells again through cellFirstLine and
 * cellNumber to give what the export writes for one column of a classified row.
 */
#include "RowClassifier.h"

#include "ColumnRules.h"
#include "CommonUtils.h"
#include "Exception.h"
#include "ExcelRow.h"
#include "ExcelSheet.h"
#include "RegionalSettings.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// classify compares the cleaned first line of the Code cell with this text; a match takes the code
// of the position before it in the same chapter.
const QString dittoMark = QStringLiteral("- \u201C -");

// The first line of a cleaned text: line feeds at the ends dropped, then the text up to the first one.
QString firstLineOf(QString text)
{
    // Example: "\nabc\r\ndef\n" loses its outer line feeds to become "abc\r\ndef", is cut at index
    // 4 to "abc\r", and the carriage return is then chopped, giving "abc".
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    if (lineFeed >= 0) {
        text.truncate(lineFeed);
        // A CR LF break leaves a carriage return in front of the line feed that was found, so it
        // is dropped here as well.
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
    }
    return text;
}

QString cleaned(const QString &text)
{
    // The ditto check, the total openings and the resource rules all compare text through this one
    // call, so they see the same cleaning.
    return VarToCleanStr(Variant(text), true, true);
}

// The option flag that a mark in the "Number" column gives a resource line; -1 for none.
int markOption(const QString &number)
{
    // The match is exact on the cleaned number. Any other non-empty number gives -1, and
    // resourceLine then refuses the row.
    if (number == QStringLiteral("З"))
        return PositionOption::Replaced;
    if (number == QStringLiteral("Уд"))
        return PositionOption::Deleted;
    if (number == QStringLiteral("Н"))
        return PositionOption::NotCount;
    if (number == QStringLiteral("Д"))
        return PositionOption::Added;
    return -1;
}

} // namespace

QString rowKindText(RowKind kind)
{
    // Skipped leaves the switch and shares the last return, which also covers any value outside
    // the enum.
    switch (kind) {
    case RowKind::Chapter:
        return QStringLiteral("раздел");
    case RowKind::Header:
        return QStringLiteral("заголовок");
    case RowKind::Position:
        return QStringLiteral("позиция");
    case RowKind::ResourceLine:
        return QStringLiteral("ресурсная строка");
    case RowKind::Skipped:
        break;
    }
    return QStringLiteral("пропущена");
}

QString skipReasonText(SkipReason reason)
{
    // None gives an empty text, so rows that were not skipped show an empty reason.
    switch (reason) {
    case SkipReason::BeforeFirstRow:
        return QStringLiteral("до первой строки данных");
    case SkipReason::Empty:
        return QStringLiteral("пустая строка");
    case SkipReason::PartlyMerged:
        return QStringLiteral("ячейка A объединена не на всю ширину");
    case SkipReason::SingleValueNotChapter:
        return QStringLiteral("одно значение, не раздел, ячейка A не объединена");
    case SkipReason::AfterLastRow:
        return QStringLiteral("после последней строки данных");
    case SkipReason::TotalOrSignature:
        return QStringLiteral("итог или подпись");
    case SkipReason::None:
        break;
    }
    return QString();
}

QString rowClassText(const RowClass &c)
{
    // Header shows its kind alone. Skipped adds the reason after a colon, as in "пропущена: пустая
    // строка".
    switch (c.kind) {
    case RowKind::Chapter:
        return QStringLiteral("раздел %1").arg(c.chapter);
    case RowKind::Position:
        return QStringLiteral("позиция %1").arg(c.position);
    case RowKind::ResourceLine:
        return QStringLiteral("ресурсная строка → %1").arg(c.position);
    case RowKind::Header:
        return rowKindText(c.kind);
    case RowKind::Skipped:
        break;
    }
    return rowKindText(c.kind) + QStringLiteral(": ") + skipReasonText(c.reason);
}

// checkRows runs after the members are set up, so a bad request throws before any row is
// classified.
RowClassifier::RowClassifier(const ExportRequest &request, int columnCount, MergeCount mergeCount)
    : m_request(request), m_regional(request.regional()), m_columnCount(columnCount), m_mergeCount(std::move(mergeCount))
{
    checkRows(request);
}

void RowClassifier::checkRows(const ExportRequest &request)
{
    // firstRow is 1-based because SheetClassification subtracts 1 from it. A lastRow of 0 means no
    // last row.
    if (request.firstRow < 1)
        throw Exception(QStringLiteral("Номер первой строки данных должен быть не меньше 1, задан %1").arg(request.firstRow));
    if (request.lastRow < 0)
        throw Exception(QStringLiteral("Номер последней строки данных должен быть не меньше 0, задан %1").arg(request.lastRow));
}

QString cellFirstLine(const TExcelRow &row, int index, const RegionalSettings &regional)
{
    // A text value of the model is its own cleaned text (the sheet was read so), so it needs no CellText;
    // CellText of anything else is cleaned already.
    if (index < int(row.Values().size()) && row.Values()[std::size_t(index)].isText())
        return firstLineOf(row.Values()[std::size_t(index)].asText());
    return firstLineOf(row.CellText(index, regional).asText());
}

// Numbers stored in the cell are returned directly, with no round trip through text.
double cellNumber(const TExcelRow &row, int index, const RegionalSettings &regional)
{
    if (index < int(row.Values().size())) {
        // A number reads back from its text as itself (to the 15 digits that are ever written).
        const Variant &value = row.Values()[std::size_t(index)];
        if (value.isFloat() || value.isInteger())
            return value.asDouble();
    }
    // Text is read with the request's regional settings, and 0 is the default when the first line
    // does not read as a number.
    return VarToFloatDef(Variant(cellFirstLine(row, index, regional)), 0, regional);
}

std::optional<QString> writtenValueText(const ExportRequest &request, const TExcelRow &row, const RowClass &c, TSpecColumn k)
{
    // Column numbers are 1-based; 0 or less means the kind is not mapped.
    const int column = request.columns[k];
    if (column <= 0 || (c.kind != RowKind::Position && c.kind != RowKind::ResourceLine))
        return std::nullopt;
    const int index = column - 1;
    const bool resourceLine = c.kind == RowKind::ResourceLine;
    const RegionalSettings regional = request.regional();
    // Text kinds return from inside the switch. Number kinds break out to the formatting at the
    // end.
    switch (k) {
    case scCode:
        // The code comes from the classification (a resolved ditto mark, or the resource code),
        // not from the cell.
        return resourceLine ? c.resourceCode : c.code;
    case scNumber:
    case scComment:
        if (resourceLine)
            return std::nullopt;
        return cellFirstLine(row, index, regional);
    case scUnit:
    case scCount:
    case scCaption:
    case scCaption1:
        // A resource line's quantity is written from ResCount, which in turn is written only for
        // resource lines.
        if (resourceLine && k == scCount)
            return std::nullopt;
        return cellFirstLine(row, index, regional);
    case scResCount:
    case scPZ:
    case scEM:
        if (!resourceLine && k == scResCount)
            return std::nullopt;
        break;
    case scTZ:
    case scTZM:
        // Labour is written as resources of a rate only when the resource part is not exported, and
        // only from a cell that holds something.
        if (resourceLine || request.includeResource || row.ValueIsEmpty(index))
            return std::nullopt;
        break;
    // Every other kind is a number that only positions carry.
    default:
        if (resourceLine)
            return std::nullopt;
        break;
    }
    return formatGeneralNumber(cellNumber(row, index, regional), regional.decimalSeparator);
}

QString RowClassifier::firstLine(const TExcelRow &row, TSpecColumn k) const
{
    // Kinds map to 1-based columns, so the cell index is one less.
    return mapped(k) ? cellFirstLine(row, m_request.columns[k] - 1, m_regional) : QString();
}

bool RowClassifier::isEmpty(const TExcelRow &row) const
{
    // Mapped columns beyond the sheet's columns are not looked at.
    for (int k = 0; k < SpecColumnCount; ++k) {
        const int c = m_request.columns[k];
        // The bound on m_columnCount keeps a mapping past the sheet's last column from being read.
        if (c > 0 && c <= m_columnCount && !row.ValueIsEmpty(c - 1))
            return false;
    }
    return true;
}

// This opens the default chapter the first time a row needs one. It uses the same counter and
// resets as a "раздел" row.
void RowClassifier::ensureChapter(RowClass &result)
{
    if (m_chapter > 0)
        return;
    result.opensDefaultChapter = true;
    m_chapter = m_nextChapter++;
    m_chapterHasItems = false;
    m_lastCode.reset();
}

RowClass RowClassifier::classify(const TExcelRow &row)
{
    RowClass result;
    if (isEmpty(row)) {
        result.reason = SkipReason::Empty;
        result.chapter = m_chapter;
        return result;
    }
    // The count of cells in the merged area that holds cell A of this worksheet row; 1 when A is
    // not merged.
    const long long merged = m_mergeCount(row.RowIndex(), 1);
    // Example: with 10 columns, A merged over A:C gives 3, so the row is skipped; a merge over all
    // 10 columns, or no merge, goes on.
    if (merged != 1 && merged != m_columnCount) {
        result.reason = SkipReason::PartlyMerged;
        result.chapter = m_chapter;
        return result;
    }
    // Whether the row holds exactly one value, and where; counting stops at the second.
    int filled = 0;
    int single = -1;
    const int valueCount = int(row.Values().size());
    // All values count here, mapped or not, unlike in isEmpty. The loop stops at the second value,
    // so single is only used when exactly one was found.
    for (int i = 0; i < valueCount && filled < 2; ++i) {
        if (!row.ValueIsEmpty(i)) {
            ++filled;
            single = i;
        }
    }
    if (filled == 1) {
        result.valueIndex = single;
        // The text is lowercased and trimmed, so a single value reading " РАЗДЕЛ 2" opens a
        // chapter.
        const QString lower = trimmedControlsAndSpaces(toLowerRegional(row.CellText(result.valueIndex, m_regional).asText()));
        if (lower.startsWith(QStringLiteral("раздел"))) {
            result.kind = RowKind::Chapter;
            // Chapter numbers follow one counter from 1, shared with the default chapters opened
            // by ensureChapter.
            m_chapter = m_nextChapter++;
            m_chapterHasItems = false;
            m_lastCode.reset();
        } else if (merged == 1) {
            result.reason = SkipReason::SingleValueNotChapter;
            result.valueIndex = -1;
        } else {
            result.kind = RowKind::Header;
            ensureChapter(result);
            // A header counts as an item, but with m_lastCode cleared a ditto mark after it keeps
            // its own text.
            m_chapterHasItems = true;
            m_lastCode.reset(); // a header has no code for a ditto mark to repeat
        }
        result.chapter = m_chapter;
        return result;
    }

    // Only rows with two or more values get this far, so a total never swallows a chapter or
    // header row.
    if (m_request.skipTotals && totalOrSignature(row)) {
        result.reason = SkipReason::TotalOrSignature;
        result.chapter = m_chapter;
        return result;
    }
    ensureChapter(result);
    result.chapter = m_chapter;
    if (mapped(scCode)) {
        result.code = firstLine(row, scCode);
        // The ditto mark repeats the code of the item before; a header has none and the mark stays.
        if (m_chapterHasItems && m_lastCode && cleaned(result.code) == dittoMark)
            result.code = *m_lastCode;
    }
    // Machines and materials data never yields resource lines. The code is resolved before this
    // point, so resourceLine sees the ditto-resolved code.
    if (m_request.dataTypeIndex != dtMachines && m_request.dataTypeIndex != dtMaterials && resourceLine(row, result)) {
        result.kind = RowKind::ResourceLine;
        // The count does not advance, so the line reports the last position. Example: after
        // position 11 a resource row gets 11, and the next position gets 12.
        result.position = m_positions;
        return result; // the row's own position is removed again: the chapter is as it was
    }
    result.kind = RowKind::Position;
    // The increment comes first, so the first position is 1. Only positions update m_lastCode,
    // which ditto marks then repeat.
    result.position = ++m_positions;
    m_chapterHasItems = true;
    m_lastCode = result.code;
    return result;
}

bool RowClassifier::totalOrSignature(const TExcelRow &row) const
{
    static const QString openings[] = {QStringLiteral("итог"), QStringLiteral("всего"), QStringLiteral("составил"),
                                       QStringLiteral("проверил"), QStringLiteral("сдал"), QStringLiteral("принял")};
    // Unmapped kinds read as empty, so they never block a total.
    if (!cleaned(firstLine(row, scCode)).isEmpty() || !cleaned(firstLine(row, scUnit)).isEmpty()
        || !cleaned(firstLine(row, scCount)).isEmpty())
        return false;
    QString text = cleaned(firstLine(row, scCaption) + QLatin1Char(' ') + firstLine(row, scCaption1));
    // When the caption is empty, the first non-empty cell of the row, in column order, is tested
    // instead.
    for (int i = 0; text.isEmpty() && i < int(row.Values().size()); ++i)
        text = row.ValueIsEmpty(i) ? QString() : cleaned(row.CellText(i, m_regional).asText());
    text = toLowerRegional(text);
    // Prefixes match, so "Итого по разделу" lowercased starts with "итог".
    return std::any_of(std::begin(openings), std::end(openings), [&](const QString &o) { return text.startsWith(o); });
}

// Whether a rates row is a resource line of the position before, and which.
bool RowClassifier::resourceLine(const TExcelRow &row, RowClass &result) const
{
    // A resource line needs the resource part exported, caption and unit mapped, and a code or a
    // number mapped.
    if (!m_request.includeResource || !mapped(scCaption) || !mapped(scUnit) || !(mapped(scCode) || mapped(scNumber)))
        return false;
    QString captionText = QStringLiteral(" ");
    if (mapped(scCaption))
        captionText += firstLine(row, scCaption) + QLatin1Char(' ');
    if (mapped(scCaption1))
        captionText += firstLine(row, scCaption1);
    const QString caption = cleaned(captionText);
    const QString number = cleaned(firstLine(row, scNumber));
    const QString unit = cleaned(firstLine(row, scUnit));
    const QString code = cleaned(result.code);
    const int mark = markOption(number);
    // The row must have a caption and a unit, and its number must be either empty or one of the
    // marks.
    if (caption.isEmpty() || !(number.isEmpty() || mark >= 0) || unit.isEmpty())
        return false;
    // A resource row before the first position has nothing to belong to: it stays a rate position.
    if (m_positions == 0)
        return false;
    const QString u = toLowerRegional(unit);
    // Labour units begin with "ч" and contain "-ч". With no code, the kind gets the code "2" for
    // machinists and "1" otherwise.
    if (u.startsWith(QStringLiteral("ч")) && u.contains(QStringLiteral("-ч"))) {
        const bool machinists = caption == QStringLiteral("Затраты труда машинистов");
        result.resourceKind = machinists ? rtTzm : rtTzr;
        result.resourceCode = code.isEmpty() ? (machinists ? QStringLiteral("2") : QStringLiteral("1")) : result.code;
    } else if (!code.contains(QStringLiteral(". "))) {
        const bool machine = u.startsWith(QStringLiteral("м")) && u.contains(QStringLiteral("-ч"));
        result.resourceKind = machine ? rtMch : rtMat;
        result.resourceCode = code;
    } else {
        // Only the part after ". " is kept. Example: "123-4567" has '-' at index 3 and becomes a
        // material; "12.34.56" has '3' there and becomes a machine.
        const QString c = code.mid(code.indexOf(QStringLiteral(". ")) + 2);
        // A part shorter than 6 characters makes the row a rate position instead.
        if (c.size() < 6)
            return false;
        result.resourceKind = c.at(3) == QLatin1Char('-') ? rtMat : rtMch;
        result.resourceCode = c;
    }
    result.markOption = mark;
    return true;
}

// Example: firstRow 5 and lastRow 20 give list indices 4 up to but not including 20, which are
// rows 5 to 20. A lastRow of 0 leaves no end.
SheetClassification::SheetClassification(const TExcelSheet &sheet, const ExportRequest &request, MergeCount mergeCount)
    : m_sheet(sheet), m_firstIndex(request.firstRow - 1),
      m_endIndex(request.lastRow > 0 ? request.lastRow : std::numeric_limits<long long>::max()),
      m_classifier(request, sheet.ColumnCount(), std::move(mergeCount))
{
}

const RowClass &SheetClassification::at(int index)
{
    const TExcelRows &rows = m_sheet.Rows();
    // Rows are classified in order from the first one not yet done, so classify sees every earlier
    // row, and never goes past the sheet's rows.
    while (int(m_classes.size()) <= index && int(m_classes.size()) < rows.Count()) {
        const int n = int(m_classes.size());
        // The bounds are compared with the list index n, not with the row's worksheet number.
        if (n < m_firstIndex || n >= m_endIndex) {
            RowClass outsideData;
            outsideData.reason = n < m_firstIndex ? SkipReason::BeforeFirstRow : SkipReason::AfterLastRow;
            m_classes.push_back(outsideData);
        } else {
            m_classes.push_back(m_classifier.classify(*rows.Items(n)));
        }
    }
    // A negative index, or one beyond the rows, gets a shared default: Skipped with reason None.
    static const RowClass outside;
    return index >= 0 && index < int(m_classes.size()) ? m_classes[size_t(index)] : outside;
}
