/*
 * Checks that the streaming file reader and the reader over a loaded XmlDocument tree give the
 * same nodes for the same bytes, and that both refuse malformed input with the same message naming
 * the file and line. nodesOf flattens any XmlReader into a text listing. The fixture writes each
 * input to its own file in a temporary directory. readBoth streams that file, loads it as a tree,
 * compares the two listings and returns the streamed one, which each test then checks against an
 * expected listing. Further tests cover large files, skipping a subtree, many attributes and the
 * raw bytes of attribute values.
 */
#include "AnsiCodec.h"
#include "TestSupport.h"
#include "XmlDocument.h"
#include "XmlFileReader.h"
#include "XmlNodeReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every node a reader gives, one per line, with the element level.
QString nodesOf(XmlReader &reader)
{
    // Each start element gives "<depth><name" followed by " name=[value]" for each attribute, each
    // end gives "<depth></name", and each text gives "<depth> text [...]". The brackets keep
    // leading and trailing spaces visible. For example, <Row N="1"/> at depth 2 lists as "2<Row
    // N=[1]" and then "2</Row", so an empty element yields both a start and an end.
    QString out;
    for (;;) {
        // The loop returns only when next() reports End. Comments, instructions and declarations
        // appear in no expected listing, so the readers surface none of them as nodes.
        switch (reader.next()) {
        case XmlReader::Node::StartElement:
            out += QStringLiteral("%1<%2").arg(reader.depth()).arg(reader.nameText());
            // The attribute name arrives as a byte view with data() and size() and is decoded as
            // UTF-8 here, while the value already comes as a QString.
            for (int i = 0; i < reader.attributeCount(); ++i)
                out += QStringLiteral(" %1=[%2]")
                           .arg(QString::fromUtf8(reader.attributeName(i).data(), qsizetype(reader.attributeName(i).size())),
                                reader.attributeValue(i));
            out += QLatin1Char('\n');
            break;
        case XmlReader::Node::EndElement:
            out += QStringLiteral("%1</%2\n").arg(reader.depth()).arg(reader.nameText());
            break;
        case XmlReader::Node::Text:
            out += QStringLiteral("%1 text [%2]\n").arg(reader.depth()).arg(reader.text());
            break;
        case XmlReader::Node::End:
            return out;
        }
    }
}

class XmlReaders : public ::testing::Test
{
protected:
    QString write(const QByteArray &bytes)
    {
        // The pre-increment gives doc1.xml, doc2.xml and so on, so every input gets its own file
        // and an error message naming a file can be matched to that one input.
        const QString file = dir.filePath(QStringLiteral("doc%1.xml").arg(++count));
        writeFile(file, bytes);
        return file;
    }
    // The nodes as the file reader gives them, checked against the reader of the loaded tree.
    QString readBoth(const QByteArray &bytes)
    {
        // The streamed listing is taken first and is the one returned. The tree reader's listing
        // only has to agree with it, and EXPECT_EQ lets the caller's own checks still run if it
        // does not.
        const QString file = write(bytes);
        XmlFileReader fromFile(file);
        const QString streamed = nodesOf(fromFile);
        XmlDocument tree;
        tree.loadFromFile(file);
        XmlNodeReader fromTree(tree.documentElement(), file);
        EXPECT_EQ(nodesOf(fromTree), streamed);
        return streamed;
    }
    QTemporaryDir dir;
    int count = 0;
};

TEST_F(XmlReaders, GiveTheSameNodesAsTheTree)
{
    // The attribute values exercise references and white space: &amp; becomes "&", &#10; stays a
    // newline, and &#x41; becomes "A". The literal tab and the CR LF inside C each become one
    // space, so "tab\there\r\nline" reads as "tab here line".
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n"
                            "<Doc A=\"1 &amp; 2\" B='x&#10;y&#x41;' C=\"tab\there\r\nline\">\n"
                            "  <Row N=\"1\"/><?pi x?>\n  <Row N=\"2\">Text &lt;3&gt; <![CDATA[<raw>]]></Row>\n"
                            "  <Empty></Empty><Deep><Deeper><Deepest/></Deeper></Deep>\n</Doc>\n";
    // The declaration, the comment and the instruction give no nodes, and neither does the white
    // space between elements. The CDATA section forms a text node of its own after "Text <3> ",
    // which keeps its trailing space.
    EXPECT_EQ(readBoth(utf8), q("1<Doc A=[1 & 2] B=[x\nyA] C=[tab here line]\n"
                                "2<Row N=[1]\n2</Row\n"
                                "2<Row N=[2]\n2 text [Text <3> ]\n2 text [<raw>]\n2</Row\n"
                                "2<Empty\n2</Empty\n2<Deep\n3<Deeper\n4<Deepest\n4</Deepest\n3</Deeper\n2</Deep\n"
                                "1</Doc\n"));

    // windows-1251 and UTF-16 read as the same text.
    const QString text = q("<?xml version=\"1.0\" encoding=\"%1\"?><Прайс Имя=\"Цена «Ё» №5\">Щебень</Прайс>");
    const QString expected = q("1<Прайс Имя=[Цена «Ё» №5]\n1 text [Щебень]\n1</Прайс\n");
    EXPECT_EQ(readBoth(Cp1251::fromUnicode(text.arg(q("windows-1251")))), expected);
    // FF FE is the little-endian UTF-16 byte order mark. The string's UTF-16 code units are
    // appended directly after it, two bytes each.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text16 = text.arg(q("UTF-16"));
    utf16.append(reinterpret_cast<const char *>(text16.utf16()), text16.size() * 2);
    EXPECT_EQ(readBoth(utf16), expected);
}

