/*
 * Checks XmlDocument, a tree that is loaded from text, bytes or a file and saved back. It also
 * checks XmlStreamWriter, which writes the same XML forward without a tree and passes the bytes to
 * a callback in pieces. Tests cover attribute order and escaping, UTF-8 and windows-1251 round
 * trips against the files under dataDir, and character references for what windows-1251 cannot
 * hold. They also require the writer's output to equal what the tree saves. Further tests check
 * navigation, whole-or-nothing saving, and refusal of malformed or entity-declaring input with
 * messages naming the source and line.
 */
#include "Exception.h"
#include "TestSupport.h"
#include "XmlDocument.h"
#include "XmlStreamWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// SPECEXPORT_TEST_DATA is a string literal given to the build; the adjacent literals join into one
// path.
const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/common/");

TEST(XmlDocument, SavesAttributesInTheOrderAddedWithoutIndentation)
{
    XmlDocument doc;
    // The declaration here has a space before "?>"; the saved form below has none and ends lines
    // with CR LF.
    doc.loadFromText(q("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Document/>"));
    XmlNode root = doc.documentElement();
    root.setAttribute(q("Zeta"), q("1"));
    root.setAttribute(q("Alpha"), q("a&b<\"c\">"));
    root.setAttribute(q("Zeta"), q("2")); // stays first
    XmlNode chapter = root.appendElement("Chapter");
    chapter.setAttribute("Caption", q("Раздел 1"));
    root.appendElement("Signs").appendElement("Sign");
    // Inside the attribute, & and < and the quotes are escaped while > is written as is.
    EXPECT_EQ(doc.saveToBytes(),
              q("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                "<Document Zeta=\"2\" Alpha=\"a&amp;b&lt;&quot;c&quot;>\"><Chapter Caption=\"Раздел 1\"/>"
                "<Signs><Sign/></Signs></Document>\r\n").toUtf8());
}

TEST(XmlDocument, SameTextInBothEncodings)
{
    XmlDocument utf8, cp1251;
    utf8.loadFromFile(dataDir + q("price-utf8.xml"));
    cp1251.loadFromFile(dataDir + q("price-cp1251.xml"));
    EXPECT_EQ(utf8.encoding(), XmlEncoding::Utf8);
    EXPECT_EQ(cp1251.encoding(), XmlEncoding::Windows1251);
    const QString caption = q("Цена «Ё» 5°C — №12 €");
    // Both files hold the same caption, each decoded from its own encoding.
    EXPECT_EQ(utf8.documentElement().selectSingleNode(q("Row")).attribute(q("Caption")), caption);
    EXPECT_EQ(cp1251.documentElement().selectSingleNode(q("Row")).attribute(q("Caption")), caption);
    // Each saves back byte for byte in its own encoding, and converts into the other.
    EXPECT_EQ(utf8.saveToBytes(), readAll(dataDir + q("price-utf8.xml")));
    EXPECT_EQ(cp1251.saveToBytes(), readAll(dataDir + q("price-cp1251.xml")));
    // After this change the windows-1251 document saves exactly as the UTF-8 file.
    cp1251.setEncoding(XmlEncoding::Utf8);
    EXPECT_EQ(cp1251.saveToBytes(), readAll(dataDir + q("price-utf8.xml")));
}

TEST(XmlDocument, Windows1251WritesMissingCharactersAsReferences)
{
    // Built from an encoding and a root name instead of being loaded.
    XmlDocument doc(XmlEncoding::Windows1251, q("Document"));
    doc.documentElement().setAttribute("Caption", q("Ж ü 😀"));
    const QByteArray bytes = doc.saveToBytes();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    // ü and the emoji have no windows-1251 byte and become decimal references; the emoji is one
    // reference for its whole code point, 128512, not two for its surrogate halves.
    EXPECT_TRUE(bytes.contains("Caption=\"\xC6 &#252; &#128512;\""));
    XmlDocument back;
    back.loadFromBytes(bytes, q("memory"));
    // Reading the references back restores the original text.
    EXPECT_EQ(back.documentElement().attribute(q("Caption")), q("Ж ü 😀"));
}

