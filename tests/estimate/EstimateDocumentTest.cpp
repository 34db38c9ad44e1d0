/*
 * Tests how TXML_Estimate_Document writes itself to XML, reads itself back, and refuses or
 * survives bad input. fillLikeTheExport builds one fixed document that several tests compare with
 * stored data files or with each other. FileFixture gives each test or loop pass a temporary
 * folder and Russian regional settings for its own lifetime. Writing is checked three ways: byte
 * for byte against data files, the streamed file against a tree built with WriteToNode, and a file
 * written while filling against one written whole. Reading is checked the same way: the result of
 * ReadFromXML is compared with ReadFromNode, and every failure must leave the document and its
 * ReplenishLog untouched.
 */
#include "EstimateTestSupport.h"

#include "RegionalSettings.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <functional>
#include <thread>

namespace {

// The same caption goes on both the group and the entry of each edition, so the written file
// repeats one text four times.
const QString kUserWorkKind = QStringLiteral("Пользовательский вид работ");

// A small document as the export run builds it: work-kind entries in both editions, a chapter with
// a header and a rate position with its price, a labour line and a material line with its own price.
void fillLikeTheExport(TXML_Estimate_Document &document)
{
    // The entry ids 300 and 301 are the same values the position later stores as text in Vr2001
    // and Vr1984, so the position refers to entries that exist in the file.
    for (auto [edition, groupId, entryId] : {std::tuple{document.CNT2001(), 10, 300}, std::tuple{document.CNT1984(), 11, 301}}) {
        TXML_Estimate_Container *group = edition->Containers(ecVidRab_Group, true);
        group->SetAttributeByName(QStringLiteral("ID"), Variant(groupId));
        group->SetAttributeByName(QStringLiteral("Caption"), Variant(kUserWorkKind));
        group->AddVidRab(entryId)->SetAttributeByName(QStringLiteral("Caption"), Variant(kUserWorkKind));
    }

    // The chapter is made with the document as its owner, then moved into the chapter list; after
    // AddItem the test keeps only the returned raw pointer.
    auto made = std::make_unique<TXML_Estimate_Container>(&document);
    TXML_Estimate_Container *chapter = document.Chapters()->AddItem(std::move(made));
    chapter->SetContainerType(ecChapter);
    // The trailing space is deliberate: the reading test expects the caption back without it.
    chapter->SetAttribute(0, Variant::oleText(QStringLiteral("Раздел 1. Земляные работы ")));
    chapter->SetAttribute(1, Variant(1));
    // Headers are not read back, so the reading test removes this header from its expected copy
    // before comparing files.
    chapter->AddHeader()->SetAttribute(0, Variant::oleText(QStringLiteral("Механизированная разработка")));

    auto *position = chapter->AddItem(std::make_unique<TXML_Estimate_Position>(&document));
    // Position attributes are set as text, so a value such as "12,5" is written as given whatever
    // the decimal separator is; the threaded test depends on this.
    position->SetAttribute(PositionAttr::Number, Variant(u"1"));
    position->SetAttribute(PositionAttr::Code, Variant(u"01-01-001-01"));
    position->SetAttribute(PositionAttr::Units, Variant(u"1000 м3"));
    position->SetAttribute(PositionAttr::Quantity, Variant(u"12,5"));
    // The leading space, ampersand, quotes and angle brackets test both escaping on write and
    // trimming on read.
    position->SetAttribute(PositionAttr::Caption, Variant(u" Разработка грунта & \"вывоз\" <10 км>"));
    position->SetAttribute(PositionAttr::PriceLevel, Variant(u"2001"));
    position->SetAttribute(PositionAttr::Vr1984, Variant(u"301"));
    position->SetAttribute(PositionAttr::Vr2001, Variant(u"300"));
    TXML_Estimate_Item *price = position->AddPrice(prtPriceBase);
    // Price values are doubles, so they are formatted with the current decimal separator: 1234.56
    // is written as "1234,56" under the fixture's Russian settings and as "1234.56" with a point.
    price->SetAttribute(PriceAttr::PZ, Variant(1234.56));
    price->SetAttribute(PriceAttr::OZ, Variant(100.5));
    price->SetAttribute(PriceAttr::EM, Variant(0.0));
    price->SetAttribute(PriceAttr::ZM, Variant(2.0));
    price->SetAttribute(PriceAttr::MT, Variant(15.0));
    // The labour line's quantity 2.5 is numeric and so follows the separator as well, giving "2,5"
    // here.
    position->AddResource(rtTzr)->SetAttribute(PositionAttr::Quantity, Variant(2.5));

    TXML_Estimate_Position *material = position->AddResource(rtMat);
    material->SetAttribute(PositionAttr::Code, Variant(u"101-1234"));
    material->SetAttribute(PositionAttr::Caption, Variant(u"Песок"));
    material->SetAttribute(PositionAttr::Units, Variant(u"м3"));
    material->SetAttribute(PositionAttr::Quantity, Variant(3.0));
    // The Replaced option must come back from reading as the material's only option.
    material->Options().set(PositionOption::Replaced);
    TXML_Estimate_Item *materialPrice = material->AddPrice(prtPriceBase);
    // 10.25 becomes "10,25"; with the prices above this is one of the four commas the threaded
    // test expects to change.
    materialPrice->SetAttribute(PriceAttr::Value, Variant(10.25));
    materialPrice->SetAttribute(PriceAttr::EM, Variant(0.0));
}

// Bundles a temporary directory with regional settings that stay in force while the fixture
// exists.
struct FileFixture
{
    // The file name is taken as UTF-8 and joined to the temporary directory's path.
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
    ScopedRegionalSettings settings{RegionalSettings::russian()};
};

} // namespace