TEST_F(XmlReaders, ReadFilesLargerThanOnePieceWithTokensAcrossPieces)
{
    // Cyrillic in windows-1251 doubles in UTF-8, so pieces end inside tags, values and characters.
    QString text = q("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Doc>");
    // For the last row, i = 39999 gives Code 39999 and i * 0.5 = 19999.5, which the check below
    // looks for.
    for (int i = 0; i < 40000; ++i)
        text += q("<Row Code=\"%1\" Caption=\"Разработка грунта №%1 &amp; вывоз\"><Cost V=\"%2\"/></Row>\n").arg(i).arg(i * 0.5);
    // 3 << 20 is 3145728 copies of U+0416, one byte each in windows-1251. This single attribute
    // value is therefore longer than a piece, so it must be joined across several reads.
    text += q("<Long Value=\"") + QString(3 << 20, QChar(0x0416)) + q("\"/></Doc>");
    const QByteArray bytes = Cp1251::fromUnicode(text);
    ASSERT_GT(bytes.size(), 3 << 20);
    const QString nodes = readBoth(bytes);
    // The last row must come through with its entity resolved and its number formatted as written.
    EXPECT_TRUE(nodes.contains(q("2<Row Code=[39999] Caption=[Разработка грунта №39999 & вывоз]\n3<Cost V=[19999.5]\n")));
    EXPECT_TRUE(nodes.endsWith(q("2</Long\n1</Doc\n")));
}

TEST_F(XmlReaders, SkipElementPassesOverTheSubtree)
{
    // The first next() stops on Doc and the second on Skip. skipElement must then pass the nested
    // A and B and the text "text" and stop on Skip's end, so that name() is still "Skip" and the
    // following next() gives Keep.
    XmlFileReader reader(write("<Doc><Skip><A><B/></A>text</Skip><Keep/></Doc>"));
    ASSERT_EQ(reader.next(), XmlReader::Node::StartElement);
    ASSERT_EQ(reader.next(), XmlReader::Node::StartElement);
    reader.skipElement();
    EXPECT_EQ(reader.name(), "Skip");
    EXPECT_EQ(reader.next(), XmlReader::Node::StartElement);
    EXPECT_EQ(reader.name(), "Keep");
}

