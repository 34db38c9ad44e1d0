#pragma once

#include "ExportRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QProgressBar;
class QStatusBar;
class QWidget;
class RunReportDialog;
class SheetLoader;

// What "Выполнить" and "Стоп" do. A run holds the window in its processing state (the process flag
// set, the busy cursor, the progress bar and status text shown, events let through every few milliseconds),
// and its end is reported: the report dialog and a status line after a written file, the reason
// otherwise. The cells that could not be read are told together at the end. A run asked for while the
// preview still reads the sheet waits for that read and takes its sheet over: the workbook is never
// read twice side by side.
class RunController : public QObject
{
    Q_OBJECT
public:
    // processFlag: the window's flag, set for the length of a run and cleared by stop(). sheets: what
    // reads the preview's sheet into the cache the run takes its sheet from. progressBar and statusBar: the window's, shown during
    // a run. window: the parent of the dialogs.
    RunController(bool &processFlag, SheetLoader &sheets, QProgressBar *progressBar, QStatusBar *statusBar, QWidget *window);
    ~RunController() override;

    // Replaces the save dialog (tests); an empty result cancels the run.
    void setSaveFileNameProvider(std::function<QString()> provider);
    // The output file chosen in the save dialog, which proposes proposedFileName; empty when cancelled.
    QString askOutputFileName(const QString &proposedFileName);
    // Runs the export of request and returns when it has ended; does nothing while a run is going on.
    // "Стоп" while it waits for the preview's read stops it after its first row, as at any other time.
    void execute(const ExportRequest &request);
    // "Стоп": clears the process flag; the run ends after the row it is working on and still writes the file.
    void stop();
    // Whether execute is under way (also after "Стоп", until the file is written).
    bool isRunning() const { return m_running; }
    // The report of the last run that wrote its file; null before one.
    RunReportDialog *reportDialog() const;

Q_SIGNALS:
    // The process flag changed: a run took it, "Стоп" cleared it, or the run ended.
    void stateChanged();
    // A run ended without writing its file: the reason, with the cells that could not be read.
    void failed(const QString &message);
    // A run ended, however it ended, after its report.
    void finished();
    // A skipped row picked in the report: its worksheet row number.
    void rowChosen(int rowNumber);

private:
    // Tells stateChanged when the flag differs from what was last told.
    void announceState();
    // Waits, in the processing state with events let through, for the preview's read under way (none:
    // at once); false when "Стоп" came meanwhile.
    bool waitForSheetRead();

    bool &m_processFlag;
    SheetLoader &m_sheets;
    bool m_announcedFlag = false;
    bool m_running = false;
    QProgressBar *m_progressBar;
    QStatusBar *m_statusBar;
    QWidget *m_window;
    std::function<QString()> m_saveFileNameProvider;
    QPointer<RunReportDialog> m_reportDialog;
};
