#include "ExportRun.h"

#include "ColumnRules.h"
#include "CommonUtils.h"
#include "EstimateStreamWriter.h"
#include "Exception.h"
#include "FileNames.h"
#include "QvEstimateClasses.h"
#include "RegionalSettings.h"
#include "RowClassifier.h"
#include "SheetCache.h"
#include "SheetSnapshot.h"
#include "VectorState.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {

// The state of one scan over the rows of the sheet.
class RowScan
{
public:
    RowScan(const ExportRequest &request, const RowClassifier &classifier, TXML_Estimate_Document &document,
            ExportSummary &summary)
        : m_request(request), m_classifier(classifier), m_document(document), m_summary(summary)
    {
    }

    bool mapped(TSpecColumn k) const { return m_request.columns[k] > 0; }
    QString firstLine(const TExcelRow &row, TSpecColumn k) const { return m_classifier.firstLine(row, k); }
    bool hasText(const TExcelRow &row, TSpecColumn k) const { return mapped(k) && !row.ValueIsEmpty(m_request.columns[k] - 1); }

    double num(const TExcelRow &row, TSpecColumn k) const { return mapped(k) ? cellNumber(row, m_request.columns[k] - 1, m_classifier.regional()) : 0.0; }

    void openChapter(const Variant &caption)
    {
        TXML_Estimate_Container *chapter = m_document.Chapters()->AddChapter();
        chapter->SetAttributeByName(QStringLiteral("Caption"), caption);
        chapter->SetAttributeByName(QStringLiteral("SysID"), Variant(m_chapterCounter));
        ++m_chapterCounter;
        ++m_summary.chapters;
        m_chapter = chapter;
    }

    void ensureChapter()
    {
        if (!m_chapter)
            openChapter(Variant(QStringLiteral("Раздел")));
    }

    void header(const Variant &caption)
    {
        ensureChapter();
        m_chapter->AddHeader()->SetAttributeByName(QStringLiteral("Caption"), caption);
        ++m_summary.headers;
    }

    void position(const TExcelRow &row, const RowClass &rowClass);

    // The last chapter that no later row can change, or null: a chapter is finished once neither the
    // current chapter nor the current position (the one a resource line would join) lies in it or after it.
    TXML_Estimate_Item *lastFinishedChapter() const
    {
        const TXML_Estimate_Container *chapters = m_document.Chapters();
        int open = m_chapter ? chapters->IndexOf(m_chapter) : chapters->ItemCount();
        if (m_position)
            open = std::min(open, chapters->IndexOf(m_position->Parent()));
        return open > 0 ? chapters->GetItem(open - 1) : nullptr;
    }

private:
    void resourceLine(const TExcelRow &row, const RowClass &rowClass, TXML_Estimate_Position &p, TQv_Est_Price priceKind);
    void ratePosition(const TExcelRow &row, TXML_Estimate_Position &p, TQv_Est_Price priceKind);

    const ExportRequest &m_request;
    const RowClassifier &m_classifier;
    TXML_Estimate_Document &m_document;
    ExportSummary &m_summary;
    TXML_Estimate_Container *m_chapter = nullptr;
    TXML_Estimate_Position *m_position = nullptr;
    TXML_Estimate_Position *m_previous = nullptr;
    int m_chapterCounter = 1;
};

