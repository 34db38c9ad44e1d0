/*
 * Tests reading and writing TQv_Document. The checks cover round trips of each document kind,
 * agreement between reading a file and reading a parsed tree, and the normalising of repeated
 * values as SetAttribute and SetCount do it. They also cover file-and-line error messages, type
 * checks when appending, and the streaming writer matching the tree writer. Reading reports
 * progress through PriceBaseSettings::Progress, installed for a scope by ScopedPriceBaseSettings,
 * and can be stopped through the StopReading flag. The reader clears that flag after a read it
 * finishes. largeMaterialsFile and documentState let the tests compare a document before and after
 * a read that was refused part way through.
 */
#include "TestSupport.h"
#include "PriceBaseTestSupport.h"

#include "AnsiCodec.h"
#include "XmlFileReader.h"
#include "XmlNodeCounter.h"

#include <QDir>
#include <functional>
#include <QTemporaryDir>

namespace {

// ASSERT_TRUE in a void helper only returns from the helper. The test goes on and fails later,
// when the file turns out to be missing.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// QTemporaryDir removes its directory when destroyed, so every path handed out lives only as long
// as this object.
struct TempFiles
{
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

} // namespace

// A new document is a price list with five attributes, and its zone container has no name.
// SetDocumentType latches: once the type is set, a later call to it changes nothing and keeps the
// attributes. SetNewDocumentType overrides the latch, clears the attributes and sets DocumentType
// to the new kind's GUID.
TEST(PriceBaseDocument, NewDocumentAndTypeLatch)
{
    TQv_Document doc;
    EXPECT_EQ(doc.Name(), u"Document"_s);
    EXPECT_EQ(doc.GetDocumentType(), xdtQvPrice);
    EXPECT_EQ(doc.AttributeCount(), 5);
    EXPECT_EQ(doc.Chapters()->Name(), u"Folder"_s);
    EXPECT_EQ(doc.Mechanics()->Name(), u"Mechanics"_s);
    EXPECT_TRUE(doc.Zones()->Name().isEmpty());
    EXPECT_EQ(doc.NameDelimiter(), QLatin1Char('-'));
    EXPECT_TRUE(doc.DataIsEmpty());
    doc.SetDocumentType(xdtQvPrice);
    doc.SetAttribute(PriceDocumentAttr::Comment, Variant(u"c"));
    doc.SetDocumentType(xdtIndex);
    EXPECT_EQ(doc.GetDocumentType(), xdtQvPrice);
    EXPECT_EQ(doc.GetAttribute(PriceDocumentAttr::Comment), Variant(u"c"));
    doc.SetNewDocumentType(xdtIndex);
    EXPECT_EQ(doc.GetDocumentType(), xdtIndex);
    EXPECT_EQ(doc.GetAttribute(PriceDocumentAttr::Comment), Variant());
    EXPECT_EQ(text(doc.GetAttribute(PriceDocumentAttr::DocumentType)), IndexDescriptor().DocTypeGUID);

    TQv_Document data;
    // The base-data type is set before the document type, and the Type and TypeName attributes
    // follow from it. bdtRows has no TypeName.
    data.SetBaseDataType(bdtMaterial);
    data.SetDocumentType(xdtBaseData);
    EXPECT_EQ(text(data.GetAttribute(BaseDocumentAttr::Type)), u"Materials"_s);
    EXPECT_EQ(text(data.GetAttribute(BaseDocumentAttr::TypeName)), u"СЦМ"_s);
    data.SetBaseDataType(bdtRows);
    EXPECT_EQ(data.GetAttribute(BaseDocumentAttr::TypeName), Variant());
    data.SetAttribute(BaseDocumentAttr::Comment, Variant(u"keep"));
    data.Chapters()->AddItem(std::make_unique<TQv_Element>(&data, nullptr));
    EXPECT_FALSE(data.DataIsEmpty());
    // Clear empties the containers but keeps the attributes.
    data.Clear();
    EXPECT_TRUE(data.DataIsEmpty());
    EXPECT_EQ(data.GetAttribute(BaseDocumentAttr::Comment), Variant(u"keep"));
}

// Each kind is read, written, read again and written again. The two written files must match apart
// from GUIDs, and the first must start with the windows-1251 declaration.
TEST(PriceBaseDocument, EveryKindRoundTrips)
{
    TempFiles files;
    for (const char *name : {"rates.xml", "price.xml", "index.xml", "machines.xml"}) {
        SCOPED_TRACE(name);
        TQv_Document first;
        first.ReadFromXML(pricebaseData(name), false, false, false, false);
        EXPECT_EQ(first.XMLFileName(), pricebaseData(name));
        first.WriteToXML(files.path("1.xml"), false, false);
        TQv_Document second;
        second.ReadFromXML(files.path("1.xml"), false, false, false, false);
        second.WriteToXML(files.path("2.xml"), false, false);
        const QByteArray written = readAll(files.path("1.xml"));
        EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
        EXPECT_EQ(withoutGuids(written), withoutGuids(readAll(files.path("2.xml"))));
    }
}

TEST(PriceBaseDocument, FileAndTreeAreReadAlike)
{
    // "Folder" inside a price-list line names two internal containers: both are read from it.
    TempFiles files;
    writeBytes(files.path("shared.xml"),
               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Document DocumentType=\"" + priceGuid.toLatin1()
                   + "\"><Machines><Elem Code=\"1\" PriceCE=\"2\"><!-- a note --><Folder Caption=\"f\">text"
                     "<Elem Code=\"2\"/></Folder><Mass Value=\"3\"/></Elem></Machines></Document>");
    // Every file is read twice with code checking on: once from disk and once from an XmlDocument
    // parsed beforehand. Both paths must give the same row count and the same written bytes. The
    // shared.xml file adds a comment node and text inside a Folder.
    for (const QString &file : {pricebaseData("rates.xml"), pricebaseData("price.xml"), pricebaseData("index.xml"),
                                pricebaseData("materials-zones.xml"), files.path("shared.xml")}) {
        SCOPED_TRACE(file.toStdString());
        TQv_Document fromFile;
        fromFile.ReadFromXML(file, false, true, false, false);
        XmlDocument xml;
        xml.loadFromFile(file);
        TQv_Document fromTree;
        fromTree.ReadFromXmlDocument(xml, file, false, true, false, false);
        EXPECT_EQ(fromFile.XMLRowCount(), fromTree.XMLRowCount());
        EXPECT_GT(fromFile.XMLRowCount(), 1);
        EXPECT_EQ(withoutGuids(fromFile.WriteToBytes(false, true)), withoutGuids(fromTree.WriteToBytes(false, true)));
    }
    // The file is read again without code checking, to look at how the line's nested Folder was
    // split.
    TQv_Document price;
    price.ReadFromXML(files.path("shared.xml"), false, false, false, false);
    const TQV_Item *line = price.Machines()->GetItem(0);
    ASSERT_NE(line->GetInternalContainer(cntChapter), nullptr);
    ASSERT_NE(line->GetInternalContainer(cntChapters), nullptr);
    EXPECT_EQ(line->GetInternalContainer(cntChapter)->AttributeText(0), u"f"_s);
    EXPECT_EQ(line->GetInternalContainer(cntChapters)->ItemsCount(), 1);
    EXPECT_EQ(line->GetInternalPropertyValue(ipMass, 0), Variant(u"3"));
}

// rates.xml holds a title with characters outside windows-1251, two zones, one bulletin resource
// and a shared title. Its first row carries costs, mass and outlays with options. OutlayExists
// matches a code only together with its kind, so ekUnknow finds nothing. EnumOutlayNumbers looks
// only in the containers it is given.
TEST(PriceBaseDocument, ReadingKeepsValuesZonesOutlaysAndForeignCharacters)
{
    TempFiles files;
    TQv_Document doc;
    doc.ReadFromXML(pricebaseData("rates.xml"), false, false, false, false);
    EXPECT_EQ(doc.GetDocumentType(), xdtBaseData);
    EXPECT_EQ(doc.BaseDataType(), bdtERs);
    EXPECT_EQ(text(doc.GetAttribute(BaseDocumentAttr::Title)), u"Сборник 1 \u2116 \u4E00"_s);
    EXPECT_EQ(doc.Zones()->ItemsCount(), 2);
    EXPECT_EQ(doc.ResourceBulletin()->ItemsCount(), 1);
    auto *shared = doc.Chapters()->GetItem(0)->asContainer()->GetItem(0)->asChapter();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->ChapterType(), ctSharedTitle);
    auto *row = shared->GetItem(0)->asElement();
    EXPECT_EQ(row->GetInternalCostValue(cstPZ, 1), Variant(130.25));
    EXPECT_EQ(text(row->GetInternalPropertyValue(ipMass, 0)), u"2"_s);
    TQV_ItemContainer *workers = row->GetInternalContainer(cntWorkerList);
    auto *outlay = workers->GetItem(0)->asOutlay();
    EXPECT_TRUE(outlay->Options().test(ovProject));
    EXPECT_TRUE(outlay->Options().test(ovNotCount));
    EXPECT_EQ(text(outlay->GetInternalItem(1)->GetAttribute(BaseElementAttr::Number)), u"1"_s);
    EXPECT_TRUE(outlay->GetInternalItem(1)->asElement()->Unused());
    auto *material = row->GetInternalContainer(cntMaterialList)->GetItem(0)->asOutlay();
    EXPECT_TRUE(material->Options().test(ovProject));
    EXPECT_TRUE(material->Options().test(ovExcludeFromQty));
    EXPECT_TRUE(row->OutlayExists(u"101-0001"_s, ekMaterial));
    EXPECT_FALSE(row->OutlayExists(u"101-0001"_s, ekUnknow));
    EXPECT_EQ(row->EnumOutlayNumbers(TQv_Container_Set{cntMaterialList}).size(), 1u);
    EXPECT_TRUE(row->EnumOutlayNumbers(TQv_Container_Set{cntNoteList}).empty());

