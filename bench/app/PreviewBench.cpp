// The preview and the row report on the generated 100 000-row bill of quantities of the
// workbook-reading benchmark, each against a reference measured in the same run:
//  - the preview's update after a change of the mapping: the classification of the rows on screen
//    (40 at the top, and 40 at the bottom, which needs every row above them), against one plain walk
//    over the cells of every row;
//  - specexport-cli export --report against the same export without the report.
//
//   app_preview_bench [work folder] [rows]        (defaults: /tmp/specexport-bench, 100000)

#include "ExcelRow.h"
#include "ExcelSheet.h"
#include "ExportSettings.h"
#include "ColumnRules.h"
#include "PreviewModel.h"
#include "ProcessRuns.h"
#include "SheetSnapshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int visibleRows = 40;

bool runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("/tmp/specexport-bench");
    const int rows = args.size() > 2 ? args[2].toInt() : 100000;
    QDir().mkpath(folder);
    const QString xlsx = QDir(folder).filePath(QStringLiteral("boq-%1.xlsx").arg(rows));
    if (!QFileInfo::exists(xlsx) && !runQuietly(QStringLiteral(EXCEL_READ_BENCH), {QStringLiteral("--generate"), xlsx, QString::number(rows)})) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(xlsx));
        return 1;
    }

    ExportSettings settings;
    ExportRequest request;
    request.workbookFileName = xlsx;
    request.sheetName = QStringLiteral("Смета");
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

    // The report beside the export, as users run it: whole processes, the best of three each.
    const QString output = QDir(folder).filePath(QStringLiteral("boq-%1.xml").arg(rows));
    const QString report = QDir(folder).filePath(QStringLiteral("boq-%1.csv").arg(rows));
    const QStringList exportArgs{QStringLiteral("export"), xlsx, QStringLiteral("--sheet"), request.sheetName,
                                 QStringLiteral("--out"), output};
    std::vector<double> plain, withReport;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!runQuietly(QStringLiteral(SPECEXPORT_CLI), exportArgs))
            return 1;
        plain.push_back(double(clock.nsecsElapsed()) / 1e9);
        clock.restart();
        if (!runQuietly(QStringLiteral(SPECEXPORT_CLI), exportArgs + QStringList{QStringLiteral("--report"), report}))
            return 1;
        withReport.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    const double plainBest = *std::min_element(plain.begin(), plain.end());
    const double reportBest = *std::min_element(withReport.begin(), withReport.end());
    std::printf("  specexport-cli export:            %.3f s\n", plainBest);
    std::printf("  specexport-cli export --report:   %.3f s  (%.2f x the export; report %lld bytes)\n", reportBest,
                reportBest / plainBest, QFileInfo(report).size());
    return 0;
}
