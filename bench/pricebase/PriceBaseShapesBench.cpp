// Price-base files of hostile shapes through whole specexport-cli processes: each shape written with
// n and 4n units, and the time of 4n given as a ratio to n's (at most 4.5x: n log n); each shape at n
// also against an ordinary rate file of the same size through the same command (at most 2x).
//   pricebase_shapes_bench [FOLDER [N]]   (files go to FOLDER, default /tmp/pricebase-shapes; N default 20000)
//   SPECEXPORT_BENCH_ROUNDS=n             runs per figure, medians reported (default 5)
// The shapes:
//   zones           n zones, n machines with one price each (estimate from-pricebase --zone 1)
//   siblings        n chapters side by side, each with one rate (rewrite --check-codes, --sync-folders)
//   worst order     a table of n rates numbered in the order the middle-pivot quicksort handles worst
//                   (rewrite --sort-elements, --sort-elements-broken with numbers "1-k")
//   worst chapters  n chapters numbered in that order (rewrite --sort-chapters)
//   worst, repeats  the worst order with every number three times: the quicksort's own steps, kept for
//                   the order they give equal numbers (reported, no goal)
#include "AdversarialOrder.h"
#include "ProcessRuns.h"
#include "SyntheticRates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<Document DocumentType=\"{F8DBBC3C-E193-4E5A-B899-950F89F2C986}\" Year=\"2001\" "
                                     "Title=\"Сборник 1\" TypeName=\"ТЕР\" Number=\"01\" Type=\"%1\">\n");

QString row(const QString &number, int i)
{
    return QStringLiteral("<Row Caption=\"Разработка грунта в отвал, группа грунтов %1\" Number=\"%2\" Units=\"1000 м3\">"
                          "<PZ Value=\"%3,25\"/><OZ Value=\"12,5\"/></Row>\n")
        .arg(i % 5 + 1)
        .arg(number)
        .arg(100 + i % 997);
}

using Writer = std::function<QString(int n)>;

QString zones(int n)
{
    QString xml = kHead.arg(u"Machines") + QStringLiteral("<Zones>\n");
    for (int z = 1; z <= n; ++z)
        xml += QStringLiteral("<Zone Number=\"%1\" Caption=\"Зона %1\"/>\n").arg(z);
    xml += QStringLiteral("</Zones>\n<Chapters><Chapter Caption=\"Машины\" Number=\"01\">\n");
    for (int i = 0; i < n; ++i)
        xml += QStringLiteral("<Row Caption=\"Экскаватор %1\" Number=\"%1\" Units=\"маш.-ч\"><Price Value=\"%2,85\"/>"
                              "<ZM Value=\"13,50\"/></Row>\n")
                   .arg(i + 1)
                   .arg(100 + i % 97);
    return xml + QStringLiteral("</Chapter></Chapters>\n</Document>\n");
}

QString siblings(int n)
{
    QString xml = kHead.arg(u"ERs") + QStringLiteral("<Chapters>\n");
    for (int i = 0; i < n; ++i)
        xml += QStringLiteral("<Chapter Caption=\"Раздел %1\" Number=\"%1\">").arg(i + 1) + row(QStringLiteral("1"), i)
               + QStringLiteral("</Chapter>\n");
    return xml + QStringLiteral("</Chapters>\n</Document>\n");
}

QString table(int n, const std::function<QString(int key)> &number)
{
    const std::vector<int> keys = adversarialOrder(n);
    QString xml = kHead.arg(u"ERs") + QStringLiteral("<Chapters><Chapter Caption=\"Раздел 1\" Number=\"1\">"
                                                     "<Chapter Caption=\"Таблица 1\" Number=\"1\" Type=\"Table\">\n");
    for (int i = 0; i < n; ++i)
        xml += row(number(keys[std::size_t(i)]), i);
    return xml + QStringLiteral("</Chapter></Chapter></Chapters>\n</Document>\n");
}

QString chapters(int n)
{
    const std::vector<int> keys = adversarialOrder(n);
    QString xml = kHead.arg(u"ERs") + QStringLiteral("<Chapters>\n");
    for (int i = 0; i < n; ++i)
        xml += QStringLiteral("<Chapter Caption=\"Раздел\" Number=\"%1\">").arg(keys[std::size_t(i)] + 1) + row(QStringLiteral("1"), i)
               + QStringLiteral("</Chapter>\n");
    return xml + QStringLiteral("</Chapters>\n</Document>\n");
}

QString written(const QString &path, const QString &xml)
{
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    }
    return path;
}

