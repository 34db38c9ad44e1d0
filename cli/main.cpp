/*
 * Entry point of specexport-cli, which dispatches on the first argument. "pricebase" and
 * "estimate" go through runGroup to their own parser and runner; anything else is parsed by
 * parseCommandLine and switched to the local sheets, export and preview commands. Those commands
 * use command.verbosity, and their requestFor resolves the sheet itself. Errors end in main's
 * handlers, which print a "specexport-cli:" message to stderr and return 2 for usage errors and 1
 * for the others.
 */
#include "CliOutput.h"
#include "ColumnRules.h"
#include "CommandLine.h"
#include "EstimateCommands.h"
#include "Exception.h"
#include "ExcelRow.h"
#include "ExportRun.h"
#include "ExportSettings.h"
#include "FileNames.h"
#include "PriceBaseCommandLine.h"
#include "PriceBaseCommands.h"
#include "RegionalSettings.h"
#include "RowReport.h"
#include "RunSummary.h"
#include "SheetList.h"
#include "SheetMatch.h"
#include "CommandFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace {

int runSheets(const CliCommand &command)
{
    // Only the names are printed, one per line; this command has no JSON form.
    const Console console(command.verbosity);
    const QString workbook = inputFileName(command.workbook);
    console.step(QStringLiteral("чтение списка листов книги «%1»").arg(workbook));
    const QStringList names = workbookSheetNames(workbook);
    for (const QString &name : names)
        printTo(stdout, name + QLatin1Char('\n'));
    return 0;
}

// The run request of an export or a preview: Setting.ini (when given) with the options over it, and the
// sheet the name given stands for.
ExportRequest requestFor(const CliCommand &command, const Console &console)
{
    ExportSettings settings;
    if (!command.settingsFile.isEmpty()) {
        if (!QFileInfo(command.settingsFile).isFile())
            throw Exception(QStringLiteral("Файл настроек «%1» не найден").arg(command.settingsFile));
        console.step(QStringLiteral("чтение настроек из «%1»").arg(command.settingsFile));
        settings = loadExportSettings(command.settingsFile);
    }
    if (command.priceLevelIndex)
        settings.priceLevelIndex = *command.priceLevelIndex;
    if (command.dataTypeIndex)
        settings.dataTypeIndex = *command.dataTypeIndex;
    if (command.includeResource)
        settings.includeResource = true;
    // Column changes are applied to the settings before the request is made, so makeExportRequest
    // sees the final columns.
    for (const auto &[kind, number] : command.columnChanges) {
        settings.checked[kind] = number > 0;
        if (number > 0)
            settings.columns[kind] = number;
    }
    const QString workbook = inputFileName(command.workbook);
    console.step(QStringLiteral("чтение списка листов книги «%1»").arg(workbook));
    // The sheet is resolved here, after the settings, so a missing settings file fails before the
    // workbook is opened.
    const SheetMatch sheet = matchSheetName(command.sheet, workbookSheetNames(workbook), workbook);
    if (sheet.approximate)
        console.note(QStringLiteral("листа «%1» в книге нет, взят лист «%2»").arg(command.sheet, sheet.name));
    ExportRequest request = makeExportRequest(settings, workbook, sheet.name, outputFileName(command.outputFile));
    if (command.firstRow)
        request.firstRow = *command.firstRow;
    if (command.decimalSeparator)
        request.decimalSeparator = *command.decimalSeparator;
    // Notes about unused columns come after the request is built and do not change it.
    for (const auto &[kind, number] : command.columnChanges) {
        if (number > 0 && !columnAvailable(kind, settings.dataTypeIndex, settings.includeResource))
            console.note(QStringLiteral("столбец %1 не используется при выбранном типе данных%2")
                             .arg(specColumnShortName(kind),
                                  kind == scResCount ? QStringLiteral(" без --include-resource") : QString()));
    }
    return request;
}

int runPreview(const CliCommand &command)
{
    const Console console(command.verbosity);
    const ExportRequest request = requestFor(command, console);
    console.step(QStringLiteral("чтение листа «%1»").arg(request.sheetName));
    QStringList cellMessages;
    // RowReport::preview fills cellMessages while it builds the CSV; the notes are printed before
    // the table reaches stdout.
    const QByteArray table = RowReport::preview(request, command.previewRows, CsvForm::Comma, cellMessages);
    for (const QString &message : cellMessages)
        console.note(message);
    std::fwrite(table.constData(), 1, std::size_t(table.size()), stdout);
    return 0;
}