    doc.WriteToXML(files.path("out.xml"), false, false);
    const QByteArray bytes = readAll(files.path("out.xml"));
    EXPECT_TRUE(bytes.contains("&#19968;")); // U+4E00 has no windows-1251 code
    EXPECT_TRUE(bytes.contains("<Zones><Zone Number=\"1\""));
    // The outlay options are written as names, and the count keeps its three zone values with
    // commas.
    EXPECT_TRUE(bytes.contains("<Outlay Options=\"Project NotCount\"><Count Value=\"0 1,5 1,6\"/>"));
    // The material outlay's ovExcludeFromQty option is written under the name Reserved1.
    EXPECT_TRUE(bytes.contains("<Outlay Options=\"Project Reserved1\">"));
    EXPECT_FALSE(bytes.contains("MeasureUnits"));
}

TEST(PriceBaseDocument, RepeatedValuesAreStoredAsSetAttributeStoresThem)
{
    // Values met again are shared and normalised once: every item must still hold what SetAttribute
    // makes of the value. Line breaks and references make the reader decode a value before it is
    // looked up, and normalising then changes it.
    const QByteArray values[] = {"  a  b ", "\xEC\x33", "-", "x\xA0y", "1\xAD" "2", "\xCF", "\n\n\xD2\xC5\n\n", " &#1040;  b "};
    // Each value is written three times, under three codes, so the reader meets every value again
    // after its first time.
    QByteArray body = "<Machines>";
    for (int round = 0; round < 3; ++round)
        for (const QByteArray &value : values)
            body += "<Elem Code=\"" + QByteArray::number(round) + "\" Units=\"" + value + "\"/>";
    body += "</Machines>";
    TempFiles files;
    writeBytes(files.path("repeated.xml"), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Document DocumentType=\""
                                               + priceGuid.toLatin1() + "\">" + body + "</Document>");
    TQv_Document doc;
    doc.ReadFromXML(files.path("repeated.xml"), false, false, false, false);
    TQv_Element expected(&doc, nullptr);
    const int elements = 3 * int(std::size(values));
    ASSERT_EQ(doc.Machines()->ItemsCount(), elements);
    for (int i = 0; i < elements; ++i) {
        const QByteArray &value = values[std::size_t(i) % std::size(values)];
        // The expected text is the bytes decoded from windows-1251, with line breaks turned into
        // spaces as XML attribute reading does, and the one character reference decoded by hand.
        // SetAttribute then normalises that text.
        QString text = Cp1251::toUnicode(value).replace(u'\n', u' ');
        text.replace(u"&#1040;"_s, u"\u0410"_s);
        expected.SetAttribute(PriceElementAttr::Units, Variant::ansiText(text));
        EXPECT_EQ(doc.Machines()->GetItem(i)->GetAttribute(PriceElementAttr::Units),
                  expected.GetAttribute(PriceElementAttr::Units)) << i;
    }
}

