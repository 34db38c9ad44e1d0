/*
 * Shows the chosen sheet in a table over a PreviewModel, with a centred label over it while
 * SheetLoader reads the sheet in the background. loadSheet clears the view and starts a read. The
 * loader's loaded signal fills the model, sets the merged-cell spans and emits sheetShown; its
 * failed signal emits loadFailed. Setting changes go through scheduleUpdate, whose single-shot
 * timer turns a burst of them into one refresh that reclassifies under the request m_requestSource
 * returns. Clicking a column header from A to Z opens a menu whose items emit columnChosen.
 */
#include "PreviewPane.h"

#include "ColumnGrid.h"
#include "PreviewModel.h"
#include "SheetLoader.h"
#include "SheetSnapshot.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <algorithm>

PreviewPane::PreviewPane(const ColumnGrid &grid, SheetLoader &loader, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_loader(loader), m_requestSource([] { return ExportRequest(); })
{
    setObjectName(QStringLiteral("pnlPreview"));
    // The hint lies over the table in the same cell.
    auto *layout = new QGridLayout(this);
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
    layout->addWidget(m_table, 0, 0);

    m_readingHint = new QLabel(this);
    m_readingHint->setObjectName(QStringLiteral("lblPreviewReading"));
    m_readingHint->setAlignment(Qt::AlignCenter);
    // The label passes mouse events through to the table beneath it.
    m_readingHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_readingHint->hide();
    layout->addWidget(m_readingHint, 0, 0);

    connect(&m_loader, &SheetLoader::loaded, this, &PreviewPane::showSheet);
    connect(&m_loader, &SheetLoader::failed, this, &PreviewPane::showLoadFailure);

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
    // The read in progress is cancelled and any pending refresh dropped before the model is
    // emptied.
    m_loader.cancel();
    showReading(QString());
    m_updateTimer->stop();
    m_model->setSheet(nullptr, m_requestSource());
}

bool PreviewPane::isLoading() const
{
    return m_loader.isLoading();
}

void PreviewPane::loadSheet(const QString &workbookFileName, const QString &sheetName)
{
    clear();
    // With no sheet name, or a path that is not an existing regular file, the pane stays empty and
    // nothing is read.
    if (sheetName.isEmpty() || !QFileInfo(workbookFileName).isFile())
        return;
    showReading(sheetName);
    m_loader.load(workbookFileName, sheetName);
}

void PreviewPane::showReading(const QString &sheetName)
{
    m_readingHint->setText(QStringLiteral("Чтение листа «%1» …").arg(sheetName));
    // An empty name hides the hint and restores the table's cursor. Any other name shows the hint
    // with a busy cursor.
    m_readingHint->setVisible(!sheetName.isEmpty());
    if (sheetName.isEmpty())
        m_table->viewport()->unsetCursor();
    else
        m_table->viewport()->setCursor(Qt::BusyCursor);
}

void PreviewPane::showSheet(std::shared_ptr<const SheetSnapshot> sheet)
{
    showReading(QString());
    m_model->setSheet(std::move(sheet), m_requestSource());
    applySpans();
    // Wide enough for the longest class text; measuring the column would classify every row.
    m_table->setColumnWidth(0, m_table->fontMetrics().horizontalAdvance(QStringLiteral("ресурсная строка → 0000")) + 12);
    Q_EMIT sheetShown();
}

void PreviewPane::showLoadFailure(const QString &message)
{
    showReading(QString());
    Q_EMIT loadFailed(message);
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
        // Merges that start beyond the snapshot are skipped. Every other merge counts towards
        // maxSpans, single cells included, and those past the limit are skipped too.
        if (merge.firstRow > rows || merge.firstColumn > columns || ++shown > maxSpans)
            continue;
        // Spans are clipped to the snapshot. With 10 rows, a merge from row 9 to row 12 spans rows
        // 9 and 10, so rowSpan is 2.
        const int rowSpan = std::min(merge.lastRow, rows) - merge.firstRow + 1;
        const int columnSpan = std::min(merge.lastColumn, columns) - merge.firstColumn + 1;
        if (rowSpan > 1 || columnSpan > 1)
            m_table->setSpan(merge.firstRow - 1, merge.firstColumn, rowSpan, columnSpan);
    }
}

void PreviewPane::scheduleUpdate()
{
    // Without a sheet there is nothing to reclassify. start restarts a running timer, so a burst
    // of changes leads to a single refresh 30 ms after the last one.
    if (m_model->sheet())
        m_updateTimer->start();
}

void PreviewPane::showRow(int rowNumber)
{
    // Rows are listed from row 1 on (see applySpans).
    const QModelIndex index = m_model->index(rowNumber - 1, 0);
    // rowNumber is the worksheet row. A number outside the listed rows leaves the selection
    // unchanged.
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
    // The previous menu is deleted so that at most one exists.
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
        // An item is checked only when its kind is switched on and mapped to this column. Kinds
        // whose box is disabled show their item disabled.
        item->setChecked(check->isChecked() && m_grid.columnNumber(column) == section);
        item->setEnabled(check->isEnabled());
        connect(item, &QAction::triggered, this, [this, column, section] { Q_EMIT columnChosen(column, section); });
    }
    const QHeaderView *header = m_table->horizontalHeader();
    // The menu pops up at the left edge of the clicked section, just below the header.
    m_columnMenu->popup(header->mapToGlobal(QPoint(header->sectionViewportPosition(section), header->height())));
}