int runExport(const CliCommand &command)
{
    const Console console(command.verbosity);
    const ExportRequest request = requestFor(command, console);

    ProgressDisplay progress(console);
    int rowCount = 0;
    int rowsDone = 0;
    // The last row is always shown.
    const auto showRows = [&](bool force) {
        force = force || rowsDone >= rowCount;
        if (!progress.due(force))
            return;
        const int percent = rowCount > 0 ? int(100LL * rowsDone / rowCount) : 100;
        progress.show(QStringLiteral("Строка %1 из %2 (%3%)").arg(rowsDone).arg(rowCount).arg(percent), force);
    };
    ExportHooks hooks;
    hooks.showStatus = [&progress, &console](const QString &text) {
        if (text.isEmpty()) {
            progress.clear();
            return;
        }
        progress.show(text, true);
        console.step(text);
    };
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
    // The progress line is cleared first so that the note does not land in the middle of it.
    hooks.cellMessage = [&progress, &console, &command](const QString &message, const QString &cell) {
        progress.clear();
        console.note(cellMessageLine(command.workbook, cell, message));
    };
    const QString reportFile = outputFileName(command.reportFile);
    std::optional<RowReport> report;
    // The report file is checked against the workbook and output file before the run, so a clash
    // stops it before anything is written.
    if (!command.reportFile.isEmpty()) {
        // Nor may it replace the XML file of the run.
        QStringList kept{command.workbook};
        if (!isStandardOutput(command.outputFile))
            kept << command.outputFile;
        checkOutputIsNoInput(QStringLiteral("--report"), command.reportFile, kept);
        checkOutputFolderWritable(reportFile);
        report.emplace(request, command.reportForm);
        hooks.rowClassified = [&report](const TExcelRow &row, const RowClass &rowClass) { report->add(row, rowClass); };
    }
    bool processFlag = false;
    // The run reads the sheet itself here; no snapshot or cache is handed in.
    const ExportSummary made = ExportRun(request, hooks).execute(processFlag);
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
    summary.count("skippedRows", QStringLiteral("пропущено строк"), made.rowsSkipped + made.rowsEmpty);
    if (made.positions == 0)
        summary.warnings << QStringLiteral("в файле «%1» нет ни одной позиции").arg(command.outputFile);
    console.summary(summary);
    return 0;
}

// Runs a group of commands ("pricebase", "estimate") on the arguments after the group's name.
template <typename Command>
int runGroup(const QStringList &arguments, Command (*parse)(const QStringList &), int (*run)(const Command &))
{
    const Command command = parse(arguments);
    if (command.kind == Command::Help) {
        printTo(stdout, command.helpText);
        return 0;
    }
    return run(command);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("specexport"));
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program path so that index 0 is the first real argument.
    arguments.removeFirst();
    try {
        // value(0) yields an empty string when no arguments are given, which then falls to
        // parseCommandLine.
        const QString group = arguments.value(0);
        if (group == QLatin1String("pricebase"))
            return runGroup(arguments.mid(1), parsePriceBaseCommandLine, runPriceBaseCommand);
        if (group == QLatin1String("estimate"))
            return runGroup(arguments.mid(1), parseEstimateCommandLine, runEstimateCommand);
        const CliCommand command = parseCommandLine(arguments);
        switch (command.kind) {
        case CliCommand::Help:
            printTo(stdout, command.helpText);
            return 0;
        case CliCommand::Sheets:
            return runSheets(command);
        case CliCommand::Export:
            return runExport(command);
        case CliCommand::Preview:
            return runPreview(command);
        }
    } catch (const UsageError &e) {
        // The help hint names the command when it is known, for example "specexport-cli export
        // --help".
        const QString command = e.command().isEmpty() ? QString() : e.command() + QLatin1Char(' ');
        printTo(stderr, QStringLiteral("specexport-cli: %1\nСправка: specexport-cli %2--help\n").arg(e.message(), command));
        return 2;
    } catch (const Exception &e) {
        printTo(stderr, QStringLiteral("specexport-cli: %1\n").arg(presentedMessage(e.message())));
        return 1;
    } catch (const std::bad_alloc &) {
        printTo(stderr, QStringLiteral("specexport-cli: недостаточно памяти\n"));
        return 1;
    } catch (const std::exception &e) {
        // what() is taken as local 8-bit text, since it carries no encoding of its own.
        printTo(stderr, QStringLiteral("specexport-cli: %1\n").arg(presentedMessage(QString::fromLocal8Bit(e.what()))));
        return 1;
    }
    return 0;
}
