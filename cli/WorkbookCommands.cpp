/*
 * Runs the workbook commands sheets, suggest, preview and export, each starting from a Console
 * made from the command's common options. namedSheet resolves the workbook and sheet name.
 * settingsFor and requestFor then layer the settings file, the options, the header proposal, the
 * column changes and the row options into an ExportRequest. Preview and export read the sheet once
 * and hand that snapshot to requestFor, tellCellMessages and tellProblems. Export then drives
 * ExportRun through hooks that show progress and can fill a row report, and it reports the counts
 * through RunSummary.
 */
#include "WorkbookCommands.h"

#include "CliOutput.h"
#include "ColumnRules.h"
#include "CommandFiles.h"
#include "CommandLine.h"
#include "Exception.h"
#include "ExcelRow.h"
#include "ExportRun.h"
#include "ExportSettings.h"
#include "FileNames.h"
#include "MappingProposal.h"
#include "RowReport.h"
#include "RunSummary.h"
#include "SheetCache.h"
#include "SheetHead.h"
#include "SheetList.h"
#include "SheetMatch.h"
#include "SheetProblems.h"
#include "SheetSnapshot.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace {

// The workbook as its reader opens it and the sheet the name given stands for.
struct NamedSheet
{
    // The input name as inputFileName gives it, used to open the workbook.
    QString workbook;
    // The sheet name matchSheetName chose, which may differ from the one asked for.
    QString sheet;
};

NamedSheet namedSheet(const CliCommand &command, const Console &console)
{
    const QString workbook = inputFileName(command.workbook);
    console.step(QStringLiteral("чтение списка листов книги «%1»").arg(workbook));
    const SheetMatch sheet = matchSheetName(command.sheet, workbookSheetNames(workbook), workbook);
    // An approximate match is still used, with only a note, so a misspelled sheet name does not
    // stop the run.
    if (sheet.approximate)
        console.note(QStringLiteral("листа «%1» в книге нет, взят лист «%2»").arg(command.sheet, sheet.name));
    return {workbook, sheet.name};
}

// Setting.ini (when given) with the options of the document over it.
ExportSettings settingsFor(const CliCommand &command, const Console &console)
{
    ExportSettings settings;
    if (!command.settingsFile.isEmpty()) {
        // A missing path, or one that is a folder, fails here before any settings are read.
        if (!QFileInfo(command.settingsFile).isFile())
            throw Exception(QStringLiteral("Файл настроек «%1» не найден").arg(command.settingsFile));
        console.step(QStringLiteral("чтение настроек из «%1»").arg(command.settingsFile));
        settings = loadExportSettings(command.settingsFile);
    }
    // Each option given replaces the value from the file; includeResource can only be switched on
    // this way, never off.
    if (command.priceLevelIndex)
        settings.priceLevelIndex = *command.priceLevelIndex;
    if (command.dataTypeIndex)
        settings.dataTypeIndex = *command.dataTypeIndex;
    if (command.includeResource)
        settings.includeResource = true;
    return settings;
}

