/*
 * Checks the bash completion script for specexport-cli by running bash with the script sourced and
 * reading what its functions print. complete() builds COMP_WORDS, COMP_CWORD and COMP_LINE much as
 * readline would, then calls the registered _specexport_cli function inside a temporary folder, so
 * file and sheet suggestions come from real files. callCompletion() calls single helper functions
 * of the script directly. The option and value tests compare the script with the program's own
 * parsers and help texts, through parseCli, cliHelp, cliCommands and allCliOptions. When the
 * script and the command line drift apart, these tests fail.
 */
#include "PackagingTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Taken from the source tree, so the tests check the script as it stands next to the code.
const QString completionFile = QStringLiteral(SPECEXPORT_SOURCE_DIR "/packaging/specexport-cli.bash");
// complete() sources this library before the script. The cursor-word test stops with an install
// hint when the file is absent.
const QString bashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");

// Calls a function of the completion script with arguments; its output split into words.
QStringList callCompletion(const QString &function, const QStringList &arguments)
{
    // The -c script sources $1, shifts it away and runs the remaining words as a command, so the
    // function name and each argument reach bash as separate words with no quoting done here;
    // "bash" fills $0. Example: callCompletion("_specexport_cli_options", {"export"}) runs
    // _specexport_cli_options export.
    const ProcessResult r = runProcess(QStringLiteral("bash"),
                                       QStringList{QStringLiteral("-c"), QStringLiteral("source \"$1\"; shift; \"$@\""),
                                                   QStringLiteral("bash"), completionFile, function}
                                           + arguments);
    // Splits on any whitespace, so a value containing a blank would come back as two words. The
    // exit code and stderr are not looked at.
    return r.out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// What the completion offers for the words on a line, the last being the one under the cursor, in
// folder. The words are split at "=" as readline does by default.
QStringList complete(const QStringList &words, const QString &folder)
{
    // Each word is cut at every "=" with a separate "=" word between the pieces: "--sheet=Ц"
    // becomes "--sheet", "=", "Ц", and "--column=ResCount=P" becomes five words. COMP_CWORD points
    // at the last word. The function gets the program, the current word and the previous word, as
    // bash passes them to a -F function. Its stderr is dropped, and each COMPREPLY entry is
    // printed on its own line, so names with blanks stay whole.
    static const QString script = QStringLiteral(R"(
source "$1"
source "$2"
shift 2
COMP_WORDS=()
for w in "$@"; do
    while [[ $w == *=* ]]; do COMP_WORDS+=("${w%%=*}" '='); w=${w#*=}; done
    COMP_WORDS+=("$w")
done
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
_specexport_cli specexport-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
for reply in "${COMPREPLY[@]}"; do printf '%s\n' "$reply"; done
)");
    // The arguments after the script fill $1 with bash-completion and $2 with the script, then the
    // line starting with the program name. Running in folder lets filename completion see the
    // files the test created.
    const ProcessResult r = runProcess(QStringLiteral("bash"),
                                       QStringList{QStringLiteral("-c"), script, QStringLiteral("bash"), bashCompletion,
                                                   completionFile, QStringLiteral("specexport-cli")}
                                           + words,
                                       folder);
    // Split at newlines rather than whitespace, so "книга с листами.xlsx" stays one entry. Sorting
    // means only the set of replies is checked, not their order.
    return sorted(r.out.split(u'\n', Qt::SkipEmptyParts));
}

// Splitting drops empty parts, so the result never ends in an empty word under the cursor; cases
// that need one append QString().
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// Sourcing alone must register the function. The whole output of complete -p is compared, so any
// further complete option would fail this check.
TEST(Completion, IsRegisteredForTheProgram)
{
    const ProcessResult r = runProcess(QStringLiteral("bash"),
                                       {QStringLiteral("-c"), QStringLiteral("source \"$1\"; complete -p specexport-cli"),
                                        QStringLiteral("bash"), completionFile});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("complete -F _specexport_cli specexport-cli\n"));
}

TEST(Completion, OffersWhatTheWordUnderTheCursorCanBe)
{
    ASSERT_TRUE(QFile::exists(bashCompletion)) << "bash-completion is not installed (scripts/install-deps)";
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The workbook gets a name with blanks so the sheet cases exercise quoting and escaping; the
    // sheet names come from this real workbook.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPECEXPORT_TEST_DATA "/engine/export-rules.xlsx"),
                            folder.filePath(QStringLiteral("книга с листами.xlsx"))));
    // Dummy files with different extensions show which extensions each argument filters for. The
    // folder "out" appears in every file case, because folders are always offered.
    for (const char *name : {"a.xls", "b.xml", "c.txt", "Setting.ini", "rows.csv"})
        ASSERT_TRUE(writeFile(folder.filePath(QString::fromUtf8(name)), "x"));
    ASSERT_TRUE(folder.mkdir(QStringLiteral("out")));

    // The expected reply after KIND= is all 26 capital letters, written space-separated like the
    // other expectations.
    const QString letters = QStringLiteral("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z");
    struct Case
    {
        const char *name;
        QStringList line;
        QString expected;
    };
    const Case cases[] = {
        {"command", {QString()}, QStringLiteral("sheets export preview pricebase estimate --help --version")},
        {"command by its start", words("p"), QStringLiteral("preview pricebase")},
        {"command of a group", words("estimate") << QString(), QStringLiteral("from-pricebase to-pricebase --help")},
        {"option of export", words("export a.xls --r"), QStringLiteral("--report --report-format")},
        {"option of preview, which has no --report", words("preview a.xls --r"), QStringLiteral("--rows")},
        {"option of a group's command", words("pricebase rewrite b.xml --sort-e"),
         QStringLiteral("--sort-elements --sort-elements-broken")},
        {"workbooks and folders", words("export") << QString(), QStringLiteral("a.xls книга_с_листами.xlsx out")},
        {"price-base files and folders", words("pricebase info") << QString(), QStringLiteral("b.xml out")},
        {"output file", words("export a.xls --out") << QString(), QStringLiteral("b.xml out")},
        {"settings file", words("export a.xls --settings") << QString(), QStringLiteral("Setting.ini out")},
        {"report file", words("export a.xls --report") << QString(), QStringLiteral("out rows.csv")},
        {"output folder", words("pricebase from-price-list b.xml --out-dir") << QString(), QStringLiteral("out")},
        {"sheets of the quoted workbook, escaped",
         QStringList{QStringLiteral("export"), QStringLiteral("'книга с листами.xlsx'"), QStringLiteral("--sheet"), QString()},
         QStringLiteral("Смета Ресурсы До\\_позиций Цены Скрытые Пустой")},
        {"sheets by their start, inside quotes",
         QStringList{QStringLiteral("preview"), QStringLiteral("--rows"), QStringLiteral("5"),
                     QStringLiteral("книга\\ с\\ листами.xlsx"), QStringLiteral("--sheet"), QStringLiteral("'До")},
         QStringLiteral("До_позиций")},
        {"sheets after --sheet=", QStringList{QStringLiteral("export"), QStringLiteral("\"книга с листами.xlsx\""),
                                              QStringLiteral("--sheet=Ц")},
         QStringLiteral("Цены")},
        {"no sheets of a missing workbook", words("export missing.xlsx --sheet") << QString(), QString()},
        {"no sheets before the workbook", words("export --sheet") << QString(), QString()},
        {"column kind", words("export a.xls --column Res"), QStringLiteral("ResCount=")},
        {"column letter after KIND=", words("export a.xls --column ResCount="), letters},
        {"column letter after --column=KIND=", words("export a.xls --column=ResCount=P"), QStringLiteral("P")},
        {"kind after --no-column", words("preview a.xls --no-column Pri"), QStringLiteral("Price PriceZPM")},
        {"price level", words("export a.xls --price-level") << QString(), QStringLiteral("current 2001 1984")},
        {"document type", words("estimate to-pricebase b.xml --type E"), QStringLiteral("ERs ESNs")},
        {"container kind", words("pricebase rewrite b.xml --exclude-write Wo"), QStringLiteral("WorkerList WorksList")},
        {"nothing for a number", words("pricebase to-price-list b.xml --zone") << QString(), QString()},
        {"decimal separator", words("pricebase info b.xml --decimal-separator") << QString(), QStringLiteral(", .")},
        {"report form", words("export a.xls --report-format csv-"), QStringLiteral("csv-comma")},
    };
    for (const Case &c : cases) {
        // "_" stands for a blank inside a name.
        QStringList expected = c.expected.split(u' ', Qt::SkipEmptyParts);
        expected.replaceInStrings(QStringLiteral("_"), QStringLiteral(" "));
        // Each case is compared as a sorted list, and c.name labels the case that fails.
        EXPECT_EQ(complete(c.line, dir.path()), sorted(expected)) << c.name;
    }
}

