/*
 * Checks XmlNodeCounter, which counts nodes from bytes fed in pieces, against XmlFileReader, whose
 * readToEnd gives the count for a whole file. The helpers feed the counter in pieces of a given
 * size or split at one offset, and turn a thrown Exception into no count. The cases require the
 * same count wherever the pieces end, and show which encodings countFile handles itself and which
 * it leaves to the reader. Both are compared on every test file and on the fuzz corpus; damaged
 * input only has to count the same whether fed whole or byte by byte.
 */
#include "AnsiCodec.h"
#include "Exception.h"
#include "TestSupport.h"
#include "XmlFileReader.h"
#include "XmlNodeCounter.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

qint64 counted(std::string_view bytes, size_t pieceSize)
{
    XmlNodeCounter counter;
    // The last piece may be shorter; substr clamps it to what remains.
    for (size_t at = 0; at < bytes.size(); at += pieceSize)
        counter.feed(bytes.substr(at, pieceSize));
    return counter.count();
}

qint64 countedSplitAt(std::string_view bytes, size_t at)
{
    XmlNodeCounter counter;
    counter.feed(bytes.substr(0, at));
    // at may be 0 or the full length, so one of the two pieces can be empty.
    counter.feed(bytes.substr(at));
    return counter.count();
}

// The reader's count of a file, or none when it refuses the file.
std::optional<qint64> readerCount(const QString &file)
{
    try {
        return XmlFileReader(file).readToEnd();
    } catch (const Exception &) {
        return std::nullopt;
    }
}

// The counter's count of a file; none when it leaves the file to the reader or cannot read it.
std::optional<qint64> counterCount(const QString &file)
{
    try {
        return XmlNodeCounter::countFile(file);
    } catch (const Exception &) {
        return std::nullopt;
    }
}

class XmlNodeCounting : public ::testing::Test
{
protected:
    QString write(const QByteArray &bytes)
    {
        // Each call writes a new numbered file, doc1.xml, doc2.xml and so on, in the fixture's
        // temporary folder.
        const QString file = dir.filePath(QStringLiteral("doc%1.xml").arg(++files));
        writeFile(file, bytes);
        return file;
    }
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(XmlNodeCounting, CountsAsTheReaderDoesWhereverThePiecesEnd)
{
    struct Case { QByteArray bytes; qint64 nodes; };
    // Counts take in elements and texts that are not white space: "<a>x<!-- c -->y</a>" counts a,
    // x and y, 3, and the comment adds nothing. The literal "<?pi ?" "?>" is split so that its two
    // question marks never stand together, where they could form a trigraph.
    const Case cases[] = {
        {"<a/>", 1},
        {"<?xml version=\"1.0\"?>\r\n<a>\r\n  <b x=\"1>2\" y='\"' z = 'a=b>'>t</b>\n</a>\n", 3},
        {"<a> \t\r\n <b/> <c ></c > </a>", 3},
        // Comments and instructions end a text; the text on either side counts when it is not white space.
        {"<a>x<!-- c -->y</a>", 3},
        {"<a> <!-- c --> y<!---->z<!-- a-b- -->\n</a>", 3},
        {"<a>x<?pi a > b ? c?>y<?pi ?" "?>z</a>", 4},
        {"<!-- before --><?pi?>\n<a/>\n<!-- after -->\n", 1},
        // CDATA is a text even when empty or white space; its end is the first "]]>".
        {"<a><![CDATA[]]><![CDATA[ \n ]]></a>", 3},
        {"<a>x<![CDATA[<b>]]]]>y<![CDATA[-->]]></a>", 5},
        {"<!DOCTYPE a>\n<a>t</a>", 2},
        {"<!DOCTYPE a [\n<!ELEMENT a (#PCDATA)>\n<!ATTLIST a x CDATA \"1\">\n]>\n<a x='2'>t</a>", 2},
        {"\xEF\xBB\xBF<a>&lt;&amp;&#x41;</a>", 2},
        {"<a\n\tx=\"it's\"\r\n\ty='say \"hi\"'\n/><!-- - -->", 1},
        {"<p:a xmlns:p=\"urn:x\"><p:b/>text &gt; more<c/>\n\t</p:a>", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.constData());
        const std::string_view bytes(c.bytes.constData(), size_t(c.bytes.size()));
        // The reader's count is the reference; the counter must match it when fed whole, one byte
        // at a time, and split at each offset from 0 to the end.
        EXPECT_EQ(readerCount(write(c.bytes)), c.nodes);
        EXPECT_EQ(counted(bytes, bytes.size()), c.nodes);
        EXPECT_EQ(counted(bytes, 1), c.nodes);
        for (size_t at = 0; at <= bytes.size(); ++at)
            ASSERT_EQ(countedSplitAt(bytes, at), c.nodes) << "split at " << at;
    }
}

TEST_F(XmlNodeCounting, CountsFilesInEncodingsThatKeepAsciiAndLeavesTheOthersToTheReader)
{
    // Three nodes: the root, the text Щебень and the element a; the trailing space is not counted,
    // and the > inside the attribute value is not markup.
    const QString text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"%1\"?>\n<Прайс Имя=\"Цена Ё >5\">Щебень<a/> </Прайс>");
    for (const char *encoding : {"windows-1251", "UTF-8", "KOI8-R"}) {
        SCOPED_TRACE(encoding);
        const QString declared = text.arg(QString::fromLatin1(encoding));
        // KOI8-R has no helper here, so QStringEncoder converts it.
        const QByteArray bytes = QByteArray(encoding) == "windows-1251" ? Cp1251::fromUnicode(declared)
                                 : QByteArray(encoding) == "UTF-8"      ? declared.toUtf8()
                                                                        : QStringEncoder(encoding)(declared);
        const QString file = write(bytes);
        EXPECT_EQ(XmlNodeCounter::countFile(file), std::optional<qint64>(3));
        EXPECT_EQ(readerCount(file), std::optional<qint64>(3));
    }
    // A second byte order mark, which the reader passes over too.
    EXPECT_EQ(XmlNodeCounter::countFile(write("\xEF\xBB\xBF\xEF\xBB\xBF<a>t</a>")), std::optional<qint64>(2));

