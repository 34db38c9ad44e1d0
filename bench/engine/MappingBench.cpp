// The mapping proposal and the problems list on the generated bill of quantities of the export
// benchmark, each against a reference measured in the same run:
//  - the proposal as a whole process (specexport-cli suggest: the top of the sheet read, the proposal
//    made and printed) against specexport-cli export of the same sheet (goal <= 0.2);
//  - the problems list of the sheet read once (as the window holds it) under the proposed mapping,
//    against the classification of every row, which the preview makes when it shows the last rows
//    (goal: within 100 ms).
//
//   engine_mapping_bench [work folder] [rows]    (defaults: /tmp/specexport-bench, 100000)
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
#include <memory>
#include <vector>

namespace {

const QString sheetName = QStringLiteral("Смета");

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/specexport-bench");
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const QString xlsx = generatedWorkbook(folder, rows, QStringLiteral(EXCEL_READ_BENCH));
    if (xlsx.isEmpty())
        return 1;

    const Paired p = runPaired(benchRounds(), QStringLiteral(SPECEXPORT_CLI),
                               {QStringLiteral("export"), xlsx, QStringLiteral("--sheet"), sheetName, QStringLiteral("--out"),
                                QDir(folder).filePath(QStringLiteral("boq-%1.xml").arg(rows))},
                               QStringLiteral(SPECEXPORT_CLI), {QStringLiteral("suggest"), xlsx, QStringLiteral("--sheet"), sheetName});
    if (!p.ok) {
        std::fprintf(stderr, "a run failed for %s\n", qPrintable(xlsx));
        return 1;
    }
    std::printf("xlsx %d rows (%lld bytes)\n", rows, QFileInfo(xlsx).size());
    printPaired("specexport-cli export:", "specexport-cli suggest:", p, "(goal <= 0.2)");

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
