#include "RunController.h"

#include "CommonUtils.h"
#include "ExcelRow.h"
#include "Exception.h"
#include "ExportRun.h"
#include "RunReportDialog.h"
#include "SheetLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <optional>

namespace {

// How often a run lets events through: often enough for the window to answer at once.
constexpr qint64 pumpIntervalMs = 10;

} // namespace

RunController::RunController(bool &processFlag, SheetLoader &sheets, QProgressBar *progressBar, QStatusBar *statusBar, QWidget *window)
    : QObject(window), m_processFlag(processFlag), m_sheets(sheets), m_progressBar(progressBar), m_statusBar(statusBar), m_window(window)
{
    setWaitCursorHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    });
}

RunController::~RunController()
{
    setWaitCursorHook(nullptr);
}

void RunController::setSaveFileNameProvider(std::function<QString()> provider)
{
    m_saveFileNameProvider = std::move(provider);
}

QString RunController::askOutputFileName(const QString &proposedFileName)
{
    if (m_saveFileNameProvider)
        return m_saveFileNameProvider();
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("XML (*.XML *.xml)"));
    dialog.setDefaultSuffix(QStringLiteral("XML"));
    dialog.setDirectory(QFileInfo(proposedFileName).absolutePath());
    dialog.selectFile(QFileInfo(proposedFileName).fileName());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().constFirst();
    return QString();
}

RunReportDialog *RunController::reportDialog() const
{
    return m_reportDialog;
}

void RunController::stop()
{
    m_processFlag = false;
    m_announcedFlag = false;
    Q_EMIT stateChanged();
}

void RunController::announceState()
{
    if (m_announcedFlag == m_processFlag)
        return;
    m_announcedFlag = m_processFlag;
    Q_EMIT stateChanged();
}

bool RunController::waitForSheetRead()
{
    if (!m_sheets.isLoading())
        return true;
    m_processFlag = true;
    announceState();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    connect(&m_sheets, &SheetLoader::idle, &loop, &QEventLoop::quit);
    // Not cut short by "Стоп": the run could only read the same sheet again beside the worker.
    while (m_sheets.isLoading())
        loop.exec();
    QApplication::restoreOverrideCursor();
    return m_processFlag;
}

void RunController::execute(const ExportRequest &request)
{
    // The run lets events through, and a "Выполнить" among them must not start a second run inside it.
    if (m_processFlag || m_running)
        return;
    m_running = true;
    const bool stoppedWhileWaiting = !waitForSheetRead();
    const QString fileName = request.outputFileName;

    ExportHooks hooks;
    // Events go through every few milliseconds rather than after each row, where looking at the event
    // queue would cost more than the row; the progress bar follows at the same times.
    QElapsedTimer sincePump;
    int steps = 0;
    hooks.showStatus = [this, &sincePump](const QString &text) {
        if (text.isEmpty()) {
            m_statusBar->clearMessage();
            m_statusBar->hide();
        } else {
            m_statusBar->show();
            m_statusBar->showMessage(text);
        }
        sincePump.invalidate(); // a new status is shown before the run goes on
    };
    hooks.startProgress = [this, &steps](int maximum) {
        m_progressBar->setRange(0, std::max(1, maximum)); // a range of 0 would show a busy bar
        m_progressBar->setValue(0);
        steps = 0;
        m_progressBar->show();
    };
    hooks.stepProgress = [&steps] { ++steps; };
    hooks.endProgress = [this] {
        m_progressBar->setValue(0);
        m_progressBar->hide();
    };
    // The run sets the flag itself; the window follows it before the events the run lets through.
    hooks.processEvents = [this, &sincePump, &steps, stoppedWhileWaiting] {
        // "Стоп" while the run waited for the preview's read counts from the run's first row.
        if (stoppedWhileWaiting)
            m_processFlag = false;
        announceState();
        if (sincePump.isValid() && sincePump.elapsed() < pumpIntervalMs)
            return;
        if (m_progressBar->isVisible())
            m_progressBar->setValue(std::min(steps, m_progressBar->maximum()));
        QCoreApplication::processEvents();
        sincePump.start();
    };
    // The rows that held data and went nowhere, for the report's list.
    std::vector<SkippedRow> skippedRows;
    hooks.rowClassified = [&skippedRows](const TExcelRow &row, const RowClass &rowClass) {
        if (rowClass.kind == RowKind::Skipped && rowClass.reason != SkipReason::Empty &&
            rowClass.reason != SkipReason::BeforeFirstRow)
            skippedRows.push_back({row.RowIndex(), rowClass.reason});
    };
    QStringList cellMessages;
    hooks.cellMessage = [&cellMessages, &request](const QString &message, const QString &cell) {
        cellMessages << cellMessageLine(request.workbookFileName, cell, message);
    };

    std::optional<ExportSummary> summary;
    QString error;
    try {
        summary = ExportRun(request, hooks, &m_sheets.cache()).execute(m_processFlag);
    } catch (const Exception &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QStringLiteral("Экспорт прерван: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    m_processFlag = false;
    m_running = false;
    m_statusBar->hide();
    m_announcedFlag = false;
    Q_EMIT stateChanged();
    if (summary) {
        m_statusBar->show();
        m_statusBar->showMessage(RunReportDialog::summaryText(fileName, *summary));
        delete m_reportDialog;
        m_reportDialog = new RunReportDialog(fileName, *summary, cellMessages, skippedRows, m_window);
        connect(m_reportDialog, &RunReportDialog::rowChosen, this, &RunController::rowChosen);
        m_reportDialog->open();
    } else {
        Q_EMIT failed(cellMessages.isEmpty() ? error : error + QStringLiteral("\n\n") + cellMessages.join(QLatin1Char('\n')));
    }
    Q_EMIT finished();
}