TEST(PriceBaseDocument, RepeatedCountsAreStoredAsSetCountStoresThem)
{
    // Counts are shared too; a "П" in one still marks its outlay as project.
    const QByteArray values[] = {"1,5", " \xCF", "\xEF", "2\xA0", "\xCF", ""};
    // Each count value appears in three rows, so shared counts are met again. The empty value is
    // included.
    QByteArray rows;
    for (int round = 0; round < 3; ++round)
        for (const QByteArray &value : values)
            rows += "<Row Number=\"" + QByteArray::number(round) + "\"><MaterialList><Outlay><Count Value=\"" + value
                + "\"/></Outlay></MaterialList></Row>";
    TempFiles files;
    writeBytes(files.path("counts.xml"), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Document DocumentType=\""
                                             "{F8DBBC3C-E193-4E5A-B899-950F89F2C986}\" Type=\"ERs\"><Chapters>"
                                             + rows + "</Chapters></Document>");
    TQv_Document doc;
    doc.ReadFromXML(files.path("counts.xml"), false, false, false, false);
    const int outlays = 3 * int(std::size(values));
    ASSERT_EQ(doc.Chapters()->ItemsCount(), outlays);
    for (int i = 0; i < outlays; ++i) {
        TQv_Outlay expected(&doc, nullptr);
        // A fresh outlay per row, so the project option set by one expected count cannot leak into
        // the next.
        expected.SetCount(Variant::ansiText(Cp1251::toUnicode(values[std::size_t(i) % std::size(values)])));
        const TQV_Item *row = doc.Chapters()->GetItem(i);
        const TQv_Outlay *outlay = row->GetInternalContainer(cntMaterialList)->GetItem(0)->asOutlay();
        EXPECT_EQ(outlay->GetCount(), expected.GetCount()) << i;
        EXPECT_EQ(outlay->Options().test(ovProject), expected.Options().test(ovProject)) << i;
    }
}

