#pragma once

#include "RowReport.h"
#include "SpecColumn.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// A command line that does not follow the usage; the message says what is wrong. It is decided from the
// arguments alone, before any file is looked at.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }
    // The command whose help the message points to ("pricebase rewrite"); empty for the program's.
    const QString &command() const { return m_command; }
    void setCommand(const QString &command) { m_command = command; }

private:
    QString m_message;
    QString m_command;
};

// How much a command tells on stderr besides errors: --quiet nothing else, --verbose each step too.
enum class Verbosity { Quiet, Normal, Verbose };

// One parsed command of specexport-cli.
struct CliCommand
{
    enum Kind { Help, Sheets, Export, Preview };
    Kind kind = Help;
    // For Help (also --version): the text to print.
    QString helpText;
    QString workbook;
    QString sheet;
    QString outputFile;
    QString settingsFile;
    // export --report: the CSV table of what each row became.
    QString reportFile;
    // preview --rows: how many rows of the sheet to show.
    int previewRows = 50;
    std::optional<long long> firstRow;
    std::optional<int> priceLevelIndex;
    std::optional<int> dataTypeIndex;
    bool includeResource = false;
    // --column KIND=LETTER (number 1 to 26) and --no-column KIND (number 0), in command-line order.
    std::vector<std::pair<TSpecColumn, int>> columnChanges;
    std::optional<QChar> decimalSeparator;
    // export --report-format.
    CsvForm reportForm = CsvForm::Semicolon;
    Verbosity verbosity = Verbosity::Normal;
};

// The program's name, as its help and messages show it.
inline const QString programName = QStringLiteral("specexport-cli");

// Parses the arguments after the program name; throws UsageError.
CliCommand parseCommandLine(const QStringList &arguments);
// Parses the options and the workbook of "sheets", "export" or "preview" (verb) into command, whose
// kind is set; throws UsageError.
CliCommand parseWorkbookCommand(const QStringList &arguments, const QString &verb, CliCommand command);
// Whether argument asks for help ("--help", "-h").
bool isHelpOption(const QString &argument);
// Whether any argument from index first on asks for help.
bool asksForHelp(const QStringList &arguments, int first);
// The value of --decimal-separator: "," or ".".
QChar parseDecimalSeparator(const QString &text);
// Runs parse; a UsageError from it points to the help of command ("pricebase rewrite").
template <typename Parse>
auto withHelpOf(const QString &command, Parse &&parse)
{
    try {
        return parse();
    } catch (UsageError &error) {
        if (error.command().isEmpty())
            error.setCommand(command);
        throw;
    }
}
// The message for an option that the command does not know, with the nearest of known when one is close.
QString unknownOptionMessage(const QString &option, const QStringList &known);
// The lines of help of --quiet and --verbose, which every command takes.
QString commonOptionsHelp();
// The help of the program, of "sheets" and of "export".
QString mainHelp();
QString sheetsHelp();
QString exportHelp();
QString previewHelp();

// One option of a command line, as parseOptions hands it over.
class Option
{
public:
    Option(const QStringList &arguments, int &index, QString name, std::optional<QString> inlineValue)
        : m_arguments(arguments), m_index(index), m_argument(arguments[index]), m_name(std::move(name)),
          m_inlineValue(std::move(inlineValue))
    {
    }
    // The argument as written, "--zone=1".
    const QString &argument() const { return m_argument; }
    // The option's name, "--zone" for "--zone=1".
    const QString &name() const { return m_name; }
    // The value after "=", or else the next argument; throws UsageError when there is none.
    QString value();
    // Sets target for an option without a value; throws UsageError when "=" gives one.
    void flag(bool &target) const;

private:
    const QStringList &m_arguments;
    int &m_index;
    QString m_argument;
    QString m_name;
    std::optional<QString> m_inlineValue;
};
// Walks arguments from index first: "--quiet" and "--verbose" set verbosity, an option that is not
// among known is refused (naming the nearest), each other "--option" or "--option=value" goes to handle,
// which takes its value when it has one; every other argument ("-" too), and all after "--", is
// returned in order.
QStringList parseOptions(const QStringList &arguments, int first, const QStringList &known, Verbosity &verbosity,
                         const std::function<void(Option &)> &handle);