// A new document is named "Document" and belongs to no estimate. Its chapter and sign lists point
// back to it, but the two editions do not, though they share one parent. It starts with six signs.
TEST(EstimateDocument, NewDocumentSkeleton)
{
    FileFixture f;
    TXML_Estimate_Document document;
    EXPECT_EQ(document.Name(), QStringLiteral("Document"));
    EXPECT_EQ(document.Estimate(), nullptr);
    EXPECT_EQ(document.Chapters()->Estimate(), &document);
    EXPECT_EQ(document.Signs()->Estimate(), &document);
    EXPECT_EQ(document.CNT2001()->Estimate(), nullptr);
    EXPECT_EQ(document.CNT2001()->Parent(), document.CNT1984()->Parent());
    EXPECT_EQ(document.Signs()->ItemCount(), 6);

    document.WriteToXML(f.path("new.xml"));
    EXPECT_EQ(fileBytes(f.path("new.xml")), fileBytes(testData("new_document.xml")));
}

TEST(EstimateDocument, ExportedFileShapeByteForByte)
{
    FileFixture f;
    TXML_Estimate_Document document;
    fillLikeTheExport(document);
    document.WriteToXML(f.path("export.xml"));
    EXPECT_EQ(fileBytes(f.path("export.xml")), fileBytes(testData("exported_small.xml")));

    // Writing again gives the same file.
    document.WriteToXML(f.path("again.xml"));
    // A second write of the same document must give the same bytes, so writing must not change
    // what it writes.
    EXPECT_EQ(fileBytes(f.path("again.xml")), fileBytes(f.path("export.xml")));
}