TEST(PriceBaseDocument, BadFilesGiveTheirMessages)
{
    TempFiles files;
    struct Case { const char *name; QByteArray content; QString message; };
    const QString base = u"{F8DBBC3C-E193-4E5A-B899-950F89F2C986}"_s;
    // Messages ending in a line break get the file's path appended, and the loop checks for that.
    // The DTD case has no fixed message: it must name the file and mention DTD. NoteList at the
    // top of a data document and Folder at the top of a price list are both unknown tags.
    const Case cases[] = {
        {"noxml.xml", "not xml at all", u"Содержание файла не распознано \n"_s},
        {"truncated.xml", "<Document DocumentType=\"x\"><Chapters>", u"Содержание файла не распознано \n"_s},
        {"cut.xml", "<Document DocumentType=\"" + base.toLatin1() + "\" Type=\"ERs\"><Chapters><Row Number=\"1\"/><Row",
         u"Содержание файла не распознано \n"_s},
        {"notype.xml", "<Document/>", u"Содержание файла не распознано \n"_s},
        {"unknown.xml", "<Document DocumentType=\"{0}\"/>", u"Неизвестный тип документа XML \n"_s},
        {"tag.xml", "<Document DocumentType=\"" + base.toLatin1() + "\" Type=\"ERs\"><NoteList/></Document>",
         u"Неизвестный тэг NoteList (строка 1)\n"_s},
        {"folder.xml", "<Document DocumentType=\"{2B0470FD-477C-4359-9F34-EEBE36B7D348}\"><Folder/></Document>",
         u"Неизвестный тэг Folder (строка 1)\n"_s},
        {"entities.xml", "<!DOCTYPE d [<!ENTITY a \"b\">]><Document DocumentType=\"x\"/>", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(files.path(c.name), c.content);
        TQv_Document doc;
        const QString message = errorOf([&] { doc.ReadFromXML(files.path(c.name), false, true, false, false); });
        EXPECT_TRUE(doc.DataIsEmpty()); // a file that is no XML is refused before anything is read
        if (c.message.isEmpty())
            EXPECT_TRUE(message.contains(files.path(c.name)) && message.contains(u"DTD"_s)) << message.toStdString();
        else if (c.message.endsWith(QLatin1Char('\n')))
            EXPECT_EQ(message, c.message + files.path(c.name));
        else
            EXPECT_EQ(message, c.message);
    }
    // A missing file gives its own message, with the path inside it rather than appended.
    TQv_Document doc;
    EXPECT_EQ(errorOf([&] { doc.ReadFromXML(files.path("missing.xml"), false, false, false, false); }),
              u"Файл «%1» не найден"_s.arg(files.path("missing.xml")));
}

TEST(PriceBaseDocument, RefusalsOfWhatAFileHoldsNameTheFileAndTheLine)
{
    TempFiles files;
    const QByteArray rates = "<Document DocumentType=\"{F8DBBC3C-E193-4E5A-B899-950F89F2C986}\" Type=\"ERs\">\n";
    QByteArray deep = rates + "<Chapters>\n";
    for (int i = 0; i < 300; ++i)
        deep += "<Chapter Caption=\"x\">";
    for (int i = 0; i < 300; ++i)
        deep += "</Chapter>";
    deep += "</Chapters></Document>";
    writeBytes(files.path("tag.xml"), rates + "<Chapters/>\n\n<NoteList/>\n</Document>");
    writeBytes(files.path("deep.xml"), deep);
    struct Case { const char *name; std::function<void(TQv_Document &)> read; QString message; };
    const Case cases[] = {
        {"tag.xml", [&](TQv_Document &d) { d.ReadFromXML(files.path("tag.xml"), false, false, false, false); },
         u"Неизвестный тэг NoteList (строка 4)\n"_s + files.path("tag.xml")},
        {"deep.xml", [&](TQv_Document &d) { d.ReadFromXML(files.path("deep.xml"), false, false, false, false); },
         u"Вложенность элементов превышает 256 уровней: Chapter (строка 3)\n"_s + files.path("deep.xml")},
        {"append", [&](TQv_Document &d) {
             d.ReadFromXML(pricebaseData("price.xml"), false, false, false, false);
             d.ReadFromXML(pricebaseData("machines.xml"), true, false, false, false);
         }, u"Несовместимые типы документов (строка 2)\n"_s + pricebaseData("machines.xml")},
        {"bulletin", [&](TQv_Document &d) { d.ReadResourceBulletin(pricebaseData("price.xml")); },
         u"Несовместимый тип документа (строка 2)\n"_s + pricebaseData("price.xml")},
    };
    for (const Case &c : cases) {
        TQv_Document doc;
        EXPECT_EQ(errorOf([&] { c.read(doc); }), c.message) << c.name;
    }
}

// Appending checks the document type first. An appended file leaves the zones as they were, clears
// the Comment attribute and keeps Type.
TEST(PriceBaseDocument, AppendingChecksTypesAndKeepsLaidOutAttributes)
{
    TempFiles files;
    TQv_Document price;
    price.ReadFromXML(pricebaseData("price.xml"), false, false, false, false);
    EXPECT_TRUE(errorOf([&] { price.ReadFromXML(pricebaseData("machines.xml"), true, false, false, false); })
                    .startsWith(u"Несовместимые типы документов"_s));

    TQv_Document machines;
    machines.ReadFromXML(pricebaseData("machines.xml"), false, false, false, false);
    EXPECT_EQ(text(machines.GetAttribute(BaseDocumentAttr::Comment)), u"Машины"_s);
    machines.Zones()->NewDetail(u"z"_s);
    machines.ReadFromXML(pricebaseData("machines.xml"), true, false, false, false);
    EXPECT_EQ(machines.Chapters()->ItemsCount(), 2);
    EXPECT_EQ(machines.Zones()->ItemsCount(), 1); // appended files leave the zones as they were
    EXPECT_EQ(machines.GetAttribute(BaseDocumentAttr::Comment), Variant());
    EXPECT_EQ(text(machines.GetAttribute(BaseDocumentAttr::Type)), u"Machines"_s);

    // With code checking and folder synchronisation the same file merges into one chapter and row.
    TQv_Document merged;
    // PrepareCodeList must come before reads with code checking, and FreeCodeList after them. With
    // checking and folder synchronisation on, the repeated file merges into one chapter holding
    // one row.
    merged.PrepareCodeList();
    merged.ReadFromXML(pricebaseData("machines.xml"), false, true, true, false);
    merged.ReadFromXML(pricebaseData("machines.xml"), true, true, true, false);
    merged.FreeCodeList();
    ASSERT_EQ(merged.Chapters()->ItemsCount(), 1);
    EXPECT_EQ(merged.Chapters()->GetItem(0)->asContainer()->ItemsCount(), 1);

    // A data document with no Type is refused with the unknown-type message plus the path.
    writeBytes(files.path("notype.xml"), "<Document DocumentType=\"{F8DBBC3C-E193-4E5A-B899-950F89F2C986}\"/>");
    EXPECT_EQ(errorOf([&] { merged.ReadFromXML(files.path("notype.xml"), true, false, false, false); }),
              u"Неизвестный тип документа \n"_s + files.path("notype.xml"));
    EXPECT_TRUE(errorOf([&] { merged.ReadResourceBulletin(pricebaseData("price.xml")); }).startsWith(u"Несовместимый тип документа"_s));
    TQv_Document bulletin;
    // ReadResourceBulletin fills only the resource bulletin and leaves the chapters empty.
    bulletin.ReadResourceBulletin(pricebaseData("rates.xml"));
    EXPECT_EQ(bulletin.ResourceBulletin()->ItemsCount(), 1);
    EXPECT_EQ(bulletin.Chapters()->ItemsCount(), 0);
}

TEST(PriceBaseDocument, RefusedAppendLeavesTheDocumentAsItWas)
{
    // The appended file's type is checked before the document is laid out for it; price-base data of
    // another base-data type is refused, naming both files.
    struct Case
    {
        const char *document;
        const char *appended;
        QString message;
    };
    // The first two cases mix a price list with data. The last two mix data of different base
    // types, and the message names both files and both types.
    const Case cases[] = {
        {"price.xml", "machines.xml", u"Несовместимые типы документов (строка 2)\n%1"_s.arg(pricebaseData("machines.xml"))},
        {"machines.xml", "price.xml", u"Несовместимые типы документов (строка 2)\n%1"_s.arg(pricebaseData("price.xml"))},
        {"machines.xml", "materials-zones.xml",
         u"Несовместимые типы документов: в %1 данные типа Machines, а в %2 - типа Materials"_s.arg(
             pricebaseData("machines.xml"), pricebaseData("materials-zones.xml"))},
        {"materials-zones.xml", "machines.xml",
         u"Несовместимые типы документов: в %1 данные типа Materials, а в %2 - типа Machines"_s.arg(
             pricebaseData("materials-zones.xml"), pricebaseData("machines.xml"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.document) + " + " + c.appended);
        TQv_Document doc;
        doc.ReadFromXML(pricebaseData(c.document), false, false, false, false);
        const TQv_XMLDocumentType type = doc.GetDocumentType();
        const TQv_XMLBaseDocumentType baseType = doc.BaseDataType();
        // Type, base type and attribute values are captured so the checks below can show the
        // refused append changed none of them.
        const TVariantArray attributes = doc.GetAttributeValues();
        EXPECT_EQ(errorOf([&] { doc.ReadFromXML(pricebaseData(c.appended), true, false, false, false); }), c.message);
        EXPECT_EQ(doc.GetDocumentType(), type);
        EXPECT_EQ(doc.BaseDataType(), baseType);
        EXPECT_EQ(doc.GetAttributeValues(), attributes);
    }
}

TEST(PriceBaseDocument, WritingEmptyDocumentsAndSwitches)
{
    TempFiles files;
    TQv_Document empty;
    // With saveEmpty off, an empty document writes no file at all.
    empty.SetDocumentType(xdtQvPrice);
    empty.WriteToXML(files.path("empty.xml"), false, false);
    EXPECT_FALSE(QFile::exists(files.path("empty.xml")));
    // With saveEmpty on, the output is the declaration and an empty Document element, with CRLF
    // line ends.
    empty.WriteToXML(files.path("empty.xml"), false, true);
    EXPECT_EQ(readAll(files.path("empty.xml")),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<Document DocumentType=\"{2B0470FD-477C-4359-9F34-EEBE36B7D348}\"/>\r\n");

    TQv_Document data;
    data.ReadFromXML(pricebaseData("rates.xml"), false, false, false, false);
    data.WriteToXML(files.path("a.xml"), false, false);
    data.WriteToXML(files.path("b.xml"), false, false);
    // Two writes of the same document differ only in their GUIDs.
    EXPECT_NE(readAll(files.path("a.xml")), readAll(files.path("b.xml")));
    EXPECT_EQ(withoutGuids(readAll(files.path("a.xml"))), withoutGuids(readAll(files.path("b.xml"))));
    {
        PriceBaseSettings s;
        s.WriteStructureOnly = true;
        ScopedPriceBaseSettings settings(s);
        data.WriteToXML(files.path("structure.xml"), false, false);
    }
    // The structure-only output drops zones, costs and WorkClass but keeps Units.
    const QByteArray structure = readAll(files.path("structure.xml"));
    EXPECT_FALSE(structure.contains("<Zones"));
    EXPECT_FALSE(structure.contains("<PZ"));
    EXPECT_FALSE(structure.contains("WorkClass="));
    EXPECT_TRUE(structure.contains("Units="));
}

TEST(PriceBaseDocument, StopReadingEndsAfterTheCurrentTopLevelElement)
{
    TQv_Document doc;
    int calls = 0;
    PriceBaseSettings s;
    // The first progress call sets the stop flag. Reading finishes the top-level element it is in,
    // Zones, and reads no Chapters.
    s.Progress = [&calls](int, int rows) {
        EXPECT_GT(rows, 0);
        if (++calls == 1)
            StopReading().store(true);
    };
    ScopedPriceBaseSettings settings(s);
    doc.ReadFromXML(pricebaseData("rates.xml"), false, false, false, false);
    EXPECT_EQ(doc.Zones()->ItemsCount(), 2);
    EXPECT_EQ(doc.Chapters()->ItemsCount(), 0);
    // The reader clears the flag after a stopped read, so the next read is not cut short.
    EXPECT_FALSE(StopReading().load());
}

// A materials file of 1.5 MB or so, large enough to be read in one pass: zones, then 40
// "Chapters" elements of rows. early goes after the first of them, late before the 31st.
QByteArray largeMaterialsFile(const QByteArray &early = {}, const QByteArray &late = {})
{
    // With 40 chapters of 400 rows each, the file has 16000 rows. Every row has a three-value PZ
    // cost.
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Document DocumentType=\""
                       + dataGuid.toLatin1() + "\" Type=\"Materials\" Comment=\"large\">"
                       + "<Zones><Zone Number=\"1\" Caption=\"z1\"/><Zone Number=\"2\" Caption=\"z2\"/></Zones>";
    for (int c = 0; c < 40; ++c) {
        if (c == 1)
            bytes += early;
        if (c == 30)
            bytes += late;
        bytes += "<Chapters><Chapter Caption=\"part\" Number=\"" + QByteArray::number(c + 1) + "\">";
        for (int r = 0; r < 400; ++r)
            bytes += "<Row Caption=\"material of the large file\" Number=\"" + QByteArray::number(r + 1)
                     + "\" Units=\"t\"><PZ Value=\"0 10,5 11\"/></Row>";
        bytes += "</Chapter></Chapters>";
    }
    return bytes + "</Document>";
}

// What a read may change in a document, as one text: what it writes, what it holds besides, and what
// reading sets on the top-level containers.
QString documentState(TQv_Document &doc)
{
    // Joins the written bytes, without GUIDs, with the state that writing does not show: the type
    // latch, row count, file name, delimiter and code-list flag.
    QString state = QString::fromUtf8(withoutGuids(doc.WriteToBytes(false, true)))
        + u" type %1 base %2 latch %3 rows %4 file %5 delimiter %6 lists %7 excluded"_s.arg(doc.GetDocumentType())
              .arg(doc.BaseDataType())
              .arg(doc.DocumentTypeInitialized())
              .arg(doc.XMLRowCount())
              .arg(doc.XMLFileName())
              .arg(doc.NameDelimiter())
              .arg(doc.CodeListsPrepared());
    // Lists the container kinds excluded from reading, and for each top container its name,
    // code-check switch and item counts.
    for (int kind = 0; kind < kContainerKindCount; ++kind) {
        if (doc.ExcludeRead().contains(TQv_Container(kind)))
            state += u" %1"_s.arg(kind);
        if (const TQV_ItemContainer *top = doc.TopContainer(TQv_Container(kind)))
            state += u" [%1 %2 %3 %4]"_s.arg(top->Name()).arg(top->CheckItemsCode()).arg(top->ItemsCount())
                         .arg(top->InternalItemCount());
    }
    return state;
}

TEST(PriceBaseDocument, LargeFileRefusedWhileItIsReadLeavesTheDocumentAsItWas)
{
    TempFiles files;
    const QByteArray broken = "<Row Number=\"x\"></Chapter>";
    struct Case { const char *name; QByteArray content; QString message; };
    // broken opens a Row and closes a Chapter, so it is malformed. chopped(12) removes the closing
    // Document tag and one more byte. after-root adds a second root element. In the tag cases,
    // NoteList comes after the first Chapters element.
    const Case cases[] = {
        {"damaged-late.xml", largeMaterialsFile({}, broken), {}},
        {"cut.xml", largeMaterialsFile().chopped(12), {}},
        {"after-root.xml", largeMaterialsFile() + "<Document/>", {}},
        // The refusal wins over the build's own failure, as it did when the whole file was checked first.
        {"tag-and-damage.xml", largeMaterialsFile("<NoteList/>", broken), {}},
        {"tag.xml", largeMaterialsFile("<NoteList/>"), u"Неизвестный тэг NoteList"_s},
    };
    // Without progress reports the reader counts the nodes as it reads them.
    for (const bool reported : {true, false})
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (reported ? ", reported" : ", not reported"));
        const QString path = files.path(c.name);
        writeBytes(path, c.content);
        // The document is given non-default state of every kind documentState records, so that a
        // rollback of any part of it would show.
        TQv_Document doc;
        doc.ReadFromXML(pricebaseData("rates.xml"), false, true, false, false);
        doc.Clear(); // attributes, type and row count stay; the containers are empty
        doc.PrepareCodeList();
        doc.SetNameDelimiter(QLatin1Char('.'));
        doc.SetExcludeRead({cntIndexAddOnTypes});
        doc.Chapters()->SetName(u"Named before"_s);
        doc.Chapters()->SetCheckItemsCode(false);
        const QString before = documentState(doc);
        std::vector<int> rows;
        PriceBaseSettings s;
        if (reported)
            s.Progress = [&rows](int, int rowCount) { rows.push_back(rowCount); };
        ScopedPriceBaseSettings settings(s);
        const QString message = errorOf([&] { doc.ReadFromXML(path, false, true, false, false); });
        if (c.message.isEmpty()) {
            // Damage refuses the whole file and restores every recorded part of the document, and
            // the code list is left empty.
            EXPECT_EQ(message, u"Содержание файла не распознано \n"_s + path);
            EXPECT_EQ(documentState(doc), before);
            EXPECT_EQ(doc.CodeList(cntChapters)->Count(), 0);
            // What was read up to the damage has been reported, each time with the count of the file's nodes.
            EXPECT_EQ(rows, std::vector<int>(rows.size(), int(*XmlNodeCounter::countFile(path))));
        } else {
            // The build's failure, naming the file: what was read stays, and so does the count of the file's nodes.
            EXPECT_TRUE(message.startsWith(c.message + u" (строка "_s) && message.endsWith(u"\n"_s + path)) << message.toStdString();
            // On the tag refusal, the zones and the first Chapters element are kept, 2 zones and 1
            // chapter, and the row count is the file's node count.
            EXPECT_EQ(doc.Zones()->ItemsCount(), 2);
            EXPECT_EQ(doc.Chapters()->ItemsCount(), 1);
            EXPECT_EQ(doc.XMLRowCount(), int(XmlFileReader(path).readToEnd()));
            ASSERT_EQ(rows.empty(), !reported);
            EXPECT_EQ(rows, std::vector<int>(rows.size(), doc.XMLRowCount()));
        }
        // A refused read must not leave the stop flag set.
        EXPECT_FALSE(StopReading().load());
    }

    // A bulletin read of a damaged file keeps the document's attribute and its chapter item.
    TQv_Document bulletin;
    bulletin.SetDocumentType(xdtBaseData);
    bulletin.SetAttribute(BaseDocumentAttr::Comment, Variant(u"kept"));
    bulletin.Chapters()->AddItem(std::make_unique<TQv_Element>(&bulletin, nullptr));
    const QString path = files.path("damaged-late.xml");
    const QString message = errorOf([&] { bulletin.ReadResourceBulletin(path); });
    EXPECT_EQ(message, u"Содержание файла не распознано \n"_s + path);
    EXPECT_EQ(text(bulletin.GetAttribute(BaseDocumentAttr::Comment)), u"kept"_s);
    EXPECT_EQ(bulletin.Chapters()->ItemsCount(), 1);
    EXPECT_FALSE(bulletin.DocumentTypeInitialized()); // turned off before the file is looked at, as ever
}

