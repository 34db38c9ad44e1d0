#include "PreviewPane.h"

#include "ColumnGrid.h"
#include "ExcelRow.h"
#include "PreviewModel.h"
#include "SheetLoader.h"
#include "SheetSnapshot.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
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
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setDefaultSectionSize(90);
    header->setHighlightSections(false);
    // A click on a column header opens the kinds menu and does nothing else: selecting the column would
    // scroll to the start of a merged area in it, and the release would miss the section pressed.
    disconnect(header, SIGNAL(sectionPressed(int)), m_table, SLOT(selectColumn(int)));
    disconnect(header, SIGNAL(sectionEntered(int)), m_table, SLOT(_q_selectColumn(int)));
    connect(header, &QHeaderView::sectionClicked, this, &PreviewPane::showColumnMenu);
    layout->addWidget(m_table, 0, 0);

    m_frozen = new QTableView(m_table);
    m_frozen->setObjectName(QStringLiteral("tblPreviewFrozen"));
    m_frozen->setModel(m_model);
    m_frozen->setSelectionModel(m_table->selectionModel());
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setWordWrap(false);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setDefaultSectionSize(m_table->verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(m_table->verticalScrollMode());
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid palette(mid); }"));
    m_table->viewport()->stackUnder(m_frozen);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, m_table->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(m_table->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0) {
            m_frozen->setColumnWidth(0, size);
            placeFrozenColumn();
        }
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 1; c < m_model->columnCount(); ++c)
            m_frozen->setColumnHidden(c, true);
        placeFrozenColumn();
    });
    m_table->installEventFilter(this);

    m_readingHint = new QLabel(this);
    m_readingHint->setObjectName(QStringLiteral("lblPreviewReading"));
    m_readingHint->setAlignment(Qt::AlignCenter);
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

bool PreviewPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeFrozenColumn();
    return QWidget::eventFilter(watched, event);
}

void PreviewPane::placeFrozenColumn()
{
    const int frame = m_table->frameWidth();
    m_frozen->setColumnWidth(0, m_table->columnWidth(0));
    m_frozen->setGeometry(m_table->verticalHeader()->width() + frame, frame, m_table->columnWidth(0),
                          m_table->viewport()->height() + m_table->horizontalHeader()->height());
    m_frozen->horizontalHeader()->setFixedHeight(m_table->horizontalHeader()->height());
    m_frozen->verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
    m_frozen->setVisible(m_model->columnCount() > 0);
}

void PreviewPane::setRequestSource(std::function<ExportRequest()> source)
{
    m_requestSource = std::move(source);
}

void PreviewPane::clear()
{
    m_loader.cancel();
    showReading(QString());
    m_updateTimer->stop();
    m_model->setSheet(nullptr, m_requestSource());
    Q_EMIT sheetShown();
}

bool PreviewPane::isLoading() const
{
    return m_loader.isLoading();
}

void PreviewPane::loadSheet(const QString &workbookFileName, const QString &sheetName)
{
    clear();
    if (sheetName.isEmpty() || !QFileInfo(workbookFileName).isFile())
        return;
    showReading(sheetName);
    m_loader.load(workbookFileName, sheetName);
}

void PreviewPane::showReading(const QString &sheetName)
{
    m_readingHint->setText(QStringLiteral("Чтение листа «%1» …").arg(sheetName));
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
    fitColumnWidths();
    placeFrozenColumn();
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
        if (merge.firstRow > rows || merge.firstColumn > columns || ++shown > maxSpans)
            continue;
        const int rowSpan = std::min(merge.lastRow, rows) - merge.firstRow + 1;
        const int columnSpan = std::min(merge.lastColumn, columns) - merge.firstColumn + 1;
        if (rowSpan > 1 || columnSpan > 1)
            m_table->setSpan(merge.firstRow - 1, merge.firstColumn, rowSpan, columnSpan);
    }
    applyRunOverSpans();
}

void PreviewPane::fitColumnWidths()
{
    const SheetSnapshot *sheet = m_model->sheet();
    if (!sheet)
        return;
    // The first rows stand for the rest: measuring every row would classify the whole sheet.
    constexpr int measuredRows = 300;
    constexpr int minWidth = 36;
    constexpr int maxWidth = 240;
    const QFontMetrics metrics = m_table->fontMetrics();
    const int rows = std::min(m_model->rowCount(), measuredRows);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int width = 0;
        for (const QString &line : m_model->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line));
        for (int r = 0; r < rows; ++r) {
            // A text spread over a merged area needs no room of its own in one column.
            if (const CellRange *merge = c > 0 ? sheet->mergeAt(r + 1, c) : nullptr; merge && merge->firstColumn != merge->lastColumn)
                continue;
            width = std::max(width, metrics.horizontalAdvance(m_model->data(m_model->index(r, c)).toString()));
        }
        m_table->setColumnWidth(c, std::clamp(width + 14, minWidth, c == 0 ? maxWidth - 40 : maxWidth));
    }
}

void PreviewPane::applyRunOverSpans()
{
    const SheetSnapshot *sheet = m_model->sheet();
    if (!sheet)
        return;
    // The rows near the top are shown first; a chapter further down keeps its own cell.
    constexpr int spreadRows = 2000;
    const int rows = std::min(m_model->rowCount(), spreadRows);
    const int columns = sheet->columnCount();
    for (int r = 0; r < rows; ++r) {
        const RowClass &c = m_model->rowClass(r);
        if ((c.kind != RowKind::Chapter && c.kind != RowKind::Header) || c.valueIndex < 0)
            continue;
        const int column = c.valueIndex + 1;
        if (sheet->mergeAt(r + 1, column))
            continue;
        const TExcelRow &row = sheet->row(r);
        int last = column;
        while (last < columns && row.ValueIsEmpty(last) && !sheet->mergeAt(r + 1, last + 1))
            ++last;
        if (last > column)
            m_table->setSpan(r, column, 1, last - column + 1);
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
    // The rows that are chapters or headers change with the settings, and with them the run-over.
    applySpans();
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
    QAction *none = m_columnMenu->addAction(QStringLiteral("не использовать"));
    none->setObjectName(QStringLiteral("actColumnUnused"));
    connect(none, &QAction::triggered, this, [this, section] { Q_EMIT columnCleared(section); });
    m_columnMenu->addSeparator();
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