TEST(EstimateDocument, StreamedFileEqualsTheTreeSaved)
{
    // The file is streamed; building the tree with WriteToNode and saving it must give the same bytes,
    // also for escapes, line breaks, tabs and disabled items, a disabled document and a nested one.
    struct Case
    {
        const char *name;
        // An empty adjust means the case runs with only the common additions below.
        std::function<void(TXML_Estimate_Document &)> adjust;
    };
    const Case cases[] = {
        {"escapes and disabled items", {}},
        {"disabled document", [](TXML_Estimate_Document &d) { d.SetEnabled(false); }},
        {"nested document",
         [](TXML_Estimate_Document &d) {
             // After fillLikeTheExport there is chapter 0, and the chapter added below is index 1,
             // so the nested document goes into the chapter with the escaped caption.
             auto *nested = d.Chapters()->GetItem(1)->asContainer()->AddItem(std::make_unique<TXML_Estimate_Document>(&d));
             nested->SetAttributeByName(QStringLiteral("Comment"), Variant(u"inner"));
             d.Chapters()->AddChapter()->AddHeader();
         }},
    };
    for (const Case &c : cases) {
        FileFixture f;
        TXML_Estimate_Document document;
        fillLikeTheExport(document);
        TXML_Estimate_Container *chapter = document.Chapters()->AddChapter();
        // A tab, CR LF, apostrophes and all three of the markup characters must be escaped the
        // same way by the streamed writer and the tree writer.
        chapter->SetAttribute(0, Variant(u"a\tb\r\nc 'q' > & <"));
        chapter->AddHeader()->SetEnabled(false);
        chapter->AddHeader();
        // The emoji lies outside the Basic Multilingual Plane, so in the QString it is a surrogate
        // pair that must come out as one UTF-8 character.
        document.SetAttributeByName(QStringLiteral("Comment"), Variant(u"Ж😀"));
        if (c.adjust)
            c.adjust(document);

        document.WriteToXML(f.path("streamed.xml"));
        // The tree is built with the same encoding and root name as the streamed file, so any
        // difference must come from how the contents are written.
        XmlDocument tree(XmlEncoding::Utf8, document.Name());
        document.WriteToNode(tree.documentElement());
        EXPECT_EQ(fileBytes(f.path("streamed.xml")), tree.saveToBytes()) << c.name;
    }
    TXML_Estimate_Document disabled;
    disabled.SetEnabled(false);
    FileFixture f;
    disabled.WriteToXML(f.path("disabled.xml"));
    // A disabled empty document writes only the declaration and an empty root element, followed by
    // CR LF.
    EXPECT_EQ(fileBytes(f.path("disabled.xml")), xmlDeclaration(XmlEncoding::Utf8) + "<Document/>\r\n");
}

TEST(EstimateDocument, ChaptersWrittenWhileFillingGiveTheSameFile)
{
    FileFixture f;
    auto addChapters = [](TXML_Estimate_Document &d, const TXML_Estimate_Document::ChapterFlush &flush) {
        // In the whole document, at i == 2 the list holds the exported chapter and the added
        // chapters 0, 1 and 2, so ItemCount() - 2 picks chapter 1. In the filled document chapter
        // 0 has already gone, and the same index again picks chapter 1.
        for (int i = 0; i < 4; ++i) {
            TXML_Estimate_Container *chapter = d.Chapters()->AddChapter();
            chapter->SetAttribute(0, Variant(QStringLiteral("Раздел %1").arg(i)));
            chapter->AddHeader()->SetAttribute(0, Variant(u"h"));
            // The second chapter is kept open while the third is made; the rest go at once.
            if (i == 2)
                flush(d.Chapters()->GetItem(d.Chapters()->ItemCount() - 2));
            else if (i != 1)
                flush(chapter);
        }
    };
    // This reference copy is written in one go; its flush does nothing, so all chapters stay in
    // the document until WriteToXML.
    TXML_Estimate_Document whole;
    fillLikeTheExport(whole);
    addChapters(whole, [](TXML_Estimate_Item *) {});
    whole.WriteToXML(f.path("whole.xml"));

    TXML_Estimate_Document filled;
    fillLikeTheExport(filled);
    // The value starts at -1, so the check below fails if the filling callback never runs.
    int left = -1;
    filled.WriteToXMLWhileFilling(f.path("filled.xml"), [&](const TXML_Estimate_Document::ChapterFlush &flush) {
        addChapters(filled, flush);
        left = filled.Chapters()->ItemCount();
    });
    // The exported chapter and added chapter 2 are never passed to flush themselves. A count of 0
    // therefore requires them to be gone too by the time filling ends.
    EXPECT_EQ(left, 0); // every chapter was written and freed as it was finished
    EXPECT_EQ(fileBytes(f.path("filled.xml")), fileBytes(f.path("whole.xml")));

    // A failure while filling leaves the file as it was.
    TXML_Estimate_Document failing;
    // filled.xml now holds the same bytes as whole.xml; a throw from the filling callback must
    // propagate unchanged and leave those bytes in place.
    EXPECT_EQ(errorOf([&] {
                  failing.WriteToXMLWhileFilling(f.path("filled.xml"), [](const TXML_Estimate_Document::ChapterFlush &) {
                      throw Exception(QStringLiteral("stop"));
                  });
              }),
              QStringLiteral("stop"));
    EXPECT_EQ(fileBytes(f.path("filled.xml")), fileBytes(f.path("whole.xml")));

    // So does a chapter that cannot be written, whether its error comes while filling goes on or after.
    for (int later : {0, 50}) {
        // A bare TXML_Estimate_Item has no node name, which raises the same error as in
        // WriteFailuresReachTheCaller. With later 0 the error comes with nothing else flushed;
        // with 50 it comes while 50 more chapters are flushed after it.
        TXML_Estimate_Document unwritable;
        EXPECT_EQ(errorOf([&] {
                      unwritable.WriteToXMLWhileFilling(f.path("filled.xml"), [&](const TXML_Estimate_Document::ChapterFlush &flush) {
                          TXML_Estimate_Container *bad = unwritable.Chapters()->AddChapter();
                          bad->Add(std::make_unique<TXML_Estimate_Item>());
                          flush(bad);
                          for (int i = 0; i < later; ++i)
                              flush(unwritable.Chapters()->AddChapter());
                      });
                  }),
                  QStringLiteral("Не определено имя узла"));
        EXPECT_EQ(fileBytes(f.path("filled.xml")), fileBytes(f.path("whole.xml")));
    }
}