    // The text is copied as raw UTF-16 code units after a two-byte mark; the counter does not
    // count it and returns no count.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text16 = text.arg(QStringLiteral("UTF-16"));
    utf16.append(reinterpret_cast<const char *>(text16.utf16()), text16.size() * 2);
    EXPECT_EQ(XmlNodeCounter::countFile(write(utf16)), std::nullopt);
    // Multi-byte and shifting encodings may hide markup bytes inside characters.
    for (const char *encoding : {"Shift_JIS", "GBK", "ISO-2022-JP"})
        EXPECT_EQ(XmlNodeCounter::countFile(write(QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?><a/>")),
                  std::nullopt)
            << encoding;

    // A missing file throws instead of returning no count.
    EXPECT_EQ(errorOf([&] { XmlNodeCounter::countFile(dir.filePath(QStringLiteral("missing.xml"))); }),
              QStringLiteral("Файл %1 не найден").arg(dir.filePath(QStringLiteral("missing.xml"))));
    const QString strange = write("<?xml version=\"1.0\" encoding=\"x-no-such\"?><d/>");
    // An unknown declared encoding also throws rather than being left to the reader.
    EXPECT_EQ(errorOf([&] { XmlNodeCounter::countFile(strange); }),
              QStringLiteral("Файл «%1» записан в неподдерживаемой кодировке x-no-such").arg(strange));
}

// Every XML file of the tests, and the inputs of the price-base fuzz corpus that the reader accepts
// (found in fuzz-corpus/ of the source tree, or where SPECEXPORT_FUZZ_CORPUS points).
TEST_F(XmlNodeCounting, CountsEveryFileTheReaderAcceptsAsTheReaderDoes)
{
    int compared = 0;
    QDirIterator fixtures(QStringLiteral(SPECEXPORT_TEST_DATA), {QStringLiteral("*.xml")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (fixtures.hasNext()) {
        const QString file = fixtures.next();
        const std::optional<qint64> expected = readerCount(file);
        const std::optional<qint64> count = counterCount(file);
        // Files that either side refuses, or that the counter leaves to the reader, are skipped;
        // only those both sides count are compared.
        if (expected && count) {
            EXPECT_EQ(count, expected) << file.toStdString();
            ++compared;
        }
    }
    // More than 10 comparisons show that the fixtures were actually found.
    EXPECT_GT(compared, 10);

    QString corpus = qEnvironmentVariable("SPECEXPORT_FUZZ_CORPUS");
    if (corpus.isEmpty())
        corpus = QStringLiteral(SPECEXPORT_TEST_DATA "/../../fuzz-corpus");
    QDirIterator inputs(corpus, QDir::Files, QDirIterator::Subdirectories);
    while (inputs.hasNext()) {
        // The first byte picks the reading switches; the file is the rest.
        const QByteArray input = readAll(inputs.next());
        // mid(1) drops the first byte.
        const QString file = write(input.mid(1));
        const std::optional<qint64> expected = readerCount(file);
        const std::optional<qint64> count = counterCount(file);
        if (expected && count) {
            EXPECT_EQ(count, expected) << inputs.filePath().toStdString();
            ++compared;
        }
        // Each corpus file written is removed after use, so they do not pile up in the fixture's
        // folder.
        QFile::remove(file);
    }
    // The number of files compared is recorded in the test's output.
    RecordProperty("compared", compared);
}

TEST_F(XmlNodeCounting, DamagedInputIsCountedToItsEnd)
{
    // A file using every kind of markup, which is cut and damaged below.
    const QByteArray whole = "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a x=\"1>\" y='2'>t<!-- c -->"
                             "<![CDATA[d]]><?p q?><b/></a>";
    std::vector<QByteArray> inputs = {"<", "<!", "<!-", "<![CDA", "<!X>", "<a x=", "<a x='", "<a x=y>", "\xEF",
                                      "\xEF\xBB<a/>", "<!DOCTYPE [", "<!DOCTYPE [ ] ", "<?", "]]>", "<a x=\"\"\"\">"};
    // Every prefix, from empty to one byte short.
    for (qsizetype length = 0; length < whole.size(); ++length)
        inputs.push_back(whole.first(length));
    for (qsizetype at = 0; at < whole.size(); ++at) {
        QByteArray cut = whole;
        // Every copy with a single byte removed.
        cut.remove(at, 1);
        inputs.push_back(cut);
    }
    for (const QByteArray &input : inputs) {
        const std::string_view bytes(input.constData(), size_t(input.size()));
        // The piece size is never zero, since a zero step would keep counted from advancing.
        const qint64 whole = counted(bytes, std::max<size_t>(bytes.size(), 1));
        EXPECT_EQ(counted(bytes, 1), whole) << input.constData();
        // Whatever the damage, the count must not be negative, but it is not compared with the
        // reader.
        EXPECT_GE(whole, 0);
    }
}

} // namespace
