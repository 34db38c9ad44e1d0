/*
 * Tests the pricebase subcommands rewrite, to-price-list and from-price-list through the
 * command-line runner. attributeValues pulls attribute values out of written XML in file order, so
 * sorting can be checked. writtenBy runs a command that must succeed quietly and returns the file
 * it wrote. Failure and expectFailure drive table-based checks of exit codes and message prefixes.
 * The written files are windows-1251, so Cyrillic text is decoded with Cp1251::toUnicode before
 * comparing, while ASCII checks read the bytes directly. Several tests pre-fill or block output
 * paths to show that a failure leaves earlier files untouched and writes all outputs or none.
 */
#include "AnsiCodec.h"
#include "CliTestSupport.h"

#include <QDir>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The values of an attribute in the order the file has them.
QStringList attributeValues(const QByteArray &xml, const char *element, const char *attribute)
{
    QStringList values;
    // The space after the element name keeps "<Chapters>" from matching "Chapter". The \b keeps a
    // longer attribute name ending in the same letters, such as "SysNumber", from matching
    // "Number".
    const QRegularExpression pattern(QStringLiteral("<%1 [^>]*\\b%2=\"([^\"]*)\"").arg(QLatin1String(element), QLatin1String(attribute)));
    // Latin-1 maps each byte to one character, so ASCII values read correctly whatever encoding
    // the file declares.
    const QString text = QString::fromLatin1(xml);
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

// What a run that must succeed wrote to out; with --quiet it says nothing.
QByteArray writtenBy(const QStringList &arguments, const QString &out)
{
    // Adding --quiet makes any err text at all a failure, alongside the exit-code check.
    const Result r = run(arguments + QStringList{QStringLiteral("--quiet")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_TRUE(r.out.isEmpty());
    // The file is read even if the checks failed, so the caller compares whatever was left.
    return readAll(out);
}

// A run that must fail with the exit code and a message that starts with the text given.
struct Failure
{
    // The prefix "specexport-cli: " is added in expectFailure, so message holds only the text
    // after it.
    QStringList arguments;
    int exitCode;
    QString message;
};

void expectFailure(const Failure &f)
{
    SCOPED_TRACE(f.arguments.join(QLatin1Char(' ')).toStdString());
    const Result r = run(f.arguments);
    EXPECT_EQ(r.exitCode, f.exitCode);
    // A prefix match allows later lines or a tail the case does not pin.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("specexport-cli: ") + f.message)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

} // namespace

TEST(PriceBaseCli, RewriteSortsChaptersAndElementsByNumber)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    struct Case { QStringList options; QString chapters; QString rows; };
    // Without options the file order is kept. --sort-chapters orders the two top chapters 2 before
    // 10, and their rows move with them. With --sort-elements, "1-10" comes before "1-2", as in
    // text order. --sort-elements-broken gives 1-2, 1-9, 1-10, comparing each part as a number.
    const Case cases[] = {
        {{}, QStringLiteral("10 1 2 1"), QStringLiteral("2 1-10 1-9 1-2")},
        {{QStringLiteral("--sort-chapters")}, QStringLiteral("2 1 10 1"), QStringLiteral("1-10 1-9 1-2 2")},
        {{QStringLiteral("--sort-elements")}, QStringLiteral("10 1 2 1"), QStringLiteral("2 1-10 1-2 1-9")},
        {{QStringLiteral("--sort-elements-broken"), QStringLiteral("--sort-chapters")}, QStringLiteral("2 1 10 1"),
         QStringLiteral("1-2 1-9 1-10 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const QByteArray xml = writtenBy(QStringList{QStringLiteral("pricebase"), QStringLiteral("rewrite"),
                                                     priceBaseFile("unsorted.xml"), QStringLiteral("--out"), out}
                                             + c.options,
                                         out);
        EXPECT_EQ(attributeValues(xml, "Chapter", "Number").join(QLatin1Char(' ')), c.chapters);
        EXPECT_EQ(attributeValues(xml, "Row", "Number").join(QLatin1Char(' ')), c.rows);
    }

    // Index documents have no chapter numbers.
    const Result index = run({QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("index.xml"),
                              QStringLiteral("--out"), out, QStringLiteral("--sort-chapters")});
    // Sorting an index document is refused with exit code 1, and the library's text follows the
    // file name.
    EXPECT_EQ(index.exitCode, 1);
    EXPECT_EQ(index.err, QStringLiteral("specexport-cli: Сортировка по номерам в «%1»: Выполенние невозможно\n")
                             .arg(priceBaseFile("index.xml")));
}

TEST(PriceBaseCli, ToPriceListWritesOneZoneOfAResourceDocument)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("price.xml"));
    struct Case { QStringList options; QString line; };
    // Zone 0 pins a whole output line. The other cases pin only the prices affected by the decimal
    // separator or --base-to-current. With --prefix-groups, the groups nest in one more folder and
    // the codes gain a prefix.
    const Case cases[] = {
        {{QStringLiteral("--zone"), QStringLiteral("0")},
         QStringLiteral("<Materials><Folder Caption=\"Песок\"><Elem Caption=\"Песок речной\" Code=\"101-0001\" Units=\"м3\" Mass=\"1.6\" "
                        "PriceCE=\"100\" PriceCT=\"25\"/></Folder></Materials>")},
        {{QStringLiteral("--zone=2"), QStringLiteral("--decimal-separator"), QStringLiteral(",")}, QStringLiteral("PriceCE=\"130,5\" PriceCT=\"25\"")},
        {{QStringLiteral("--zone=7"), QStringLiteral("--base-to-current")}, QStringLiteral("PriceCE=\"130.5\" PriceCT=\"5\"")},
        {{QStringLiteral("--zone=1"), QStringLiteral("--prefix-groups")},
         QStringLiteral("<Folder Caption=\"Ресурсы с префикcом\"><Folder Caption=\"Песок\"><Elem Caption=\"Песок речной\" Code=\"СЦМ-101-0001\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const QString xml = Cp1251::toUnicode(writtenBy(QStringList{QStringLiteral("pricebase"), QStringLiteral("to-price-list"),
                                                                    priceBaseFile("materials-zones.xml"), QStringLiteral("--out"), out}
                                                            + c.options,
                                                        out));
        // Every zone writes a windows-1251 declaration with CRLF and the same DocumentType as the
        // price list built in FromPriceListWritesAllFilesOrNone.
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                                                  "<Document DocumentType=\"{2B0470FD-477C-4359-9F34-EEBE36B7D348}\">")));
        EXPECT_TRUE(xml.contains(c.line)) << xml.toStdString();
    }
}