TEST(XmlDocument, LargeWindows1251DocumentSurvivesPieceBoundaries)
{
    // The writer passes the text on in pieces; characters must not be cut where a piece ends.
    XmlDocument doc(XmlEncoding::Windows1251, q("Document"));
    // Values of growing length, with surrogate pairs and characters outside windows-1251, shift
    // the byte offsets of later rows, so some characters straddle the ends of the writer's pieces.
    const QStringList values{q("Ж"), q("Ж😀"), q("Ж😀ü"), q("Ж😀ü—"), q("Ж😀ü—№")};
    for (int i = 0; i < 20000; ++i)
        doc.documentElement().appendElement("Row").setAttribute("C", values[i % values.size()]);
    QTemporaryDir dir;
    const QString file = dir.filePath(q("big.xml"));
    doc.saveToFile(file);
    // The file written in pieces matches the bytes saved in one go.
    EXPECT_EQ(readAll(file), doc.saveToBytes());
    XmlDocument back;
    back.loadFromFile(file);
    int i = 0;
    // A null node tests false, which ends the loop after the last row.
    for (XmlNode row = back.documentElement().firstChild(); row; row = row.nextSibling(), ++i)
        ASSERT_EQ(row.attribute(q("C")), values[i % values.size()]) << i;
    // All 20000 rows came back.
    EXPECT_EQ(i, 20000);
}

TEST(XmlStreamWriter, WritesWhatTheTreeSaves)
{
    for (XmlEncoding encoding : {XmlEncoding::Utf8, XmlEncoding::Windows1251}) {
        XmlDocument tree(encoding, q("Document"));
        XmlNode root = tree.documentElement();
        // The value mixes characters to escape, tabs and line breaks, characters outside
        // windows-1251, and the lone surrogates 0xD800 and 0xDC00, kept apart so they never pair;
        // both writers must treat all of them alike.
        const QString value = q("x&y<z>\"q\" 't'\t\r\n Ж😀 ä\uFFFD") + QChar(0xD800) + q("ь") + QChar(0xDC00) + QChar(0x20AC);
        // Longer than what the writer buffers before passing it on.
        const QString longValue(100000, QChar(0x0416));
        root.setAttribute("A", value);
        XmlNode rows = root.appendElement("Rows");
        rows.appendElement("Row").setAttribute("N", q("1"));
        rows.appendElement("Row");
        XmlNode named = root.appendElement(q("Строка"));
        named.setAttribute(q("Имя"), longValue);
        named.appendElement("Empty");
        root.appendElement(q("Ряд"));

        QByteArray streamed;
        // The callback gets each piece as it leaves the writer's buffer and just appends it.
        XmlStreamWriter out(encoding, [&](QByteArrayView piece) { streamed.append(piece); });
        out.startElement("Document");
        out.attribute("A", value);
        out.startElement("Rows");
        out.startElement("Row");
        out.attribute("N", q("1"));
        out.endElement();
        out.startElement("Row");
        out.endElement();
        out.endElement();
        out.startElement(q("Строка"));
        // Names may also be passed as UTF-8 bytes.
        out.attribute(q("Имя").toUtf8(), longValue);
        out.startElement("Empty");
        out.endElement();
        out.endElement();
        out.startElement(q("Ряд").toUtf8());
        out.finish(); // closes what is open
        // The encoding is printed as an int so that a failure shows which one it was.
        EXPECT_EQ(streamed, tree.saveToBytes()) << int(encoding);
    }
}

