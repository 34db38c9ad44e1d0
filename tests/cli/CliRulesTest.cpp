// The rules every command follows: how outputs that are no plain files are written, "-" for the
// standard streams, exit codes, and what a run says at its end.
#include "CliTestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString engineData = QStringLiteral(SPECEXPORT_TEST_DATA "/engine");
const QString workbook = engineData + QStringLiteral("/export-rules.xlsx");
const QString positions = QStringLiteral(SPECEXPORT_TEST_DATA "/estimate/positions_for_pricebase.xml");

// A command whose output is named by the option before it, or is a file the command makes in its
// output folder (fileInFolder not empty).
struct Command
{
    const char *name;
    QStringList arguments;
    // What the output starts with.
    QByteArray start;
    QString fileInFolder;
};

// The commands, their output named by placeholder "OUT" (a file, or a folder for fileInFolder).
std::vector<Command> commands()
{
    const QString out = QStringLiteral("OUT");
    return {
        {"export", {QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--out"), out}, "<?xml", {}},
        {"export --report",
         {QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--out=/dev/null"), QStringLiteral("--report"), out},
         "\xEF\xBB\xBFСтрока;", {}},
        {"pricebase rewrite", {QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("rates.xml"), QStringLiteral("--out"), out},
         "<?xml", {}},
        {"pricebase to-price-list",
         {QStringLiteral("pricebase"), QStringLiteral("to-price-list"), priceBaseFile("materials-zones.xml"), QStringLiteral("--zone=0"),
          QStringLiteral("--out"), out},
         "<?xml", {}},
        {"pricebase from-price-list",
         {QStringLiteral("pricebase"), QStringLiteral("from-price-list"), priceBaseFile("price.xml"), QStringLiteral("--out-dir"), out},
         "<?xml", QStringLiteral("price.Machines.xml")},
        {"estimate from-pricebase",
         {QStringLiteral("estimate"), QStringLiteral("from-pricebase"), priceBaseFile("rates.xml"), QStringLiteral("--out"), out}, "<?xml", {}},
        {"estimate to-pricebase",
         {QStringLiteral("estimate"), QStringLiteral("to-pricebase"), positions, QStringLiteral("--type=ERs"), QStringLiteral("--out-dir"), out},
         "<?xml", QStringLiteral("ТЕР01.xml")},
    };
}

QStringList withOutput(QStringList arguments, const QString &output)
{
    arguments.replaceInStrings(QStringLiteral("OUT"), output);
    return arguments;
}

struct stat statusOf(const QString &name, bool followLinks = true)
{
    struct stat status {};
    const QByteArray path = QFile::encodeName(name);
    if ((followLinks ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status)) != 0)
        status.st_mode = 0;
    return status;
}

// Reads a FIFO to its end on a thread of its own, so that a writer can open it.
class FifoReader
{
public:
    explicit FifoReader(const QString &fifo) : m_fifo(fifo)
    {
        m_thread = std::thread([this] {
            QFile end(m_fifo);
            if (end.open(QIODevice::ReadOnly))
                m_received = end.readAll();
        });
    }
    // What came through; releases the reader when nothing ever opened the FIFO for writing.
    QByteArray finish()
    {
        const int writer = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        m_thread.join();
        return m_received;
    }

private:
    QString m_fifo;
    QByteArray m_received;
    std::thread m_thread;
};

} // namespace

// A device, a FIFO, a link and a read-only file as the output of every command: the first three are
// written and stay what they are, the last is refused and kept; "-" writes to the standard output.
TEST(CliRules, OutputsThatAreNoPlainFilesAreWrittenNotReplaced)
{
    const struct stat null = statusOf(QStringLiteral("/dev/null"));
    ASSERT_TRUE(S_ISCHR(null.st_mode));
    for (const Command &command : commands()) {
        SCOPED_TRACE(command.name);
        QTemporaryDir dir;
        const bool inFolder = !command.fileInFolder.isEmpty();
        // The output named on the command line, and the file in it that is made special.
        const QString outputName = inFolder ? dir.path() : dir.filePath(QStringLiteral("out"));
        const QString special = inFolder ? dir.filePath(command.fileInFolder) : outputName;

        // A device, also behind a link in the output folder.
        if (inFolder) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), special));
        }
        const Result device = run(withOutput(command.arguments, inFolder ? outputName : QStringLiteral("/dev/null")));
        EXPECT_EQ(device.exitCode, 0) << device.err.toStdString();
        const struct stat afterDevice = statusOf(QStringLiteral("/dev/null"));
        EXPECT_TRUE(S_ISCHR(afterDevice.st_mode));
        EXPECT_EQ(afterDevice.st_ino, null.st_ino);
        QFile::remove(special);

        // A FIFO.
        ASSERT_EQ(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
        FifoReader reader(special);
        const Result fifo = run(withOutput(command.arguments, outputName));
        EXPECT_EQ(fifo.exitCode, 0) << fifo.err.toStdString();
        EXPECT_TRUE(reader.finish().startsWith(command.start));
        EXPECT_TRUE(S_ISFIFO(statusOf(special).st_mode));
        QFile::remove(special);

        // A link: its target is written, the link stays.
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        ASSERT_TRUE(writeFile(target, "old"));
        ASSERT_TRUE(QFile::link(QStringLiteral("target.txt"), special));
        const Result link = run(withOutput(command.arguments, outputName));
        EXPECT_EQ(link.exitCode, 0) << link.err.toStdString();
        EXPECT_TRUE(S_ISLNK(statusOf(special, false).st_mode));
        EXPECT_TRUE(readAll(target).startsWith(command.start));
        QFile::remove(special);

        // A read-only file: refused, kept, and (in a folder) no other file written either.
        ASSERT_TRUE(writeFile(special, "old"));
        ASSERT_TRUE(QFile::setPermissions(special, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        const Result readOnly = run(withOutput(command.arguments, outputName));
        EXPECT_EQ(readOnly.exitCode, 1);
        EXPECT_EQ(readOnly.err, QStringLiteral("specexport-cli: Нельзя записать файл «%1»: файл только для чтения\n").arg(special));
        EXPECT_EQ(readAll(special), "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), before);

        // "-": the standard output, and nothing else on it.
        if (!inFolder) {
            const Result standard = run(withOutput(command.arguments, QStringLiteral("-")));
            EXPECT_EQ(standard.exitCode, 0) << standard.err.toStdString();
            EXPECT_TRUE(standard.outBytes.startsWith(command.start)) << standard.outBytes.left(80).constData();
            EXPECT_TRUE(lastLine(standard.err).startsWith(QStringLiteral("specexport-cli: записан"))) << standard.err.toStdString();
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("-"))));
        }
    }
}