// The run request of an export or a preview of sheet: the settings, then the proposal from the
// headers (--auto-columns), then --columns, --column and --no-column, then the rows asked for.
ExportRequest requestFor(const CliCommand &command, const Console &console, const NamedSheet &named, const SheetSnapshot &sheet)
{
    ExportSettings settings = settingsFor(command, console);
    if (command.autoColumns) {
        const MappingProposal proposal = proposeMapping(sheetHeadOf(sheet, proposalRowCount), settings.dataTypeIndex);
        // firstRow 0 is how the proposal says no header row was found; the settings then keep
        // their columns and first row untouched.
        if (proposal.firstRow > 0)
            applyMappingProposal(proposal, settings);
        else
            console.warning(QStringLiteral("--auto-columns: в заголовках листа «%1» не найдены столбцы видов данных, "
                                           "столбцы и первая строка взяты без них")
                                .arg(named.sheet));
    }
    std::vector<std::pair<TSpecColumn, int>> changes;
    // --columns first clears every checked mark, so only the kinds it lists stay on; --column and
    // --no-column are appended after it and so win. For example, --columns Number=1 with
    // --no-column Number gives changes [(Number,1),(Number,0)], and Number ends unchecked.
    if (command.exactColumns) {
        settings.checked.fill(false);
        changes = *command.exactColumns;
    }
    changes.insert(changes.end(), command.columnChanges.begin(), command.columnChanges.end());
    for (const auto &[kind, number] : changes) {
        // A number of 0 or less only unchecks the kind and leaves its old column number in place.
        settings.checked[kind] = number > 0;
        if (number > 0)
            settings.columns[kind] = number;
    }
    // The request is made only after all column changes, and the row options then override what
    // makeExportRequest took from the settings.
    ExportRequest request = makeExportRequest(settings, named.workbook, named.sheet, outputFileName(command.outputFile));
    if (command.firstRow)
        request.firstRow = *command.firstRow;
    if (command.lastRow)
        request.lastRow = *command.lastRow;
    if (command.skipTotals)
        request.skipTotals = true;
    if (command.decimalSeparator)
        request.decimalSeparator = *command.decimalSeparator;
    // The check covers the --columns entries too, because they are part of changes.
    for (const auto &[kind, number] : changes) {
        if (number > 0 && !columnAvailable(kind, settings.dataTypeIndex, settings.includeResource))
            console.note(QStringLiteral("столбец %1 не используется при выбранном типе данных%2")
                             .arg(specColumnShortName(kind),
                                  kind == scResCount ? QStringLiteral(" без --include-resource") : QString()));
    }
    return request;
}

// The problems of the sheet under the request, each said as a warning; as JSON for --json. Nothing is
// looked for when nobody would see it.
QJsonArray tellProblems(const SheetSnapshot &sheet, const ExportRequest &request, const Console &console)
{
    QJsonArray list;
    // Quiet without --json means neither warnings nor JSON would be seen, so the possibly costly
    // search is skipped and an empty list returned.
    if (console.quiet() && !console.json())
        return list;
    for (const SheetProblem &problem : findSheetProblems(sheet, request)) {
        console.warning(problem.text);
        list.append(QJsonObject{{QStringLiteral("code"), sheetProblemCode(problem.kind)},
                                {QStringLiteral("row"), problem.row},
                                {QStringLiteral("column"), columnLetter(problem.column)},
                                {QStringLiteral("count"), problem.count},
                                {QStringLiteral("text"), problem.text}});
    }
    return list;
}

// The cells of sheet that could not be read, each said as a note; as JSON for --json.
QJsonArray tellCellMessages(const SheetSnapshot &sheet, const CliCommand &command, const Console &console)
{
    QJsonArray lines;
    for (const CellMessage &m : sheet.cellMessages()) {
        // The line names the workbook as the user typed it, not the resolved name.
        const QString line = cellMessageLine(command.workbook, m.cell, m.message);
        console.note(line);
        lines.append(line);
    }
    return lines;
}

// {"Number": "A", ...} for the kinds with a column.
QJsonObject columnLetters(const TColumnNumbers &columns)
{
    QJsonObject letters;
    // Kinds whose column number is 0 or below are left out of the object.
    for (int k = 0; k < SpecColumnCount; ++k)
        if (columns[k] > 0)
            letters.insert(specColumnShortName(TSpecColumn(k)), columnLetter(columns[k]));
    return letters;
}

} // namespace

int runSheets(const CliCommand &command)
{
    const Console console(command.common);
    const QString workbook = inputFileName(command.workbook);
    console.step(QStringLiteral("чтение списка листов книги «%1»").arg(workbook));
    const QStringList names = workbookSheetNames(workbook);
    // With --json the names go out as one object holding the workbook as given; otherwise there is
    // one name per line.
    if (console.json()) {
        printJson({{QStringLiteral("workbook"), command.workbook}, {QStringLiteral("sheets"), QJsonArray::fromStringList(names)}});
        return 0;
    }
    for (const QString &name : names)
        printTo(stdout, name + QLatin1Char('\n'));
    return 0;
}

