/*
 * Tests TQV_ItemContainer, the owning item list of the price-base model, together with TCodeList.
 * The tests cover adding, inserting and extracting items, searches by attribute and tag across
 * subtrees, details created by list kind, reading XML with rows merged by code, copying a
 * price-list tree into a base-data document, and writing under exclusion settings. Each test
 * builds its document with makeDocument for one document type. The type decides element names,
 * attribute layouts and matching rules, so the same call is checked under several types.
 */
#include "PriceBaseTestSupport.h"

namespace {

// The list owns the new element, and only a raw pointer comes back. Attribute 0 is set only for a
// non-empty caption.
TQv_Element *addElement(TQV_ItemContainer &list, const QString &caption = QString())
{
    auto *element = list.AddItem(std::make_unique<TQv_Element>(list.Document(), nullptr));
    if (!caption.isEmpty())
        element->SetAttribute(0, Variant(caption));
    return element;
}

TQv_Chapter *addChapter(TQV_ItemContainer &list, const QString &caption = QString())
{
    auto *chapter = list.AddItem(std::make_unique<TQv_Chapter>(list.Document(), nullptr));
    if (!caption.isEmpty())
        chapter->SetAttribute(0, Variant(caption));
    return chapter;
}

} // namespace

TEST(PriceBaseContainer, ListOperations)
{
    auto doc = makeDocument(xdtQvPrice);
    TQV_ItemContainer list(doc.get(), nullptr);
    TQv_Element *a = addElement(list);
    TQv_Element *b = addElement(list);
    EXPECT_EQ(a->Parent(), &list);
    EXPECT_EQ(a->Document(), doc.get());
    // Handing over an item that the list already holds neither duplicates nor frees it.
    EXPECT_EQ(list.Add(std::unique_ptr<TQV_Item>(a)), 0);
    EXPECT_EQ(list.ItemsCount(), 2);
    auto front = std::make_unique<TQv_Element>(doc.get(), nullptr);
    TQv_Element *f = front.get();
    // Positions outside the list are clamped: with a and b present, -5 puts f in front and 99 puts
    // z at the end, at index 3.
    list.Insert(std::move(front), -5);
    auto back = std::make_unique<TQv_Element>(doc.get(), nullptr);
    TQv_Element *z = back.get();
    list.Insert(std::move(back), 99);
    EXPECT_EQ(list.IndexOf(f), 0);
    EXPECT_EQ(list.IndexOf(z), 3);
    EXPECT_EQ(list.ElementIndex(b), 2);

    TQv_Element stranger(doc.get(), nullptr);
    // An item the list does not hold yields null; nothing is thrown.
    EXPECT_EQ(list.Extract(&stranger), nullptr);
    // Index 1 is a, because f now stands in front. Ownership goes back to the caller, yet a still
    // reports the list as its parent.
    std::unique_ptr<TQV_Item> taken = list.Extract(1);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(taken->Parent(), &list);
    EXPECT_EQ(list.IndexOf(a), -1);
    // An index out of range throws in Extract and GetItem alike, with the index in the message
    // that errorOf returns.
    EXPECT_EQ(errorOf([&] { list.Extract(7); }), u"Индекс списка за пределами диапазона (7)"_s);
    EXPECT_EQ(errorOf([&] { list.GetItem(-1); }), u"Индекс списка за пределами диапазона (-1)"_s);
    // Re-adding appends, giving f, b, z, a.
    list.Add(std::move(taken));
    EXPECT_EQ(list.IndexOf(a), 3);
}

TEST(PriceBaseContainer, ContainerByTypeAndNamesOnWriting)
{
    // The same worker container is named "Workers" in a price list and "WorkerList" in index and
    // base-data documents.
    for (auto [type, name] : std::initializer_list<std::pair<TQv_XMLDocumentType, const char16_t *>>{
             {xdtQvPrice, u"Workers"}, {xdtIndex, u"WorkerList"}, {xdtBaseData, u"WorkerList"}}) {
        auto doc = makeDocument(type);
        TQV_ItemContainer list(doc.get(), nullptr);
        // true creates the container when it is missing, and a second call returns the same one.
        // With false, a missing kind gives null.
        TQV_ItemContainer *workers = list.ContainerByType(cntWorkerList, true);
        EXPECT_EQ(list.ContainerByType(cntWorkerList, true), workers);
        EXPECT_EQ(list.ContainerByType(cntMachineList, false), nullptr);
        EXPECT_EQ(workers->ClassKind(), TQvClass::Container);
        // A new container has no name until it is written; writing gives it the name for its
        // document type.
        EXPECT_TRUE(workers->Name().isEmpty());
        workers->SetAttribute(0, Variant(u"w"));
        writtenXml(*workers);
        EXPECT_EQ(workers->Name(), QString::fromUtf16(name));
    }
}

