#pragma once

#include "ColumnGrid.h"
#include "ExportRequest.h"
#include "SettingsStore.h"
#include "SheetCache.h"
#include "SheetLoader.h"
#include "SpecColumn.h"
#include "TUpDown.h"

#include <QMainWindow>
#include <functional>

class MainMenu;
class PreviewModel;
class PreviewPane;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QTableView;
class RunController;

// The main window: the workbook, sheet, first data row, price level, data type and the column of each
// kind of data (ColumnGrid), the preview of the sheet (PreviewPane), and the commands "Открыть ...",
// "Выполнить" and "Стоп" (MainMenu, RunController). It keeps its parts in step and hands the export to
// the engine.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // settingsFileName: the Setting.ini to read now and to write when the window closes.
    explicit TForm1(const QString &settingsFileName, QWidget *parent = nullptr);
    // The same with the sheets read through sheetReader (tests count or hold the reads).
    TForm1(const QString &settingsFileName, SheetCache::Reader sheetReader, QWidget *parent = nullptr);
    ~TForm1() override;

    // An export run is in progress; cleared by "Стоп".
    bool ProcessFlag = false;
    // The column of each kind of data as its edit last gave it (0 for an empty edit).
    TColumnNumbers ColumnNumbers{};

    // Replaces the message box that shows errors and messages (tests collect them instead).
    void setMessageHandler(std::function<void(const QString &message)> handler);
    // Replaces the yes/no box that asks before closing stops a run (tests answer instead); true is yes.
    void setQuestionHandler(std::function<bool(const QString &question)> handler);
    // Replaces the save dialog of "Выполнить"; an empty result cancels the run.
    void setSaveFileNameProvider(std::function<QString()> provider);
    // Runs the export into fileName, as "Выполнить" does once the save dialog has been confirmed.
    void executeTo(const QString &fileName);
    // Takes dropped files: the last ".xls"/".xlsx" (any letter case) becomes the file name.
    void dropFiles(const QStringList &fileNames);
    // The workbook the file field names (quotes, surrounding spaces and a file: URL understood).
    QString workbookFileName() const;
    // The recent workbooks, the latest first.
    const QStringList &recentFiles() const { return m_settings.window().recentFiles; }
    // The file the save dialog proposes for the chosen workbook and sheet.
    QString proposedOutputFileName() const;
    // The run request of the controls as they stand (no output file).
    ExportRequest currentRequest() const;
    // The preview's table, and the kind of data a click on its column header assigned.
    PreviewModel *previewModel() const;
    QTableView *preview() const;
    // Whether the chosen sheet is still being read for the preview.
    bool isPreviewLoading() const;
    // Checks the kind's box and shows the column's letter in its edit, as the preview's menu does.
    void assignColumn(TSpecColumn column, int number);
    // The selected items of the two radio groups.
    int priceLevelIndex() const;
    int dataTypeIndex() const;
    // Selects an item of a radio group, as a click on it does.
    void setPriceLevelIndex(int index);
    void setDataTypeIndex(int index);

    // The three controls of a kind of data.
    QCheckBox *columnCheckBox(TSpecColumn column) const { return grbColumns->checkBox(column); }
    QLineEdit *columnEdit(TSpecColumn column) const { return grbColumns->edit(column); }
    TUpDown *columnUpDown(TSpecColumn column) const { return grbColumns->upDown(column); }

public Q_SLOTS:
    // Sets the enabled state of the commands and groups from the process flag, the file and the sheet.
    void ActionList2Update();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void actOpenFilesExecute();
    void actExecuteExecute();
    void actStopExecute();
    void Edit1Change();
    void edNumberChange(TSpecColumn column);
    void udNumberClick(TSpecColumn column, TUpDown::Button button);
    void chNumberClick(TSpecColumn column);
    void grbDataTypeClick();
    void chbIncludeResourceClick();
    void edFirstRowChange();
    void udFirstRowClick(TUpDown::Button button);
    void loadPreview();
    void showStatusMessage(const QString &message);
    void showMessage(const QString &message);
    // Closes the window once a run stopped for closing has ended and its report, if any, is closed.
    void closeAfterStoppedRun();

private:
    void createMenu();
    void createControls();
    QGroupBox *createExcelParams(QWidget *parent);
    void createRunController();
    void setTabOrderAsOnScreen();
    void connectControls();
    void FormCreate();
    // Writes Setting.ini; false (after a message) when that failed.
    bool FormDestroy();
    // The choices as Setting.ini keeps them: the up-downs' positions, the check boxes, the radio groups,
    // and the choices the window shows no control for as they were read.
    ExportSettings currentSettings() const;
    // Keeps the command states in step with the named workbook appearing or going in its folder.
    void watchWorkbookFolder();
    // Filters a key typed into the first-row field: true when the key is swallowed.
    bool edFirstRowKeyPress(QKeyEvent *event);
    // A first-row field left empty shows the row the up-down kept again.
    void showFirstRowAgain();
    bool askYesNo(const QString &question);

    SettingsStore m_settings;
    // The choices as read from Setting.ini: those without a control in the window (the last data row,
    // the skipping of subtotals) go on from here into the runs and back into the file.
    ExportSettings m_loadedSettings;
    // The sheet the preview shows, which a run takes over while its file stays unchanged.
    SheetCache m_sheets;
    // Reads the preview's sheet into m_sheets on a worker; it goes before m_sheets, waiting for the worker.
    SheetLoader m_sheetLoader{m_sheets};
    std::function<void(const QString &)> m_messageHandler;
    std::function<bool(const QString &)> m_questionHandler;
    bool m_settingsWritten = false;
    bool m_closeAfterRun = false;

    MainMenu *m_menu = nullptr;
    QGroupBox *grbExcelParams = nullptr;
    QLineEdit *Edit1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *edFirstRow = nullptr;
    TUpDown *udFirstRow = nullptr;
    QCheckBox *chbIncludeResource = nullptr;
    QGroupBox *grbPriceLevel = nullptr;
    QButtonGroup *priceLevelButtons = nullptr;
    QGroupBox *grbDataType = nullptr;
    QButtonGroup *dataTypeButtons = nullptr;
    ColumnGrid *grbColumns = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar = nullptr;
    PreviewPane *m_previewPane = nullptr;
    RunController *m_run = nullptr;
    QFileSystemWatcher *m_workbookWatcher = nullptr;
};
