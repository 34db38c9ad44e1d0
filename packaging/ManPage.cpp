// Writes the manual page of one of our programs from its own --help and --version, so that the page
// never tells other options than the program takes. The commands named in the usage lines of the
// main help each get a subsection made from their own --help.
//
// specexport-manpage PROGRAM SUMMARY OUTPUT [SEE-ALSO...]

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 %2 failed").arg(program, arguments.join(u' ')).toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A word naming a command in a usage line ("pricebase", "to-price-list").
bool isCommandWord(const QString &word)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z-]*$"));
    return pattern.match(word).hasMatch();
}

bool isAsciiWordChar(QChar c)
{
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_');
}

// Roff text: backslashes and leading control characters escaped; a hyphen is an ASCII minus (so that
// options and file names can be copied from the page) unless it joins two Russian words.
QString escaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            out += QStringLiteral("\\e");
        } else if (c == u'-') {
            const QChar before = i > 0 ? text[i - 1] : QChar(u' ');
            const QChar after = i + 1 < text.size() ? text[i + 1] : QChar(u' ');
            const bool betweenWords = before.isLetter() && after.isLetter() && !isAsciiWordChar(before) && !isAsciiWordChar(after);
            out += betweenWords ? QStringLiteral("-") : QStringLiteral("\\-");
        } else {
            out += c;
        }
    }
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

// A term of an option or command list: options and command words bold, placeholders in italics.
QString term(const QString &text)
{
    QStringList parts;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        static const QRegularExpression capital(QStringLiteral("[A-Z]"));
        const bool placeholder = word == word.toUpper() && word.contains(capital) && !word.startsWith(u'-');
        parts << (placeholder ? QStringLiteral("\\fI%1\\fR") : QStringLiteral("\\fB%1\\fR")).arg(escaped(word));
    }
    return parts.join(u' ');
}

// A help text split into its usage lines (after "Использование:", on the same line or indented
// below; a line indented further continues the one before) and the rest.
struct Help
{
    QStringList usage;
    QString rest;
};

Help splitHelp(const QString &help)
{
    static const QString prefix = QStringLiteral("Использование:");
    Help parts;
    QStringList rest;
    bool inUsage = false;
    for (const QString &line : help.split(u'\n')) {
        if (line.startsWith(prefix)) {
            inUsage = true;
            if (const QString first = line.mid(prefix.size()).trimmed(); !first.isEmpty())
                parts.usage << first;
        } else if (inUsage && line.startsWith(u' ') && !line.trimmed().isEmpty()) {
            if (!parts.usage.isEmpty() && line.startsWith(QStringLiteral("      ")))
                parts.usage.last() += u' ' + line.trimmed();
            else
                parts.usage << line.trimmed();
        } else {
            inUsage = false;
            rest << line;
        }
    }
    parts.rest = rest.join(u'\n');
    return parts;
}

QString synopsis(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines) {
        QString rendered;
        bool command = true;
        for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
            command = command && isCommandWord(word);
            if (!rendered.isEmpty())
                rendered += u' ';
            rendered += command ? QStringLiteral("\\fB%1\\fR").arg(escaped(word)) : escaped(word);
        }
        out += QStringLiteral(".br\n") + rendered + u'\n';
    }
    return out;
}

// Whether a line of a paragraph begins a line of its own rather than continuing the text before: the
// help puts a new statement ("Справка: ...", "Коды завершения: ...") on a new line.
bool startsSentence(const QString &before, const QString &line)
{
    if (before.isEmpty() || !line.front().isUpper())
        return false;
    const QChar last = before.back();
    return last == u'.' || (last.unicode() < 128 && last.isLetterOrNumber());
}