TEST(PriceBaseContainer, SearchesWalkSubtreesFirstAndSeeOutlayResources)
{
    auto doc = makeDocument(xdtBaseData);
    TQV_ItemContainer root(doc.get(), nullptr);
    TQv_Chapter *first = addChapter(root, u"A"_s);
    TQv_Chapter *inner = addChapter(*first, u"B"_s);
    inner->SetAttribute(ChapterAttr::Number, Variant(u"7"));
    TQv_Chapter *later = addChapter(root, u"C"_s);
    later->SetAttribute(ChapterAttr::Number, Variant(u"7"));
    // root holds A, with B inside A, then C; both B and C carry Number 7. Walking subtrees finds B
    // before the later sibling C, and the class name matches without regard to case. Without
    // subtrees only C, at the top level, is seen.
    EXPECT_EQ(root.ItemByAttribute(u"7"_s, ChapterAttr::Number, u"tqv_chapter"_s, true), inner);
    EXPECT_EQ(root.ItemByAttribute(u"7"_s, ChapterAttr::Number, u"TQv_Chapter"_s, false), later);
    // The class filter applies: no element carries Number 7.
    EXPECT_EQ(root.ItemByAttribute(u"7"_s, ChapterAttr::Number, u"TQv_Element"_s, true), nullptr);

    // Price-list chapters have one attribute: asking for attribute 5 skips them.
    auto price = makeDocument(xdtQvPrice);
    TQV_ItemContainer folders(price.get(), nullptr);
    addChapter(folders, u"7"_s);
    EXPECT_EQ(folders.ItemByAttribute(u"7"_s, 5, u"TQv_Chapter"_s, false), nullptr);

    TQv_Element *rate = addElement(*later, u"r"_s);
    rate->SetTag(Variant(1));
    first->SetTag(Variant(1));
    inner->SetTag(Variant(1));
    auto outlay = std::make_unique<TQv_Outlay>(doc.get(), nullptr);
    // The resource is an internal item of the outlay, not a child, yet the tag search below still
    // finds it.
    TQV_Item *resource = outlay->AppendInternalItem(std::make_unique<TQv_Element>(doc.get(), nullptr));
    resource->SetTag(Variant(2));
    later->Add(std::move(outlay));
    EXPECT_EQ(root.ItemByTag(Variant(2), u"TQv_Element"_s, true), resource);
    // A, B and rate carry tag 1. The chapter found is B, not A, because a chapter's subtree is
    // searched before the chapter itself.
    EXPECT_EQ(root.ItemByTag(Variant(1), u"TQv_Chapter"_s, true), inner);
    std::vector<TQV_Item *> hits;
    root.ItemsByTag(hits, Variant(1), u"TQv_Chapter"_s, true);
    // The same order holds for every hit: B, then its owner A.
    EXPECT_EQ(hits, (std::vector<TQV_Item *>{inner, first}));
    // Gives rate; the outlay's resource does not count as the last element.
    EXPECT_EQ(root.LastElement(), rate);
    // root, whose subtree holds rate, gives true; A, which holds only the empty chapter B, gives
    // false.
    EXPECT_TRUE(root.IncludeItems());
    EXPECT_FALSE(first->IncludeItems());
    std::vector<TQV_ItemContainer *> containers;
    root.EnumContainers(containers, true);
    // This enumeration lists the parent before its child (A, B, C), the reverse of the tag
    // searches.
    EXPECT_EQ(containers, (std::vector<TQV_ItemContainer *>{first, inner, later}));
    // Disables the descendants, here rate, but not root itself.
    root.SetChildEnabled(false);
    EXPECT_FALSE(rate->Enabled());
    EXPECT_TRUE(root.Enabled());
}

