/*
 * Checks how element and chapter numbers and captions are built, split and normalised.
 * NumberedTree builds a data document holding a chain of numbered chapters with a new element at
 * the bottom. One tree can then be asked for PrefixNumber, Number, BreakNumberText and
 * ReadContext::makeCodeKey, and the results compared. The caption tests glue a chapter title in
 * front of element captions and break colon-terminated captions back into shared-title chapters,
 * in data, price and index documents.
 */
#include "PriceBaseTestSupport.h"

#include "ReadContext.h"

namespace {

// A data document numbered docNumber with chapters nested by numbers (outer first), the innermost
// holding a new element.
struct NumberedTree
{
    // Each chapter goes under the one before, so the element lands in the innermost chapter, or
    // directly in the document's Chapters container when numbers is empty. Tests that build
    // numbers keep formative true; tests that break them pass false.
    NumberedTree(const QString &docNumber, std::initializer_list<const char16_t *> numbers, bool formative = true)
        : doc(makeDocument(xdtBaseData, 0, bdtERs))
    {
        doc->SetAttribute(BaseDocumentAttr::Number, Variant(docNumber));
        TQV_ItemContainer *parent = doc->Chapters();
        for (const char16_t *number : numbers) {
            TQv_Chapter *chapter = parent->AddItem(std::make_unique<TQv_Chapter>(doc.get(), nullptr));
            chapter->SetAttribute(ChapterAttr::Number, Variant(number));
            if (formative)
                chapter->SetAttribute(ChapterAttr::NumberFormative, Variant(u"Yes"));
            parent = chapter;
        }
        element = parent->AddItem(std::make_unique<TQv_Element>(doc.get(), nullptr));
    }
    // doc owns the whole tree; element points into it and is valid only as long as doc lives.
    std::unique_ptr<TQv_Document> doc;
    TQv_Element *element;
};

} // namespace