TEST(PriceBaseDocument, LargeFileReadInOnePassIsReadAsAfterACheck)
{
    TempFiles files;
    const QString path = files.path("large.xml");
    writeBytes(path, largeMaterialsFile());
    const int nodes = int(XmlFileReader(path).readToEnd());
    for (const bool checkCodes : {false, true}) {
        SCOPED_TRACE(checkCodes ? "codes checked" : "codes not checked");
        // Three reads of one file: with progress, with progress after a forced check, and without
        // progress. All must end in the same state.
        struct Read { TQv_Document doc; std::vector<std::pair<int, int>> reports; };
        Read onePass, after, unreported;
        // An item in a container that reading fills keeps the check first.
        after.doc.IndexAddOnTypes()->AddItem(std::make_unique<TQv_Element>(&after.doc, nullptr));
        for (Read *read : {&onePass, &after, &unreported}) {
            PriceBaseSettings s;
            if (read != &unreported)
                s.Progress = [read](int step, int rowCount) { read->reports.emplace_back(step, rowCount); };
            ScopedPriceBaseSettings settings(s);
            if (checkCodes)
                read->doc.PrepareCodeList();
            read->doc.ReadFromXML(path, false, checkCodes, false, false);
        }
        // The added item is removed before the states are compared, so that only what reading
        // produced differs.
        after.doc.IndexAddOnTypes()->Clear();
        EXPECT_EQ(documentState(onePass.doc), documentState(after.doc));
        EXPECT_EQ(documentState(unreported.doc), documentState(onePass.doc));
        EXPECT_EQ(onePass.doc.XMLRowCount(), nodes);
        EXPECT_EQ(unreported.doc.XMLRowCount(), nodes);
        EXPECT_EQ(onePass.doc.Chapters()->ItemsCount(), 40);
        // Every report carries the file's node count, and the steps summed over all reports must
        // be the same with and without the check first.
        const auto sum = [nodes](const std::vector<std::pair<int, int>> &reports) {
            int total = 0;
            for (const auto &[step, rowCount] : reports) {
                EXPECT_EQ(rowCount, nodes);
                total += step;
            }
            return total;
        };
        EXPECT_EQ(sum(onePass.reports), sum(after.reports));
    }
}