void RowScan::position(const TExcelRow &row, const RowClass &rowClass)
{
    ensureChapter();
    m_previous = m_position;
    auto *p = m_chapter->AddItem(std::make_unique<TXML_Estimate_Position>(&m_document));
    m_position = p;
    // Caption, the mapped texts, the price level and the two work types.
    p->ReserveAttributes(9);

    if (mapped(scNumber))
        p->SetAttribute(PositionAttr::Number, Variant(firstLine(row, scNumber)));
    if (mapped(scCode))
        p->SetAttribute(PositionAttr::Code, Variant(rowClass.code)); // a ditto mark is resolved already
    if (mapped(scUnit))
        p->SetAttribute(PositionAttr::Units, Variant(firstLine(row, scUnit)));
    if (mapped(scCount))
        p->SetAttribute(PositionAttr::Quantity, Variant(firstLine(row, scCount)));
    QString caption = QStringLiteral(" ");
    if (mapped(scCaption))
        caption += firstLine(row, scCaption) + QLatin1Char(' ');
    if (mapped(scCaption1))
        caption += firstLine(row, scCaption1);
    p->SetAttribute(PositionAttr::Caption, Variant(caption));
    if (mapped(scComment))
        p->SetAttribute(PositionAttr::Comment, Variant(firstLine(row, scComment)));

    QString priceLevel = QStringLiteral("Curr");
    if (m_request.priceLevelIndex == pl2001)
        priceLevel = QStringLiteral("2001");
    else if (m_request.priceLevelIndex == pl1984)
        priceLevel = QStringLiteral("1984");
    p->SetAttribute(PositionAttr::PriceLevel, Variant(priceLevel));
    const TQv_Est_Price priceKind = priceLevel == QLatin1String("Curr") ? prtPriceCurr : prtPriceBase;

    switch (m_request.dataTypeIndex) {
    case dtMachines: {
        p->SetAttribute(PositionAttr::Vr1984, Variant(201));
        p->SetAttribute(PositionAttr::Vr2001, Variant(200));
        TXML_Estimate_Item *price = p->AddPrice(priceKind);
        price->ReserveAttributes(3);
        price->SetAttribute(PriceAttr::PZ, Variant(num(row, scPrice)));
        price->SetAttribute(PriceAttr::EM, Variant(num(row, scPrice)));
        price->SetAttribute(PriceAttr::ZM, Variant(num(row, scPriceZPM)));
        ++m_summary.positions;
        break;
    }
    case dtMaterials: {
        p->SetAttribute(PositionAttr::Vr1984, Variant(101));
        p->SetAttribute(PositionAttr::Vr2001, Variant(100));
        TXML_Estimate_Item *price = p->AddPrice(priceKind);
        price->ReserveAttributes(2);
        price->SetAttribute(PriceAttr::PZ, Variant(num(row, scPrice)));
        price->SetAttribute(PriceAttr::MT, Variant(num(row, scPrice)));
        ++m_summary.positions;
        break;
    }
    default:
        if (rowClass.kind == RowKind::ResourceLine) {
            resourceLine(row, rowClass, *p, priceKind);
        } else {
            ratePosition(row, *p, priceKind);
            ++m_summary.positions;
        }
        break;
    }
}

// Adds the row as a resource line to the previous position; the row's own position is removed again.
void RowScan::resourceLine(const TExcelRow &row, const RowClass &rowClass, TXML_Estimate_Position &p, TQv_Est_Price priceKind)
{
    TXML_Estimate_Position &q = *m_previous; // the classifier makes no resource line before a position
    TXML_Estimate_Position *line = q.AddResource(rowClass.resourceKind);
    line->ReserveAttributes(4);
    line->SetAttribute(PositionAttr::Code, Variant(rowClass.resourceCode));
    line->SetAttribute(PositionAttr::Caption, p.GetAttribute(PositionAttr::Caption));
    line->SetAttribute(PositionAttr::Units, p.GetAttribute(PositionAttr::Units));
    line->SetAttribute(PositionAttr::Quantity, Variant(num(row, scResCount)));
    if (rowClass.markOption >= 0)
        line->Options().set(std::size_t(rowClass.markOption));
    m_chapter->Delete(&p, true);
    TXML_Estimate_Item *price = line->AddPrice(priceKind);
    price->ReserveAttributes(2);
    price->SetAttribute(PriceAttr::Value, Variant(num(row, scPZ)));
    price->SetAttribute(PriceAttr::EM, Variant(num(row, scEM)));
    m_position = &q;
    ++m_summary.resourceLines;
}

void RowScan::ratePosition(const TExcelRow &row, TXML_Estimate_Position &p, TQv_Est_Price priceKind)
{
    p.SetAttribute(PositionAttr::Vr1984, Variant(QStringLiteral("301")));
    p.SetAttribute(PositionAttr::Vr2001, Variant(QStringLiteral("300")));
    TXML_Estimate_Item *price = p.AddPrice(priceKind);
    price->ReserveAttributes(5);
    price->SetAttribute(PriceAttr::PZ, Variant(num(row, scPZ)));
    price->SetAttribute(PriceAttr::OZ, Variant(num(row, scOZP)));
    price->SetAttribute(PriceAttr::EM, Variant(num(row, scEM)));
    price->SetAttribute(PriceAttr::ZM, Variant(num(row, scZPM)));
    price->SetAttribute(PriceAttr::MT, Variant(num(row, scMAT)));
    if (!m_request.includeResource) {
        if (hasText(row, scTZ))
            p.AddResource(rtTzr)->SetAttribute(PositionAttr::Quantity, Variant(num(row, scTZ)));
        if (hasText(row, scTZM))
            p.AddResource(rtTzm)->SetAttribute(PositionAttr::Quantity, Variant(num(row, scTZM)));
    }
}

