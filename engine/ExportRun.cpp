#include "ExportRun.h"

#include "ColumnRules.h"
#include "CommonUtils.h"
#include "ExcelBook.h"
#include "ExcelHooks.h"
#include "ExcelRow.h"
#include "ExcelRows.h"
#include "ExcelSheet.h"
#include "ExcelSheets.h"
#include "Exception.h"
#include "FileNames.h"
#include "QvEstimateClasses.h"
#include "RegionalSettings.h"
#include "RowClassifier.h"
#include "VectorState.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {

// The number in the first line of a cell; 0 when it holds none.
double CellFirstLineToFloat(const QString &firstLine)
{
    return VarToFloatDef(Variant(firstLine), 0);
}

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

    double num(const TExcelRow &row, TSpecColumn k) const
    {
        if (!mapped(k))
            return 0.0;
        const int index = m_request.columns[k] - 1;
        if (index < int(row.Values().size())) {
            // A number reads back from its text as itself (to the 15 digits that are ever written).
            const Variant &value = row.Values()[std::size_t(index)];
            if (value.isFloat() || value.isInteger())
                return value.asDouble();
        }
        return CellFirstLineToFloat(firstLine(row, k));
    }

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

} // namespace

QString cellMessageLine(const QString &workbookFileName, const QString &cell, const QString &message)
{
    return QStringLiteral("%1, %2: %3").arg(QFileInfo(workbookFileName).fileName(), cell, message);
}

ExportRun::ExportRun(ExportRequest request, ExportHooks hooks)
    : m_request(std::move(request)), m_hooks(std::move(hooks))
{
}

ExportSummary ExportRun::execute(bool &processFlag)
{
    auto pump = [this] {
        if (m_hooks.processEvents) {
            m_hooks.processEvents();
            clearWideVectorState();
        }
    };
    auto status = [this, &pump](const QString &text) {
        if (m_hooks.showStatus)
            m_hooks.showStatus(text);
        pump();
    };

    clearWideVectorState();
    ExportSummary summary;
    // The numbers of the file are written with the request's separator: passed down, not set for the process.
    const RegionalSettings regional = m_request.regional();
    BeginWaitCursor(&processFlag);
    auto book = std::make_unique<TExcelBook>();
    auto document = std::make_unique<TXML_Estimate_Document>(nullptr);
    Variant workbook;
    bool bookIsOpen = false;
    if (m_hooks.cellMessage) {
        setCellMessageHandler(m_hooks.cellMessage);
    }
    // The clean-up runs however the run ends.
    auto cleanUp = [&] {
        setCellMessageHandler(nullptr);
        if (m_hooks.endProgress)
            m_hooks.endProgress();
        if (m_hooks.showStatus)
            m_hooks.showStatus(QString());
        if (!bookIsOpen && IsAssignedDispatch(workbook)) {
            try {
                book->Close(workbook);
            } catch (const Exception &) {
                // closing never loses data: nothing is written back
            }
        }
        workbook = Variant();
        document.reset();
        EndWaitCursor(&processFlag);
        book.reset();
    };

    try {
        addWorkTypes(document->CNT2001(), 10, 0, m_request.dataTypeIndex);
        addWorkTypes(document->CNT1984(), 11, 1, m_request.dataTypeIndex);

        const QFileInfo input(m_request.workbookFileName);
        const QFileInfo output(m_request.outputFileName);
        if (input.exists() && output.exists() && input.canonicalFilePath() == output.canonicalFilePath())
            throw Exception(QStringLiteral("Нельзя записать XML в файл самой книги %1: выберите другой файл").arg(m_request.outputFileName));
        checkOutputFolderWritable(m_request.outputFileName);

        // Each chapter is written and freed once no later row can change it.
        document->WriteToXMLWhileFilling(m_request.outputFileName, [&](const TXML_Estimate_Document::ChapterFlush &flush) {
            book->SetFileName(m_request.workbookFileName);
            status(QStringLiteral("Открытие книги ..."));
            workbook = book->Open(bookIsOpen);
            status(QStringLiteral("Чтение листа данных  ..."));
            TExcelSheet *sheet = book->ReadSheetEx(workbook, m_request.sheetName, true, true);
            status(QString());

            const long long firstRow = m_request.firstRow;
            TExcelRows &rows = sheet->Rows();
            const int rowCount = rows.Count();
            const int columnCount = sheet->ColumnCount();
            const QString sheetName = sheet->Name();
            auto mergeCount = [&workbook, &sheetName](int row, int column) {
                return MergeAreaCellCount(workbook, sheetName, row, column);
            };
            RowClassifier classifier(m_request, columnCount, mergeCount); // refuses a first row below 1
            if (m_hooks.startProgress)
                m_hooks.startProgress(rowCount);

            if (m_hooks.rowClassified) {
                RowClass before;
                before.reason = SkipReason::BeforeFirstRow;
                for (long long n = 0; n < std::min<long long>(firstRow - 1, rowCount); ++n)
                    m_hooks.rowClassified(*rows.Items(int(n)), before);
            }
            RowScan scan(m_request, classifier, *document, summary);
            for (long long n = firstRow - 1; n < rowCount; ++n) {
                const TExcelRow &row = *rows.Items(int(n));
                const RowClass rowClass = classifier.classify(row);
                if (m_hooks.rowClassified)
                    m_hooks.rowClassified(row, rowClass);
                switch (rowClass.kind) {
                case RowKind::Chapter:
                    scan.openChapter(row.CellText(rowClass.valueIndex, regional));
                    break;
                case RowKind::Header:
                    scan.header(row.CellText(rowClass.valueIndex, regional));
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
                    flush(finished);
                if (!processFlag) {
                    summary.stopped = n + 1 < rowCount;
                    break;
                }
                if (m_hooks.stepProgress)
                    m_hooks.stepProgress();
                pump();
            }

            // The rows are no longer needed: let their memory go before the rest of the file is written.
            if (!bookIsOpen)
                book->Close(workbook);
            book->Sheets().Clear();
        }, regional);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    return summary;
}