TEST(PriceBaseDocument, StoppedLargeFileKeepsWhatWasReadUnlessItIsDamagedFurtherOn)
{
    TempFiles files;
    const QString path = files.path("large.xml");
    writeBytes(path, largeMaterialsFile());
    const QString damaged = files.path("damaged-late.xml");
    writeBytes(damaged, largeMaterialsFile({}, "<Row Number=\"x\"></Chapter>"));
    const int nodes = int(XmlFileReader(path).readToEnd());
    TQv_Document doc;
    std::vector<int> rows;
    PriceBaseSettings s;
    s.Progress = [&rows](int, int rowCount) { rows.push_back(rowCount); };
    ScopedPriceBaseSettings settings(s);
    // The flag is set before reading, so the reader stops after the first top-level element,
    // Zones. The file name and the full node count are still recorded.
    StopReading().store(true);
    doc.ReadFromXML(path, false, false, false, false);
    EXPECT_FALSE(StopReading().load());
    EXPECT_EQ(doc.Zones()->ItemsCount(), 2); // the first top-level element, and no more
    EXPECT_EQ(doc.Chapters()->ItemsCount(), 0);
    EXPECT_EQ(doc.XMLFileName(), path);
    EXPECT_EQ(doc.XMLRowCount(), nodes);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows, std::vector<int>(rows.size(), nodes));

    // The rest of the file is read all the same: damage past the stop refuses the file, as ever.
    TQv_Document stopped;
    // The stop does not end the parse: the damage further on still refuses the file, nothing is
    // kept, and the flag stays set.
    StopReading().store(true);
    EXPECT_EQ(errorOf([&] { stopped.ReadFromXML(damaged, false, false, false, false); }),
              u"Содержание файла не распознано \n"_s + damaged);
    EXPECT_EQ(stopped.Zones()->ItemsCount(), 0);
    EXPECT_TRUE(StopReading().load()); // a refused read leaves the switch, as the check first did
    // Cleared by hand because the refused read leaves it on, and later tests would otherwise stop
    // at once.
    StopReading().store(false);
}

