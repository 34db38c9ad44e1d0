// The preview and the row report on the generated bills of quantities of the workbook-reading
// benchmark, each against a reference measured in the same run:
//  - on 100 000 rows, the preview's update after a change of the mapping: the classification of the
//    rows on screen (40 at the top, and 40 at the bottom, which needs every row above them), against
//    one plain walk over the cells of every row;
//  - on the same rows, specexport-cli export --report against the same export without the report;
//  - on 200 000 rows, the window: from choosing the sheet to the preview shown and painted, against the
//    whole process specexport-cli preview --rows 40, with the window's event-loop latency meanwhile
//    (the longest gap between the ticks of a 10 ms timer, up to the first tick after the painting);
//    and "Выполнить" after the preview against the whole process specexport-cli export.
//
//   app_preview_bench [work folder] [rows] [window rows]   (defaults: /tmp/specexport-bench, 100000, 200000;
//                                                           0 rows leaves that part out)

#include "ExcelRow.h"
#include "ExcelSheet.h"
#include "ExportSettings.h"
#include "ColumnRules.h"
#include "Main.h"
#include "PreviewModel.h"
#include "ProcessRuns.h"
#include "SheetSnapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int visibleRows = 40;
const QString sheetName = QStringLiteral("Смета");

// Milliseconds of the whole process specexport-cli with arguments; negative when it failed.
double cliMs(const QStringList &arguments)
{
    const ChildRun run = runChild(QStringLiteral(SPECEXPORT_CLI), arguments);
    return run.ok ? run.seconds * 1e3 : -1;
}

int previewModelFigures(const QString &xlsx)
{
    ExportSettings settings;
    ExportRequest request;
    request.workbookFileName = xlsx;
    request.sheetName = sheetName;
    request.columns = runColumnTable(settings.columns, settings.checked, dtRates, false);

    PreviewModel model;
    QElapsedTimer loading;
    loading.start();
    model.setSheet(SheetSnapshot::read(xlsx, request.sheetName), request);
    const double loadMs = double(loading.nsecsElapsed()) / 1e6;
    const int rowCount = model.rowCount();

    // The reference: one walk over every cell of every row, as any pass over the sheet costs at least.
    long long filled = 0;
    const double walkMs = medianMs(5, [&] {
        const TExcelRows &list = model.sheet()->sheet().Rows();
        for (int n = 0; n < list.Count(); ++n)
            filled += list.Items(n)->FiledValuesCount();
    });

    // A mapping change: the code column moves between B and C, as a click in the preview's header does.
    int toggle = 0;
    auto change = [&] {
        request.columns[scCode] = (toggle++ % 2) ? 2 : 3;
        model.setRequest(request);
    };
    auto show = [&](int first) {
        for (int row = first; row < first + visibleRows; ++row)
            model.data(model.index(row, 0));
    };
    const double topMs = medianMs(7, [&] {
        change();
        show(0);
    });
    const double bottomMs = medianMs(7, [&] {
        change();
        show(rowCount - visibleRows);
    });

    std::printf("xlsx %d rows (%lld bytes), sheet read for the preview in %.0f ms (%lld filled cells)\n", rowCount,
                QFileInfo(xlsx).size(), loadMs, filled / 5);
    std::printf("  reference: one walk over every row's cells:       %8.2f ms\n", walkMs);
    std::printf("  preview update, %d rows at the top:               %8.2f ms  (%.2f x the walk; goal < 100 ms)\n",
                visibleRows, topMs, topMs / walkMs);
    std::printf("  preview update, %d rows at the bottom (all rows): %8.2f ms  (%.2f x the walk; goal < 100 ms)\n",
                visibleRows, bottomMs, bottomMs / walkMs);
    return 0;
}

// The report beside the export, as users run it: whole processes, the best of three each.
int reportFigures(const QString &folder, const QString &xlsx)
{
    const QString output = QDir(folder).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".xml"));
    const QString report = QDir(folder).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv"));
    const QStringList exportArgs{QStringLiteral("export"), xlsx, QStringLiteral("--sheet"), sheetName, QStringLiteral("--out"), output};
    std::vector<double> plain, withReport;
    for (int i = 0; i < 3; ++i) {
        plain.push_back(cliMs(exportArgs));
        withReport.push_back(cliMs(exportArgs + QStringList{QStringLiteral("--report"), report}));
        if (plain.back() < 0 || withReport.back() < 0)
            return 1;
    }
    const double plainBest = *std::min_element(plain.begin(), plain.end()) / 1e3;
    const double reportBest = *std::min_element(withReport.begin(), withReport.end()) / 1e3;
    std::printf("  specexport-cli export:            %.3f s\n", plainBest);
    std::printf("  specexport-cli export --report:   %.3f s  (%.2f x the export; report %lld bytes)\n", reportBest,
                reportBest / plainBest, QFileInfo(report).size());
    return 0;
}