// The ordinary rate file (the file benchmark's generator) of about bytes bytes.
QString ordinaryOfSize(const QString &folder, qint64 bytes)
{
    const QString probe = QDir(folder).filePath(QStringLiteral("ordinary-1000.xml"));
    if (!QFileInfo::exists(probe))
        buildSyntheticRates(1000, 3)->WriteToXML(probe, false, false);
    const int rows = std::max(100, int(double(bytes) * 1000 / double(QFileInfo(probe).size())));
    const QString path = QDir(folder).filePath(QStringLiteral("ordinary-%1.xml").arg(rows));
    if (!QFileInfo::exists(path))
        buildSyntheticRates(rows, 3)->WriteToXML(path, false, false);
    return path;
}

struct Shape
{
    const char *name;
    Writer write;
    QStringList command; // FILE and OUT are put in
    bool goal = true;
};

QStringList arguments(QStringList command, const QString &file, const QString &out)
{
    for (QString &a : command)
        a = a == u"FILE" ? file : a == u"OUT" ? out : a;
    return command;
}

double medianRun(int rounds, const QStringList &args, double &cpu, bool &ok)
{
    std::vector<double> wall, cpus;
    for (int i = 0; i < rounds; ++i) {
        const ChildRun run = runChild(QStringLiteral(SPECEXPORT_CLI), args);
        ok = ok && run.ok;
        wall.push_back(run.seconds);
        cpus.push_back(run.cpuSeconds);
    }
    cpu = median(cpus);
    return median(wall);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/pricebase-shapes");
    const int n = argc > 2 ? std::max(100, std::atoi(argv[2])) : 20000;
    const int rounds = std::max(1, benchRounds());
    QDir().mkpath(folder);
    const QString out = QDir(folder).filePath(QStringLiteral("out.xml"));
    const QStringList rewrite{u"pricebase"_s, u"rewrite"_s, u"FILE"_s, u"--out"_s, u"OUT"_s};
    const Shape shapes[] = {
        {"zones", zones, {u"estimate"_s, u"from-pricebase"_s, u"FILE"_s, u"--out"_s, u"OUT"_s, u"--zone"_s, u"1"_s}},
        {"siblings, check codes", siblings, rewrite + QStringList{u"--check-codes"_s}},
        {"siblings, sync folders", siblings, rewrite + QStringList{u"--sync-folders"_s}},
        {"worst order", [](int k) { return table(k, [](int key) { return QString::number(key + 1); }); },
         rewrite + QStringList{u"--sort-elements"_s}},
        {"worst order, broken", [](int k) { return table(k, [](int key) { return QStringLiteral("1-%1").arg(key + 1); }); },
         rewrite + QStringList{u"--sort-elements-broken"_s}},
        {"worst chapters", chapters, rewrite + QStringList{u"--sort-chapters"_s}},
        {"worst order, repeats", [](int k) { return table(k, [](int key) { return QString::number(key / 3 + 1); }); },
         rewrite + QStringList{u"--sort-elements"_s}, false},
    };
    std::printf("n = %d, %d runs per figure (medians); whole specexport-cli processes\n", n, rounds);
    std::printf("%-24s %10s %10s %8s   %10s %8s\n", "shape", "n", "4n", "4n/n", "ordinary", "n/ord.");
    for (const Shape &shape : shapes) {
        const QString stem = QDir(folder).filePath(QString::fromUtf8(shape.name).replace(QRegularExpression(u"[ ,]+"_s), u"-"_s));
        const QString small = written(stem + QStringLiteral("-%1.xml").arg(n), shape.write(n));
        const QString large = written(stem + QStringLiteral("-%1.xml").arg(4 * n), shape.write(4 * n));
        const QString ordinary = ordinaryOfSize(folder, QFileInfo(small).size());
        bool ok = true;
        double cpuSmall = 0, cpuLarge = 0, cpuOrdinary = 0;
        const double tSmall = medianRun(rounds, arguments(shape.command, small, out), cpuSmall, ok);
        const double tLarge = medianRun(rounds, arguments(shape.command, large, out), cpuLarge, ok);
        const double tOrdinary = medianRun(rounds, arguments(shape.command, ordinary, out), cpuOrdinary, ok);
        std::printf("%-24s %8.3f s %8.3f s %7.2fx   %8.3f s %7.2fx  cpu %.2fx / %.2fx  %s%s\n", shape.name, tSmall,
                    tLarge, tLarge / tSmall, tOrdinary, tSmall / tOrdinary, cpuLarge / cpuSmall, cpuSmall / cpuOrdinary,
                    shape.goal ? "(goals: 4.5x, 2x)" : "(no goal)", ok ? "" : " FAILED");
        std::fflush(stdout);
    }
    return 0;
}
