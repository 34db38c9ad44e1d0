/*
 * Tests the three number rules (CompareNumbers, CompareBrokenNumbers and CompareChapterNumbers) as
 * direct comparisons, and checks that SortItems puts items exactly where a step-by-step quicksort
 * puts them. It also covers the container sorts on whole documents: chapters, price-list lines,
 * table elements regrouped into sub-chapters, outlays and details. The XML is built through
 * documentFrom and the helpers below, and result trees are compared as one-line outlines. The last
 * test checks that the rules form a consistent order wherever items share a key kind.
 */
#include "PriceBaseTestSupport.h"

#include "AdversarialOrder.h"

#include <functional>
#include <random>

namespace {

// Builds a base-data document of the given Type, with the chapters XML wrapped in a Chapters
// element.
std::unique_ptr<TQv_Document> dataDocument(const QString &type, const QString &chapters)
{
    return documentFrom(u"DocumentType=\""_s + dataGuid + u"\" Type=\""_s + type + u"\""_s,
                        u"<Chapters>"_s + chapters + u"</Chapters>"_s);
}

// Two elements of a document with the given numbers in attribute 1.
struct ElementPair
{
    // doc is declared before a and b, so it is built first and doc.get() is valid when the
    // elements are constructed.
    explicit ElementPair(TQv_XMLDocumentType type = xdtBaseData) : doc(makeDocument(type)), a(doc.get(), nullptr), b(doc.get(), nullptr) {}
    int compare(NumberCompare rule, const char16_t *x, const char16_t *y)
    {
        a.SetAttribute(1, Variant(x));
        b.SetAttribute(1, Variant(y));
        // The rule receives positions 0 and 1, so a rule that falls back to position orders a
        // before b.
        return rule(&a, &b, 0, 1, 0);
    }
    std::unique_ptr<TQv_Document> doc;
    TQv_Element a, b;
};

int sign(int value)
{
    // Reduces a comparison to -1, 0 or 1, so the tests check only its direction.
    return (value > 0) - (value < 0);
}

// The list quicksort step by step as the sort rule gives it, with the pivot held as an item: the order
// SortItems must leave.
void referenceSort(std::vector<TQV_Item *> &list, int l, int r, int attr, NumberCompare compare)
{
    // Hoare partition with a middle pivot, recursing on the left part and looping on the right.
    // For [3,1,2], pivot 1 gives [1,3,2]; the next pass on [3,2] with pivot 3 gives [1,2,3].
    int i = 0;
    do {
        i = l;
        int j = r;
        const int m = (l + r) / 2;
        // The pivot is kept as a pointer, so swaps that move it do not change what is compared.
        // Its original index m is still what the rule receives.
        TQV_Item *pivot = list[std::size_t(m)];
        do {
            // The i < r and j > l bounds stop the scans when the rule never returns the stopping
            // sign.
            while (i < r && compare(list[std::size_t(i)], pivot, i, attr, m) < 0)
                ++i;
            while (j > l && compare(list[std::size_t(j)], pivot, j, attr, m) > 0)
                --j;
            if (i <= j) {
                std::swap(list[std::size_t(i)], list[std::size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurses only when the left part has two or more items. The outer loop then sorts from i
        // to r in place of a second recursive call.
        if (l < j)
            referenceSort(list, l, j, attr, compare);
        l = i;
    } while (i < r);
}

} // namespace

TEST(PriceBaseSort, NumberComparisons)
{
    struct Case { NumberCompare rule; const char16_t *a; const char16_t *b; int expected; };
    // Short names for the two element rules used in the cases.
    const NumberCompare plain = CompareNumbers, broken = CompareBrokenNumbers;
    const Case cases[] = {
        {plain, u"7", u"10", -1},
        {plain, u"10", u"10А", -1},
        {plain, u"12", u"А12", -1},   // both read 12; the second lost a letter
        {plain, u"5", u"abc", -1},    // compared as text
        {plain, u"12", u"012", 0},
        {plain, u"1-10", u"1-9", -1}, // no integers: text order
        {broken, u"1-9", u"1-10", -1},
        {broken, u"3.2а", u"3.2б", -1},
        {broken, u"3.2", u"3.2а", -1},
        {broken, u"1", u"1-1", -1},
        {broken, u"12", u"12а", -1},
        {broken, u"2", u"10", -1},
        {broken, u"1_5", u"1_10", -1},
        {broken, u"1-2а", u"1-2А", 0},
        {broken, u"4-7", u"4-7", 0},
    };
    // One pair is reused, with the numbers overwritten for each case.
    ElementPair pair;
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.a).toStdString() + " vs " + QString::fromUtf16(c.b).toStdString());
        EXPECT_EQ(sign(pair.compare(c.rule, c.a, c.b)), c.expected);
        // Swapping the arguments must flip the sign, which checks antisymmetry for every case.
        EXPECT_EQ(sign(pair.compare(c.rule, c.b, c.a)), -c.expected);
    }
}

TEST(PriceBaseSort, ComparisonsOrderOtherClassesByPosition)
{
    auto doc = makeDocument(xdtBaseData);
    TQv_Element element(doc.get(), nullptr);
    TQv_Chapter chapter(doc.get(), nullptr);
    TQv_Detail detail(doc.get(), nullptr), otherDetail(doc.get(), nullptr);
    element.SetAttribute(BaseElementAttr::Number, Variant(u"1"));
    for (NumberCompare rule : {CompareNumbers, CompareBrokenNumbers}) {
        // A chapter is not compared by number, so the order follows the positions passed in: 3
        // before 5.
        EXPECT_EQ(rule(&element, &chapter, 3, 1, 5), -1);
        EXPECT_EQ(rule(&chapter, &element, 5, 1, 3), 1);
        EXPECT_EQ(rule(&chapter, &chapter, 4, 1, 4), 0);
    }
    // Details are compared by number with the plain rule only.
    detail.SetAttribute(DetailAttr::Number, Variant(u"10"));
    otherDetail.SetAttribute(DetailAttr::Number, Variant(u"9"));
    EXPECT_EQ(CompareNumbers(&detail, &otherDetail, 0, DetailAttr::Number, 1), 1);
    // The broken rule does not read detail numbers, so it orders by the positions 0 and 1 even
    // though "10" is greater than "9".
    EXPECT_EQ(CompareBrokenNumbers(&detail, &otherDetail, 0, DetailAttr::Number, 1), -1);
}

TEST(PriceBaseSort, ChapterNumberComparison)
{
    auto doc = makeDocument(xdtBaseData);
    TQv_Chapter a(doc.get(), nullptr), b(doc.get(), nullptr);
    struct Case { const char16_t *a; const char16_t *b; int expected; };
    const Case cases[] = {
        {u"2", u"10", -1}, {u"02", u"2", 0}, {u"", u"1", -1}, {u"IV", u"V", -1}, {u"3000000000", u"2", 1},
    };
    for (const Case &c : cases) {
        a.SetAttribute(ChapterAttr::Number, Variant(c.a));
        b.SetAttribute(ChapterAttr::Number, Variant(c.b));
        EXPECT_EQ(sign(CompareChapterNumbers(&a, &b, 0, ChapterAttr::Number, 0)), c.expected)
            << QString::fromUtf16(c.a).toStdString() << " vs " << QString::fromUtf16(c.b).toStdString();
    }
    // A chapter of a price document has no number attribute, so comparing it raises the
    // out-of-range error.
    auto price = makeDocument(xdtQvPrice);
    TQv_Chapter folder(price.get(), nullptr);
    EXPECT_EQ(errorOf([&] { CompareChapterNumbers(&folder, &folder, 0, ChapterAttr::Number, 0); }),
              u"Индекс за пределами диапазона"_s);
}

TEST(PriceBaseSort, SortItemsLeavesTheOrderOfItsPasses)
{
    // Folders among price-list lines keep their places and split the lines into passes: the order
    // that comes out is not a full sort, and it is the order users' files have always had.
    struct Case { QString body; QString sorted; };
    const Case cases[] = {
        {u"<Elem Code=\"3\"/><Folder Caption=\"A\"/><Elem Code=\"1\"/><Elem Code=\"2\"/>"_s, u"3 A[] 1 2"_s},
        {u"<Elem Code=\"9\"/><Elem Code=\"7\"/><Folder Caption=\"A\"/><Elem Code=\"3\"/><Folder Caption=\"B\"/>"
         "<Elem Code=\"1\"/><Elem Code=\"5\"/>"_s,
         u"1 3 A[] 7 B[] 5 9"_s},
        {u"<Elem Code=\"4\"/><Elem Code=\"2\"/><Folder Caption=\"A\"/><Elem Code=\"1\"/><Elem Code=\"3\"/>"_s,
         u"2 4 A[] 1 3"_s},
        {u"<Elem Code=\"10\"/><Elem Code=\"9\"/><Elem Code=\"1\"/><Elem Code=\"10\"/><Elem Code=\"2\"/>"_s,
         u"1 2 9 10 10"_s},
    };
    ScopedPriceBaseSettings settings({});
    for (const Case &c : cases) {
        auto doc = documentFrom(u"DocumentType=\""_s + priceGuid + u"\""_s, u"<Machines>"_s + c.body + u"</Machines>"_s);
        // Non-recursive sort with the plain rule. In the first case the folder splits the lines,
        // so "3" stays ahead of it.
        doc->Machines()->SortElementsByNumber(false, false);
        EXPECT_EQ(outline(doc->Machines()), c.sorted) << c.body.toStdString();
    }
}

TEST(PriceBaseSort, SortChaptersByNumber)
{
    auto doc = dataDocument(u"ERs"_s,
                           u"<Chapter Caption=\"c10\" Number=\"10\"><Chapter Caption=\"s2\" Number=\"2\"/>"
                           "<Chapter Caption=\"s1\" Number=\"1\"/></Chapter>"
                           "<Chapter Caption=\"c2\" Number=\"2\"><Chapter Caption=\"m2\" Number=\"2\"/><Row Number=\"1\"/>"
                           "<Chapter Caption=\"m1\" Number=\"1\"><Chapter Caption=\"d2\" Number=\"2\"/><Chapter Caption=\"d1\" Number=\"1\"/></Chapter>"
                           "</Chapter>"
                           "<Chapter Caption=\"cI\" Number=\"I\"/>"_s);
    // Without recursion only the top chapters move: c2, c10, then the Roman cI after them.
    doc->Chapters()->SortChaptersByNumber(false);
    EXPECT_EQ(outline(doc->Chapters()), u"c2[m2[] 1 m1[d2[] d1[]]] c10[s2[] s1[]] cI[]"_s);
    // With Recursive: a chapter whose children are not all chapters keeps its order, but its chapters
    // are sorted.
    doc->Chapters()->SortChaptersByNumber(true);
    EXPECT_EQ(outline(doc->Chapters()), u"c2[m2[] 1 m1[d1[] d2[]]] c10[s1[] s2[]] cI[]"_s);

    // A document of this type refuses chapter sorting altogether.
    auto index = documentFrom(u"DocumentType=\"{2B0470FD-477C-4359-9F34-EEBE36B7D347}\""_s,
                              u"<Indexes><Folder Caption=\"b\"/><Folder Caption=\"a\"/></Indexes>"_s);
    EXPECT_EQ(errorOf([&] { index->Chapters()->SortChaptersByNumber(true); }), u"Выполенние невозможно"_s);
    // A container with no document refuses both kinds of sort.
    TQV_ItemContainer loose(nullptr, nullptr);
    EXPECT_EQ(errorOf([&] { loose.SortChaptersByNumber(false); }), u"Выполенние невозможно"_s);
    EXPECT_EQ(errorOf([&] { loose.SortElementsByNumber(false, false); }), u"Выполенние невозможно"_s);
    // Price-list folders have no number: even a single one cannot be compared.
    auto price = documentFrom(u"DocumentType=\""_s + priceGuid + u"\""_s,
                              u"<Machines><Folder Caption=\"b\"><Elem Code=\"1\"/></Folder></Machines>"_s);
    EXPECT_EQ(errorOf([&] { price->Machines()->SortChaptersByNumber(true); }), u"Индекс за пределами диапазона"_s);
}

TEST(PriceBaseSort, SortChaptersKeepsListsBesideThemInPlace)
{
    // Factor, note and work lists beside sub-chapters stay where they are; the chapters are sorted in
    // the places chapters take.
    struct Case { QString body; QString sorted; };
    const QString s1 = u"<Chapter Caption=\"s1\" Number=\"1\"><Row Number=\"1\"/></Chapter>"_s;
    const QString s2 = u"<Chapter Caption=\"s2\" Number=\"2\"><Row Number=\"2\"/></Chapter>"_s;
    const QString s3 = u"<Chapter Caption=\"s3\" Number=\"3\"><Row Number=\"3\"/></Chapter>"_s;
    // Lists print as "[]" because outline shows a container's empty caption. In the first case the
    // chapters sit at places 1, 3 and 4 and receive s1, s2 and s3 there.
    const Case cases[] = {
        {u"<FactorList/>"_s + s3 + u"<NoteList/>"_s + s1 + s2 + u"<WorksList/>"_s, u"c[[] s1[1] [] s2[2] s3[3] []]"_s},
        {s2 + s1 + u"<FactorList/>"_s, u"c[s1[1] s2[2] []]"_s},
        {u"<WorksList/>"_s + s3 + s1, u"c[[] s1[1] s3[3]]"_s},
        {s3 + s1 + s2, u"c[s1[1] s2[2] s3[3]]"_s},
    };
    for (const Case &c : cases) {
        auto doc = dataDocument(u"ERs"_s, u"<Chapter Caption=\"c\" Number=\"1\">"_s + c.body + u"</Chapter>"_s);
        // No error is expected for any of these layouts.
        EXPECT_EQ(errorOf([&] { doc->Chapters()->SortChaptersByNumber(true); }), QString()) << c.body.toStdString();
        EXPECT_EQ(outline(doc->Chapters()), c.sorted) << c.body.toStdString();
    }
}

TEST(PriceBaseSort, PriceListLinesSortedOnlyWhereALineComesFirst)
{
    auto doc = documentFrom(u"DocumentType=\""_s + priceGuid + u"\""_s,
                            u"<Machines><Folder Caption=\"F\"><Elem Code=\"1-10\"/><Elem Code=\"1-9\"/></Folder>"
                            "<Elem Code=\"5\"/><Elem Code=\"4\"/></Machines>"_s);
    // The top level begins with a folder, and without recursion nothing moves.
    doc->Machines()->SortElementsByNumber(false, true);
    EXPECT_EQ(outline(doc->Machines()), u"F[1-10 1-9] 5 4"_s);
    // With recursion and the broken rule, the lines inside F sort as number groups, so 1-9 comes
    // before 1-10. The top-level 5 4 stays, because it still starts with a folder.
    doc->Machines()->SortElementsByNumber(true, true);
    EXPECT_EQ(outline(doc->Machines()), u"F[1-9 1-10] 5 4"_s);
    // The plain rule finds no integer in "1-10" and "1-9" and orders them as text, putting them
    // back in their original order.
    doc->Machines()->SortElementsByNumber(true, false);
    EXPECT_EQ(outline(doc->Machines()), u"F[1-10 1-9] 5 4"_s);
}

TEST(PriceBaseSort, TableElementsRegroupedIntoTheirChapters)
{
    struct Case { QString type; QString chapterType; QString sorted; };
    const QString table = u"<Chapter Caption=\"A\" Type=\"SubChapter\"><Row Number=\"5\"/><Row Number=\"1\"/></Chapter>"
                          "<Row Number=\"4\"/>"
                          "<Chapter Caption=\"B\" Type=\"SubChapter\"><Row Number=\"3\"/><Row Number=\"2\"/></Chapter>"
                          "<Chapter Caption=\"C\" Type=\"SubChapter\"><Chapter Caption=\"D\"/></Chapter>"_s;
    const Case cases[] = {
        // Sub-chapters follow their smallest element; chapters without elements come last.
        {u"ERs"_s, u"Table"_s, u"T[A[1 5] B[2 3] 4 C[D[]]]"_s},
        {u"Materials"_s, u"Chapter"_s, u"T[A[1 5] B[2 3] 4 C[D[]]]"_s},
        // A chapter of rates is not regrouped, and below it only tables would be.
        {u"ERs"_s, u"Chapter"_s, u"T[A[5 1] 4 B[3 2] C[D[]]]"_s},
    };
    for (const Case &c : cases) {
        // T's Type decides whether its rows are regrouped. The chapter's own Type is changed
        // between cases.
        auto doc = dataDocument(c.type, u"<Chapter Caption=\"T\" Type=\""_s + c.chapterType + u"\">"_s + table + u"</Chapter>"_s);
        doc->Chapters()->SortElementsByNumber(true, false);
        EXPECT_EQ(outline(doc->Chapters()), c.sorted) << c.type.toStdString() << " " << c.chapterType.toStdString();
        // Every item is still owned by the list that holds it.
        const TQV_ItemContainer *t = doc->Chapters()->GetItem(0)->asContainer();
        for (int i = 0; i < t->ItemsCount(); ++i)
            EXPECT_EQ(t->GetItem(i)->Parent(), t);
    }
}

TEST(PriceBaseSort, FailedRegroupingKeepsEveryElement)
{
    auto doc = dataDocument(u"ERs"_s, u"<Chapter Caption=\"T\" Type=\"Table\"><Chapter Caption=\"A\" Type=\"SubChapter\">"
                                      "<Row Number=\"5\"/><Row Number=\"1\"/></Chapter><Row Number=\"4\"/><Row Number=\"3\"/></Chapter>"_s);
    TQV_ItemContainer *table = doc->Chapters()->GetItem(0)->asContainer();
    // Item 2 of the table is the row numbered 3. Clearing its attributes leaves a number the
    // comparison cannot read.
    table->GetItem(2)->InitAttributes(TNames()); // an element whose number cannot be read
    EXPECT_EQ(errorOf([&] { doc->Chapters()->SortElementsByNumber(true, false); }), u"Индекс за пределами диапазона"_s);
    NumberList elements;
    // After the error, enumerating through the table and its sub-chapter still finds all four
    // rows, and the sub-chapter is still there.
    table->EnumElementNumbers(elements, true, false, false);
    EXPECT_EQ(elements.size(), 4u);
    EXPECT_EQ(table->ContainerCount(), 1);
}

TEST(PriceBaseSort, OutlaysFollowTheirResourcesAndDetailsTheirNumbers)
{
    auto doc = makeDocument(xdtBaseData, 0, bdtERs);
    TQV_ItemContainer *workers = doc->Workers();
    // Each outlay gets one resource carrying the number the sort should read.
    const auto addOutlay = [&](const char16_t *number) {
        auto outlay = std::make_unique<TQv_Outlay>(doc.get(), nullptr);
        auto resource = std::make_unique<TQv_Element>(u"Resource"_s, doc.get(), nullptr);
        resource->SetAttribute(BaseElementAttr::Number, Variant(number));
        outlay->AppendInternalItem(std::move(resource));
        workers->Add(std::move(outlay));
    };
    addOutlay(u"1-10");
    addOutlay(u"1-9");
    // A detail is placed among the outlays to show where a non-outlay item ends up.
    workers->Add(std::make_unique<TQv_Detail>(doc.get(), nullptr));
    addOutlay(u"1-2");
    workers->SortElementsByNumber(false, true);
    QStringList order;
    for (int i = 0; i < workers->ItemsCount(); ++i) {
        const TQV_Item *item = workers->GetItem(i);
        // Outlays are listed by the resource number stored as their internal item 1, and other
        // items by class name.
        order << (item->ClassKind() == TQvClass::Outlay ? item->GetInternalItem(1)->AttributeText(BaseElementAttr::Number) : item->ClassName());
    }
    // The detail comes first, and the outlays follow the broken rule on their resource numbers.
    EXPECT_EQ(order.join(u' '), u"TQv_Detail 1-2 1-9 1-10"_s);

    auto rates = dataDocument(u"ERs"_s, u"<Chapter Caption=\"T\" Type=\"Table\"><Row Number=\"1\"/></Chapter>"_s);
    TQV_Item *row = rates->Chapters()->GetItem(0)->asContainer()->GetItem(0);
    // Adds a factor list to the row and fills it with details numbered 10, 9 and 9А, in that
    // order.
    TQV_ItemContainer *factors = row->AddInternalContainer(cntFactorList);
    for (const char16_t *number : {u"10", u"9", u"9А"})
        factors->NewDetail(QString::fromUtf16(number))->SetAttribute(DetailAttr::Number, Variant(number));
    factors->SortElementsByNumber(false, true);
    QStringList numbers;
    for (int i = 0; i < factors->ItemsCount(); ++i)
        numbers << factors->GetItem(i)->AttributeText(DetailAttr::Number);
    // The factor details end up ordered by their numbers.
    EXPECT_EQ(numbers.join(u' '), u"9 9А 10"_s);
}

TEST(PriceBaseSort, ElementWithoutParentJoinsTheOneBeforeIt)
{
    auto doc = dataDocument(u"ERs"_s, u"<Chapter Caption=\"T\" Type=\"Table\">"
                                      "<Chapter Caption=\"Трубы:\" Type=\"SharedTitle\" TitleFormative=\"Yes\"><Row Number=\"1\" Caption=\"Ду 50\"/></Chapter>"
                                      "<Row Number=\"2\" Caption=\"Трубы: Ду 80\"/><Row Number=\"0\" Caption=\"Кран\"/></Chapter>"_s);
    TQV_ItemContainer *table = doc->Chapters()->GetItem(0)->asContainer();
    // Clearing the parents of the last two rows gives them no owner. The sort must then place them
    // beside the element that comes before them.
    table->GetItem(1)->SetParent(nullptr);
    table->GetItem(2)->SetParent(nullptr);
    doc->Chapters()->SortElementsByNumber(false, false);
    table->SortElementsByNumber(false, false);
    // "0" comes first and, having nothing before it, stays in the table; "2" follows "1" into the
    // shared title, whose caption it loses.
    EXPECT_EQ(outline(doc->Chapters()), u"T[0 Трубы:[1 2]]"_s);
    const TQV_ItemContainer *title = table->GetItem(1)->asContainer();
    // Joining the title removes the shared prefix and lowercases the first letter of what remains.
    EXPECT_EQ(title->GetItem(1)->AttributeText(BaseElementAttr::Caption), u"ду 80"_s);
    EXPECT_EQ(table->GetItem(0)->AttributeText(BaseElementAttr::Caption), u"Кран"_s);
}

TEST(PriceBaseSort, SortItemsLeavesTheQuicksortOrderOnEveryShape)
{
    // Lists with many equal keys, distinct keys, keys of mixed kinds and the quicksort's worst order,
    // sorted by SortItems and by the quicksort's own steps: the same items in the same places.
    auto doc = makeDocument(xdtBaseData);
    // A fixed seed makes every shape and trial the same from run to run.
    std::mt19937 random(20261218);
    // Returns a value from 0 to n - 1.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    using Numbers = std::function<QString(int position, int n, const std::vector<int> &worst)>;
    const QStringList mixed{u"1"_s, u"10"_s, u"1x"_s, u"9"_s, u"abc"_s, u"ABC"_s, u"12А"_s, u"А12"_s, u"0"_s, u""_s, u"-3"_s};
    const QStringList groups{u"1-2"_s, u"1-10"_s, u"2"_s, u"1.1"_s, u"1_1"_s, u"01-2"_s, u"3.2а"_s, u"1-2-3"_s, u"10"_s};
    struct Shape { const char *name; Numbers number; };
    const Shape shapes[] = {
        {"distinct", [](int p, int, const std::vector<int> &) { return QString::number(p * 7919 % 100003 + 1); }},
        {"few values", [&](int, int, const std::vector<int> &) { return QString::number(pick(4) + 1); }},
        {"some repeats", [&](int, int n, const std::vector<int> &) { return QString::number(pick(n) + 1); }},
        {"texts", [&](int, int, const std::vector<int> &) { return QStringList{u"a"_s, u"B"_s, u"b"_s, u"аб"_s, u"Ab"_s}[pick(5)]; }},
        {"distinct texts", [](int p, int, const std::vector<int> &) { return u"код-"_s + QString::number(p * 7919 % 100003); }},
        {"mixed kinds", [&](int, int, const std::vector<int> &) { return mixed[pick(int(mixed.size()))]; }},
        // Integers and texts with no two alike: "9" < "10" as integers, "10" < "1x" < "9" as texts.
        {"distinct mixed kinds", [](int p, int, const std::vector<int> &) {
             return QString::number(p * 7919 % 1009 + 1) + (p % 3 ? u""_s : u"x"_s); }},
        {"distinct letters", [](int p, int, const std::vector<int> &) {
             return QString::number(p % 40 + 1) + QString(QChar(0x0410 + p / 40 % 32)); }},
        {"groups", [&](int p, int, const std::vector<int> &) {
             return pick(3) ? u"%1-%2"_s.arg(p % 5 + 1).arg(p * 31 % 97 + 1) : groups[pick(int(groups.size()))]; }},
        {"worst order", [](int p, int, const std::vector<int> &worst) { return QString::number(worst[std::size_t(p)] + 1); }},
        {"worst order, repeats", [](int p, int, const std::vector<int> &worst) { return QString::number(worst[std::size_t(p)] / 3 + 1); }},
        {"worst order, groups", [](int p, int, const std::vector<int> &worst) { return u"1-"_s + QString::number(worst[std::size_t(p)] + 1); }},
    };
    struct Rule { const char *name; NumberCompare compare; TQvClass kind; };
    const Rule rules[] = {
        {"numbers", CompareNumbers, TQvClass::Element},
        {"broken numbers", CompareBrokenNumbers, TQvClass::Element},
        {"detail numbers", CompareNumbers, TQvClass::Detail},
        {"chapter numbers", CompareChapterNumbers, TQvClass::Chapter},
    };
    ScopedPriceBaseSettings settings({});
    for (const Shape &shape : shapes) {
        for (const Rule &rule : rules) {
            for (int trial = 0; trial < 40; ++trial) {
                // The first ten trials cover every size from 1 to 10. The rest use sizes from 20
                // to 299.
                const int n = trial < 10 ? trial + 1 : 20 + pick(280);
                const std::vector<int> worst = adversarialOrder(n);
                std::vector<std::unique_ptr<TQV_Item>> owned;
                for (int p = 0; p < n; ++p) {
                    std::unique_ptr<TQV_Item> item;
                    int attr = BaseElementAttr::Number;
                    // Now and then an item of another class, which the number rules order by position.
                    const TQvClass kind = pick(50) == 0 ? TQvClass::Chapter : rule.kind;
                    if (kind == TQvClass::Detail)
                        item = std::make_unique<TQv_Detail>(doc.get(), nullptr), attr = DetailAttr::Number;
                    else if (kind == TQvClass::Chapter)
                        item = std::make_unique<TQv_Chapter>(doc.get(), nullptr), attr = ChapterAttr::Number;
                    else
                        item = std::make_unique<TQv_Element>(doc.get(), nullptr);
                    item->SetAttribute(attr, Variant(shape.number(p, n, worst)));
                    owned.push_back(std::move(item));
                }
                // The attribute comes from the rule's kind rather than each item's kind, so the
                // occasional chapter item is read at the rule's attribute.
                const int attr = rule.kind == TQvClass::Detail    ? int(DetailAttr::Number)
                                 : rule.kind == TQvClass::Chapter ? int(ChapterAttr::Number)
                                                                  : int(BaseElementAttr::Number);
                std::vector<TQV_Item *> expected, sorted;
                for (const auto &item : owned)
                    expected.push_back(item.get());
                sorted = expected;
                // Both sorts start from the same order. Their errors must match, and the order
                // left behind must match too, even when a comparison throws partway through.
                const QString expectedError = errorOf([&] { referenceSort(expected, 0, n - 1, attr, rule.compare); });
                const QString error = errorOf([&] { SortItems(sorted, 0, n - 1, attr, rule.compare); });
                ASSERT_EQ(error, expectedError);
                ASSERT_TRUE(sorted == expected) << shape.name << ", " << rule.name << ", " << n << " items, trial " << trial;
            }
        }
    }
}

TEST(PriceBaseSort, ItemsSharingAKeyKindCompareAsAConsistentOrder)
{
    // Where items share a key kind, a merge sort may stand in for the quicksort: the comparison must
    // then be blind to positions, antisymmetric and transitive over them.
    auto doc = makeDocument(xdtBaseData);
    // Covers signs, leading zeros, the empty number, Cyrillic letters and malformed groups, so
    // each rule meets numbers of several kinds.
    const QStringList numbers{u"1"_s,  u"9"_s,   u"10"_s,  u"010"_s, u"1x"_s,  u"9x"_s,  u"abc"_s, u"ABC"_s, u"0"_s,
                              u""_s,   u"-3"_s,  u"+4"_s,  u"12А"_s, u"А12"_s, u"12"_s,  u"1-2"_s, u"1-10"_s, u"1.1"_s,
                              u"1_1"_s, u"01-2"_s, u"3.2а"_s, u"1-0"_s, u"1--2"_s, u"2-"_s,  u"-2"_s,  u"1.5"_s, u"7"_s};
    struct Rule { const char *name; NumberCompare compare; int attr; };
    const Rule rules[] = {{"numbers", CompareNumbers, BaseElementAttr::Number},
                          {"broken numbers", CompareBrokenNumbers, BaseElementAttr::Number},
                          {"chapter numbers", CompareChapterNumbers, ChapterAttr::Number}};
    ScopedPriceBaseSettings settings({});
    for (const Rule &rule : rules) {
        std::vector<std::unique_ptr<TQV_Item>> items;
        for (const QString &number : numbers) {
            if (rule.compare == CompareChapterNumbers)
                items.push_back(std::make_unique<TQv_Chapter>(doc.get(), nullptr));
            else
                items.push_back(std::make_unique<TQv_Element>(doc.get(), nullptr));
            items.back()->SetAttribute(rule.attr, Variant(number));
        }
        // Positions default to 0 for both items. The first assertion repeats the comparison with
        // positions 3 and 8 to show that positions do not matter.
        const auto cmp = [&](std::size_t a, std::size_t b, int ia = 0, int ib = 0) {
            return sign(rule.compare(items[a].get(), items[b].get(), ia, rule.attr, ib));
        };
        int shared = 0;
        for (std::size_t a = 0; a < items.size(); ++a)
            for (std::size_t b = 0; b < items.size(); ++b)
                for (std::size_t c = 0; c < items.size(); ++c) {
                    // SortKeyKinds gives a bit set for each item. A triple is checked only if all
                    // three items share at least one kind bit.
                    if ((SortKeyKinds(rule.compare, items[a].get(), rule.attr) & SortKeyKinds(rule.compare, items[b].get(), rule.attr)
                         & SortKeyKinds(rule.compare, items[c].get(), rule.attr)) == 0)
                        continue;
                    ++shared;
                    const std::string trace = std::string(rule.name) + ": " + numbers[qsizetype(a)].toStdString() + ", "
                                              + numbers[qsizetype(b)].toStdString() + ", " + numbers[qsizetype(c)].toStdString();
                    ASSERT_EQ(cmp(a, b), cmp(a, b, 3, 8)) << trace;
                    ASSERT_EQ(cmp(a, b), -cmp(b, a)) << trace;
                    // Transitivity of "not greater than": a ≤ b and b ≤ c must give a ≤ c.
                    if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                        ASSERT_LE(cmp(a, c), 0) << trace;
                    }
                    // Equality must be transitive as well, or equal keys could split between
                    // groups.
                    if (cmp(a, b) == 0 && cmp(b, c) == 0) {
                        ASSERT_EQ(cmp(a, c), 0) << trace;
                    }
                }
        // Checks that enough triples shared a kind for the checks above to mean something.
        EXPECT_GT(shared, 1000) << rule.name;
    }
}
