#pragma once

#include "EstimateKinds.h"
#include "ExportRequest.h"
#include "RegionalSettings.h"
#include "SheetSnapshot.h"

#include <QString>
#include <optional>
#include <vector>

// What the export makes of one row of the sheet. The run, the preview and the command line's report all
// take it from RowClassifier, so they cannot disagree.
enum class RowKind { Skipped, Chapter, Header, Position, ResourceLine };

// Why a row was skipped.
enum class SkipReason {
    None,
    BeforeFirstRow,        // above the first data row
    Empty,                 // every mapped cell empty
    PartlyMerged,          // cell A merged over part of the width
    SingleValueNotChapter, // one value that does not open a chapter, cell A not merged over the width
    AfterLastRow,          // below the last data row (ExportRequest::lastRow)
    TotalOrSignature,      // a subtotal or signature row (ExportRequest::skipTotals)
};

struct RowClass
{
    RowKind kind = RowKind::Skipped;
    SkipReason reason = SkipReason::None;
    // "SysID" of the chapter the row opens or belongs to; 0 before the first chapter.
    int chapter = 0;
    // The position's ordinal in the document (1 for the first), or for a resource line that of the
    // position it joins; 0 otherwise.
    int position = 0;
    // The row needs a chapter and there is none: the default chapter "Раздел" is opened first.
    bool opensDefaultChapter = false;
    // Chapter and Header: the index of the row's one value.
    int valueIndex = -1;
    // Position and ResourceLine: the position's "Code" (the first line of its cell, or the code of the
    // item before for a ditto mark).
    QString code;
    // ResourceLine: the kind, the code and the option flag of the mark (-1 for none) of the line.
    TQv_Est_Resource resourceKind = rtMat;
    QString resourceCode;
    int markOption = -1;
};

// Short texts of the classification, as the preview and the report show them.
QString rowKindText(RowKind kind);
QString skipReasonText(SkipReason reason);
// One line: "позиция 12", "ресурсная строка → 11", "раздел 2", "пропущена: пустая строка".
QString rowClassText(const RowClass &rowClass);

// The first line of the cell at index (0 for column A) as the export takes it; empty beyond the values.
QString cellFirstLine(const TExcelRow &row, int index, const RegionalSettings &regional);
// The number the export writes for the cell at index: the cell's own number, else the number its first
// line reads as (regional settings); 0 when it holds none.
double cellNumber(const TExcelRow &row, int index, const RegionalSettings &regional);
// What the export writes for kind k of a row classified as c under request, as the file shows it: the
// first line of a text kind, the resolved code, a number in the general format with the request's
// decimal separator. Nothing when the kind is not mapped or the row writes nothing for it (a kind a
// resource line does not carry, labour kept as resources, a row that is no position or resource line).
std::optional<QString> writtenValueText(const ExportRequest &request, const TExcelRow &row, const RowClass &c, TSpecColumn k);

// Classifies the rows of a sheet from the first data row on, in order, as the export run treats them.
// It keeps what the rules need of the rows before (the chapter counter, whether a position exists,
// the item a ditto mark refers to).
class RowClassifier
{
public:
    // columnCount: the sheet's ColumnCount; mergeCount answers the merge question for cell A. Throws
    // Exception when the request's first data row is below 1 or its last data row below 0.
    RowClassifier(const ExportRequest &request, int columnCount, MergeCount mergeCount);
    // Throws Exception when the request's first data row is below 1 or its last data row below 0.
    static void checkRows(const ExportRequest &request);

    // The next row of the scan (the first call takes the row at list index firstRow - 1; rows past
    // the request's last data row are not for this call).
    RowClass classify(const TExcelRow &row);

    // The first line of the cell of kind k: empty when k is not mapped or lies beyond the values.
    // Numbers and dates are made text with the request's settings, as the file is to have them.
    QString firstLine(const TExcelRow &row, TSpecColumn k) const;
    bool mapped(TSpecColumn k) const { return m_request.columns[k] > 0; }
    // The settings the texts of numbers and dates are made with: the request's.
    const RegionalSettings &regional() const { return m_regional; }
    // Whether a row of two or more values is a subtotal or a signature: no code, no unit and no
    // quantity, and its text (the caption, else its first value) begins with "Итого", "Всего",
    // "Итог", "Составил", "Проверил", "Сдал" or "Принял" in any case. Skipped under skipTotals.
    bool totalOrSignature(const TExcelRow &row) const;

private:
    bool isEmpty(const TExcelRow &row) const;
    void ensureChapter(RowClass &result);
    bool resourceLine(const TExcelRow &row, RowClass &result) const;

    ExportRequest m_request;
    RegionalSettings m_regional;
    int m_columnCount;
    MergeCount m_mergeCount;
    int m_nextChapter = 1;
    int m_chapter = 0;
    int m_positions = 0;
    // The current chapter holds items; the last one is a position whose code is m_lastCode.
    bool m_chapterHasItems = false;
    std::optional<QString> m_lastCode;
};

// The classification of every row of a sheet under one request, computed as far as it is asked for
// (the rows on screen need only the rows above them). Rows above the first data row and below the last
// one are skipped.
class SheetClassification
{
public:
    SheetClassification(const TExcelSheet &sheet, const ExportRequest &request, MergeCount mergeCount);

    // The class of the row at list index; computes the rows up to it when needed.
    const RowClass &at(int index);
    // The number of rows classified so far.
    int computed() const { return int(m_classes.size()); }

private:
    const TExcelSheet &m_sheet;
    long long m_firstIndex;
    // The list index after the last data row.
    long long m_endIndex;
    RowClassifier m_classifier;
    std::vector<RowClass> m_classes;
};
