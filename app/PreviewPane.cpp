#include "PreviewPane.h"

#include "ColumnGrid.h"
#include "Exception.h"
#include "PreviewModel.h"
#include "SheetCache.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

PreviewPane::PreviewPane(const ColumnGrid &grid, SheetCache &sheets, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_sheets(sheets), m_requestSource([] { return ExportRequest(); })
{
    setObjectName(QStringLiteral("pnlPreview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_model = new PreviewModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tblPreview"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setDefaultSectionSize(90);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &PreviewPane::showColumnMenu);
    layout->addWidget(m_table);

    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(30); // one update for a burst of changes (loading settings, typing)
    connect(m_updateTimer, &QTimer::timeout, this, &PreviewPane::refresh);
}

void PreviewPane::setRequestSource(std::function<ExportRequest()> source)
{
    m_requestSource = std::move(source);
}

void PreviewPane::clear()
{
    m_updateTimer->stop();
    m_model->setSheet(nullptr, m_requestSource());
}

void PreviewPane::loadSheet(const QString &workbookFileName, const QString &sheetName)
{
    m_updateTimer->stop();
    if (sheetName.isEmpty() || !QFileInfo(workbookFileName).isFile()) {
        m_model->setSheet(nullptr, m_requestSource());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_model->setSheet(m_sheets.sheet(workbookFileName, sheetName), m_requestSource());
        applySpans();
        // Wide enough for the longest class text; measuring the column would classify every row.
        m_table->setColumnWidth(0, m_table->fontMetrics().horizontalAdvance(QStringLiteral("ресурсная строка → 0000")) + 12);
    } catch (const Exception &e) {
        m_model->setSheet(nullptr, m_requestSource());
        Q_EMIT loadFailed(e.message());
    }
    QApplication::restoreOverrideCursor();
}

void PreviewPane::applySpans()
{
    m_table->clearSpans();
    const SheetSnapshot *sheet = m_model->sheet();
    if (!sheet)
        return;
    // Rows are listed from row 1 on, so a row's list index is its number - 1; column 0 holds the class.
    const int rows = sheet->rowCount();
    const int columns = sheet->columnCount();
    int shown = 0;
    for (const CellRange &merge : sheet->merges()) {
        if (merge.firstRow > rows || merge.firstColumn > columns || ++shown > maxSpans)
            continue;
        const int rowSpan = std::min(merge.lastRow, rows) - merge.firstRow + 1;
        const int columnSpan = std::min(merge.lastColumn, columns) - merge.firstColumn + 1;
        if (rowSpan > 1 || columnSpan > 1)
            m_table->setSpan(merge.firstRow - 1, merge.firstColumn, rowSpan, columnSpan);
    }
}

void PreviewPane::scheduleUpdate()
{
    if (m_model->sheet())
        m_updateTimer->start();
}

void PreviewPane::showRow(int rowNumber)
{
    // Rows are listed from row 1 on (see applySpans).
    const QModelIndex index = m_model->index(rowNumber - 1, 0);
    if (!index.isValid())
        return;
    m_table->selectRow(index.row());
    m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void PreviewPane::refresh()
{
    m_model->setRequest(m_requestSource());
}

void PreviewPane::showColumnMenu(int section)
{
    // The menu changes the grid, so it is offered only while the grid takes changes (not during a run).
    if (section < 1 || section > 26 || !m_grid.isEnabled())
        return;
    delete m_columnMenu;
    m_columnMenu = new QMenu(this);
    m_columnMenu->setObjectName(QStringLiteral("mnuPreviewColumn"));
    m_columnMenu->addSection(QStringLiteral("Столбец %1").arg(columnLetter(section)));
    for (int i = 0; i < SpecColumnCount; ++i) {
        const auto column = TSpecColumn(i);
        const QCheckBox *check = m_grid.checkBox(column);
        QAction *item = m_columnMenu->addAction(specColumnDescription(column));
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(check->isChecked() && m_grid.columnNumber(column) == section);
        item->setEnabled(check->isEnabled());
        connect(item, &QAction::triggered, this, [this, column, section] { Q_EMIT columnChosen(column, section); });
    }
    const QHeaderView *header = m_table->horizontalHeader();
    m_columnMenu->popup(header->mapToGlobal(QPoint(header->sectionViewportPosition(section), header->height())));
}
