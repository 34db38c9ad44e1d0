#pragma once

#include "CommandLine.h"
#include "Exception.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

struct RunSummary;

// Writes text to stream in the locale's encoding and flushes it.
void printTo(std::FILE *stream, const QString &text);

// A message of the libraries as the command line shows it: the file name that a fixed text puts on a
// line of its own after it, or into "Файл %s не найден", goes in «» on the same line; the names that
// stand for the standard streams show as "-".
QString presentedMessage(const QString &message);

// Runs step; an Exception whose message does not name fileName gets it: "Файл «name»: message".
template <typename Step>
auto aboutFile(const QString &fileName, Step &&step)
{
    try {
        return step();
    } catch (const Exception &error) {
        if (error.message().contains(fileName))
            throw;
        throw Exception(QStringLiteral("Файл «%1»: %2").arg(fileName, error.message()));
    }
}

// What a command tells on stderr besides its errors, each line after "specexport-cli: ": the steps
// with --verbose, notes, warnings and the summary unless --quiet.
class Console
{
public:
    explicit Console(Verbosity verbosity) : m_verbosity(verbosity) {}

    bool quiet() const { return m_verbosity == Verbosity::Quiet; }
    bool verbose() const { return m_verbosity == Verbosity::Verbose; }
    void step(const QString &text) const;
    void note(const QString &text) const;
    void warning(const QString &text) const;
    void summary(const RunSummary &summary) const;

private:
    Verbosity m_verbosity;
};

// One line of progress on stderr, drawn over itself; only when stderr is a terminal (and the console
// is not quiet), and at most ten times a second unless forced. Cleared when it goes.
class ProgressDisplay
{
public:
    explicit ProgressDisplay(const Console &console);
    ~ProgressDisplay() { clear(); }
    ProgressDisplay(const ProgressDisplay &) = delete;
    ProgressDisplay &operator=(const ProgressDisplay &) = delete;

    void show(const QString &text, bool force = false);
    // Whether show() would print now: a caller that shows a line for every step makes its text only then.
    bool due(bool force = false) const;
    // Whether anything is ever shown: a caller need not work out progress that nobody sees.
    bool enabled() const { return m_enabled; }
    void clear();

private:
    bool m_enabled;
    bool m_shown = false;
    long long m_lastShown = -1000;
    QElapsedTimer m_clock;
};
