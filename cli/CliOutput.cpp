#include "CliOutput.h"

#include <QByteArray>
#include <unistd.h>

void printTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

ProgressDisplay::ProgressDisplay() : m_enabled(isatty(STDERR_FILENO) == 1)
{
    m_clock.start();
}

bool ProgressDisplay::due(bool force) const
{
    return m_enabled && (force || m_clock.elapsed() - m_lastShown >= 100);
}

void ProgressDisplay::show(const QString &text, bool force)
{
    if (!due(force))
        return;
    m_lastShown = m_clock.elapsed();
    printTo(stderr, QStringLiteral("\r\x1b[K") + text);
    m_shown = true;
}

void ProgressDisplay::clear()
{
    if (m_shown)
        printTo(stderr, QStringLiteral("\r\x1b[K"));
    m_shown = false;
}
