/*
 * Renders both man pages from the build's man directory with man -l and checks the plain text. The
 * checks are: no groff warnings, the required section headings, the texts a page must show, and a
 * mention of every command and option that the program's help names. The command and option lists
 * come from PackagingTestSupport, so a new option fails here until the page mentions it.
 */
#include "PackagingTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString manPageDir = QStringLiteral(SPECEXPORT_MANPAGE_DIR);

// The page as man renders it for a terminal, without formatting; warnings of groff in err, as
// lintian asks for them.
ProcessResult render(const QString &page)
{
    // --warnings sends groff warnings to stderr, which both tests require to be empty. -E UTF-8
    // handles the Cyrillic text, and -l takes a file path instead of searching the manual.
    // MANWIDTH=80 fixes the width, so wrapping is the same on every run, and PAGER=cat writes the
    // page straight to stdout.
    return runProcess(QStringLiteral("man"),
                      {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                       manPageDir + u'/' + page},
                      QString(), {QStringLiteral("MANWIDTH=80"), QStringLiteral("MAN_KEEP_FORMATTING="), QStringLiteral("PAGER=cat")});
}

} // namespace

TEST(ManPage, TheCommandLinePageListsEveryCommandAndOption)
{
    const ProcessResult r = render(QStringLiteral("specexport-cli.1"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("SPECEXPORT-CLI(1)"))) << r.out.left(200).toStdString();
    // Each heading must stand alone on a line.
    for (const QString &heading : {QStringLiteral("ИМЯ"), QStringLiteral("ОБЗОР"), QStringLiteral("ОПИСАНИЕ"),
                                   QStringLiteral("КОМАНДЫ"), QStringLiteral("СМ. ТАКЖЕ")})
        EXPECT_TRUE(r.out.contains(u'\n' + heading + u'\n')) << heading.toStdString();
    for (const QString &command : cliCommands())
        EXPECT_TRUE(r.out.contains(QStringLiteral("\n   ") + command + u'\n')) << "no section for " << command.toStdString();
    for (const QString &option : allCliOptions())
        EXPECT_TRUE(r.out.contains(option)) << option.toStdString();
    // Options stay whole: no hyphenation at the end of a line.
    EXPECT_FALSE(r.out.contains(QStringLiteral("\u2010\n")));
}

TEST(ManPage, TheWindowPageTellsItsOptionsAndSettings)
{
    const ProcessResult r = render(QStringLiteral("specexport.1"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    // The window page must show its usage line, both options, the settings path and a reference to
    // the command-line page.
    for (const QString &text : {QStringLiteral("specexport [КНИГА]"), QStringLiteral("--help"), QStringLiteral("--version"),
                                QStringLiteral("~/.config/specexport/Setting.ini"), QStringLiteral("specexport-cli(1)")})
        EXPECT_TRUE(r.out.contains(text)) << text.toStdString();
}
