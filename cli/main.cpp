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
#include "SheetList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

int runSheets(const CliCommand &command)
{
    const QStringList names = workbookSheetNames(command.workbook);
    for (const QString &name : names)
        printTo(stdout, name + QLatin1Char('\n'));
    return 0;
}

// The run request of an export or a preview: Setting.ini (when given) with the options over it.
ExportRequest requestFor(const CliCommand &command)
{
    ExportSettings settings;
    if (!command.settingsFile.isEmpty()) {
        if (!QFileInfo(command.settingsFile).isFile())
            throw UsageError(QStringLiteral("--settings: файл %1 не найден").arg(command.settingsFile));
        settings = loadExportSettings(command.settingsFile);
    }
    if (command.priceLevelIndex)
        settings.priceLevelIndex = *command.priceLevelIndex;
    if (command.dataTypeIndex)
        settings.dataTypeIndex = *command.dataTypeIndex;
    if (command.includeResource)
        settings.includeResource = true;
    for (const auto &[kind, number] : command.columnChanges) {
        settings.checked[kind] = number > 0;
        if (number > 0)
            settings.columns[kind] = number;
    }
    ExportRequest request = makeExportRequest(settings, command.workbook, command.sheet, command.outputFile);
    if (command.firstRow)
        request.firstRow = *command.firstRow;
    if (command.decimalSeparator)
        request.decimalSeparator = *command.decimalSeparator;
    for (const auto &[kind, number] : command.columnChanges) {
        if (number > 0 && !columnAvailable(kind, settings.dataTypeIndex, settings.includeResource))
            printTo(stderr, QStringLiteral("specexport-cli: столбец %1 не используется при выбранном типе данных%2\n")
                                .arg(specColumnShortName(kind),
                                     kind == scResCount ? QStringLiteral(" без --include-resource") : QString()));
    }
    return request;
}

int runPreview(const CliCommand &command)
{
    QStringList cellMessages;
    const QByteArray table = RowReport::preview(requestFor(command), command.previewRows, cellMessages);
    for (const QString &message : cellMessages)
        printTo(stderr, QStringLiteral("specexport-cli: ") + message + QLatin1Char('\n'));
    std::fwrite(table.constData(), 1, std::size_t(table.size()), stdout);
    return 0;
}

int runExport(const CliCommand &command)
{
    const ExportRequest request = requestFor(command);

    ProgressDisplay progress;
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
    hooks.showStatus = [&progress](const QString &text) {
        if (text.isEmpty())
            progress.clear();
        else
            progress.show(text, true);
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
    hooks.cellMessage = [&progress, &request](const QString &message, const QString &cell) {
        progress.clear();
        printTo(stderr, QStringLiteral("specexport-cli: ") + cellMessageLine(request.workbookFileName, cell, message) + QLatin1Char('\n'));
    };
    std::optional<RowReport> report;
    if (!command.reportFile.isEmpty()) {
        checkOutputFolderWritable(command.reportFile);
        report.emplace();
        hooks.rowClassified = [&report](const TExcelRow &row, const RowClass &rowClass) {
            report->add(row.RowIndex(), rowClass);
        };
    }
    bool processFlag = false;
    ExportRun(request, hooks).execute(processFlag);
    if (report)
        report->save(command.reportFile);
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
    arguments.removeFirst();
    try {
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
        printTo(stderr, QStringLiteral("specexport-cli: %1\nСправка: specexport-cli --help\n").arg(e.message()));
        return 2;
    } catch (const Exception &e) {
        printTo(stderr, QStringLiteral("specexport-cli: %1\n").arg(e.message()));
        return 1;
    } catch (const std::exception &e) {
        printTo(stderr, QStringLiteral("specexport-cli: %1\n").arg(QString::fromLocal8Bit(e.what())));
        return 1;
    }
    return 0;
}