// One group of user work types with the entry of the chosen data type, in one catalogue edition.
void addWorkTypes(TXML_Estimate_Container *edition, int groupId, int idBase, int dataType)
{
    TXML_Estimate_Container *group = edition->Containers(ecVidRab_Group, true);
    group->SetAttributeByName(QStringLiteral("ID"), Variant(groupId));
    group->SetAttributeByName(QStringLiteral("Caption"), Variant(QStringLiteral("Пользовательский вид работ")));
    int id = 0;
    QString caption;
    switch (dataType) {
    case dtMaterials:
        id = 100;
        caption = QStringLiteral("Материалы");
        break;
    case dtMachines:
        id = 200;
        caption = QStringLiteral("Машины и механизмы");
        break;
    case dtRates:
        id = 300;
        caption = QStringLiteral("Пользовательский вид работ");
        break;
    default:
        return;
    }
    group->AddVidRab(id + idBase)->SetAttributeByName(QStringLiteral("Caption"), Variant(caption));
}

// The hooks as the steps of a run use them.
class RunHost
{
public:
    explicit RunHost(const ExportHooks &hooks) : m_hooks(hooks) {}
    const ExportHooks &hooks() const { return m_hooks; }

    // Lets pending events through; the host's widgets may leave the wide vector registers in use.
    void pump() const
    {
        if (m_hooks.processEvents) {
            m_hooks.processEvents();
            clearWideVectorState();
        }
    }
    void status(const QString &text) const
    {
        if (m_hooks.showStatus)
            m_hooks.showStatus(text);
        pump();
    }

private:
    const ExportHooks &m_hooks;
};

// The busy flag and cursor for the length of a run; the progress and status displays are cleared
// however the run ends.
class RunScope
{
public:
    RunScope(const ExportHooks &hooks, bool &processFlag) : m_hooks(hooks), m_processFlag(processFlag)
    {
        BeginWaitCursor(&m_processFlag);
    }
    ~RunScope()
    {
        if (m_hooks.endProgress)
            m_hooks.endProgress();
        if (m_hooks.showStatus)
            m_hooks.showStatus(QString());
        EndWaitCursor(&m_processFlag);
    }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    const ExportHooks &m_hooks;
    bool &m_processFlag;
};

// The empty estimate with the user work types of the chosen data type in both catalogue editions.
std::unique_ptr<TXML_Estimate_Document> newEstimate(int dataType)
{
    auto document = std::make_unique<TXML_Estimate_Document>(nullptr);
    addWorkTypes(document->CNT2001(), 10, 0, dataType);
    addWorkTypes(document->CNT1984(), 11, 1, dataType);
    return document;
}

// Refuses an output file that is the workbook itself or lies in a folder that cannot be written.
void checkOutputFile(const ExportRequest &request)
{
    if (QFileInfo::exists(request.outputFileName)
        && comparablePath(request.workbookFileName) == comparablePath(request.outputFileName))
        throw Exception(QStringLiteral("Нельзя записать XML в файл самой книги «%1»: выберите другой файл").arg(request.outputFileName));
    checkOutputFolderWritable(request.outputFileName);
}

// The sheet of the request, from sheets when given, with its unreadable cells told.
std::shared_ptr<const SheetSnapshot> takeSheet(const ExportRequest &request, SheetCache *sheets, const RunHost &host)
{
    host.status(QStringLiteral("Открытие книги ..."));
    host.status(QStringLiteral("Чтение листа данных  ..."));
    std::shared_ptr<const SheetSnapshot> sheet = sheets ? sheets->sheet(request.workbookFileName, request.sheetName)
                                                        : SheetSnapshot::read(request.workbookFileName, request.sheetName);
    if (host.hooks().cellMessage) {
        for (const CellMessage &m : sheet->cellMessages())
            host.hooks().cellMessage(m.message, m.cell);
    }
    host.status(QString());
    return sheet;
}

// The list indexes of the data rows: from first to before end.
struct DataRows
{
    long long first = 0;
    long long end = 0;
};

DataRows dataRows(const ExportRequest &request, int rowCount)
{
    return {request.firstRow - 1, request.lastRow > 0 ? std::min<long long>(request.lastRow, rowCount) : rowCount};
}

