#include "CliOutput.h"
#include "CommandLine.h"
#include "EstimateCommands.h"
#include "Exception.h"
#include "PriceBaseCommandLine.h"
#include "PriceBaseCommands.h"
#include "WorkbookCommands.h"

#include <QCoreApplication>
#include <cstdio>
#include <new>

namespace {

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
        case CliCommand::Suggest:
            return runSuggest(command);
        }
    } catch (const UsageError &e) {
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
        printTo(stderr, QStringLiteral("specexport-cli: %1\n").arg(presentedMessage(QString::fromLocal8Bit(e.what()))));
        return 1;
    }
    return 0;
}
