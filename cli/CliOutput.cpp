/*
 * Writes the command line's messages and its progress line to stderr. Console filters lines by
 * verbosity and puts the program name before each one; ProgressDisplay redraws a single line in
 * place. Both pass their text through withStreamNamesShown, so the standard streams appear as "-".
 */
#include "CliOutput.h"

#include "RunSummary.h"
#include "CommandFiles.h"

#include <QByteArray>
#include <QRegularExpression>
#include <unistd.h>

void printTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString presentedMessage(const QString &message)
{
    QString text = message;
    // "Содержание файла не распознано " + line feed + the file name, and the like.
    const qsizetype lineFeed = text.lastIndexOf(QLatin1Char('\n'));
    // Joins only when the line feed is neither first nor last: "Содержание файла не
    // распознано\n/a.xml" becomes "Содержание файла не распознано «/a.xml»".
    if (lineFeed > 0 && lineFeed + 1 < text.size())
        text = QStringLiteral("%1 «%2»").arg(text.left(lineFeed).trimmed(), text.mid(lineFeed + 1));
    static const QRegularExpression notFound(QStringLiteral("^Файл ([^«]+) не найден$"));
    const auto match = notFound.match(text);
    if (match.hasMatch())
        text = QStringLiteral("Файл «%1» не найден").arg(match.captured(1));
    return withStreamNamesShown(text);
}

namespace {

void tell(const QString &line)
{
    printTo(stderr, QStringLiteral("specexport-cli: ") + withStreamNamesShown(line) + QLatin1Char('\n'));
}

} // namespace

void Console::step(const QString &text) const
{
    if (verbose())
        tell(text);
}

void Console::note(const QString &text) const
{
    if (!quiet())
        tell(text);
}

void Console::warning(const QString &text) const
{
    note(QStringLiteral("предупреждение: ") + text);
}

void Console::summary(const RunSummary &summary) const
{
    if (quiet())
        return;
    for (const QString &line : summaryLines(summary, verbose()))
        tell(line);
}

ProgressDisplay::ProgressDisplay(const Console &console) : m_enabled(!console.quiet() && isatty(STDERR_FILENO) == 1)
{
    m_clock.start();
}

bool ProgressDisplay::due(bool force) const
{
    // m_lastShown starts at -1000, so the first call is due at once; after that at least 100 ms
    // must pass between lines.
    return m_enabled && (force || m_clock.elapsed() - m_lastShown >= 100);
}

void ProgressDisplay::show(const QString &text, bool force)
{
    if (!due(force))
        return;
    m_lastShown = m_clock.elapsed();
    // Carriage return and erase-to-end-of-line draw the new text over the previous one. No line
    // feed is written, so the line stays open until clear() erases it.
    printTo(stderr, QStringLiteral("\r\x1b[K") + withStreamNamesShown(text));
    m_shown = true;
}

void ProgressDisplay::clear()
{
    if (m_shown)
        printTo(stderr, QStringLiteral("\r\x1b[K"));
    m_shown = false;
}
