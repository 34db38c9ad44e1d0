// Sorting the 200,000-rate price-base file by number (chapters, then elements compared group by group,
// as "pricebase rewrite --sort-chapters --sort-elements-broken" does), beside reading the file in the
// same process. Rounds alternate; each gives the sort time as a ratio to that round's read time. The
// rows of the generated file are already in order, so each round also sorts the document with the
// rows of every table shuffled.
//   pricebase_sort_bench [FILE] [ROUNDS]   (FILE is generated when missing; default /tmp/pricebase-bench.xml)
#include "SyntheticRates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

double secondsOf(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

void sortByNumber(TQv_Document &document)
{
    document.Chapters()->SortChaptersByNumber(true);
    for (TQV_ItemContainer *container : {document.Chapters(), document.Workers(), document.Mechanics(),
                                         document.Machines(), document.Materials()})
        container->SortElementsByNumber(true, true);
}

// Puts the children of every table in a random order.
void shuffleTables(TQV_ItemContainer *container, std::mt19937 &random)
{
    for (int i = 0; i < container->ItemsCount(); ++i) {
        TQv_Chapter *chapter = container->GetItem(i)->asChapter();
        if (!chapter)
            continue;
        if (chapter->ChapterType() != ctTable) {
            shuffleTables(chapter, random);
            continue;
        }
        std::vector<std::unique_ptr<TQV_Item>> rows;
        while (chapter->ItemsCount() > 0)
            rows.push_back(chapter->Extract(chapter->ItemsCount() - 1));
        std::shuffle(rows.begin(), rows.end(), random);
        for (auto &row : rows)
            chapter->Add(std::move(row));
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/pricebase-bench.xml");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!QFileInfo::exists(file))
        buildSyntheticRates(200000, 3)->WriteToXML(file, false, false);
    std::printf("file %s: %.1f MB, %d rounds\n", file.toLocal8Bit().constData(), double(QFileInfo(file).size()) / 1e6, rounds);

    std::mt19937 random(20261215);
    std::vector<double> inOrder, shuffled;
    for (int round = 0; round < rounds; ++round) {
        for (const bool shuffle : {false, true}) {
            TQv_Document document;
            QElapsedTimer clock;
            clock.start();
            document.ReadFromXML(file, false, false, false, false);
            const double read = secondsOf(clock);
            if (shuffle)
                shuffleTables(document.Chapters(), random);
            clock.restart();
            sortByNumber(document);
            const double sort = secondsOf(clock);
            std::printf("round %d %-9s read %6.2f s  sort %6.2f s  sort/read %.3fx\n", round + 1,
                        shuffle ? "shuffled" : "as read", read, sort, sort / read);
            (shuffle ? shuffled : inOrder).push_back(sort / read);
        }
    }
    std::printf("median sort/read: as read %.3fx, tables shuffled %.3fx (goal: at most 0.3x)\n", median(inOrder),
                median(shuffled));
    return 0;
}
