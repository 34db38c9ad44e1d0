#pragma once

#include "ExportSettings.h"
#include "SheetCache.h"
#include "SpecColumn.h"
#include "TUpDown.h"
#include "WindowSettings.h"

#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollArea;
class QTableView;
class PreviewModel;
class RunReportDialog;
struct ExportRequest;
class QStatusBar;
class QTimer;

// The main window: the workbook, sheet, first data row, price level, data type and the column of each
// kind of data, and the commands "Открыть ...", "Выполнить" and "Стоп". It keeps its controls in step
// and hands the export to the engine.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // settingsFileName: the Setting.ini to read now and to write when the window closes.
    explicit TForm1(const QString &settingsFileName, QWidget *parent = nullptr);
    ~TForm1() override;

    // An export run is in progress; cleared by "Стоп".
    bool ProcessFlag = false;
    // The column of each kind of data as its edit last gave it (0 for an empty edit).
    TColumnNumbers ColumnNumbers{};

    // Replaces the message box that shows errors and messages (tests collect them instead).
    void setMessageHandler(std::function<void(const QString &message)> handler);
    // Replaces the save dialog of "Выполнить"; an empty result cancels the run.
    void setSaveFileNameProvider(std::function<QString()> provider);
    // Runs the export into fileName, as "Выполнить" does once the save dialog has been confirmed.
    void executeTo(const QString &fileName);
    // Takes dropped files: the last ".xls"/".xlsx" (any letter case) becomes the file name.
    void dropFiles(const QStringList &fileNames);
    // The workbook the file field names (quotes, surrounding spaces and a file: URL understood).
    QString workbookFileName() const;
    // The recent workbooks, the latest first.
    const QStringList &recentFiles() const { return m_windowSettings.recentFiles; }
    // The file the save dialog proposes for the chosen workbook and sheet.
    QString proposedOutputFileName() const;
    // The run request of the controls as they stand (no output file).
    ExportRequest currentRequest() const;
    // The preview's table, and the kind of data a click on its column header assigned.
    PreviewModel *previewModel() const { return m_previewModel; }
    QTableView *preview() const { return m_preview; }
    // Checks the kind's box and shows the column's letter in its edit, as the preview's menu does.
    void assignColumn(TSpecColumn column, int number);
    // The selected items of the two radio groups.
    int priceLevelIndex() const;
    int dataTypeIndex() const;
    // Selects an item of a radio group, as a click on it does.
    void setPriceLevelIndex(int index);
    void setDataTypeIndex(int index);

    // The three controls of a kind of data.
    QCheckBox *columnCheckBox(TSpecColumn column) const { return m_columns[column].check; }
    QLineEdit *columnEdit(TSpecColumn column) const { return m_columns[column].edit; }
    TUpDown *columnUpDown(TSpecColumn column) const { return m_columns[column].upDown; }

public Q_SLOTS:
    // Refreshes the enabled state of the commands and groups.
    void ActionList2Update();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void actOpenFilesExecute();
    void actExecuteExecute();
    void actStopExecute();
    void Edit1Change();
    void edNumberChange();
    void udNumberClick(TUpDown::Button button);
    void chNumberClick();
    void grbDataTypeClick();
    void chbIncludeResourceClick();
    void edFirstRowChange();
    void udFirstRowClick(TUpDown::Button button);
    void actAboutExecute();
    void loadPreview();
    void schedulePreviewUpdate();
    void updatePreview();
    void previewHeaderClicked(int section);
    void fillRecentFilesMenu();

private:
    struct ColumnControls
    {
        QCheckBox *check = nullptr;
        QLineEdit *edit = nullptr;
        TUpDown *upDown = nullptr;
    };

    void createActions();
    void createControls();
    void createColumnGrid(QGroupBox *group);
    void setTabOrderAsOnScreen();
    // Shows the sheet's merged areas as spans of the preview (the first ones, on a sheet with very many).
    void applyPreviewSpans();
    static constexpr int maxPreviewSpans = 20000;
    static constexpr int previewDesignWidth = 560;
    // Steps a column letter or the first row as a click on the up-down's arrow does.
    void stepUpDown(QObject *edit, TUpDown::Button button);
    void FormCreate();
    // Writes Setting.ini; false (after a message) when that failed.
    bool FormDestroy();
    // The choices as Setting.ini keeps them: the up-downs' positions, the check boxes, the radio groups.
    ExportSettings currentSettings() const;
    void ShowColumnLetter(TUpDown *upDown, int value);
    int tagOf(QObject *control) const;
    void showMessage(const QString &message);

    QString m_settingsFileName;
    std::function<void(const QString &)> m_messageHandler;
    std::function<QString()> m_saveFileNameProvider;
    WindowSettings m_windowSettings;
    bool m_settingsWritten = false;
    bool m_closeAfterRun = false;

    QAction *actOpenFiles = nullptr;
    QAction *actExecute = nullptr;
    QAction *actStop = nullptr;
    QAction *actAbout = nullptr;
    QMenu *m_recentMenu = nullptr;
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
    QGroupBox *grbColumns = nullptr;
    QScrollArea *m_columnsScroll = nullptr;
    std::array<ColumnControls, SpecColumnCount> m_columns;
    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar = nullptr;
    QTimer *m_updateTimer = nullptr;
    PreviewModel *m_previewModel = nullptr;
    QTableView *m_preview = nullptr;
    QTimer *m_previewTimer = nullptr;
    QMenu *m_previewMenu = nullptr;
    RunReportDialog *m_reportDialog = nullptr;
    // The sheet the preview shows, which a run takes over while its file stays unchanged.
    SheetCache m_sheets;
};