TEST(PriceBaseNumbers, PrefixNumber)
{
    NumberedTree tree(u"01"_s, {u"3", u"5"});
    // The document number, each chapter number and the short number are joined with the name
    // delimiter.
    EXPECT_EQ(tree.element->PrefixNumber(u"2"_s), u"01-3-5-2"_s);
    // A zero delimiter joins the parts with nothing between them.
    tree.doc->SetNameDelimiter(QChar(0));
    EXPECT_EQ(tree.element->PrefixNumber(u"2"_s), u"01352"_s);
    tree.doc->SetNameDelimiter(QLatin1Char('-'));
    // A Worker element leaves the document number out but keeps the chapter numbers.
    tree.element->SetAttribute(BaseElementAttr::Kind, Variant(u"Worker"));
    EXPECT_EQ(tree.element->PrefixNumber(u"2"_s), u"3-5-2"_s);
    // An empty document number adds no leading delimiter.
    NumberedTree unnumbered(QString(), {u"3", u"5"});
    EXPECT_EQ(unnumbered.element->PrefixNumber(u"2"_s), u"3-5-2"_s);
    auto price = makeDocument(xdtQvPrice);
    // In a price document the short number comes back alone.
    EXPECT_EQ(TQv_Element(price.get(), nullptr).PrefixNumber(u"2"_s), u"2"_s);

    // One leading '-' or '.' goes before runs of delimiters are made single.
    struct Case
    {
        const char16_t *docNumber;
        std::initializer_list<const char16_t *> chapters;
        const char16_t *shortNumber;
        const char16_t *expected;
    };
    // "01" with chapters "3--" and "-5" and short number "-2" folds its delimiter runs to
    // "01-3-5-2". "-" with "3" and "2" gives "--3-2"; one leading '-' is dropped before folding,
    // which leaves "-3-2". ".1" loses its '.' and gives "1-3-2". An empty short number still
    // leaves the trailing delimiter in "01-3-".
    const Case cases[] = {
        {u"01", {u"", u"5"}, u"2", u"01-5-2"},
        {u"01", {u"3--", u"-5"}, u"-2", u"01-3-5-2"},
        {u"-", {u"3"}, u"2", u"-3-2"},
        {u".1", {u"3"}, u"2", u"1-3-2"},
        {u"", {}, u"", u""},
        {u"01", {u"3"}, u"", u"01-3-"},
    };
    for (const Case &c : cases) {
        NumberedTree numbered(QString::fromUtf16(c.docNumber), c.chapters);
        EXPECT_EQ(numbered.element->PrefixNumber(QString::fromUtf16(c.shortNumber)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.docNumber).toStdString();
    }
}

TEST(PriceBaseNumbers, BreakNumberText)
{
    auto doc = makeDocument(xdtQvPrice);
    TQv_Element element(doc.get(), nullptr);
    TQv_Chapter chapter(doc.get(), nullptr);
    struct Case { TQV_Item *item; const char16_t *text; const char16_t *broken; };
    // '.' is read as a delimiter with zeros and the trailing '.' dropped ("1.02." becomes "1-2").
    // The Roman "IV" becomes "4" and the words around it are dropped. A one-letter group is kept
    // but "ab" is dropped. "x-y" and "12а" give an empty result, while "007" keeps its zeros.
    const Case cases[] = {
        {&chapter, u"1.02.", u"1-2"},
        {&chapter, u"Раздел IV. Кровля", u"4"},
        {&element, u"IV-а", u"4-а"},
        {&element, u"1-ab-2", u"1-2"},
        {&element, u"x-y", u""},
        {&element, u"12а", u""},
        {&element, u"007", u"007"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.item->BreakNumberText(QString::fromUtf16(c.text)), QString::fromUtf16(c.broken))
            << QString::fromUtf16(c.text).toStdString();

    // No chapter is marked formative, yet breaking "01-3-02" still cuts "01" and "3" and turns
    // "02" into "2". The chapter whose number was cut is then found marked NumberFormative.
    NumberedTree tree(u"01"_s, {u"3"}, false);
    EXPECT_EQ(tree.element->BreakNumberText(u"01-3-02"_s), u"2"_s);
    auto *chapter3 = tree.doc->Chapters()->GetItem(0);
    EXPECT_EQ(chapter3->GetAttribute(ChapterAttr::NumberFormative), Variant(u"Yes"));
}

TEST(PriceBaseNumbers, BreakNumberTextCutsOnlyWholeLeadingGroups)
{
    // A document or chapter number comes off an element number only as whole groups: "1" is no front
    // of "10". Full codes lose their document and chapter parts as before.
    struct Case
    {
        const char16_t *docNumber;
        std::initializer_list<const char16_t *> chapters;
        const char16_t *text;
        const char16_t *broken;
    };
    // Chapter "1" is cut from "1-10" as a whole group, leaving "10", but "10-2" is kept whole
    // because "1" is only the front of "10". Chapter "2-01" cuts "2.1" off "2.1.7", matching
    // across the '.' and the leading zero. A text equal to the document number alone is kept.
    const Case cases[] = {
        {u"01", {}, u"10-1", u"10-1"},
        {u"01", {u"1"}, u"1-10", u"10"},
        {u"01", {u"1"}, u"1-2", u"2"},
        {u"", {u"1"}, u"10-2", u"10-2"},
        {u"01", {u"3"}, u"01-3-02", u"2"},
        {u"01", {u"1"}, u"1-1-10", u"10"},
        {u"", {u"2-01"}, u"2.1.7", u"7"},
        {u"1", {}, u"1", u"1"},
    };
    for (const Case &c : cases) {
        NumberedTree tree(QString::fromUtf16(c.docNumber), c.chapters, false);
        EXPECT_EQ(tree.element->BreakNumberText(QString::fromUtf16(c.text)), QString::fromUtf16(c.broken))
            << QString::fromUtf16(c.docNumber).toStdString() << " " << QString::fromUtf16(c.text).toStdString();
    }
    NumberedTree table(u"01"_s, {u"5"}, false);
    // No group of "10-1" leads with the document number or with chapter number 5, so once the word
    // is gone both groups stay.
    EXPECT_EQ(table.doc->Chapters()->GetItem(0)->BreakNumberText(u"Таблица 10-1"_s), u"10-1"_s);
}

TEST(PriceBaseNumbers, ElementAndChapterNumbers)
{
    // Machines named without a "." join the parts and the name without delimiters.
    auto machines = makeDocument(xdtBaseData, 0, bdtMachine);
    TQv_Chapter *chapter = machines->Chapters()->AddItem(std::make_unique<TQv_Chapter>(machines.get(), nullptr));
    chapter->SetAttribute(ChapterAttr::Number, Variant(u"02"));
    chapter->SetAttribute(ChapterAttr::NumberFormative, Variant(u"Yes"));
    TQv_Element *row = chapter->AddItem(std::make_unique<TQv_Element>(machines.get(), nullptr));
    row->SetAttribute(BaseElementAttr::Number, Variant(u"5"));
    EXPECT_EQ(row->Number(false, true), u"СЦЭМ025"_s);
    // A first argument of true gives only the element's short number.
    EXPECT_EQ(row->Number(true, true), u"5"_s);
    // The delimiter is still '-', so the join without delimiters above does not come from the
    // delimiter setting.
    EXPECT_EQ(machines->NameDelimiter(), QLatin1Char('-'));

    NumberedTree rates(QString(), {u"3"});
    rates.doc->SetAttribute(BaseDocumentAttr::TypeName, Variant(u"ТЕР"));
    rates.element->SetAttribute(BaseElementAttr::Number, Variant(u"1"));
    // Without a document number the type name is followed by the delimiter; with "01" the two are
    // joined directly, as "ТЕР01-3-1".
    EXPECT_EQ(rates.element->Number(false, true), u"ТЕР-3-1"_s);
    rates.doc->SetAttribute(BaseDocumentAttr::Number, Variant(u"01"));
    EXPECT_EQ(rates.element->Number(false, true), u"ТЕР01-3-1"_s);
    // A worker element's Number is only its own number.
    rates.element->SetKind(ekWorker);
    EXPECT_EQ(rates.element->Number(false, true), u"1"_s);
    // ekUnknow clears the Kind attribute to an empty text.
    rates.element->SetKind(ekUnknow);
    EXPECT_EQ(rates.element->GetAttribute(BaseElementAttr::Kind), Variant(QString()));
    // With the second argument false, only the element's own number is returned here.
    EXPECT_EQ(rates.element->Number(false, false), u"1"_s);

    auto price = makeDocument(xdtQvPrice);
    TQv_Chapter folder(price.get(), nullptr);
    folder.SetAttribute(0, Variant(u"Раздел 5"));
    // A price-document chapter gets no number from its caption, and ExtractNumber leaves it with
    // its single attribute.
    EXPECT_EQ(folder.Number(false, true), QString());
    folder.ExtractNumber();
    EXPECT_EQ(folder.AttributeCount(), 1);
}

TEST(PriceBaseNumbers, KeysMadeWithASharedFrontAreTheNumbers)
{
    // While a file is read with its codes checked, the keys of a container's elements are made in one
    // reused text from one front: each must equal the element's own Number.
    struct Case
    {
        const char16_t *docNumber;
        std::initializer_list<const char16_t *> chapters;
        QChar delimiter;
    };
    const Case cases[] = {
        {u"01", {u"3", u"5"}, QLatin1Char('-')},
        {u"", {}, QLatin1Char('-')},
        {u"", {}, QChar(0)},
        {u"-", {u"", u"-"}, QLatin1Char('-')},
        {u".1", {u"3-"}, QChar(0)},
    };
    // The short numbers cover leading '-' and '.', an empty text, a lone delimiter, a delimiter
    // run, surrounding spaces and a trailing delimiter.
    const char16_t *shortNumbers[] = {u"1", u"-2", u".5", u"", u"-", u"--3", u" 7 ", u"10-"};
    for (const Case &c : cases) {
        NumberedTree tree(QString::fromUtf16(c.docNumber), c.chapters);
        tree.doc->SetAttribute(BaseDocumentAttr::TypeName, Variant(u"ТЕР"));
        tree.doc->SetNameDelimiter(c.delimiter);
        TQV_ItemContainer *container = tree.element->Parent()->asContainer();
        ReadContext context;
        // keys is never used by name; it stays alive across the whole loop while makeCodeKey runs.
        const ReadContext::CodeKeys keys(context);
        // The key starts longer than any expected result, so characters left over from an earlier
        // key would make the comparison fail.
        QString key = u"an earlier, longer key"_s;
        for (const char16_t *shortNumber : shortNumbers) {
            // Every element joins the same container, so the shared front is reused from one
            // element to the next.
            TQv_Element *element = container->AddItem(std::make_unique<TQv_Element>(tree.doc.get(), nullptr));
            element->SetAttribute(BaseElementAttr::Number, Variant(shortNumber));
            context.makeCodeKey(*element, key);
            EXPECT_EQ(key, element->Number(false, true))
                << QString::fromUtf16(c.docNumber).toStdString() << " / " << QString::fromUtf16(shortNumber).toStdString();
        }
    }
}

TEST(PriceBaseNumbers, NormalizeNumbersToMaskGroups)
{
    auto doc = makeDocument(xdtQvPrice);
    TQV_ItemContainer list(doc.get(), nullptr);
    struct Case { const char16_t *number; const char16_t *normalised; };
    const Case cases[] = {{u"1-2", u"001-02"}, {u"1234-5", u"123-05-4"}, {u"1-2-3", u"1-2-3"}, {u"СЦМ-1-2", u"СЦМ-001-02"}};
    std::vector<TQV_Item *> elements;
    for (const Case &c : cases) {
        elements.push_back(list.AddItem(std::make_unique<TQv_Element>(doc.get(), nullptr)));
        elements.back()->SetAttribute(PriceElementAttr::Code, Variant(c.number));
    }
    // The mask "000-00" pads each group to the width of its mask group, so "1-2" becomes "001-02"
    // and the "СЦМ-" part stays ahead of the padded groups. "1-2-3", which has more groups than
    // the mask, stays as it is. "1234-5" comes out as "123-05-4".
    list.NormalizeNumbers(u"000-00"_s);
    for (std::size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(text(elements[i]->GetAttribute(PriceElementAttr::Code)), QString::fromUtf16(cases[i].normalised));
    TQV_ItemContainer single(doc.get(), nullptr);
    TQV_Item *one = single.AddItem(std::make_unique<TQv_Element>(doc.get(), nullptr));
    one->SetAttribute(PriceElementAttr::Code, Variant(u"1-2"));
    // A mask with one group merges the groups before padding, so "1-2" becomes "00012".
    single.NormalizeNumbers(u"00000"_s);
    EXPECT_EQ(text(one->GetAttribute(PriceElementAttr::Code)), u"00012"_s);
}

TEST(PriceBaseNumbers, CaptionsGlueAndBreak)
{
    auto data = makeDocument(xdtBaseData);
    TQv_Chapter *pipes = data->Chapters()->AddItem(std::make_unique<TQv_Chapter>(data.get(), nullptr));
    pipes->SetAttribute(0, Variant(u"Трубы:"));
    pipes->SetAttribute(ChapterAttr::TitleFormative, Variant(u"Yes"));
    pipes->SetChapterType(ctSharedTitle);
    TQv_Element *row = pipes->AddItem(std::make_unique<TQv_Element>(data.get(), nullptr));
    row->SetAttribute(0, Variant(u"диаметр 50"));
    // The formative shared title and the caption are joined with a space. With the second argument
    // true, the title's trailing ':' is dropped.
    EXPECT_EQ(row->FullCaption(false, false), u"Трубы: диаметр 50"_s);
    EXPECT_EQ(row->FullCaption(false, true), u"Трубы диаметр 50"_s);
    EXPECT_TRUE(pipes->Enabled());
    // With the first argument true, the call also disables the title chapter.
    row->FullCaption(true, false);
    EXPECT_FALSE(pipes->Enabled());

    auto price = makeDocument(xdtQvPrice);
    TQV_ItemContainer list(price.get(), nullptr);
    TQv_Chapter *plain = list.AddItem(std::make_unique<TQv_Chapter>(price.get(), nullptr));
    plain->SetAttribute(0, Variant(u"Трубы"));
    TQv_Element *line = plain->AddItem(std::make_unique<TQv_Element>(price.get(), nullptr));
    // In a price list, a parent title without a trailing ':' is not put in front of the caption;
    // with the ':' it is.
    EXPECT_EQ(line->PrefixCaption(u"Ду 50"_s, false, false), u"Ду 50"_s);
    plain->SetAttribute(0, Variant(u"Трубы:"));
    EXPECT_EQ(line->PrefixCaption(u"Ду 50"_s, false, false), u"Трубы: Ду 50"_s);

    // Breaking: a colon-terminated first part becomes a shared-title chapter.
    TQv_Chapter chapter(data.get(), nullptr);
    for (const char16_t *caption : {u"Трубы: Ду 50", u"Трубы: Ду 80", u"Кран"})
        chapter.AddItem(std::make_unique<TQv_Element>(data.get(), nullptr))->SetAttribute(0, Variant(caption));
    // The two captions that share "Трубы:" move into a new shared-title chapter placed first, each
    // keeping only its own part. "Кран" stays where it was, so the chapter ends with two items.
    chapter.BreakElementCaptions();
    ASSERT_EQ(chapter.ItemsCount(), 2);
    TQv_Chapter *group = chapter.GetItem(0)->asChapter();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ChapterType(), ctSharedTitle);
    EXPECT_EQ(group->GetAttribute(0), Variant(u"Трубы:"));
    EXPECT_EQ(text(group->GetItem(0)->GetAttribute(0)), u"Ду 50"_s);
    EXPECT_EQ(text(group->GetItem(1)->GetAttribute(0)), u"Ду 80"_s);
    EXPECT_EQ(text(chapter.GetItem(1)->GetAttribute(0)), u"Кран"_s);

    TQv_Chapter titled(data.get(), nullptr);
    titled.SetAttribute(0, Variant(u"Трубы:"));
    titled.SetChapterType(ctSharedTitle);
    titled.SetEnabled(false);
    for (const char16_t *caption : {u"Трубы: Ду 50", u"Трубы: Ду 80"})
        titled.AddItem(std::make_unique<TQv_Element>(data.get(), nullptr))->SetAttribute(0, Variant(caption));
    // The chapter already carries the shared title, so its elements only lose the prefix. No new
    // chapter is made, and the chapter is enabled again.
    titled.BreakElementCaptions();
    EXPECT_TRUE(titled.Enabled());
    ASSERT_EQ(titled.ItemsCount(), 2);
    EXPECT_EQ(text(titled.GetItem(0)->GetAttribute(0)), u"Ду 50"_s);
}

TEST(PriceBaseNumbers, IndexCaptionsBreakAndGlueInCaption)
{
    // In index documents the caption follows the code: breaking and gluing both work on "Caption",
    // and the codes stay as they are.
    auto index = makeDocument(xdtIndex);
    TQv_Chapter folder(index.get(), nullptr);
    const struct { const char16_t *code, *caption; } rows[] = {{u"1", u"Трубы: Ду 50"}, {u"2", u"Трубы: Ду 80"}, {u"3", u"Кран"}};
    for (const auto &r : rows) {
        TQV_Item *e = folder.AddItem(std::make_unique<TQv_Element>(index.get(), nullptr));
        e->SetAttribute(IndexElementAttr::Code, Variant(r.code));
        e->SetAttribute(IndexElementAttr::Caption, Variant(r.caption));
    }
    // As in data documents, the two "Трубы:" rows move into a new group placed first, here with
    // the text taken from Caption.
    folder.BreakElementCaptions();
    ASSERT_EQ(folder.ItemsCount(), 2);
    TQV_ItemContainer *group = folder.GetItem(0)->asContainer();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(text(group->GetAttribute(0)), u"Трубы:"_s);
    const struct { const TQV_Item *item; const char16_t *code, *caption; } broken[] = {
        {group->GetItem(0), u"1", u"Ду 50"}, {group->GetItem(1), u"2", u"Ду 80"}, {folder.GetItem(1), u"3", u"Кран"}};
    for (const auto &b : broken) {
        EXPECT_EQ(text(b.item->GetAttribute(IndexElementAttr::Code)), QString::fromUtf16(b.code));
        EXPECT_EQ(text(b.item->GetAttribute(IndexElementAttr::Caption)), QString::fromUtf16(b.caption));
    }

    // Gluing puts the group's title back in front of each Caption and leaves the codes alone.
    folder.GlueElementCaptions(false, false, false);
    EXPECT_EQ(text(group->GetItem(0)->GetAttribute(IndexElementAttr::Caption)), u"Трубы: Ду 50"_s);
    EXPECT_EQ(text(group->GetItem(0)->GetAttribute(IndexElementAttr::Code)), u"1"_s);
}

TEST(PriceBaseNumbers, EnumAndIndexByUnit)
{
    auto doc = makeDocument(xdtQvPrice);
    TQV_ItemContainer list(doc.get(), nullptr);
    for (auto [code, unit] : std::initializer_list<std::pair<const char16_t *, const char16_t *>>{{u"3", u"т"}, {u"1", u"м"}, {u"2", u"м"}}) {
        TQV_Item *e = list.AddItem(std::make_unique<TQv_Element>(doc.get(), nullptr));
        e->SetAttribute(PriceElementAttr::Code, Variant(code));
        e->SetAttribute(PriceElementAttr::Units, Variant(unit));
    }
    NumberList inOrder;
    // Numbers are listed in container order, so the last entry refers to the last element.
    list.EnumElementNumbers(inOrder, true, false, false);
    EXPECT_EQ(inOrder.back().Object, list.LastElement());
    NumberList sorted;
    // Sorted by number, the rows run 1 м, 2 м, 3 т, and the result {0, 2} matches the first
    // position of each unit in that order.
    EXPECT_EQ(list.IndexElementByUnit(sorted), (std::vector<int>{0, 2}));
    EXPECT_EQ(sorted[0].Number, u"1"_s);
    auto index = makeDocument(xdtIndex);
    TQV_ItemContainer indexes(index.get(), nullptr);
    NumberList none;
    // An index document refuses the operation with an error.
    EXPECT_EQ(errorOf([&] { indexes.IndexElementByUnit(none); }), u"Недопустимая операция"_s);
}

TEST(PriceBaseNumbers, ChapterLevelsFromCaptions)
{
    auto doc = makeDocument(xdtBaseData);
    struct Case { const char16_t *caption; TNormBaseMember level; };
    // "Подраздел" and "Раздел и отдел" give nbnPath, and lower-case "отдел" gives nbnDepartment.
    const Case cases[] = {{u"Подраздел 1", nbnPath}, {u"отдел 2", nbnDepartment}, {u"Раздел и отдел", nbnPath}, {u"Таблица", nbnNumber}};
    for (const Case &c : cases) {
        TQv_Chapter chapter(u"Chapter"_s, doc.get(), nullptr);
        // The level starts at nbnNumber, so the "Таблица" case does not show whether that caption
        // sets the level or only leaves it.
        chapter.SetChapterLevel(nbnNumber);
        ParsedXml xml(u"<Chapter Caption=\"%1\"/>"_s.arg(QString::fromUtf16(c.caption)));
        chapter.ReadFromNode(xml.root(), true, nullptr, false, false);
        EXPECT_EQ(chapter.ChapterLevel(), c.level) << QString::fromUtf16(c.caption).toStdString();
        // Reading the level leaves the chapter type as ctChapter and stores no Type attribute.
        EXPECT_EQ(chapter.ChapterType(), ctChapter);
        EXPECT_EQ(chapter.GetAttribute(ChapterAttr::Type), Variant());
    }
}