TEST(PriceBaseContainer, NewDetailByListKind)
{
    auto doc = makeDocument(xdtBaseData);
    TQV_ItemContainer zones(doc.get(), nullptr);
    zones.SetContainerType(cntZoneList);
    // In a zone list each detail is named "Zone" and numbered by its position, so the third one
    // gets Number 3. The argument becomes its caption.
    zones.NewDetail(u"a"_s);
    zones.NewDetail(u"b"_s);
    TQv_Detail *zone = zones.NewDetail(u"x"_s);
    EXPECT_EQ(zone->Name(), u"Zone"_s);
    EXPECT_EQ(text(zone->GetAttribute(DetailAttr::Number)), u"3"_s);
    EXPECT_EQ(zone->GetAttribute(DetailAttr::Caption), Variant(u"x"));
    struct Case { TQv_Container kind; const char16_t *name; int type; };
    // The detail's name and DetailType follow the list kind: a factor list gives "Factor" with
    // type 3, a works list "Detail" with 1, a note list "Detail" with 2.
    for (const Case &c : {Case{cntFactorList, u"Factor", 3}, Case{cntWorksList, u"Detail", 1}, Case{cntNoteList, u"Detail", 2}}) {
        TQV_ItemContainer list(doc.get(), nullptr);
        list.SetContainerType(c.kind);
        TQv_Detail *detail = list.NewDetail(u"c"_s);
        EXPECT_EQ(detail->Name(), QString::fromUtf16(c.name));
        EXPECT_EQ(detail->GetAttribute(DetailAttr::DetailType), Variant(c.type));
    }
    TQv_Chapter chapter(doc.get(), nullptr);
    // A chapter that is not a detail list throws.
    EXPECT_EQ(errorOf([&] { chapter.NewDetail(u"x"_s); }), u"Контейнер несовместимого типа"_s);
}

TEST(PriceBaseContainer, ExcludedContainersStayDisabledAndPrefixGroupsWriteResourcesTwice)
{
    auto doc = makeDocument(xdtQvPrice);
    TQv_Element *machine = addElement(*doc->Machines(), u"Каток"_s);
    machine->SetAttribute(PriceElementAttr::Code, Variant(u"1"));
    {
        PriceBaseSettings s;
        s.ExcludeWrite.include(cntMachineList);
        ScopedPriceBaseSettings settings(s);
        // With machine lists in ExcludeWrite, nothing is written inside the root.
        EXPECT_EQ(writtenXml(*doc->Machines()), u"<R/>"_s);
    }
    // The exclusion disables the container, and it stays disabled after the settings scope ends;
    // it writes nothing until it is enabled again.
    EXPECT_FALSE(doc->Machines()->Enabled());
    EXPECT_EQ(writtenXml(*doc->Machines()), u"<R/>"_s);
    doc->Machines()->SetEnabled(true);
    // With both flags set, the machine is written twice, in two folders: once with its plain code
    // and once with the code prefixed as "СЦЭМ-1".
    EXPECT_EQ(writtenXml(*doc->Machines(), true, true),
              u"<R><Machines><Folder Caption=\"Ресурсы без префикса\"><Elem Caption=\"Каток\" Code=\"1\"/></Folder>"
              "<Folder Caption=\"Ресурсы с префикcом\"><Elem Caption=\"Каток\" Code=\"СЦЭМ-1\"/></Folder></Machines></R>"_s);
}

TEST(PriceBaseContainer, DataChapterWithoutValuesLeavesNoElement)
{
    auto doc = makeDocument(xdtBaseData);
    TQv_Chapter chapter(doc.get(), nullptr);
    chapter.StoreAttribute(ChapterAttr::Type, Variant());
    TQv_Element *row = addElement(chapter);
    row->SetAttribute(BaseElementAttr::Number, Variant(u"5"));
    // The chapter itself leaves no element; only its row is written under the root.
    EXPECT_EQ(writtenXml(chapter), u"<R><Row Number=\"5\"/></R>"_s);
}