TEST(PriceBaseCli, ToPriceListUsageAndFailures)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("price.xml"));
    const QString materials = priceBaseFile("materials-zones.xml");
    // Short names keep the case table readable.
    const QString pb = QStringLiteral("pricebase");
    const QString tp = QStringLiteral("to-price-list");
    // Missing or malformed options give exit code 2. A non-number zone gets the same message as a
    // negative one. Writing over the input and unsuitable or absent inputs give exit code 1.
    const Failure cases[] = {
        {{pb, tp, materials, QStringLiteral("--out"), out}, 2, QStringLiteral("не задан номер зоны (--zone)")},
        {{pb, tp, materials, QStringLiteral("--zone=0")}, 2, QStringLiteral("не задан файл для записи (--out)")},
        {{pb, tp, materials, QStringLiteral("--out"), out, QStringLiteral("--zone=-1")}, 2,
         QStringLiteral("--zone: номер зоны - целое число от 0, задано «-1»")},
        {{pb, tp, materials, QStringLiteral("--out"), out, QStringLiteral("--zone"), QStringLiteral("x")}, 2,
         QStringLiteral("--zone: номер зоны - целое число от 0, задано «x»")},
        {{pb, tp, materials, QStringLiteral("--out"), out, QStringLiteral("--zone=0"), QStringLiteral("--save-empty")}, 2,
         QStringLiteral("неизвестный параметр «--save-empty»")},
        {{pb, tp, materials, QStringLiteral("--out"), materials, QStringLiteral("--zone=0")}, 1,
         QStringLiteral("--out: файл «%1» читается этой же командой и не может быть перезаписан").arg(materials)},
        {{pb, tp, priceBaseFile("rates.xml"), QStringLiteral("--out"), out, QStringLiteral("--zone=0")}, 1,
         QStringLiteral("Операция невозможна: в файле «%1» данные нормативной базы, тип ERs, а в прайс-лист переводятся "
                        "данные нормативной базы типа Machines, Materials, WorkerScale или Cargo\n").arg(priceBaseFile("rates.xml"))},
        {{pb, tp, priceBaseFile("price.xml"), QStringLiteral("--out"), out, QStringLiteral("--zone=0")}, 1,
         QStringLiteral("Операция невозможна: в файле «%1» прайс-лист").arg(priceBaseFile("price.xml"))},
        {{pb, tp, dir.filePath(QStringLiteral("none.xml")), QStringLiteral("--out"), out, QStringLiteral("--zone=0")}, 1,
         QStringLiteral("Файл «%1» не найден\n").arg(dir.filePath(QStringLiteral("none.xml")))},
    };
    // Pre-filling out with "old" lets the check after the loop show that no failing case, usage
    // error or refusal, touched it.
    writeFile(out, "old");
    for (const Failure &c : cases)
        expectFailure(c);
    EXPECT_EQ(readAll(out), "old");
    // The subcommand help must document --base-to-current.
    const Result help = run({pb, tp, QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--base-to-current")));
}

TEST(PriceBaseCli, FromPriceListWritesADocumentPerResourceList)
{
    QTemporaryDir dir;
    const QString price = priceBaseFile("price.xml");
    // File names join the input's base name with each resource type. out prints them in this
    // order: workers, machines, materials.
    const QStringList names{dir.filePath(QStringLiteral("price.WorkerScale.xml")), dir.filePath(QStringLiteral("price.Machines.xml")),
                            dir.filePath(QStringLiteral("price.Materials.xml"))};
    // The second run writes into the same folder and overwrites the first run's files, so the
    // price check sees only the current run.
    for (const bool basePrices : {false, true}) {
        QStringList arguments{QStringLiteral("pricebase"), QStringLiteral("from-price-list"), price, QStringLiteral("--out-dir"), dir.path()};
        if (basePrices)
            arguments << QStringLiteral("--convert-base-price");
        const Result r = run(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, names.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        EXPECT_EQ(r.err, QStringLiteral("specexport-cli: записано файлов 3: «%1», «%2», «%3»; разделов 3, элементов 4, расходов 0\n")
                             .arg(names[0], names[1], names[2]));
        const QString machines = Cp1251::toUnicode(readAll(names[1]));
        EXPECT_TRUE(machines.contains(QStringLiteral("Type=\"Machines\""))) << machines.toStdString();
        EXPECT_TRUE(machines.contains(QStringLiteral("Comment=\"Прайс\"")));
        // --convert-base-price changes the machine price that is written, so each run looks for
        // its own Price text.
        EXPECT_TRUE(machines.contains(basePrices ? QStringLiteral("<Price Value=\"10.2\"/>") : QStringLiteral("<Price Value=\"120.5\"/><ZM Value=\"30\"/>")))
            << machines.toStdString();
        EXPECT_TRUE(Cp1251::toUnicode(readAll(names[0])).contains(QStringLiteral("<Chapter Caption=\"Затраты труда рабочих\"")));
        EXPECT_TRUE(Cp1251::toUnicode(readAll(names[2])).contains(QStringLiteral("Type=\"Materials\"")));
    }
}

TEST(PriceBaseCli, FromPriceListWritesAllFilesOrNone)
{
    QTemporaryDir dir;
    const QString price = priceBaseFile("price.xml");
    const QString workers = dir.filePath(QStringLiteral("price.WorkerScale.xml"));
    const QString mechanics = dir.filePath(QStringLiteral("mechanics.xml"));
    // A price list with only a Mechanics element has no workers, machines or materials, which
    // gives the "no files written" refusal.
    writeFile(mechanics, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                         "<Document DocumentType=\"{2B0470FD-477C-4359-9F34-EEBE36B7D348}\"><Mechanics><Elem Code=\"4-1\"/></Mechanics></Document>");
    const QString pb = QStringLiteral("pricebase");
    const QString fp = QStringLiteral("from-price-list");
    const QString outDir = QStringLiteral("--out-dir");
    const Failure cases[] = {
        {{pb, fp, price}, 2, QStringLiteral("не задана папка для записи (--out-dir)")},
        {{pb, fp, price, outDir, dir.path(), QStringLiteral("--zone=1")}, 2, QStringLiteral("неизвестный параметр «--zone»")},
        {{pb, fp, priceBaseFile("machines.xml"), outDir, dir.path()}, 1,
         QStringLiteral("Операция невозможна: в файле «%1» данные нормативной базы, тип Machines, а разделяется только прайс-лист\n")
             .arg(priceBaseFile("machines.xml"))},
        {{pb, fp, mechanics, outDir, dir.path()}, 1,
         QStringLiteral("В прайс-листе «%1» нет рабочих, машин и материалов; файлы не записаны\n").arg(mechanics)},
        // A folder where the materials file would go: the other files are not written either.
        {{pb, fp, price, outDir, dir.path()}, 1,
         QStringLiteral("Нельзя записать файл «%1»: это папка\n").arg(dir.filePath(QStringLiteral("price.Materials.xml")))},
    };
    // The workers file must keep "old" after every case. The folder named like the materials file
    // blocks the last case after the other files could be prepared.
    writeFile(workers, "old");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("price.Materials.xml")));
    for (const Failure &c : cases) {
        expectFailure(c);
        EXPECT_EQ(readAll(workers), "old");
        // After each case the folder holds only what was there before, so no output or temporary
        // file was left.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{QStringLiteral("mechanics.xml"), QStringLiteral("price.Materials.xml"), QStringLiteral("price.WorkerScale.xml")}));
    }

    // An output that is the input under another name is refused before anything is read.
    QTemporaryDir other;
    const QString input = other.filePath(QStringLiteral("list.xml"));
    ASSERT_TRUE(QFile::copy(price, input));
    // A symbolic link named like the Machines output points at the input. The path check must
    // follow it and refuse, with exit code 1, before writing.
    ASSERT_TRUE(QFile::link(input, other.filePath(QStringLiteral("list.Machines.xml"))));
    const Result linked = run({pb, fp, input, outDir, other.path()});
    EXPECT_EQ(linked.exitCode, 1);
    EXPECT_TRUE(linked.err.startsWith(QStringLiteral("specexport-cli: --out-dir: файл «%1» читается этой же командой")
                                          .arg(other.filePath(QStringLiteral("list.Machines.xml")))))
        << linked.err.toStdString();
    // The input still matches its source, so the link was not written through.
    EXPECT_EQ(readAll(input), readAll(price));

    // A folder that is not there is made, parents and all.
    const QString made = dir.filePath(QStringLiteral("a/b"));
    // from-price-list creates the missing folders a and b.
    const Result created = run({pb, fp, price, outDir, made, QStringLiteral("--quiet")});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(QFile::exists(made + QStringLiteral("/price.Machines.xml")));
    // A path under a regular file cannot become a folder, so the run fails with exit code 1 and
    // names the whole path.
    const QString blocked = dir.filePath(QStringLiteral("mechanics.xml/sub"));
    const Result notMade = run({pb, fp, price, outDir, blocked});
    EXPECT_EQ(notMade.exitCode, 1);
    EXPECT_EQ(notMade.err, QStringLiteral("specexport-cli: Не удалось создать папку «%1»: часть пути не является папкой\n").arg(blocked));
}