// Tells the host of the rows from list index begin to before end, which lie outside the data rows.
void tellRowsOutside(const TExcelRows &rows, long long begin, long long end, SkipReason reason, const ExportHooks &hooks)
{
    if (!hooks.rowClassified)
        return;
    RowClass outside;
    outside.reason = reason;
    for (long long n = begin; n < std::min<long long>(end, rows.Count()); ++n)
        hooks.rowClassified(*rows.Items(int(n)), outside);
}

// Classifies and builds the data rows, handing every chapter that no later row can change to the
// writer. processFlag is tested after each row that reaches its end: once it is cleared the scan stops.
void scanRows(const TExcelRows &rows, RowScan &scan, RowClassifier &classifier, EstimateStreamWriter &writer,
              DataRows data, bool &processFlag, const RunHost &host, ExportSummary &summary)
{
    const ExportHooks &hooks = host.hooks();
    for (long long n = data.first; n < data.end; ++n) {
        const TExcelRow &row = *rows.Items(int(n));
        const RowClass rowClass = classifier.classify(row);
        if (hooks.rowClassified)
            hooks.rowClassified(row, rowClass);
        switch (rowClass.kind) {
        case RowKind::Chapter:
            scan.openChapter(row.CellText(rowClass.valueIndex, classifier.regional()));
            break;
        case RowKind::Header:
            scan.header(row.CellText(rowClass.valueIndex, classifier.regional()));
            break;
        case RowKind::Position:
        case RowKind::ResourceLine:
            scan.position(row, rowClass);
            break;
        case RowKind::Skipped:
            break;
        }
        if (rowClass.reason == SkipReason::Empty) {
            ++summary.rowsEmpty;
        } else if (rowClass.kind == RowKind::Skipped) {
            // Rows skipped by the merge test end here: no progress step, no look at the flag.
            ++summary.rowsSkipped;
            continue;
        }
        ++summary.rowsScanned;
        if (TXML_Estimate_Item *finished = scan.lastFinishedChapter())
            writer.chapterFinished(finished);
        if (!processFlag) {
            summary.stopped = n + 1 < data.end;
            if (summary.stopped)
                summary.stoppedAfterRow = row.RowIndex();
            break;
        }
        if (hooks.stepProgress)
            hooks.stepProgress();
        host.pump();
    }
}

} // namespace

QString cellMessageLine(const QString &workbookFileName, const QString &cell, const QString &message)
{
    return QStringLiteral("«%1», %2: %3").arg(QFileInfo(workbookFileName).fileName(), cell, message);
}

ExportRun::ExportRun(ExportRequest request, ExportHooks hooks, SheetCache *sheets)
    : m_request(std::move(request)), m_hooks(std::move(hooks)), m_sheets(sheets)
{
}

ExportSummary ExportRun::execute(bool &processFlag)
{
    clearWideVectorState();
    ExportSummary summary;
    // The numbers of the file are written with the request's separator: passed down, not set for the process.
    const RegionalSettings regional = m_request.regional();
    const RunHost host(m_hooks);
    const RunScope scope(m_hooks, processFlag);

    const std::unique_ptr<TXML_Estimate_Document> document = newEstimate(m_request.dataTypeIndex);
    checkOutputFile(m_request);
    std::shared_ptr<const SheetSnapshot> sheet = takeSheet(m_request, m_sheets, host);
    RowClassifier classifier(m_request, sheet->columnCount(), sheet->mergeCount()); // refuses a first row below 1
    summary.rowCount = sheet->rowCount();
    const DataRows data = dataRows(m_request, sheet->rowCount());
    EstimateStreamWriter writer(*document, m_request.outputFileName, regional);
    if (m_hooks.startProgress)
        m_hooks.startProgress(int(data.end));
    tellRowsOutside(sheet->rows(), 0, data.first, SkipReason::BeforeFirstRow, m_hooks);
    RowScan scan(m_request, classifier, *document, summary);
    scanRows(sheet->rows(), scan, classifier, writer, data, processFlag, host, summary);
    if (!summary.stopped)
        tellRowsOutside(sheet->rows(), std::max(data.end, data.first), sheet->rowCount(), SkipReason::AfterLastRow, m_hooks);
    // The rows are no longer needed: unless a cache keeps them, their memory goes before the rest of
    // the file is written.
    sheet.reset();
    writer.finish();
    return summary;
}