TEST(XmlStreamWriter, AFailedWriteLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(q("out.xml"));
    // The first write creates out.xml with root Old, which the failing write must keep.
    XmlStreamWriter::writeFile(target, XmlEncoding::Utf8, [](XmlStreamWriter &out) { out.startElement("Old"); });
    const QByteArray before = readAll(target);
    EXPECT_THROW(XmlStreamWriter::writeFile(target, XmlEncoding::Utf8, [](XmlStreamWriter &out) {
                     out.startElement("New");
                     // Throwing after the root is started stops the write midway.
                     throw Exception(q("stopped"));
                 }),
                 Exception);
    EXPECT_EQ(readAll(target), before);
    // Only out.xml is listed, so the failed write left no temporary.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{q("out.xml")});
}

TEST(XmlDocument, NavigatesChildrenInDocumentOrder)
{
    XmlDocument doc;
    // Elements are separated by line breaks and indentation, and the text t&x is read with its
    // reference resolved.
    doc.loadFromText(q("<R>\n  <A n=\"1\"/>\n  <B/>\n  <A n=\"2\">t&amp;x</A>\n</R>"));
    XmlNode root = doc.documentElement();
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(root.name(), q("R"));
    const auto as = root.selectNodes(q("A"));
    ASSERT_EQ(as.size(), 2u);
    // as[1] is the second A, the one with n="2".
    EXPECT_EQ(as[1].attribute(q("n")), q("2"));
    EXPECT_EQ(as[1].text(), q("t&x"));
    EXPECT_EQ(root.childCount(), 3); // whitespace between elements is dropped
    EXPECT_TRUE(root.child(1).nameIs("B"));
    // Indexes start at 0 and there are three children, so 3 is out of range and gives a null node.
    EXPECT_TRUE(root.child(3).isNull());
    // firstChild and then two nextSibling steps reach the third and last child.
    EXPECT_EQ(root.firstChild().nextSibling().nextSibling(), root.lastChild());
    EXPECT_TRUE(root.selectSingleNode(q("C")).isNull());
    // A null node answers with the given default instead of an attribute.
    EXPECT_EQ(root.selectSingleNode(q("C")).attribute(q("x"), q("default")), q("default"));
    EXPECT_EQ(as[0].attributeCount(), 1);
    EXPECT_EQ(as[0].attributeName(0), q("n"));
}