TEST(PriceBaseContainer, ReadingMergesCodesAndChapters)
{
    auto doc = makeDocument(xdtBaseData);
    TCodeList codes;
    TQV_ItemContainer chapters(u"Chapters"_s, doc.get(), nullptr);
    chapters.SetContainerType(cntChapters);
    // Checking item codes with a TCodeList passed to the reads makes rows with equal full numbers
    // merge into one item.
    chapters.SetCheckItemsCode(true);
    // Number-forming chapters make the full numbers (the code keys) of their rows differ.
    ParsedXml first(u"<Chapters><Chapter Caption=\"A\" Number=\"1\" NumberFormative=\"Yes\"><Row Number=\"1\" Caption=\"old\"/></Chapter></Chapters>"_s);
    chapters.ReadFromNode(first.root(), true, &codes, false, false);
    ParsedXml second(u"<Chapters><Chapter Caption=\"A2\" Number=\"1\" NumberFormative=\"Yes\"><Row Number=\"1\" Caption=\"new\"><PZ Value=\"3\"/></Row>"
                     "<Row Number=\"2\"/></Chapter><Chapter Caption=\"B\" Number=\"2\" NumberFormative=\"Yes\"><Row Number=\"1\"/></Chapter></Chapters>"_s);
    // Chapter number 1 matches A, which takes the caption A2. Row 1 merges into the old row,
    // taking the caption "new" and the PZ item, and row 2 is appended. Chapter B, number 2, is
    // new.
    chapters.ReadFromNode(second.root(), true, &codes, false, false);
    ASSERT_EQ(chapters.ItemsCount(), 2);
    TQV_ItemContainer *a = chapters.GetItem(0)->asContainer();
    EXPECT_EQ(a->GetAttribute(0), Variant(u"A2"));
    ASSERT_EQ(a->ItemsCount(), 2);
    EXPECT_EQ(a->GetItem(0)->GetAttribute(0), Variant(u"new"));
    EXPECT_EQ(a->GetItem(0)->Parent(), a);
    EXPECT_EQ(a->GetItem(0)->InternalItemCount(), 1);
    // Three keys: rows 1 and 2 of chapter 1, and row 1 of chapter 2.
    EXPECT_EQ(codes.Count(), 3);

    // A chapter read again, found by its caption, takes the attributes of that node: the keys of the
    // rows read into it then are made without the number it had before.
    TQV_ItemContainer twice(u"Chapters"_s, doc.get(), nullptr);
    twice.SetContainerType(cntChapters);
    twice.SetCheckItemsCode(true);
    TCodeList twiceCodes;
    ParsedXml again(u"<Chapters><Chapter Caption=\"C\" Number=\"5\" NumberFormative=\"Yes\"><Row Number=\"1\"/></Chapter>"
                    "<Chapter Caption=\"C\"><Row Number=\"1\"/></Chapter></Chapters>"_s);
    // The second node has no number and is matched to C by its caption. Its row 1 gets a key
    // without the number 5, unlike the first row 1, so both rows stay.
    twice.ReadFromNode(again.root(), true, &twiceCodes, false, false);
    ASSERT_EQ(twice.ItemsCount(), 1);
    EXPECT_EQ(twice.GetItem(0)->asContainer()->ItemsCount(), 2);

    // A price list matches chapters by caption when the node has no number.
    auto price = makeDocument(xdtQvPrice);
    TQV_ItemContainer machines(u"Machines"_s, price.get(), nullptr);
    machines.SetContainerType(cntMachineList);
    machines.SetCheckItemsCode(true);
    TCodeList priceCodes;
    ParsedXml folders(u"<Machines><Folder Caption=\"F\"><Elem Code=\"x\"/></Folder><Folder Caption=\"F\"><Elem Code=\"X\"/></Folder></Machines>"_s);
    // The two "F" folders merge into one, and "x" and "X" count as the same code.
    machines.ReadFromNode(folders.root(), true, &priceCodes, false, false);
    ASSERT_EQ(machines.ItemsCount(), 1);
    EXPECT_EQ(machines.GetItem(0)->asContainer()->ItemsCount(), 1); // codes match without regard to case
}