// The body of a help text as roff: paragraphs, headings (a line ending in ":"), and lists of options
// or commands ("  TERM  text", the text continued on lines indented further).
QString body(const QString &help)
{
    static const QRegularExpression item(QStringLiteral("^  (\\S.*?)(?: {2,}(\\S.*))?$"));
    QString out;
    bool inItem = false;
    bool paragraphOpen = false;
    QString previous;
    for (const QString &line : help.split(u'\n')) {
        const QString trimmed = line.trimmed();
        const QString before = std::exchange(previous, trimmed);
        if (trimmed.isEmpty()) {
            inItem = false;
            paragraphOpen = false;
            continue;
        }
        if (line.startsWith(QStringLiteral("      ")) && inItem) {
            out += escaped(trimmed) + u'\n';
            continue;
        }
        const QRegularExpressionMatch m = item.match(line);
        if (m.hasMatch()) {
            out += QStringLiteral(".TP\n") + term(m.captured(1)) + u'\n';
            if (!m.captured(2).isEmpty())
                out += escaped(m.captured(2)) + u'\n';
            inItem = true;
            paragraphOpen = false;
            continue;
        }
        inItem = false;
        if (trimmed.endsWith(u':') && !line.startsWith(u' ')) {
            out += QStringLiteral(".PP\n.B \"%1\"\n").arg(escaped(trimmed));
            paragraphOpen = false;
            continue;
        }
        if (!paragraphOpen)
            out += QStringLiteral(".PP\n");
        else if (startsSentence(before, trimmed))
            out += QStringLiteral(".br\n");
        out += escaped(trimmed) + u'\n';
        paragraphOpen = true;
    }
    return out;
}

// The commands of the usage lines: the words after the program name up to the first that is no
// command word; a group ("pricebase") comes before its first command.
QList<QStringList> commandsOf(const QStringList &usage)
{
    QList<QStringList> commands;
    for (const QString &line : usage) {
        QStringList path;
        for (const QString &w : line.split(u' ', Qt::SkipEmptyParts).mid(1)) {
            if (!isCommandWord(w))
                break;
            path << w;
        }
        for (qsizetype n = 1; n <= path.size(); ++n) {
            if (!commands.contains(path.first(n)))
                commands << path.first(n);
        }
    }
    return commands;
}

QString manPage(const QString &program, const QString &summary, const QStringList &seeAlso)
{
    const QString name = QFileInfo(program).fileName();
    const QString version = run(program, {QStringLiteral("--version")}).trimmed().section(u' ', -1);
    const Help help = splitHelp(run(program, {QStringLiteral("--help")}));

    QString page = QStringLiteral(".TH \"%1\" 1 \"\" \"specexport %2\" \"Пользовательские команды\"\n")
                       .arg(name.toUpper(), version);
    // Options and file names are neither hyphenated nor stretched.
    page += QStringLiteral(".nh\n.ad l\n");
    page += QStringLiteral(".SH ИМЯ\n%1 \\- %2\n").arg(escaped(name), escaped(summary));
    page += QStringLiteral(".SH ОБЗОР\n") + synopsis(help.usage);
    page += QStringLiteral(".SH ОПИСАНИЕ\n") + body(help.rest);
    const QList<QStringList> commands = commandsOf(help.usage);
    if (!commands.isEmpty()) {
        page += QStringLiteral(".SH КОМАНДЫ\n");
        for (const QStringList &command : commands) {
            const Help commandHelp = splitHelp(run(program, command + QStringList{QStringLiteral("--help")}));
            page += QStringLiteral(".SS \"%1\"\n").arg(escaped(command.join(u' ')));
            page += synopsis(commandHelp.usage) + body(commandHelp.rest);
        }
    }
    if (!seeAlso.isEmpty()) {
        QStringList refs;
        for (const QString &ref : seeAlso)
            refs << QStringLiteral(".BR %1 (1)").arg(escaped(ref));
        page += QStringLiteral(".SH СМ. ТАКЖЕ\n") + refs.join(QStringLiteral(",\n")) + u'\n';
    }
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fputs("Usage: specexport-manpage PROGRAM SUMMARY OUTPUT [SEE-ALSO...]\n", stderr);
        return 2;
    }
    try {
        const QString page = manPage(arguments[1], arguments[2], arguments.mid(4));
        QFile file(arguments[3]);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(page.toUtf8()) < 0 || !file.flush())
            throw std::runtime_error(QStringLiteral("cannot write %1").arg(arguments[3]).toStdString());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "specexport-manpage: %s\n", e.what());
        return 1;
    }
    return 0;
}