// "-" as the input reads the standard input whole, also a workbook, which is read by seeking.
TEST(CliRules, AnInputOfDashIsTheStandardInput)
{
    struct Case
    {
        const char *name;
        QStringList arguments; // the input as "IN"
        QString file;
    };
    const Case cases[] = {
        {"xlsx", {QStringLiteral("export"), QStringLiteral("IN"), QStringLiteral("--sheet=Смета"), QStringLiteral("--out=-")}, workbook},
        {"xls", {QStringLiteral("export"), QStringLiteral("IN"), QStringLiteral("--sheet=Смета"), QStringLiteral("--out=-")},
         engineData + QStringLiteral("/export-rules.xls")},
        {"sheets", {QStringLiteral("sheets"), QStringLiteral("IN")}, workbook},
        {"price base", {QStringLiteral("pricebase"), QStringLiteral("rewrite"), QStringLiteral("IN"), QStringLiteral("--out=-")},
         priceBaseFile("unsorted.xml")},
        {"estimate", {QStringLiteral("estimate"), QStringLiteral("from-pricebase"), QStringLiteral("IN"), QStringLiteral("--out=-")},
         priceBaseFile("rates.xml")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList fromFile = c.arguments;
        fromFile.replaceInStrings(QStringLiteral("IN"), c.file);
        QStringList fromInput = c.arguments;
        fromInput.replaceInStrings(QStringLiteral("IN"), QStringLiteral("-"));
        const Result expected = run(fromFile);
        const Result piped = run(fromInput, readAll(c.file));
        EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
        EXPECT_FALSE(piped.outBytes.isEmpty());
        // New GUIDs are made on every run.
        static const QRegularExpression guid(QStringLiteral("\\{[0-9A-F-]{36}\\}"));
        EXPECT_EQ(QString::fromLatin1(piped.outBytes).replace(guid, QStringLiteral("{}")).toStdString(),
                  QString::fromLatin1(expected.outBytes).replace(guid, QStringLiteral("{}")).toStdString());
    }
    // Messages name it as the user did.
    const Result notWorkbook = run({QStringLiteral("sheets"), QStringLiteral("-")}, "plain text");
    EXPECT_EQ(notWorkbook.exitCode, 1);
    EXPECT_EQ(notWorkbook.err, QStringLiteral("specexport-cli: Файл «-» не является книгой Excel (.xlsx или .xls)\n"));
}

// 2 for a call wrong in itself, decided from the arguments alone; 1 for every failure found in a file.
TEST(CliRules, ExitCodesFollowOneRule)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const QString rates = priceBaseFile("rates.xml");
    const QString sheet = QStringLiteral("--sheet=Смета");
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        // Wrong in itself.
        {{QStringLiteral("export"), workbook, sheet, QStringLiteral("--out"), out, QStringLiteral("--first-row=0")}, 2},
        {{QStringLiteral("export"), workbook, sheet, QStringLiteral("--out")}, 2},
        {{QStringLiteral("export"), workbook, sheet, QStringLiteral("--out"), out, QStringLiteral("--decimal-separator=;")}, 2},
        {{QStringLiteral("pricebase"), QStringLiteral("rewrite"), rates, QStringLiteral("--out"), out, QStringLiteral("--sort")}, 2},
        {{QStringLiteral("pricebase"), QStringLiteral("to-price-list"), rates, QStringLiteral("--out"), out, QStringLiteral("--zone=-1")}, 2},
        {{QStringLiteral("estimate"), QStringLiteral("to-pricebase"), positions, QStringLiteral("--out-dir"), dir.path()}, 2},
        // Found in a file.
        {{QStringLiteral("export"), workbook, sheet, QStringLiteral("--out"), out, QStringLiteral("--settings"), dir.filePath(QStringLiteral("none.ini"))}, 1},
        {{QStringLiteral("export"), workbook, QStringLiteral("--sheet=Нет"), QStringLiteral("--out"), out}, 1},
        {{QStringLiteral("export"), workbook, sheet, QStringLiteral("--out"), workbook}, 1},
        {{QStringLiteral("pricebase"), QStringLiteral("rewrite"), rates, QStringLiteral("--out"), out, QStringLiteral("--bulletin"),
          dir.filePath(QStringLiteral("none.xml"))}, 1},
        {{QStringLiteral("pricebase"), QStringLiteral("rewrite"), rates, QStringLiteral("--out"), rates}, 1},
        {{QStringLiteral("estimate"), QStringLiteral("from-pricebase"), rates, QStringLiteral("--out"), out, QStringLiteral("--work-kinds"),
          dir.filePath(QStringLiteral("none.xml"))}, 1},
        {{QStringLiteral("estimate"), QStringLiteral("from-pricebase"), rates, QStringLiteral("--out"), out, QStringLiteral("--zone=5")}, 1},
        // Nothing to convert.
        {{QStringLiteral("estimate"), QStringLiteral("to-pricebase"), QStringLiteral(SPECEXPORT_TEST_DATA "/estimate/new_document.xml"),
          QStringLiteral("--out-dir"), dir.path(), QStringLiteral("--type=ERs")}, 1},
        {{QStringLiteral("pricebase"), QStringLiteral("from-price-list"), priceBaseFile("machines.xml"), QStringLiteral("--out-dir"), dir.path()}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.err.contains(QStringLiteral("\nСправка: specexport-cli ")), c.exitCode == 2) << r.err.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Every run that writes ends with a summary; an empty result is written but said; --quiet leaves only
// errors and --verbose tells each step.
TEST(CliRules, ARunSaysWhatItWroteAndWhatIsMissing)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const Result exported = run({QStringLiteral("export"), workbook, QStringLiteral("--sheet= смета"), QStringLiteral("--first-row=3"),
                                 QStringLiteral("--out"), out});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_EQ(exported.err, QStringLiteral("specexport-cli: листа « смета» в книге нет, взят лист «Смета»\n"
                                           "specexport-cli: записан файл «%1»; разделов 3, заголовков 2, позиций 7, ресурсных строк 0, "
                                           "пропущено строк 5\n").arg(out));

    const Result empty = run({QStringLiteral("export"), workbook, QStringLiteral("--sheet=Пустой"), QStringLiteral("--out"), out});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_TRUE(empty.err.endsWith(QStringLiteral("specexport-cli: предупреждение: в файле «%1» нет ни одной позиции\n").arg(out)))
        << empty.err.toStdString();
    EXPECT_TRUE(readAll(out).startsWith("<?xml"));

    // A machines document as estimate to-pricebase writes it keeps its rows in the resource list,
    // outside Chapters, which is all that becomes a price list.
    const Result machines = run({QStringLiteral("estimate"), QStringLiteral("to-pricebase"), positions, QStringLiteral("--out-dir"), dir.path(),
                                 QStringLiteral("--type=Machines"), QStringLiteral("--quiet")});
    ASSERT_EQ(machines.exitCode, 0) << machines.err.toStdString();
    EXPECT_TRUE(machines.err.isEmpty());
    const QString machinesFile = dir.filePath(QStringLiteral("ТЕР01.xml"));
    const Result price = run({QStringLiteral("pricebase"), QStringLiteral("to-price-list"), machinesFile, QStringLiteral("--zone=0"),
                              QStringLiteral("--out"), out});
    EXPECT_EQ(price.exitCode, 0);
    EXPECT_EQ(price.err, QStringLiteral("specexport-cli: записан файл «%1»; разделов 0, элементов 0, расходов 0\n"
                                        "specexport-cli: предупреждение: в файле «%1» нет ни одного элемента\n"
                                        "specexport-cli: предупреждение: в файле «%2» элементы лежат не в Chapters, а в списках ресурсов "
                                        "(MachineList - 2); в прайс-лист переводятся только элементы Chapters, поэтому он пуст\n")
                             .arg(out, machinesFile));

    const Result verbose = run({QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("rates.xml"), QStringLiteral("--out"), out,
                                QStringLiteral("--sort-chapters"), QStringLiteral("--verbose")});
    EXPECT_EQ(verbose.err, QStringLiteral("specexport-cli: чтение «%1»\n"
                                          "specexport-cli: сортировка разделов по номерам\n"
                                          "specexport-cli: запись «%2»\n"
                                          "specexport-cli: записан файл «%2»; разделов 2, элементов 3, расходов 2\n")
                               .arg(priceBaseFile("rates.xml"), out));
}