TEST(PriceBaseContainer, CodeListKeepsFirstElementOfEachKeyWithoutRegardToCase)
{
    // Enough keys to make the table grow several times; the elements are only compared, never used.
    std::vector<char> elements(5000);
    // Pointers into a byte buffer give 5000 distinct addresses without building any items.
    auto element = [&](int i) { return reinterpret_cast<TQV_Item *>(&elements[std::size_t(i)]); };
    auto key = [](int i) { return u"Код-"_s + QString::number(i); };
    TCodeList codes;
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(codes.AddOrFind(key(i), element(i)), nullptr);
    EXPECT_EQ(codes.Count(), 5000);
    for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(codes.Find(key(i).toUpper()), element(i));
        // For a key already present, whatever its case, AddOrFind returns the first element and
        // keeps it; the count stays 5000.
        EXPECT_EQ(codes.AddOrFind(key(i).toLower(), element(0)), element(i));
    }
    EXPECT_EQ(codes.Find(u"Код-5000"_s), nullptr);
    EXPECT_EQ(codes.Count(), 5000);
    // Clear forgets every key, and Add works afterwards.
    codes.Clear();
    EXPECT_EQ(codes.Count(), 0);
    EXPECT_EQ(codes.Find(key(1)), nullptr);
    codes.Add(key(1), element(1));
    EXPECT_EQ(codes.Find(u"КОД-1"_s), element(1));
    // Keys beyond ASCII and Cyrillic are folded the long way; both ways must meet.
    codes.Add(u"k-Ω"_s, element(2));
    EXPECT_EQ(codes.Find(u"K-ω"_s), element(2));
    const QString kelvin = u"\u212A-\u03A9"_s;
    // The Kelvin sign and capital omega are expected to meet "k-ω" only if Qt's case folding maps
    // them there, so the expectation follows Qt at run time.
    EXPECT_EQ(codes.Find(kelvin), kelvin.toCaseFolded() == u"k-ω"_s ? element(2) : nullptr);
}

TEST(PriceBaseContainer, TreeOnlyReadsContainersResourcesFactorsAndZones)
{
    auto doc = makeDocument(xdtBaseData);
    TQV_ItemContainer chapters(u"Chapters"_s, doc.get(), nullptr);
    chapters.SetContainerType(cntChapters);
    ParsedXml xml(u"<Chapters><Chapter Caption=\"A\"><Row Number=\"1\"/><Resource Number=\"2\"/><Outlay/>"
                  "<FactorList><Factor Caption=\"f\"/><Detail Caption=\"d\"/></FactorList></Chapter></Chapters>"_s);
    // With the fourth argument true, only some nodes are read: the Row, the Outlay and the Detail
    // are skipped, while the Resource and the FactorList with its Factor are kept.
    chapters.ReadFromNode(xml.root(), true, nullptr, true, false);
    TQV_ItemContainer *chapter = chapters.GetItem(0)->asContainer();
    ASSERT_EQ(chapter->ItemsCount(), 2);
    EXPECT_EQ(chapter->GetItem(0)->Name(), u"Resource"_s);
    EXPECT_EQ(chapter->GetItem(1)->asContainer()->ItemsCount(), 1);
    // The factor's caption is read as an ansiText variant.
    EXPECT_EQ(chapter->GetItem(1)->asContainer()->GetItem(0)->GetAttribute(DetailAttr::Caption), Variant::ansiText(u"f"_s));

    ParsedXml wrong(u"<Chapters><Chapter><Zone Number=\"1\"/></Chapter></Chapters>"_s);
    // A zone inside a chapter throws when read with the fourth argument false.
    EXPECT_EQ(errorOf([&] { chapters.ReadFromNode(wrong.root(), true, nullptr, false, false); }),
              u"Контейнер несовместимого типа"_s);
}

TEST(PriceBaseContainer, MoveDetailsToElementsCopiesChapterFactorsDown)
{
    auto doc = makeDocument(xdtBaseData);
    TQv_Chapter chapter(doc.get(), nullptr);
    TQV_ItemContainer *factors = chapter.AddInternalContainer(cntFactorList);
    factors->NewDetail(u"k1"_s);
    factors->NewDetail(u"k2"_s);
    TQv_Element *a = addElement(chapter, u"a"_s);
    TQv_Element *b = addElement(chapter, u"b"_s);
    b->AddInternalContainer(cntFactorList)->NewDetail(u"own"_s);
    // The chapter's factor list is removed and its factors are copied into each element. a gets a
    // new list of 2 that it owns; b keeps its own factor and gains both, 3 in all.
    chapter.MoveDetailsToElements(nullptr);
    EXPECT_EQ(chapter.GetInternalContainer(cntFactorList), nullptr);
    ASSERT_NE(a->GetInternalContainer(cntFactorList), nullptr);
    EXPECT_EQ(a->GetInternalContainer(cntFactorList)->ItemsCount(), 2);
    EXPECT_EQ(a->GetInternalContainer(cntFactorList)->Parent(), a);
    EXPECT_EQ(b->GetInternalContainer(cntFactorList)->ItemsCount(), 3);
}