TEST_F(XmlReaders, BothReadersRefuseWhatIsNotWellFormedWithFileAndLine)
{
    const QByteArray longStart(200000, '\n');
    const QByteArray pieces(3 << 20, 'x'); // longer than the pieces a file is read in
    struct Case
    {
        QByteArray bytes;
        QString message; // after "<file> не является правильным XML-документом: "
    } cases[] = {
        // Names.
        {"<Doc>\n<A<B/></Doc>", q("недопустимый символ «<» в имени (строка 2)")},
        {"<Doc a<b=\"1\"/>", q("недопустимый символ «<» в имени (строка 1)")},
        {"<Doc><1A/></Doc>", q("имя «1A» начинается с недопустимого символа (строка 1)")},
        {"<Doc -a=\"1\"/>", q("имя «-a» начинается с недопустимого символа (строка 1)")},
        {"<Doc><Имя«/></Doc>", q("недопустимое имя «Имя«» (строка 1)")},
        {"<Doc><\xC2\xB7x/></Doc>", q("недопустимое имя «·x» (строка 1)")},
        // Attributes.
        {"<Doc a=\"1\"b=\"2\"/>", q("нет пробела между атрибутами (строка 1)")},
        {"<Doc A=\"1\" A=\"2\"/>", q("атрибут «A» повторяется (строка 1)")},
        // After more attributes than are compared one by one; names alike but for a letter.
        {"<Doc><E/><E Ab=\"1\" Bb=\"2\" Cb=\"3\" D=\"4\" E=\"5\" F=\"6\" G=\"7\" H=\"8\" I=\"9\" J=\"1\" K=\"1\" L=\"1\" "
         "M=\"1\" N=\"1\" O=\"1\" P=\"1\" Q=\"1\" Bb=\"0\"/></Doc>",
         q("атрибут «Bb» повторяется (строка 1)")},
        {"<Doc a=\"x<y\"/>", q("символ «<» в значении атрибута (строка 1)")},
        // Processing instructions and the declaration.
        {"<Doc>\n<? x?></Doc>", q("инструкция без имени (строка 2)")},
        {"<Doc><?pi?x?></Doc>", q("недопустимый символ в имени инструкции (строка 1)")},
        {"<?xml version=\"1.0\"?><?xml version=\"1.0\"?><Doc/>", q("объявление XML не в начале документа (строка 1)")},
        {"<?xml version=\"1.0\"?>\n<Doc>\n<?xml version=\"1.0\"?></Doc>", q("объявление XML не в начале документа (строка 3)")},
        {"\n<?xml version=\"1.0\"?><Doc/>", q("объявление XML не в начале документа (строка 2)")},
        {"<Doc><?XmL x?></Doc>", q("объявление XML не в начале документа (строка 1)")},
        // Comments, text and CDATA.
        {"<Doc><!-- a -- b --></Doc>", q("«--» внутри комментария (строка 1)")},
        {"<Doc><!-- a ---></Doc>", q("«--» внутри комментария (строка 1)")},
        {"<Doc>\n<!-- " + pieces, q("незакрытый комментарий (строка 2)")},
        {"<Doc>a]]>b</Doc>", q("«]]>» в тексте (строка 1)")},
        {"<Doc/><![CDATA[x]]>", q("текст вне корневого элемента (строка 1)")},
        {"<Doc/>text", q("текст вне корневого элемента (строка 1)")},
        // Document type declarations.
        {"<Doc><!DOCTYPE Doc></Doc>", q("объявление типа документа после начала корневого элемента (строка 1)")},
        {"<Doc/>\n<!DOCTYPE Doc>", q("объявление типа документа после начала корневого элемента (строка 2)")},
        {"<!DOCTYPE Doc><!DOCTYPE Doc><Doc/>", q("второе объявление типа документа (строка 1)")},
        // Structure.
        {"<Doc>\n<A>\n</B>\n</Doc>", q("закрывающий тег «B» не соответствует открывающему «A» (строка 3)")},
        {"<Doc>\n<A>\n", q("незакрытый элемент «A» (строка 3)")},
        {"<Doc/>\n<Doc/>", q("элемент после корневого элемента (строка 2)")},
        {"<Doc></Doc></Doc>", q("лишний закрывающий тег (строка 1)")},
        // Characters: a forbidden one is refused where it stands, also far into a long text or white space.
        {"<Doc>\xC3\x28</Doc>", q("неверная последовательность UTF-8 (строка 1)")},
        {QByteArray("<Doc>a\0b</Doc>", 14), q("недопустимый символ U+0000 (строка 1)")},
        {"<Doc>\n" + pieces + QByteArray(1, '\0') + "</Doc>", q("недопустимый символ U+0000 (строка 2)")},
        {QByteArray(3 << 20, ' ') + "\n" + QByteArray(1, '\0'), q("недопустимый символ U+0000 (строка 2)")},
        {longStart + "<Doc>&bogus;</Doc>", q("ссылка на неизвестную сущность или недопустимый символ (строка 200001)")},
    };
    // Every case goes through both readers, and the expected message starts with the quoted path
    // of that case's own file. The first 60 bytes of the input are printed on failure to show
    // which case broke.
    for (const Case &c : cases) {
        const QString file = write(c.bytes);
        const QString expected = q("«") + file + q("» не является правильным XML-документом: ") + c.message;
        EXPECT_EQ(errorOf([&] {
                      XmlFileReader reader(file);
                      nodesOf(reader);
                  }),
                  expected)
            << c.bytes.left(60).constData();
        // A fresh XmlDocument loads the same file and must fail with exactly the same text as the
        // streaming reader.
        EXPECT_EQ(errorOf([&] { XmlDocument().loadFromFile(file); }), expected) << c.bytes.left(60).constData();
    }
    // The same rules in windows-1251, where every byte is a character.
    const QString cp1251 = write("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Doc>\n<\xC8\xEC\xFF\xAB/></Doc>");
    EXPECT_EQ(errorOf([&] { XmlFileReader reader(cp1251); nodesOf(reader); }),
              q("«") + cp1251 + q("» не является правильным XML-документом: недопустимое имя «Имя«» (строка 2)"));

    // What the rules allow reads on: names beyond ASCII, single dashes, "]]" and a declaration after
    // a byte order mark, instructions with targets.
    EXPECT_EQ(readBoth("\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE Doc><?pi x?><Doc Имя=\"a]]b\"><!-- a - b -->"
                       "<?xml-stylesheet href=\"x\"?><_é.1-x>]]</_é.1-x><a:b/></Doc>"),
              q("1<Doc Имя=[a]]b]\n2<_é.1-x\n2 text []]]\n2</_é.1-x\n2<a:b\n2</a:b\n1</Doc\n"));

    // A document with only a declaration fails with a message of its own, without the "not
    // well-formed" wording.
    const QString empty = write("<?xml version=\"1.0\"?>\n");
    EXPECT_EQ(errorOf([&] { XmlFileReader reader(empty); nodesOf(reader); }), q("«") + empty + q("» не содержит корневого элемента"));
    // An internal subset declaring an entity is refused, with a message that mentions DTD.
    const QString entities = write("<!DOCTYPE d [<!ENTITY e \"x\">]><d>&e;</d>");
    EXPECT_TRUE(errorOf([&] { XmlFileReader reader(entities); nodesOf(reader); }).contains(q("DTD")));
    // A missing file is reported by the constructor alone, before any next().
    EXPECT_EQ(errorOf([&] { XmlFileReader reader(dir.filePath(q("missing.xml"))); }),
              q("Файл %1 не найден").arg(dir.filePath(q("missing.xml"))));
    // An unknown encoding in the declaration is likewise refused when the reader is constructed.
    const QString strange = write("<?xml version=\"1.0\" encoding=\"x-no-such\"?><d/>");
    EXPECT_EQ(errorOf([&] { XmlFileReader reader(strange); }),
              q("Файл «%1» записан в неподдерживаемой кодировке x-no-such").arg(strange));
}

} // namespace