TEST(PriceBaseDocument, StreamedWritingGivesTheBytesOfTheTree)
{
    struct Switches { bool prefixGroups, saveEmpty, structureOnly, emptyAttributes, emptyChapters; };
    // Five combinations of the writer switches, applied to each kind of document.
    const Switches switches[] = {
        {false, false, false, false, false}, {true, false, false, false, false}, {false, true, true, false, false},
        {false, false, false, true, true},   {true, true, false, true, false},
    };
    for (const char *name : {"rates.xml", "price.xml", "index.xml", "machines.xml"}) {
        for (const Switches &s : switches) {
            SCOPED_TRACE(std::string(name) + (s.prefixGroups ? " groups" : "") + (s.structureOnly ? " structure" : "")
                         + (s.emptyAttributes ? " empty-attributes" : ""));
            PriceBaseSettings settings;
            settings.WriteStructureOnly = s.structureOnly;
            settings.WriteEmptyAttributes = s.emptyAttributes;
            settings.WriteEmptyChapters = s.emptyChapters;
            ScopedPriceBaseSettings scoped(settings);
            TQv_Document doc;
            doc.ReadFromXML(pricebaseData(name), false, false, false, false);
            const std::unique_ptr<XmlDocument> tree = doc.WriteToXmlDocument(s.prefixGroups, s.saveEmpty);
            const QByteArray streamed = doc.WriteToBytes(s.prefixGroups, s.saveEmpty);
            // Writing nothing must show the same way on both paths: a null tree and empty bytes.
            ASSERT_EQ(tree == nullptr, streamed.isEmpty());
            if (tree) {
                EXPECT_EQ(withoutGuids(streamed), withoutGuids(tree->saveToBytes()));
            }
        }
    }
}

