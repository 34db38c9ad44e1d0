/*
 * Runs each command line from README's example code blocks in bash, inside a temporary folder that
 * holds copies of the samples. A line passes when it exits with 0, and every file it names after
 * --out or --report must then exist. runProcess puts the built specexport-cli first on PATH, so
 * the examples run the build under test.
 */
#include "PackagingTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The command lines of README's example blocks: the code blocks that call specexport-cli, without
// blank and comment lines.
QStringList readmeExamples()
{
    const QString readme = QString::fromUtf8(readAll(QStringLiteral(SPECEXPORT_SOURCE_DIR "/README.md")));
    QStringList commands;
    // After splitting at the fences, the odd-indexed pieces are code-block bodies: "a```x```b"
    // gives "a", "x", "b".
    const QStringList blocks = readme.split(QStringLiteral("```"));
    for (qsizetype i = 1; i < blocks.size(); i += 2) {
        QStringList lines;
        for (const QString &line : blocks[i].split(u'\n')) {
            const QString command = line.trimmed();
            if (!command.isEmpty() && !command.startsWith(u'#'))
                lines << command;
        }
        // A block counts when one of its lines starts with the program name and a blank. All its
        // non-comment lines are then kept, including lines that run other programs.
        if (std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(programName + u' '); }))
            commands << lines;
    }
    return commands;
}

} // namespace

TEST(ReadmeExamples, EachRunsAsWrittenOnTheSamples)
{
    const QStringList commands = readmeExamples();
    // Fails outright if a README change leaves fewer than ten example lines found.
    ASSERT_GE(commands.size(), 10);
    QTemporaryDir dir;
    const QDir samples(QStringLiteral(SPECEXPORT_SOURCE_DIR "/samples"));
    // Only files are copied; subfolders of samples are not.
    for (const QString &name : samples.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(samples.filePath(name), dir.filePath(name))) << name.toStdString();

    // A blank must follow the option name, so "--out-dir d" and "--report-format csv" give no
    // match.
    static const QRegularExpression output(QStringLiteral("--(?:out|report) (\\S+)"));
    for (const QString &command : commands) {
        // Each line runs in its own bash, so lines cannot share shell variables. pipefail makes a
        // failing specexport-cli fail the whole line even when its output is piped on.
        const ProcessResult r = runProcess(QStringLiteral("bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), command}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << command.toStdString() << "\n" << r.err.toStdString();
        // "-" is the standard output, no file.
        for (const QRegularExpressionMatch &m : output.globalMatch(command)) {
            if (m.captured(1) != QLatin1String("-")) {
                EXPECT_TRUE(QFileInfo(dir.filePath(m.captured(1))).isFile()) << command.toStdString();
            }
        }
    }
}
