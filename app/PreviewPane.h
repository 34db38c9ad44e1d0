#pragma once

#include "ExportRequest.h"
#include "SpecColumn.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class ColumnGrid;
class SheetCache;
class PreviewModel;
class QMenu;
class QTableView;
class QTimer;

// The pane beside the controls: the chosen sheet as a table (PreviewModel) with its merged areas as
// spans, following the settings with one update for each burst of changes. A click on a column header
// opens a menu of the kinds of data, ticked where the grid maps them to that column.
class PreviewPane : public QWidget
{
    Q_OBJECT
public:
    // The width the pane is designed for beside the controls.
    static constexpr int designWidth = 560;

    // grid: the kinds' check boxes and columns that the header menu shows; sheets: where the sheet
    // shown is read, shared with the run.
    PreviewPane(const ColumnGrid &grid, SheetCache &sheets, QWidget *parent = nullptr);

    PreviewModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    // Where the pane takes the settings each classification follows.
    void setRequestSource(std::function<ExportRequest()> source);
    // Reads the sheet and shows it; shows none when no sheet is named or the file is missing. A sheet that cannot be read leaves the pane empty and is told
    // through loadFailed: the preview is a help, not a step, and the run will say it again.
    void loadSheet(const QString &workbookFileName, const QString &sheetName);
    // Shows no sheet.
    void clear();

public Q_SLOTS:
    // Classifies the rows again under the current settings, shortly (nothing without a sheet).
    void scheduleUpdate();
    // Selects the row with the worksheet's row number and scrolls it into view (nothing when the sheet
    // shown has no such row).
    void showRow(int rowNumber);

Q_SIGNALS:
    void loadFailed(const QString &message);
    // A kind chosen in a column header's menu for that column (1 for A).
    void columnChosen(TSpecColumn column, int number);

private:
    void refresh();
    // Shows the sheet's merged areas as spans (the first ones, on a sheet with very many).
    void applySpans();
    void showColumnMenu(int section);

    static constexpr int maxSpans = 20000;

    const ColumnGrid &m_grid;
    SheetCache &m_sheets;
    std::function<ExportRequest()> m_requestSource;
    PreviewModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QTimer *m_updateTimer = nullptr;
    QPointer<QMenu> m_columnMenu;
};