TEST(PriceBaseContainer, CopyTreeToFillsDataElementsFromPriceElements)
{
    auto price = makeDocument(xdtQvPrice);
    TQV_ItemContainer source(price.get(), nullptr);
    TQv_Chapter *folder = addChapter(source, u"Краны"_s);
    // ce, ct, be and bt fill PriceCE, PriceCT, PriceBE and PriceBT. price and second are the
    // expected values of the cstPrice and cstZM costs, and null means no such cost is made.
    struct Case { const char16_t *ce, *ct, *be, *bt; bool convertBase; const char16_t *price, *second; };
    // convertBase makes the base prices win over the current ones. With no current prices the base
    // ones are used even without convertBase, and with no prices at all no cost is made.
    const Case cases[] = {
        {u"10", u"2", u"5", u"1", false, u"10", u"2"},
        {u"10", u"2", u"5", u"1", true, u"5", u"1"},
        {nullptr, nullptr, u"5", u"1", false, u"5", u"1"}, // no current prices: the base ones
        {nullptr, nullptr, nullptr, nullptr, false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        TQv_Element *line = addElement(*folder, u"Кран"_s);
        line->SetAttribute(PriceElementAttr::Code, Variant(u"021141"));
        line->SetAttribute(PriceElementAttr::Mass, Variant(u"12"));
        const int columns[] = {PriceElementAttr::PriceCE, PriceElementAttr::PriceCT, PriceElementAttr::PriceBE, PriceElementAttr::PriceBT};
        const char16_t *values[] = {c.ce, c.ct, c.be, c.bt};
        for (int k = 0; k < 4; ++k)
            if (values[k])
                line->SetAttribute(columns[k], Variant(values[k]));
        auto data = makeDocument(xdtBaseData, 0, bdtMachine);
        TQV_ItemContainer dest(data.get(), nullptr);
        // The copy goes last in dest. Its Number comes from the price-list Code, and the mass
        // becomes an ipMass internal property.
        folder->CopyTreeTo(&dest, c.convertBase);
        auto *copy = dest.GetItem(dest.ItemsCount() - 1)->asElement();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetAttribute(BaseElementAttr::Number), Variant(u"021141"));
        EXPECT_EQ(copy->GetInternalCost(cstPrice) ? text(copy->GetInternalCost(cstPrice)->GetAttribute(0)) : QString(),
                  c.price ? QString::fromUtf16(c.price) : QString());
        EXPECT_EQ(copy->GetInternalCost(cstZM) ? text(copy->GetInternalCost(cstZM)->GetAttribute(0)) : QString(),
                  c.second ? QString::fromUtf16(c.second) : QString());
        EXPECT_NE(copy->GetInternalProperty(ipMass), nullptr);
        folder->Extract(line); // freed: the next case starts from an empty folder
    }
    TQV_ItemContainer dest(price.get(), nullptr);
    // Copying the root copies the folder itself, caption included.
    source.CopyTreeTo(&dest, false);
    ASSERT_EQ(dest.ItemsCount(), 1);
    EXPECT_EQ(dest.GetItem(0)->GetAttribute(0), Variant(u"Краны"));
}

TEST(PriceBaseContainer, AttributeNamesAreMatchedWithTheirCase)
{
    auto doc = makeDocument(xdtQvPrice);
    ParsedXml xml(u"<Elem caption=\"lower\" Caption=\"upper\" CODE=\"x\"/>"_s);
    TQv_Element element(doc.get(), nullptr);
    // Attribute names match with their case, so only "Caption" is read; "caption" and "CODE" are
    // ignored.
    EXPECT_EQ(element.ReadAttributes(xml.root()), 1);
    EXPECT_EQ(element.GetAttribute(PriceElementAttr::Caption), Variant(u"upper"));
    EXPECT_EQ(element.GetAttribute(PriceElementAttr::Code), Variant());
    ParsedXml folder(u"<folder/>"_s);
    TQv_Chapter chapter(u"Folder"_s, doc.get(), nullptr);
    // "folder" does not match "Folder", so nothing is read and the result is null.
    EXPECT_TRUE(chapter.ReadFromNode(folder.root(), true, nullptr, false, false).isNull());
}