// The options the completion offers for each command are those its parser takes, out of every
// option that a help names; one more option in the parser and its help, and this fails until the
// completion has it too.
TEST(Completion, OffersTheOptionsEachCommandTakes)
{
    struct Command
    {
        QString name;
        // It must parse on its own, so that appending one option decides alone whether the parser
        // takes it.
        QStringList line; // a complete call without options
    };
    const Command commands[] = {
        {QStringLiteral("sheets"), words("sheets b.xlsx")},
        {QStringLiteral("export"), words("export b.xlsx --sheet S --out o.xml")},
        {QStringLiteral("preview"), words("preview b.xlsx --sheet S")},
        {QStringLiteral("pricebase info"), words("pricebase info f.xml")},
        {QStringLiteral("pricebase rewrite"), words("pricebase rewrite f.xml --out o.xml")},
        {QStringLiteral("pricebase to-price-list"), words("pricebase to-price-list f.xml --out o.xml --zone 1")},
        {QStringLiteral("pricebase from-price-list"), words("pricebase from-price-list f.xml --out-dir d")},
        {QStringLiteral("estimate from-pricebase"), words("estimate from-pricebase f.xml --out o.xml")},
        {QStringLiteral("estimate to-pricebase"), words("estimate to-pricebase f.xml --out-dir d --type ERs")},
    };
    // Group names such as "pricebase" and "estimate" take no options of their own and are left
    // out; "pricebase info" and "export" are kept.
    QStringList leaves;
    for (const QString &command : cliCommands())
        if (command.contains(u' ') || (command != QLatin1String("pricebase") && command != QLatin1String("estimate")))
            leaves << command;
    QStringList tabled;
    for (const Command &c : commands)
        tabled << c.name;
    // The table must list the same commands in the same order as the help, so a new command cannot
    // pass this test without a row.
    ASSERT_EQ(tabled, leaves) << "a command without a row here";

    const QStringList options = allCliOptions();
    // The exit status of _specexport_cli_takes_value decides; each option for which it succeeds is
    // echoed. The loop follows the sorted order of allCliOptions.
    const QStringList takingValues = callCompletion(QStringLiteral("eval"),
                                                    {QStringLiteral("for o in %1; do _specexport_cli_takes_value $o && echo $o; done")
                                                         .arg(options.join(u' '))});
    // Values to try each option with: none for a flag; for the others the first the completion
    // offers, or one of the plain kinds.
    QHash<QString, QStringList> tried;
    for (const QString &option : options) {
        QStringList &values = tried[option];
        if (!takingValues.contains(option)) {
            // A flag is tried once, alone.
            values << QString();
            continue;
        }
        // Values are attached with "=" as one word, such as "--zone=1". "=1" covers numbers and
        // "=," covers separators.
        values << QStringLiteral("=1") << QStringLiteral("=,");
        // When the script lists fixed values, the first is tried too, and again with "=A" appended
        // for KIND=LETTER options such as --column.
        const QStringList fixed = callCompletion(QStringLiteral("_specexport_cli_values"), {option});
        if (!fixed.isEmpty())
            values << u'=' + fixed.first() << u'=' + fixed.first() + QStringLiteral("=A");
    }
    for (const Command &c : commands) {
        QStringList taken;
        for (const QString &option : options) {
            const QStringList &values = tried[option];
            // The option counts as taken if any candidate value parses. parseCli throws UsageError
            // for a rejected line, so the order of the candidates does not change the result.
            const bool accepted = std::any_of(values.begin(), values.end(), [&](const QString &value) {
                try {
                    parseCli(c.line + QStringList{option + value});
                    return true;
                } catch (const UsageError &) {
                    return false;
                }
            });
            if (accepted)
                taken << option;
        }
        // The script's options for the command must be exactly the accepted ones. taken follows
        // the sorted order of options, so the reply is sorted before comparing.
        EXPECT_EQ(sorted(callCompletion(QStringLiteral("_specexport_cli_options"), {c.name})), taken) << c.name.toStdString();
    }
}