// 200000 attributes, with one repeat placed last, are far more than can be compared one by one.
// The repeat of A100000 is detected only after all earlier names have been seen.
TEST_F(XmlReaders, ManyAttributesAreCheckedForRepeatsInLinearTime)
{
    QByteArray tag = "<Doc";
    for (int i = 0; i < 200000; ++i)
        tag += " A" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    const QString many = write(tag + "/>");
    XmlFileReader reader(many);
    ASSERT_EQ(reader.next(), XmlReader::Node::StartElement);
    EXPECT_EQ(reader.attributeCount(), 200000);
    EXPECT_EQ(reader.attribute("A199999"), q("199999"));
    // The same tag with a second A100000 appended at its end must be refused with the repeated
    // name.
    const QString repeated = write(tag + " A100000=\"x\"/>");
    EXPECT_EQ(errorOf([&] { XmlFileReader(repeated).readToEnd(); }),
              q("«") + repeated + q("» не является правильным XML-документом: атрибут «A100000» повторяется (строка 1)"));
}

// For each attribute, attributeBytes returns true when the bytes it hands back decode on their own
// to the value, and it sets the encoding they are in. The file reader gives false for Note, whose
// value needs &amp; resolved, and for Tab, whose tab becomes a space. The tree holds values
// already resolved, so its reader gives true for all five attributes, in UTF-8.
TEST_F(XmlReaders, AttributeBytesMakeTheValueAlone)
{
    // Bytes that decode to the value are handed over; values that need references resolved or white
    // space normalised are not.
    const QString text = q("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Doc>"
                           "<Row Code=\"12\" Units=\"м3\" Note=\"a &amp; b\" Tab=\"x\ty\" Empty=\"\"/></Doc>");
    const QString file = write(Cp1251::fromUnicode(text));
    XmlDocument tree;
    tree.loadFromFile(file);
    XmlFileReader fromFile(file);
    XmlNodeReader fromTree(tree.documentElement(), file);
    const struct
    {
        XmlReader *reader;
        XmlEncoding encoding;
        std::vector<bool> raw;
    } cases[] = {{&fromFile, XmlEncoding::Windows1251, {true, true, false, false, true}},
                 {&fromTree, XmlEncoding::Utf8, {true, true, true, true, true}}};
    for (const auto &c : cases) {
        XmlReader &reader = *c.reader;
        // The empty loop moves each reader on until it stands on the Row start element.
        while (reader.next() != XmlReader::Node::StartElement || reader.nameText() != q("Row")) {
        }
        ASSERT_EQ(reader.attributeCount(), 5);
        for (int i = 0; i < reader.attributeCount(); ++i) {
            std::string_view bytes;
            XmlEncoding encoding = XmlEncoding::Utf8;
            // When false is expected, the bytes are not examined.
            ASSERT_EQ(reader.attributeBytes(i, bytes, encoding), c.raw[std::size_t(i)]) << i;
            if (!c.raw[std::size_t(i)])
                continue;
            EXPECT_EQ(encoding, c.encoding);
            const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
            // Decoding the returned bytes with the reported encoding must give exactly the value
            // the reader reports.
            EXPECT_EQ(encoding == XmlEncoding::Windows1251 ? Cp1251::toUnicode(view) : QString::fromUtf8(view),
                      reader.attributeValue(i))
                << i;
        }
    }
}
