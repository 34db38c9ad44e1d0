// The mapping proposal and the problems list on the generated bill of quantities of the export
// benchmark, each against a reference measured in the same run:
//  - the proposal as a whole process (this program with --suggest: the top of the sheet read, the
//    proposal made and printed) against specexport-cli export of the same sheet (goal <= 0.2);
//  - the problems list of the sheet read once (as the window holds it) under the proposed mapping,
//    against the classification of every row, which the preview makes when it shows the last rows
//    (goal: within 100 ms).
//
//   engine_mapping_bench [work folder] [rows]    (defaults: /tmp/specexport-bench, 100000)
//   engine_mapping_bench --suggest WORKBOOK SHEET
//   SPECEXPORT_BENCH_ROUNDS=n                    pairs per figure (default 5)

#include "ColumnRules.h"
#include "ExportSettings.h"
#include "MappingProposal.h"
#include "ProcessRuns.h"
#include "RowClassifier.h"
#include "SheetHead.h"
#include "SheetProblems.h"
#include "SheetSnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const QString sheetName = QStringLiteral("Смета");

int suggest(const QString &workbook, const QString &sheet)
{
    const MappingProposal p = proposeMapping(readSheetHead(workbook, sheet, proposalRowCount), dtRates);
    std::printf("first row %d\n", p.firstRow);
    for (int k = 0; k < SpecColumnCount; ++k) {
        if (p.columns[k] > 0)
            std::printf("%s %s %s\n", qPrintable(specColumnShortName(TSpecColumn(k))), qPrintable(columnLetter(p.columns[k])),
                        qPrintable(p.matched[k]));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--suggest") == 0)
        return suggest(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/specexport-bench");
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const QString xlsx = generatedWorkbook(folder, rows, QStringLiteral(EXCEL_READ_BENCH));
    if (xlsx.isEmpty())
        return 1;

    const Paired p = runPaired(benchRounds(), QStringLiteral(SPECEXPORT_CLI),
                               {QStringLiteral("export"), xlsx, QStringLiteral("--sheet"), sheetName, QStringLiteral("--out"),
                                QDir(folder).filePath(QStringLiteral("boq-%1.xml").arg(rows))},
                               QCoreApplication::applicationFilePath(), {QStringLiteral("--suggest"), xlsx, sheetName});
    if (!p.ok) {
        std::fprintf(stderr, "a run failed for %s\n", qPrintable(xlsx));
        return 1;
    }
    std::printf("xlsx %d rows (%lld bytes)\n", rows, QFileInfo(xlsx).size());
    printPaired("specexport-cli export:", "proposal from the top of the sheet:", p, "(goal <= 0.2)");

    const std::unique_ptr<SheetSnapshot> read = SheetSnapshot::read(xlsx, sheetName);
    const SheetSnapshot &sheet = *read;
    const MappingProposal proposal = proposeMapping(sheetHeadOf(sheet, proposalRowCount), dtRates);
    ExportSettings settings;
    applyMappingProposal(proposal, settings);
    const ExportRequest request = makeExportRequest(settings, xlsx, sheetName, QString());
    size_t problems = 0;
    const double classifyMs = medianMs(7, [&] {
        SheetClassification classes(sheet.sheet(), request, sheet.mergeCount());
        classes.at(sheet.rowCount() - 1);
    });
    const double problemsMs = medianMs(7, [&] { problems = findSheetProblems(sheet, request).size(); });
    // The same where every row is wrong: no code, unit or quantity, a column beyond the sheet.
    ExportRequest wrong = request;
    wrong.columns[scCode] = wrong.columns[scUnit] = wrong.columns[scCount] = 0;
    wrong.columns[scComment] = 26;
    size_t wrongProblems = 0;
    const double wrongMs = medianMs(7, [&] { wrongProblems = findSheetProblems(sheet, wrong).size(); });
    std::printf("  %-40s %.1f ms\n", "classification of every row:", classifyMs);
    std::printf("  %-40s %.1f ms (%zu entries), ratio %.2f (goal: within 100 ms)\n", "problems list, proposed mapping:",
                problemsMs, problems, problemsMs / classifyMs);
    std::printf("  %-40s %.1f ms (%zu entries), ratio %.2f (goal: within 100 ms)\n", "problems list, every row wrong:",
                wrongMs, wrongProblems, wrongMs / classifyMs);
    return 0;
}
