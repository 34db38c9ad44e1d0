#include "AnsiCodec.h"
#include "TestSupport.h"
#include "XmlDocument.h"
#include "XmlFileReader.h"
#include "XmlNodeReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString q(const char *utf8) { return QString::fromUtf8(utf8); }

// Every node a reader gives, one per line, with the element level.
QString nodesOf(XmlReader &reader)
{
    QString out;
    for (;;) {
        switch (reader.next()) {
        case XmlReader::Node::StartElement:
            out += QStringLiteral("%1<%2").arg(reader.depth()).arg(reader.nameText());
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
        const QString file = dir.filePath(QStringLiteral("doc%1.xml").arg(++count));
        writeFile(file, bytes);
        return file;
    }
    // The nodes as the file reader gives them, checked against the reader of the loaded tree.
    QString readBoth(const QByteArray &bytes)
    {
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
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n"
                            "<Doc A=\"1 &amp; 2\" B='x&#10;y&#x41;' C=\"tab\there\r\nline\">\n"
                            "  <Row N=\"1\"/><?pi x?>\n  <Row N=\"2\">Text &lt;3&gt; <![CDATA[<raw>]]></Row>\n"
                            "  <Empty></Empty><Deep><Deeper><Deepest/></Deeper></Deep>\n</Doc>\n";
    EXPECT_EQ(readBoth(utf8), q("1<Doc A=[1 & 2] B=[x\nyA] C=[tab here line]\n"
                                "2<Row N=[1]\n2</Row\n"
                                "2<Row N=[2]\n2 text [Text <3> ]\n2 text [<raw>]\n2</Row\n"
                                "2<Empty\n2</Empty\n2<Deep\n3<Deeper\n4<Deepest\n4</Deepest\n3</Deeper\n2</Deep\n"
                                "1</Doc\n"));

    // windows-1251 and UTF-16 read as the same text.
    const QString text = q("<?xml version=\"1.0\" encoding=\"%1\"?><Прайс Имя=\"Цена «Ё» №5\">Щебень</Прайс>");
    const QString expected = q("1<Прайс Имя=[Цена «Ё» №5]\n1 text [Щебень]\n1</Прайс\n");
    EXPECT_EQ(readBoth(Cp1251::fromUnicode(text.arg(q("windows-1251")))), expected);
    QByteArray utf16("\xFF\xFE", 2);
    const QString text16 = text.arg(q("UTF-16"));
    utf16.append(reinterpret_cast<const char *>(text16.utf16()), text16.size() * 2);
    EXPECT_EQ(readBoth(utf16), expected);
}

TEST_F(XmlReaders, ReadFilesLargerThanOnePieceWithTokensAcrossPieces)
{
    // Cyrillic in windows-1251 doubles in UTF-8, so pieces end inside tags, values and characters.
    QString text = q("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Doc>");
    for (int i = 0; i < 40000; ++i)
        text += q("<Row Code=\"%1\" Caption=\"Разработка грунта №%1 &amp; вывоз\"><Cost V=\"%2\"/></Row>\n").arg(i).arg(i * 0.5);
    text += q("<Long Value=\"") + QString(3 << 20, QChar(0x0416)) + q("\"/></Doc>");
    const QByteArray bytes = Cp1251::fromUnicode(text);
    ASSERT_GT(bytes.size(), 3 << 20);
    const QString nodes = readBoth(bytes);
    EXPECT_TRUE(nodes.contains(q("2<Row Code=[39999] Caption=[Разработка грунта №39999 & вывоз]\n3<Cost V=[19999.5]\n")));
    EXPECT_TRUE(nodes.endsWith(q("2</Long\n1</Doc\n")));
}

TEST_F(XmlReaders, SkipElementPassesOverTheSubtree)
{
    XmlFileReader reader(write("<Doc><Skip><A><B/></A>text</Skip><Keep/></Doc>"));
    ASSERT_EQ(reader.next(), XmlReader::Node::StartElement);
    ASSERT_EQ(reader.next(), XmlReader::Node::StartElement);
    reader.skipElement();
    EXPECT_EQ(reader.name(), "Skip");
    EXPECT_EQ(reader.next(), XmlReader::Node::StartElement);
    EXPECT_EQ(reader.name(), "Keep");
}

TEST_F(XmlReaders, FileReaderRefusesWhatIsNotWellFormedWithFileAndLine)
{
    const QString longStart = QString(200000, QLatin1Char('\n'));
    struct Case
    {
        QByteArray bytes;
        QString message; // after "<file> не является правильным XML-документом: "
    } cases[] = {
        {"<Doc>\n<A>\n</B>\n</Doc>", q("закрывающий тег «B» не соответствует открывающему «A» (строка 3)")},
        {"<Doc>\n<A>\n", q("незакрытый элемент «A» (строка 3)")},
        {"<Doc/>\n<Doc/>", q("элемент после корневого элемента (строка 2)")},
        {"<Doc/>text", q("текст вне корневого элемента (строка 1)")},
        {"<Doc></Doc></Doc>", q("лишний закрывающий тег (строка 1)")},
        {"<Doc A=\"1\" A=\"2\"/>", q("атрибут «A» повторяется (строка 1)")},
        // After more attributes than the scanner first keeps room for; names alike but for a letter.
        {"<Doc><E/><E Ab=\"1\" Bb=\"2\" Cb=\"3\" D=\"4\" E=\"5\" F=\"6\" G=\"7\" H=\"8\" I=\"9\" Bb=\"0\"/></Doc>",
         q("атрибут «Bb» повторяется (строка 1)")},
        {"<Doc>\xC3\x28</Doc>", q("неверная последовательность UTF-8 (строка 1)")},
        {(longStart + q("<Doc>&bogus;</Doc>")).toUtf8(),
         q("ссылка на неизвестную сущность или недопустимый символ (строка 200001)")},
    };
    for (const Case &c : cases) {
        const QString file = write(c.bytes);
        EXPECT_EQ(errorOf([&] {
                      XmlFileReader reader(file);
                      nodesOf(reader);
                  }),
                  q("«") + file + q("» не является правильным XML-документом: ") + c.message)
            << c.bytes.left(60).constData();
    }

    const QString empty = write("<?xml version=\"1.0\"?>\n");
    EXPECT_EQ(errorOf([&] { XmlFileReader reader(empty); nodesOf(reader); }), q("«") + empty + q("» не содержит корневого элемента"));
    const QString entities = write("<!DOCTYPE d [<!ENTITY e \"x\">]><d>&e;</d>");
    EXPECT_TRUE(errorOf([&] { XmlFileReader reader(entities); nodesOf(reader); }).contains(q("DTD")));
    EXPECT_EQ(errorOf([&] { XmlFileReader reader(dir.filePath(q("missing.xml"))); }),
              q("Файл %1 не найден").arg(dir.filePath(q("missing.xml"))));
    const QString strange = write("<?xml version=\"1.0\" encoding=\"x-no-such\"?><d/>");
    EXPECT_EQ(errorOf([&] { XmlFileReader reader(strange); }),
              q("Файл «%1» записан в неподдерживаемой кодировке x-no-such").arg(strange));
}

} // namespace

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
        while (reader.next() != XmlReader::Node::StartElement || reader.nameText() != q("Row")) {
        }
        ASSERT_EQ(reader.attributeCount(), 5);
        for (int i = 0; i < reader.attributeCount(); ++i) {
            std::string_view bytes;
            XmlEncoding encoding = XmlEncoding::Utf8;
            ASSERT_EQ(reader.attributeBytes(i, bytes, encoding), c.raw[std::size_t(i)]) << i;
            if (!c.raw[std::size_t(i)])
                continue;
            EXPECT_EQ(encoding, c.encoding);
            const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
            EXPECT_EQ(encoding == XmlEncoding::Windows1251 ? Cp1251::toUnicode(view) : QString::fromUtf8(view),
                      reader.attributeValue(i))
                << i;
        }
    }
}