// Which options take a value and the values the completion offers are those the help texts show:
// "--zone N", "--price-level current|2001|1984", "--decimal-separator , | .", "--column KIND=LETTER"
// with "KIND: Number, ...".
TEST(Completion, OffersTheValuesTheHelpNames)
{
    // The program's help plus the help of each command, groups included.
    QStringList helps{cliHelp(QString())};
    for (const QString &command : cliCommands())
        helps << cliHelp(command);
    const QStringList options = allCliOptions();

    // Group 1 is the option. Group 2 follows a blank or "=" and is either an uppercase placeholder
    // such as N or KIND=LETTER, or two or more tokens joined by "|" with optional blanks, such as
    // "current|2001|1984" or ", | .". The token class excludes "]", so a bracketed option's value
    // ends at the bracket.
    static const QRegularExpression withValue(QStringLiteral("(--[a-z][a-z-]*[a-z])[ =]([A-Z][A-Z=]*\\b|[^\\s\\]]+(?: ?\\| ?[^\\s\\]]+)+)"));
    QStringList shownWithValue;
    QHash<QString, QStringList> shownValues;
    for (const QString &help : helps) {
        for (const QRegularExpressionMatch &m : withValue.globalMatch(help)) {
            shownWithValue << m.captured(1);
            const QString values = m.captured(2);
            if (values.contains(u'|')) {
                // Example: ", | ." splits into "," and ".".
                shownValues[m.captured(1)] = values.split(QRegularExpression(QStringLiteral(" ?\\| ?")));
                continue;
            }
            // A placeholder whose values the help lists on a line of its own: "KIND: a, b, c." or "TYPE: a|b|c."
            const QString placeholder = values.section(u'=', 0, 0);
            // The list must fill a whole line and end with a dot. MultilineOption lets ^ and $
            // match at each line of the help.
            const QRegularExpression list(QStringLiteral("^%1: (.*)\\.$").arg(placeholder), QRegularExpression::MultilineOption);
            const QString listed = list.match(help).captured(1);
            // A placeholder with no such line, like N, gives no values; the option is still
            // recorded as taking one.
            if (!listed.isEmpty())
                shownValues[m.captured(1)] = listed.split(QRegularExpression(QStringLiteral(", |\\|")));
        }
    }
    // Options appear in several helps, so duplicates are removed. Sorting matches the order in
    // which the echo loop visits allCliOptions.
    shownWithValue.sort();
    shownWithValue.removeDuplicates();
    EXPECT_EQ(callCompletion(QStringLiteral("eval"),
                             {QStringLiteral("for o in %1; do _specexport_cli_takes_value $o && echo $o; done").arg(options.join(u' '))}),
              shownWithValue);
    // Requires at least six options with listed values, so a pattern that stops matching cannot
    // make the loop below pass with nothing to check.
    EXPECT_GE(shownValues.size(), 6);
    for (auto it = shownValues.cbegin(); it != shownValues.cend(); ++it)
        EXPECT_EQ(callCompletion(QStringLiteral("_specexport_cli_values"), {it.key()}), it.value()) << it.key().toStdString();
}