// Two threads each write 20 files with their own settings object, all under the Russian settings
// held by the fixture.
TEST(EstimateDocument, WritesOnSeveralThreadsKeepTheirOwnSettings)
{
    // Two exports at once, each writing its chapters on a thread of its own as the run does: each file
    // has the numbers of its own settings, and the process's settings stay as they were.
    FileFixture f;
    // The two settings differ only in decimal separator, so the two files of a round may differ
    // only in their numeric attributes.
    const RegionalSettings comma = RegionalSettings::russian();
    const RegionalSettings point = RegionalSettings::withDecimalSeparator(QLatin1Char('.'));
    // The settings are passed as the last argument of WriteToXMLWhileFilling rather than installed
    // for the process.
    const auto write = [](const QString &path, const RegionalSettings &regional) {
        TXML_Estimate_Document document;
        fillLikeTheExport(document);
        document.WriteToXMLWhileFilling(path, [&](const TXML_Estimate_Document::ChapterFlush &flush) {
            flush(document.Chapters()->GetItem(0));
        }, regional);
    };
    // Pointers keep each settings object shared and alive until the threads are joined below.
    std::vector<std::pair<const char *, const RegionalSettings *>> runs{{"comma", &comma}, {"point", &point}};
    std::vector<std::thread> threads;
    for (const auto &[name, regional] : runs) {
        // name and regional are copied into each thread because they change with the loop. f and
        // write are taken by reference, which holds because both outlive the joins.
        threads.emplace_back([&, name, regional] {
            for (int round = 0; round < 20; ++round)
                write(f.path(name) + QString::number(round), *regional);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const QByteArray expected = fileBytes(testData("exported_small.xml"));
    // Four commas change: "1234,56", "100,5", "2,5" and "10,25". Position Quantity "12,5" is text
    // and keeps its comma.
    QByteArray withPoints = expected;
    // The numbers held as numbers; "Quantity" of the position is a text and stays.
    withPoints.replace("PZ=\"1234,56\" OZ=\"100,5\"", "PZ=\"1234.56\" OZ=\"100.5\"")
        .replace("Quantity=\"2,5\"", "Quantity=\"2.5\"")
        .replace("Value=\"10,25\"", "Value=\"10.25\"");
    // Exactly four fewer commas confirms that every replacement matched, so the comparison below
    // cannot pass on an unchanged copy.
    ASSERT_EQ(withPoints.count(','), expected.count(',') - 4);
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(fileBytes(f.path("comma") + QString::number(round)), expected) << round;
        EXPECT_EQ(fileBytes(f.path("point") + QString::number(round)), withPoints) << round;
    }
    // The process-wide separator is still the fixture's comma after all 40 writes.
    EXPECT_EQ(regionalSettings().decimalSeparator, QLatin1Char(','));
}

TEST(EstimateDocument, DocumentAttributesInCatalogueOrder)
{
    FileFixture f;
    TXML_Estimate_Document document;
    // Comment is set before Generator, yet the file lists Generator, DocumentType and then
    // Comment. The order comes from the attribute catalogue, not from the order of setting.
    document.SetAttributeByName(QStringLiteral("Comment"), Variant(u"c"));
    document.SetAttributeByName(QStringLiteral("Generator"), Variant(u"g"));
    document.WriteToXML(f.path("doc.xml"));
    EXPECT_TRUE(fileBytes(f.path("doc.xml")).contains(
        "<Document Generator=\"g\" DocumentType=\"{2B0470FD-477C-4359-9F34-EEBE36B7D340}\" Comment=\"c\">"));
}

TEST(EstimateDocument, ReadingBringsBackChaptersPositionsLinesAndPrices)
{
    FileFixture f;
    TXML_Estimate_Document written;
    fillLikeTheExport(written);
    written.WriteToXML(f.path("export.xml"));

    // The chapter set here must be replaced by reading, not kept beside what is read.
    TXML_Estimate_Document document;
    document.Chapters()->AddChapter()->SetAttribute(0, Variant(u"old"));
    ReplenishLog log(document);
    document.ReadFromXML(f.path("export.xml"));

    // One chapter, not two, shows that the "old" chapter was dropped.
    ASSERT_EQ(document.Chapters()->ItemCount(), 1);
    auto *chapter = document.Chapters()->GetItem(0)->asContainer();
    EXPECT_EQ(chapter->Parent(), document.Chapters());
    EXPECT_EQ(chapter->Estimate(), &document);
    // The caption is read back without the trailing space it was written with.
    EXPECT_EQ(chapter->GetAttribute(0).asText(), QStringLiteral("Раздел 1. Земляные работы"));
    EXPECT_EQ(chapter->GetAttribute(1).asText(), QStringLiteral("1"));
    ASSERT_EQ(chapter->ItemCount(), 1); // the header is not read back
    TXML_Estimate_Position *position = chapter->GetItem(0)->asPosition();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetAttribute(PositionAttr::Caption).asText(), QStringLiteral("Разработка грунта & \"вывоз\" <10 км>"));
    // Numbers are read back as the text in the file, comma included, not converted to doubles.
    EXPECT_EQ(position->GetAttribute(PositionAttr::Quantity).asText(), QStringLiteral("12,5"));
    EXPECT_EQ(position->GetPrice(prtPriceBase)->GetAttribute(PriceAttr::PZ).asText(), QStringLiteral("1234,56"));
    EXPECT_EQ(position->GetResource(rtTzr, nullptr)->GetAttribute(PositionAttr::Quantity).asText(), QStringLiteral("2,5"));
    TXML_Estimate_Position *material = position->GetResource(rtMat, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Options(), TOptions().set(PositionOption::Replaced));
    EXPECT_EQ(material->GetPrice(prtPriceBase)->GetAttribute(PriceAttr::Value).asText(), QStringLiteral("10,25"));
    EXPECT_TRUE(log.names.contains(QStringLiteral("Position")));

    // What was read writes the same chapters again (headers aside).
    TXML_Estimate_Document withoutHeader;
    // The expected file is the exported document minus its header, since headers are not read
    // back.
    fillLikeTheExport(withoutHeader);
    auto *firstChapter = withoutHeader.Chapters()->GetItem(0)->asContainer();
    firstChapter->Delete(firstChapter->GetItem(0), true);
    withoutHeader.WriteToXML(f.path("expected.xml"));
    // Filling the read document again adds the catalogue entries, but it also appends a second
    // chapter; that chapter is deleted at index 1 on the next line.
    fillLikeTheExport(document); // the catalogue entries, so that the files can be compared whole
    document.Chapters()->Delete(document.Chapters()->GetItem(1), true);
    document.WriteToXML(f.path("reread.xml"));
    EXPECT_EQ(fileBytes(f.path("reread.xml")), fileBytes(f.path("expected.xml")));
}

// Each file must raise the same "not recognised" text followed by the path. The document's XML
// must be unchanged and the log empty.
TEST(EstimateDocument, UnrecognisedFilesAreRefusedAndChangeNothing)
{
    FileFixture f;
    QFile empty(f.path("empty.xml"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Faults after chapters that were read, and after a nesting that reading refuses: the file is
    // refused as not well-formed all the same.
    const QByteArray start = "<Document DocumentType=\"{2B0470FD-477C-4359-9F34-EEBE36B7D340}\"><Chapters>";
    // Signs is never closed, so the fault comes only after a complete chapter and position.
    ASSERT_TRUE(writeFile(f.path("late_fault.xml"),
                          start + "<Chapter Caption=\"A\"><Position Number=\"1\"/></Chapter></Chapters><Signs></Document>"));
    // 300 nested chapters go past the 256-level limit, and a second root element follows. The
    // expected error is still the well-formedness one, not the depth one.
    ASSERT_TRUE(writeFile(f.path("deep_then_fault.xml"),
                          start + QByteArray("<Chapter>").repeated(300) + QByteArray("</Chapter>").repeated(300)
                              + "</Chapters></Document><Document/>"));
    const QString files[] = {
        f.path("missing.xml"),
        f.path("empty.xml"),
        testData("not_well_formed.xml"),
        testData("other_document_type.xml"),
        testData("no_document_type.xml"),
        testData("entity_declarations.xml"),
        f.path("late_fault.xml"),
        f.path("deep_then_fault.xml"),
    };
    for (const QString &file : files) {
        TXML_Estimate_Document document;
        document.Chapters()->AddChapter()->SetAttribute(0, Variant(u"kept"));
        // The document is compared through its written XML, so any change to any part shows.
        const QString before = writtenXml(document);
        ReplenishLog log(document);
        EXPECT_EQ(errorOf([&] { document.ReadFromXML(file); }),
                  QStringLiteral("Содержание файла не распознано \n") + file);
        EXPECT_EQ(writtenXml(document), before) << file.toStdString();
        EXPECT_TRUE(log.names.isEmpty()) << file.toStdString();
    }
}

TEST(EstimateDocument, ReadingAFileEqualsReadingItsTree)
{
    FileFixture f;
    // The file mixes a comment, CDATA, a processing instruction, character references, an unknown
    // element, a Sign among Resources, two Resources blocks, an Indexes block and two Chapters
    // lists. Standard attribute-value normalisation turns the literal tab and line break into
    // spaces, while &#10; stays a line break; both reading paths must agree on all of it.
    ASSERT_TRUE(writeFile(f.path("mixed.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- an estimate -->
<Document Generator="g" DocumentType="{2B0470FD-477C-4359-9F34-EEBE36B7D340}">
  <Chapters>
    <Chapter Caption="A &amp; B&#10;line	tab
next" SysID=" 1 ">text<![CDATA[<x>]]><?pi x?>
      <Position Number="1" Options="Deleted Added" Caption="&lt;x&gt; &#x416;"><PriceBase Value="1,5"/>
        <Unknown><Position Number="lost"/></Unknown><PriceBase PZ="2"/>
        <Resources><Tzr Quantity="2"/><Sign/><Mat Code="101"><PriceCurr Value="3"/></Mat></Resources>
        <Resources><Tzm/></Resources></Position>
      <Header Caption="h"/>
    </Chapter>
    <Indexes IndexesMode="2"><Position Number="2"/></Indexes>
  </Chapters>
  <Signs><Sign Caption="s"/></Signs>
  <Chapters><Chapter Caption="C"/></Chapters>
</Document>
)"));
    TXML_Estimate_Document written;
    fillLikeTheExport(written);
    written.WriteToXML(f.path("export.xml"));

    for (const char *name : {"mixed.xml", "export.xml"}) {
        TXML_Estimate_Document fromFile;
        ReplenishLog fileLog(fromFile);
        fromFile.ReadFromXML(f.path(name));

        TXML_Estimate_Document fromTree;
        ReplenishLog treeLog(fromTree);
        XmlDocument tree;
        tree.loadFromFile(f.path(name));
        // ReadFromNode must return the node it was given. Each Chapters list is read in turn into
        // the same chapter list.
        for (const XmlNode &chapters : tree.documentElement().selectNodes(QStringLiteral("Chapters")))
            EXPECT_EQ(fromTree.Chapters()->ReadFromNode(chapters), chapters);

        // Reading the file and reading the loaded tree must give the same chapters and report the
        // same additions in the same order.
        EXPECT_EQ(writtenXml(*fromFile.Chapters()), writtenXml(*fromTree.Chapters())) << name;
        EXPECT_EQ(fileLog.names, treeLog.names) << name;
        EXPECT_FALSE(fileLog.names.isEmpty()) << name;
    }
}

TEST(EstimateDocument, ChapterListsAreGatheredInFileOrder)
{
    TXML_Estimate_Document document;
    document.ReadFromXML(testData("two_chapter_lists.xml"));
    QStringList captions;
    for (int i = 0; i < document.Chapters()->ItemCount(); ++i)
        captions << document.Chapters()->GetItem(i)->GetAttribute(0).asText();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // Reading a file with no chapter list still clears the chapters from the previous read,
    // leaving none.
    document.ReadFromXML(testData("no_chapter_list.xml"));
    EXPECT_EQ(document.Chapters()->ItemCount(), 0);
}

TEST(EstimateDocument, TooDeepAFileChangesNothing)
{
    FileFixture f;
    QByteArray text = "<Document DocumentType=\"{2B0470FD-477C-4359-9F34-EEBE36B7D340}\"><Chapters>";
    for (int i = 0; i < 1000; ++i)
        text += "<Chapter>";
    for (int i = 0; i < 1000; ++i)
        text += "</Chapter>";
    text += "</Chapters></Document>";
    QFile file(f.path("deep.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    TXML_Estimate_Document document;
    document.Chapters()->AddChapter();
    ReplenishLog log(document);
    EXPECT_EQ(errorOf([&] { document.ReadFromXML(f.path("deep.xml")); }),
              QStringLiteral("Вложенность элементов превышает 256 уровней (строка 1)\n") + f.path("deep.xml"));
    // The chapter added before reading survives, and nothing was put inside it.
    ASSERT_EQ(document.Chapters()->ItemCount(), 1);
    EXPECT_EQ(document.Chapters()->GetItem(0)->asContainer()->ItemCount(), 0);
    // Nothing was kept, so nothing is reported; the handler still hears later additions.
    EXPECT_TRUE(log.names.isEmpty());
    // The log is still attached after the refused read, so this new chapter is reported.
    document.Chapters()->AddChapter();
    EXPECT_EQ(log.names, QStringList{QStringLiteral("Chapter")});
}

TEST(EstimateDocument, WriteFailuresReachTheCaller)
{
    FileFixture f;
    TXML_Estimate_Document document;
    // The folder does not exist, so the write fails and the error text must include the path.
    const QString path = f.path("no-such-folder/out.xml");
    EXPECT_TRUE(errorOf([&] { document.WriteToXML(path); }).contains(path));

    // A failing item leaves an existing file whole.
    document.WriteToXML(f.path("out.xml"));
    const QByteArray before = fileBytes(f.path("out.xml"));
    // A bare item with no node name makes the next write fail; the earlier out.xml must keep its
    // bytes.
    document.Chapters()->Add(std::make_unique<TXML_Estimate_Item>());
    EXPECT_EQ(errorOf([&] { document.WriteToXML(f.path("out.xml")); }), QStringLiteral("Не определено имя узла"));
    EXPECT_EQ(fileBytes(f.path("out.xml")), before);
}

TEST(EstimateDocument, OnlyTheChapterAndSignListsReportAdditions)
{
    TXML_Estimate_Document document;
    ReplenishLog log(document);
    document.CNT2001()->Containers(ecVidRab_Group, true)->AddVidRab(100);
    EXPECT_TRUE(log.names.isEmpty());
    document.Chapters()->AddChapter()->AddHeader();
    // The bare item has no name, so its report is an empty QString.
    document.Signs()->Add(std::make_unique<TXML_Estimate_Item>());
    // The work-kind entry above is not reported; the chapter and its header are, followed by the
    // sign.
    EXPECT_EQ(log.names, (QStringList{QStringLiteral("Chapter"), QStringLiteral("Header"), QString()}));
}
