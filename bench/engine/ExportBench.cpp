// Exports generated bills of quantities through specexport-cli as users run it (whole processes) and
// sets each time against a reference run in turns with it on the same machine: for .xlsx the floor of
// inflating the sheet and shared strings with unzip, for a 60 000-row .xls xlrd reading the sheet.
// Figures are medians of the pairs; peak memory is the exporter's own (the child's rusage).
//
//   engine_export_bench [work folder] [rows...]   (defaults: /tmp/specexport-bench, 100000 400000;
//                                                  rows 0 runs only the .xls pair)
//   SPECEXPORT_BENCH_ROUNDS=n                     pairs per figure (default 5)

#include "ProcessRuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>
#include <cstdio>

int main(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/specexport-bench");
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {100000, 400000};
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](int rows) { return rows <= 0; }), sizes.end());
    const int rounds = benchRounds();
    QDir().mkpath(folder);
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        std::fprintf(stderr, "unzip is not installed\n");
        return 1;
    }
    const QString cli = QStringLiteral(SPECEXPORT_CLI);
    for (const int rows : sizes) {
        const QString xlsx = generatedWorkbook(folder, rows, QStringLiteral(EXCEL_READ_BENCH));
        if (xlsx.isEmpty())
            return 1;
        const QString output = QDir(folder).filePath(QStringLiteral("boq-%1.xml").arg(rows));
        const Paired p = runPaired(rounds, unzip,
                                   {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/sharedStrings.xml")},
                                   cli, {QStringLiteral("export"), xlsx, QStringLiteral("--sheet"), QStringLiteral("Смета"), QStringLiteral("--out"), output});
        if (!p.ok) {
            std::fprintf(stderr, "a run failed for %s\n", qPrintable(xlsx));
            return 1;
        }
        std::printf("xlsx %d rows (%lld bytes) -> %s (%lld bytes)\n", rows, QFileInfo(xlsx).size(), qPrintable(output),
                    QFileInfo(output).size());
        printPaired("unzip -p sheet1.xml sharedStrings.xml:", "specexport-cli export:", p, "(goal <= 3)");
        std::fflush(stdout);
    }

    // The .xls export against xlrd reading the same sheet (python3-xlrd and python3-xlwt: install-deps --bench).
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString scripts = QStringLiteral(BENCH_SCRIPTS);
    if (!runChild(python, {QStringLiteral("-c"), QStringLiteral("import xlrd, xlwt")}).ok) {
        std::printf("xls: skipped, python3-xlrd and python3-xlwt are not installed (scripts/install-deps --bench)\n");
        return 0;
    }
    const QString xls = QDir(folder).filePath(QStringLiteral("boq-60000.xls"));
    if (!QFileInfo::exists(xls) && !runChild(python, {scripts + QStringLiteral("/make-xls.py"), xls, QStringLiteral("60000")}).ok) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(xls));
        return 1;
    }
    const Paired p = runPaired(rounds, python, {scripts + QStringLiteral("/xlrd-read.py"), xls, QStringLiteral("Смета")}, cli,
                               {QStringLiteral("export"), xls, QStringLiteral("--sheet"), QStringLiteral("Смета"), QStringLiteral("--out"),
                                QDir(folder).filePath(QStringLiteral("boq-60000.xml"))});
    if (!p.ok) {
        std::fprintf(stderr, "a run failed for %s\n", qPrintable(xls));
        return 1;
    }
    std::printf("xls 60000 rows (%lld bytes)\n", QFileInfo(xls).size());
    printPaired("xlrd open_workbook + row_values:", "specexport-cli export:", p, "(goal <= 0.5)");
    return 0;
}