TEST(PriceBaseDocument, HugeValuesAndThousandsOfZonesAreRead)
{
    QString zones, values;
    // Each zone adds one number to the PZ value list, after its leading 0, for 3001 values in all.
    for (int z = 1; z <= 3000; ++z) {
        zones += u"<Zone Number=\"%1\" Caption=\"z\"/>"_s.arg(z);
        values += u" %1"_s.arg(z);
    }
    // A caption of 1 << 20 characters must come back at its full length.
    const QString caption(1 << 20, QLatin1Char('x'));
    XmlDocument xml;
    xml.loadFromText(u"<Document DocumentType=\"{F8DBBC3C-E193-4E5A-B899-950F89F2C986}\" Type=\"ERs\"><Zones>"_s + zones
                     + u"</Zones><Chapters><Row Caption=\""_s + caption + u"\" Number=\"1\"><PZ Value=\"0"_s + values
                     + u"\"/></Row></Chapters></Document>"_s);
    TQv_Document doc;
    doc.ReadFromXmlDocument(xml, u"huge.xml"_s, false, true, false, false);
    ASSERT_EQ(doc.Zones()->ItemsCount(), 3000);
    const TQV_Item *row = doc.Chapters()->GetItem(0);
    EXPECT_EQ(row->AttributeText(0).size(), caption.size());
    EXPECT_EQ(row->GetInternalCostValue(cstPZ, 2999), Variant(3000.0));
    EXPECT_EQ(doc.WriteToBytes(false, false).count("<Zone "), 3000);
}

TEST(PriceBaseDocument, ReadingMergesOnlyByTheItemsOwnNumbersAndCodes)
{
    // Chapters match by number, and by caption where there is no number; elements by their codes. A
    // number or code that is empty matches nothing.
    struct Case { const char *name; QString root; QString body; bool checkCodes; bool synchronize; QString outline; };
    // Chapters without numbers merge by caption only when folders are synchronised. Empty and
    // blank numbers count as no number. Chapters with one number merge, and the later caption
    // wins. With codes checked, rows of one number merge into one row, and rows without numbers
    // stay apart, shown as blanks in the outline. Price lines without codes stay apart as well,
    // even with identical WorkClass.
    const QString data = u"DocumentType=\""_s + dataGuid + u"\" Type=\"ERs\""_s;
    const QString price = u"DocumentType=\""_s + priceGuid + u"\""_s;
    const Case cases[] = {
        {"folders without numbers", data, u"<Chapter Caption=\"A\"><Row Number=\"1\"/></Chapter><Chapter Caption=\"B\"><Row Number=\"2\"/></Chapter>"_s,
         false, true, u"A[1] B[2]"_s},
        {"folders with empty numbers", data,
         u"<Chapter Caption=\"A\" Number=\"\"><Row Number=\"1\"/></Chapter><Chapter Caption=\"B\" Number=\" \"><Row Number=\"2\"/></Chapter>"_s,
         false, true, u"A[1] B[2]"_s},
        {"folders of one caption", data, u"<Chapter Caption=\"A\"><Row Number=\"1\"/></Chapter><Chapter Caption=\"A\"><Row Number=\"2\"/></Chapter>"_s,
         false, true, u"A[1 2]"_s},
        {"folders of one number", data,
         u"<Chapter Caption=\"A\" Number=\"3\"><Row Number=\"1\"/></Chapter><Chapter Caption=\"B\" Number=\"3\"><Row Number=\"2\"/></Chapter>"_s,
         false, true, u"B[1 2]"_s},
        {"chapters with empty numbers, codes checked", data,
         u"<Chapter Caption=\"A\" Number=\"\"><Row Number=\"1\"/></Chapter><Chapter Caption=\"B\" Number=\"\"><Row Number=\"2\"/></Chapter>"_s,
         true, false, u"A[1] B[2]"_s},
        {"chapters of one number, codes checked", data,
         u"<Chapter Caption=\"A\" Number=\"3\"><Row Number=\"1\"/></Chapter><Chapter Caption=\"B\" Number=\"3\"><Row Number=\"1\"/></Chapter>"_s,
         true, false, u"B[1]"_s},
        {"rows without numbers", data, u"<Chapter Caption=\"A\" Number=\"1\"><Row Caption=\"x\"/><Row Caption=\"y\"/><Row Number=\"5\"/><Row Number=\"5\"/></Chapter>"_s,
         true, false, u"A[  5]"_s},
        {"price lines without codes", price,
         u"<Machines><Elem Caption=\"a\"/><Elem Caption=\"b\"/><Elem Caption=\"c\" WorkClass=\"3\"/><Elem Caption=\"d\" WorkClass=\"3\"/>"
         "<Elem Code=\"7\"/><Elem Code=\"7\"/></Machines>"_s,
         true, false, u"    7"_s},
    };
    for (const Case &c : cases) {
        const bool prices = c.root == price;
        // Data bodies are wrapped in Chapters. Price bodies are already top-level lists.
        auto doc = documentFrom(c.root, prices ? c.body : u"<Chapters>"_s + c.body + u"</Chapters>"_s, c.checkCodes, c.synchronize);
        EXPECT_EQ(outline(prices ? doc->Machines() : doc->Chapters()), c.outline) << c.name;
    }
}