int runSuggest(const CliCommand &command)
{
    const Console console(command.common);
    const NamedSheet named = namedSheet(command, console);
    console.step(QStringLiteral("чтение заголовков листа «%1»").arg(named.sheet));
    // Only the first proposalRowCount rows are read, not the whole sheet; without --data-type the
    // proposal assumes dtRates.
    const MappingProposal proposal =
        proposeMapping(readSheetHead(named.workbook, named.sheet, proposalRowCount), command.dataTypeIndex.value_or(dtRates));
    if (proposal.firstRow == 0)
        console.warning(QStringLiteral("в первых %1 строках листа «%2» не найден заголовок с видами данных").arg(proposalRowCount).arg(named.sheet));
    // JSON is printed even when nothing was found, with firstRow 0 and empty objects.
    if (console.json()) {
        QJsonObject matched;
        for (int k = 0; k < SpecColumnCount; ++k)
            if (proposal.columns[k] > 0)
                matched.insert(specColumnShortName(TSpecColumn(k)), proposal.matched[k]);
        printJson({{QStringLiteral("firstRow"), proposal.firstRow},
                   {QStringLiteral("columns"), columnLetters(proposal.columns)},
                   {QStringLiteral("matched"), matched}});
        return 0;
    }
    // In text form a failed proposal prints nothing on stdout; the warning above is all there is.
    if (proposal.firstRow == 0)
        return 0;
    QString out = QStringLiteral("Первая строка данных: %1\n").arg(proposal.firstRow);
    for (int k = 0; k < SpecColumnCount; ++k)
        if (proposal.columns[k] > 0)
            out += QStringLiteral("%1 %2  «%3»\n")
                       .arg(specColumnShortName(TSpecColumn(k)).leftJustified(10), columnLetter(proposal.columns[k]), proposal.matched[k]);
    printTo(stdout, out);
    return 0;
}

int runPreview(const CliCommand &command)
{
    const Console console(command.common);
    const NamedSheet named = namedSheet(command, console);
    console.step(QStringLiteral("чтение листа «%1»").arg(named.sheet));
    // The snapshot read here serves the request, the cell messages, the problems and the preview
    // rows, so the sheet is read once.
    const std::unique_ptr<SheetSnapshot> sheet = SheetSnapshot::read(named.workbook, named.sheet);
    const ExportRequest request = requestFor(command, console, named, *sheet);
    const QJsonArray messages = tellCellMessages(*sheet, command, console);
    const QJsonArray problems = tellProblems(*sheet, request, console);
    const std::vector<PreviewRow> rows = previewRows(*sheet, request, command.previewRows);
    // Without --json the preview is CSV in the comma form with the mapped fields only, written as
    // raw bytes.
    if (!console.json()) {
        RowReport table(request, CsvForm::Comma, ReportFields::Mapped);
        for (const PreviewRow &row : rows)
            table.add(row);
        const QByteArray &csv = table.csv();
        std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout);
        return 0;
    }
    const std::vector<TSpecColumn> kinds = mappedKinds(request);
    QJsonArray rowObjects;
    for (const PreviewRow &row : rows) {
        QJsonObject values;
        for (const TSpecColumn kind : kinds)
            values.insert(specColumnShortName(kind), row.values[kind]);
        const RowClass &c = row.rowClass;
        rowObjects.append(QJsonObject{{QStringLiteral("row"), row.rowNumber},
                                      {QStringLiteral("result"), rowKindText(c.kind)},
                                      {QStringLiteral("chapter"), c.kind == RowKind::Skipped ? 0 : c.chapter},
                                      {QStringLiteral("position"), c.position},
                                      {QStringLiteral("reason"), skipReasonText(c.reason)},
                                      {QStringLiteral("values"), values}});
    }
    printJson({{QStringLiteral("workbook"), command.workbook},
               {QStringLiteral("sheet"), named.sheet},
               {QStringLiteral("firstRow"), request.firstRow},
               {QStringLiteral("lastRow"), request.lastRow},
               {QStringLiteral("columns"), columnLetters(request.columns)},
               {QStringLiteral("rows"), rowObjects},
               {QStringLiteral("problems"), problems},
               {QStringLiteral("cellMessages"), messages}});
    return 0;
}