// One round in a fresh window, so that the sheet is read every time.
struct WindowRound
{
    // From the choice of the sheet to the preview shown and painted.
    double shownMs = 0;
    // The longest gap between the ticks of a 10 ms timer, from the choice to the first tick after the painting.
    double longestGapMs = 0;
    // "Выполнить" after that, to the report.
    double exportMs = 0;
};

WindowRound windowRound(const QString &xlsx, const QString &output)
{
    QTemporaryDir settings;
    TForm1 window(settings.filePath(QStringLiteral("Setting.ini")));
    window.resize(1180, 620);
    window.show();
    window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(xlsx);
    auto *sheets = window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QCoreApplication::processEvents();

    WindowRound round;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    bool painted = false, tickAfterPaint = false;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        round.longestGapMs = std::max(round.longestGapMs, double(now - lastTick) / 1e6);
        lastTick = now;
        tickAfterPaint = painted;
    });
    clock.start();
    ticks.start();
    sheets->setCurrentText(sheetName);
    while (window.isPreviewLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.preview()->viewport()->repaint();
    round.shownMs = double(clock.nsecsElapsed()) / 1e6;
    painted = true;
    while (!tickAfterPaint)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticks.stop();

    window.setMessageHandler([](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    clock.restart();
    window.executeTo(output);
    round.exportMs = double(clock.nsecsElapsed()) / 1e6;
    return round;
}

// The window against the command line, in turns; the medians of five rounds.
int windowFigures(const QString &folder, const QString &xlsx)
{
    const QString windowOutput = QDir(folder).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral("-window.xml"));
    const QString cliOutput = QDir(folder).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral("-cli.xml"));
    std::vector<double> cliPreview, cliExport, shown, gaps, windowExport;
    for (int i = 0; i < 5; ++i) {
        cliPreview.push_back(cliMs({QStringLiteral("preview"), xlsx, QStringLiteral("--sheet"), sheetName, QStringLiteral("--rows"), QStringLiteral("40")}));
        cliExport.push_back(cliMs({QStringLiteral("export"), xlsx, QStringLiteral("--sheet"), sheetName, QStringLiteral("--out"), cliOutput}));
        if (cliPreview.back() < 0 || cliExport.back() < 0)
            return 1;
        const WindowRound round = windowRound(xlsx, windowOutput);
        shown.push_back(round.shownMs);
        gaps.push_back(round.longestGapMs);
        windowExport.push_back(round.exportMs);
    }
    const double cliPreviewMs = median(cliPreview), shownMs = median(shown);
    const double cliExportMs = median(cliExport), windowExportMs = median(windowExport);
    std::printf("the window, xlsx %lld bytes, medians of %zu rounds:\n", QFileInfo(xlsx).size(), shown.size());
    std::printf("  specexport-cli preview --rows 40:                 %8.0f ms\n", cliPreviewMs);
    std::printf("  sheet chosen to preview shown and painted:        %8.0f ms  (%.2f x the preview command; goal <= 1.1)\n",
                shownMs, shownMs / cliPreviewMs);
    std::printf("  longest gap between 10 ms ticks meanwhile:        %8.0f ms  (worst round %.0f ms; goal < 100 ms)\n",
                median(gaps), *std::max_element(gaps.begin(), gaps.end()));
    std::printf("  specexport-cli export:                            %8.0f ms\n", cliExportMs);
    std::printf("  \"Выполнить\" after the preview:                    %8.0f ms  (%.2f x the export command; goal <= 0.7)\n",
                windowExportMs, windowExportMs / cliExportMs);
    return 0;
}

// The offscreen platform warns of every window it shows; the figures are what this prints.
void quietPlatform(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
    (void)type;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietPlatform);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("/tmp/specexport-bench");
    const int rows = args.size() > 2 ? args[2].toInt() : 100000;
    const int windowRows = args.size() > 3 ? args[3].toInt() : 200000;
    if (rows > 0) {
        const QString xlsx = generatedWorkbook(folder, rows, QStringLiteral(EXCEL_READ_BENCH));
        if (xlsx.isEmpty() || previewModelFigures(xlsx) != 0 || reportFigures(folder, xlsx) != 0)
            return 1;
    }
    if (windowRows > 0) {
        const QString xlsx = generatedWorkbook(folder, windowRows, QStringLiteral(EXCEL_READ_BENCH));
        if (xlsx.isEmpty() || windowFigures(folder, xlsx) != 0)
            return 1;
    }
    return 0;
}