TEST(XmlDocument, RefusesBadInputWithAClearMessage)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(q("broken.xml"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<Document>\n<Chapter></Document>");
    f.close();

    struct Case { const char *name; QByteArray bytes; const char *messagePart; };
    // Documents that declare entities are refused whether the entity expands inline or points at
    // an outside file; both give the same message part.
    const Case cases[] = {
        {"empty", "", "не содержит корневого элемента"},
        {"truncated", "<Document><Chapter", "не является правильным XML-документом"},
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>"
         "<lolz>&lol2;</lolz>",
         "объявления сущностей"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
         "объявления сущностей"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><r/>", "неподдерживаемой кодировке"},
    };
    for (const Case &c : cases) {
        XmlDocument doc;
        // Each case loads into a fresh document under the name input.xml.
        const QString message = errorOf([&] { doc.loadFromBytes(c.bytes, q("input.xml")); });
        EXPECT_TRUE(message.contains(q(c.messagePart))) << c.name << ": " << qPrintable(message);
        // The message also names the source, here the name passed to loadFromBytes.
        EXPECT_TRUE(message.contains(q("input.xml"))) << c.name;
    }

    XmlDocument doc;
    EXPECT_EQ(errorOf([&] { doc.loadFromFile(broken); }),
              q("«") + broken + q("» не является правильным XML-документом: закрывающий тег «Document» не соответствует открывающему «Chapter» (строка 3)"));
    // A missing file gives a not-found message naming the path, not a parse error.
    EXPECT_EQ(errorOf([&] { doc.loadFromFile(dir.filePath(q("missing.xml"))); }),
              q("Файл %1 не найден").arg(dir.filePath(q("missing.xml"))));
}

TEST(XmlDocument, RefusesWhatIsNotWellFormedNamingTheLine)
{
    struct Case { const char *name; QByteArray bytes; const char *what; };
    const Case cases[] = {
        {"attribute given twice", "<r>\n<a x=\"1\" x=\"2\"/></r>", "атрибут «x» повторяется (строка 2)"},
        {"raw < in a value", "<r>\n\n<a x=\"a<b\"/></r>", "символ «<» в значении атрибута (строка 3)"},
        {"undefined entity", "<r>\n&nbsp;</r>", "ссылка на неизвестную сущность или недопустимый символ (строка 2)"},
        {"reference to a forbidden character", "<r a=\"&#1;\"/>", "ссылка на неизвестную сущность или недопустимый символ (строка 1)"},
        {"bare ampersand", "<r>a & b</r>", "ссылка на неизвестную сущность или недопустимый символ (строка 1)"},
        {"control character", "<r>\n\x01</r>", "недопустимый символ U+0001 (строка 2)"},
        {"control character in a value", "<r a=\"\x1F\"/>", "недопустимый символ U+001F (строка 1)"},
        {"invalid UTF-8", "<r>\xD0</r>", "неверная последовательность UTF-8 (строка 1)"},
        {"encoded surrogate", "<r>\xED\xA0\x80</r>", "неверная последовательность UTF-8 (строка 1)"},
        {"overlong UTF-8", "<r>\xC0\xBC</r>", "неверная последовательность UTF-8 (строка 1)"},
    };
    for (const Case &c : cases) {
        XmlDocument doc;
        // Messages are compared whole: the fixed prefix naming input.xml, then the case's own
        // text.
        EXPECT_EQ(errorOf([&] { doc.loadFromBytes(c.bytes, q("input.xml")); }),
                  q("«input.xml» не является правильным XML-документом: ") + q(c.what)) << c.name;
    }
    // What is well-formed stays readable: references, a '>' in a value, tabs and line breaks.
    XmlDocument doc;
    // Inside a value, &lt;, &#x41; and &#66; become <, A and B, and a raw > is allowed, so
    // attribute a reads back as <AB>.
    doc.loadFromBytes("<r a=\"&lt;&#x41;&#66;>\" b=\"\t\">&amp;&quot;\r\n</r>", q("input.xml"));
    EXPECT_EQ(doc.documentElement().attribute(q("a")), q("<AB>"));
}

TEST(XmlDocument, DoctypeWithoutEntitiesIsAccepted)
{
    XmlDocument doc;
    // A DOCTYPE with no internal subset declares no entities and is read like plain XML.
    doc.loadFromBytes("<?xml version=\"1.0\"?><!DOCTYPE Document><Document a=\"1\"/>", q("x"));
    EXPECT_EQ(doc.documentElement().attribute(q("a")), q("1"));
}

TEST(XmlDocument, SaveReplacesTheFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(q("out.xml"));
    XmlDocument doc(XmlEncoding::Utf8, q("Document"));
    // The small first save gives the bigger one below an existing file to replace.
    doc.saveToFile(target);
    XmlDocument bigger(XmlEncoding::Utf8, q("Document"));
    for (int i = 0; i < 1000; ++i)
        bigger.documentElement().appendElement("Row").setAttribute("N", QString::number(i));
    bigger.saveToFile(target);
    // The file holds exactly the bigger document, with nothing of the small one left.
    EXPECT_EQ(readAll(target), bigger.saveToBytes());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{q("out.xml")}); // no temporary left

    const QString unwritable = dir.filePath(q("no-such-folder/out.xml"));
    const QString message = errorOf([&] { doc.saveToFile(unwritable); });
    // Only the start is checked; whatever follows the quoted name is not compared.
    EXPECT_TRUE(message.startsWith(q("Не удалось записать файл «") + unwritable + q("»"))) << qPrintable(message);
}

} // namespace