int runExport(const CliCommand &command)
{
    const Console console(command.common);
    const NamedSheet named = namedSheet(command, console);
    // Read once for the proposal, the problems and the run.
    SheetCache sheets;
    console.step(QStringLiteral("чтение листа «%1»").arg(named.sheet));
    const std::shared_ptr<const SheetSnapshot> sheet = sheets.sheet(named.workbook, named.sheet);
    const ExportRequest request = requestFor(command, console, named, *sheet);
    // Cell messages are only shown as notes here; unlike preview, the JSON list is not kept.
    tellCellMessages(*sheet, command, console);
    const QJsonArray problems = tellProblems(*sheet, request, console);

    ProgressDisplay progress(console);
    int rowCount = 0;
    int rowsDone = 0;
    // The last row is always shown.
    const auto showRows = [&](bool force) {
        // Reaching the last row forces a display even when progress.due would otherwise hold it
        // back; for example, rowsDone 200 of rowCount 200 always shows 100%.
        force = force || rowsDone >= rowCount;
        if (!progress.due(force))
            return;
        // 100LL keeps the product from overflowing int on large sheets; a rowCount of 0 shows 100%
        // instead of dividing by zero. For example, 37 of 200 gives 3700/200 = 18%.
        const int percent = rowCount > 0 ? int(100LL * rowsDone / rowCount) : 100;
        progress.show(QStringLiteral("Строка %1 из %2 (%3%)").arg(rowsDone).arg(rowCount).arg(percent), force);
    };
    ExportHooks hooks;
    hooks.showStatus = [&progress, &console](const QString &text) {
        // An empty status text is the signal to clear the progress line; any other text is shown
        // at once and also logged as a step.
        if (text.isEmpty()) {
            progress.clear();
            return;
        }
        progress.show(text, true);
        console.step(text);
    };
    // startProgress resets the shared counters, which stepProgress then advances one row at a
    // time.
    hooks.startProgress = [&](int maximum) {
        rowCount = maximum;
        rowsDone = 0;
        showRows(true);
    };
    hooks.stepProgress = [&] {
        ++rowsDone;
        showRows(false);
    };
    hooks.endProgress = [&progress] { progress.clear(); };
    const QString reportFile = outputFileName(command.reportFile);
    std::optional<RowReport> report;
    if (!command.reportFile.isEmpty()) {
        // Nor may it replace the XML file of the run.
        QStringList kept{command.workbook};
        if (!isStandardOutput(command.outputFile))
            kept << command.outputFile;
        // These checks run before ExportRun, so a bad --report path fails before any export work
        // is done.
        checkOutputIsNoInput(QStringLiteral("--report"), command.reportFile, kept);
        checkOutputFolderWritable(reportFile);
        report.emplace(request, command.reportForm);
        // The hook captures the optional by reference; the report must outlive execute, and it is
        // saved only after the run returns.
        hooks.rowClassified = [&report](const TExcelRow &row, const RowClass &rowClass) { report->add(row, rowClass); };
    }
    bool processFlag = false;
    // Passing the cache lets the run reuse the snapshot already read above.
    const ExportSummary made = ExportRun(request, hooks, &sheets).execute(processFlag);
    RunSummary summary;
    summary.filesWritten << command.outputFile;
    if (report) {
        console.step(QStringLiteral("запись таблицы «%1»").arg(command.reportFile));
        report->save(reportFile);
        summary.filesWritten << command.reportFile;
    }
    summary.count("chapters", QStringLiteral("разделов"), made.chapters);
    summary.count("headers", QStringLiteral("заголовков"), made.headers);
    summary.count("positions", QStringLiteral("позиций"), made.positions);
    summary.count("resourceLines", QStringLiteral("ресурсных строк"), made.resourceLines);
    // Skipped and empty rows are reported together as one count.
    summary.count("skippedRows", QStringLiteral("пропущено строк"), made.rowsSkipped + made.rowsEmpty);
    if (made.positions == 0)
        summary.warnings << QStringLiteral("в файле «%1» нет ни одной позиции").arg(command.outputFile);
    // The problems list goes along as an extra field for the JSON form of the summary.
    console.summary(summary, {{QStringLiteral("problems"), problems}});
    return 0;
}
