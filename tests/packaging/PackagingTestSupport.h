#pragma once

#include "CommandLine.h"
#include "EstimateCommandLine.h"
#include "PriceBaseCommandLine.h"
#include "TestPrinters.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>

// What one run of a program gave.
struct ProcessResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs program in folder (the current one when empty) in the C.UTF-8 locale, with the built
// specexport-cli first on PATH; exit code -1 when it crashed or hung.
inline ProcessResult runProcess(const QString &program, const QStringList &arguments, const QString &folder = QString(),
                                const QStringList &environment = QStringList())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(SPECEXPORT_CLI)).absolutePath() + QLatin1Char(':')
                                           + env.value(QStringLiteral("PATH")));
    for (const QString &entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Parses words as specexport-cli does ("pricebase" and "estimate" go to their group's parser) and
// returns the help text they ask for, empty when they ask for none; throws UsageError.
inline QString parseCli(const QStringList &words)
{
    if (words.value(0) == QLatin1String("pricebase"))
        return parsePriceBaseCommandLine(words.mid(1)).helpText;
    if (words.value(0) == QLatin1String("estimate"))
        return parseEstimateCommandLine(words.mid(1)).helpText;
    return parseCommandLine(words).helpText;
}

// The help of a command ("pricebase rewrite"), or of the program for an empty one.
inline QString cliHelp(const QString &command)
{
    return parseCli(command.split(u' ', Qt::SkipEmptyParts) << QStringLiteral("--help"));
}

// The commands that the usage lines of the program's help name, groups included ("pricebase",
// "pricebase info", ...), in their order.
inline QStringList cliCommands()
{
    static const QRegularExpression word(QStringLiteral("^[a-z][a-z-]*$"));
    QStringList commands;
    for (const QString &line : cliHelp(QString()).split(u'\n')) {
        if (!line.startsWith(QStringLiteral("  ") + programName + u' '))
            continue;
        QStringList path;
        for (const QString &w : line.split(u' ', Qt::SkipEmptyParts).mid(1)) {
            if (!word.match(w).hasMatch())
                break;
            path << w;
            if (!commands.contains(path.join(u' ')))
                commands << path.join(u' ');
        }
    }
    return commands;
}

// The options ("--out") that a text names, sorted, each once.
inline QStringList optionsIn(const QString &text)
{
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*[a-z]"));
    QStringList options;
    for (const QRegularExpressionMatch &m : option.globalMatch(text))
        options << m.captured();
    options.sort();
    options.removeDuplicates();
    return options;
}

// Every option that any help of the program names.
inline QStringList allCliOptions()
{
    QString helps = cliHelp(QString());
    for (const QString &command : cliCommands())
        helps += cliHelp(command);
    return optionsIn(helps);
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
