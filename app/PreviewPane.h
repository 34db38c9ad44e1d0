#pragma once

#include "ExportRequest.h"
#include "SpecColumn.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class ColumnGrid;
class PreviewModel;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class SheetLoader;
class SheetSnapshot;

// The pane beside the controls: the chosen sheet as a table (PreviewModel) with its merged areas as
// spans, following the settings with one update for each burst of changes. The sheet is read on a
// worker thread, with a hint over the empty table meanwhile. A click on a column header opens a menu
// of the kinds of data, ticked where the grid maps them to that column.
class PreviewPane : public QWidget
{
    Q_OBJECT
public:
    // The width the pane is designed for beside the controls.
    static constexpr int designWidth = 560;

    // grid: the kinds' check boxes and columns that the header menu shows; loader: what reads the sheet
    // shown (into the cache the run takes it from).
    PreviewPane(const ColumnGrid &grid, SheetLoader &loader, QWidget *parent = nullptr);

    PreviewModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    // Where the pane takes the settings each classification follows.
    void setRequestSource(std::function<ExportRequest()> source);
    // Shows no sheet at once and starts reading the sheet, which is shown when read unless another
    // sheet (or none) is asked for before; nothing is read when no sheet is named or the file is
    // missing. A sheet that cannot be read leaves the pane empty and is told through loadFailed: the
    // preview is a help, not a step, and the run will say it again.
    void loadSheet(const QString &workbookFileName, const QString &sheetName);
    // Shows no sheet, and stops a read under way.
    void clear();
    // Whether a sheet is being read for the pane.
    bool isLoading() const;

public Q_SLOTS:
    // Classifies the rows again under the current settings, shortly (nothing without a sheet).
    void scheduleUpdate();
    // Selects the row with the worksheet's row number and scrolls it into view (nothing when the sheet
    // shown has no such row).
    void showRow(int rowNumber);

Q_SIGNALS:
    void loadFailed(const QString &message);
    // A sheet read for the pane is shown.
    void sheetShown();
    // A kind chosen in a column header's menu for that column (1 for A).
    void columnChosen(TSpecColumn column, int number);

private:
    void showSheet(std::shared_ptr<const SheetSnapshot> sheet);
    void showLoadFailure(const QString &message);
    // Shows or hides the reading hint (with the sheet's name) over the table.
    void showReading(const QString &sheetName);
    void refresh();
    // Shows the sheet's merged areas as spans (the first ones, on a sheet with very many).
    void applySpans();
    void showColumnMenu(int section);

    static constexpr int maxSpans = 20000;

    const ColumnGrid &m_grid;
    SheetLoader &m_loader;
    std::function<ExportRequest()> m_requestSource;
    PreviewModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_readingHint = nullptr;
    QTimer *m_updateTimer = nullptr;
    QPointer<QMenu> m_columnMenu;
};
