#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

// Writes text to stream in the locale's encoding and flushes it.
void printTo(std::FILE *stream, const QString &text);

// One line of progress on stderr, drawn over itself; only when stderr is a terminal, and at most ten
// times a second unless forced. Cleared when it goes.
class ProgressDisplay
{
public:
    ProgressDisplay();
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
