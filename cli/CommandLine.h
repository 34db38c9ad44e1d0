#pragma once

#include "SpecColumn.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

// A command line that does not follow the usage; the message says what is wrong.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One parsed command of specexport-cli.
struct TCliCommand
{
    enum Kind { Help, Sheets, Export };
    Kind kind = Help;
    // For Help: the text to print.
    QString helpText;
    QString workbook;
    QString sheet;
    QString outputFile;
    QString settingsFile;
    std::optional<long long> firstRow;
    std::optional<int> priceLevelIndex;
    std::optional<int> dataTypeIndex;
    bool includeResource = false;
    // --column KIND=LETTER (number 1 to 26) and --no-column KIND (number 0), in command-line order.
    std::vector<std::pair<TSpecColumn, int>> columnChanges;
    std::optional<QChar> decimalSeparator;
};

// Parses the arguments after the program name; throws UsageError.
TCliCommand parseCommandLine(const QStringList &arguments);
// Whether argument asks for help ("--help", "-h").
bool isHelpOption(const QString &argument);
// The value of --decimal-separator: one character that is no letter, digit, blank or sign.
QChar parseDecimalSeparator(const QString &text);
// The help of the program, of "sheets" and of "export".
QString mainHelp();
QString sheetsHelp();
QString exportHelp();
