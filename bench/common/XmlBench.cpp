// Loads and saves a ~100 MB windows-1251 price-base-shaped XML file through the DOM and compares the
// times with `xmllint --noout` on the same file, measured in the same run.
//   bench_xml [megabytes=100] [work folder=/tmp]

#include "AnsiCodec.h"
#include "XmlDocument.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Builds the document as Unicode text and converts it to windows-1251 once at the end, so the
// target is compared against QString characters rather than encoded bytes.
QByteArray generate(qint64 targetBytes)
{
    // Row text and units are picked by row % 4, so consecutive rows cycle through the four pairs;
    // for example, row 5 takes the second name and the second unit.
    static const char *const names[] = {"Кладка стен из кирпича керамического", "Устройство бетонной подготовки",
                                        "Монтаж металлоконструкций каркаса", "Окраска поверхностей водоэмульсионными составами"};
    static const char *const units[] = {"м3", "100 м2", "т", "шт"};
    QString xml;
    // The extra 1 MiB covers the last chapter, which runs past the target. The cap keeps the value
    // passed to reserve inside int range for large targets.
    xml.reserve(int(std::min<qint64>(targetBytes + (1 << 20), 0x3FFFFFFF)));
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                          "<Document DocumentType=\"{00000000-0000-0000-0000-000000000001}\" Caption=\"Сборник расценок\">"
                          "<Chapters>");
    int row = 0;
    // The size is checked only before each chapter, so the text overshoots the target by up to one
    // whole chapter of 4 × 50 rows. A target of 0 gives just the header and the closing tags.
    for (int chapter = 1; xml.size() < targetBytes; ++chapter) {
        xml += QStringLiteral("<Chapter Number=\"%1\" Caption=\"Раздел %1. Общестроительные работы\">").arg(chapter);
        for (int sub = 1; sub <= 4; ++sub) {
            xml += QStringLiteral("<Chapter Number=\"%1.%2\" Caption=\"Подраздел %2 «Стены и перегородки»\">").arg(chapter).arg(sub);
            // row keeps counting across chapters and subchapters, so attribute values keep varying
            // through the whole file instead of repeating per chapter.
            for (int r = 0; r < 50; ++r, ++row) {
                xml += QStringLiteral("<Row Number=\"%1-%2-%3\" Caption=\"%4, вариант %5\" Units=\"%6\">")
                           .arg(chapter).arg(sub).arg(r + 1)
                           .arg(QString::fromUtf8(names[row % 4])).arg(row)
                           .arg(QString::fromUtf8(units[row % 4]));
                // Numbers are written with a comma as the decimal separator, and each is derived
                // from row by a modulo.
                xml += QStringLiteral("<PZ Value=\"%1,%2\"/><OZ Value=\"%3,5\"/><EM Value=\"%4,25\"/><MT Value=\"%5\"/><TZ Value=\"%6,1\"/>")
                           .arg(row % 9000).arg(row % 97).arg(row % 500).arg(row % 300).arg(row % 7000).arg(row % 40);
                xml += QStringLiteral("<Outlays>");
                for (int o = 0; o < 3; ++o)
                    xml += QStringLiteral("<Outlay Code=\"%1.%2-%3\" Caption=\"Раствор готовый кладочный М%4\" Units=\"м3\" Count=\"0,%5\"/>")
                               .arg(o + 1).arg(row % 100).arg(row % 1000).arg(50 * (o + 1)).arg(row % 999 + 1);
                xml += QStringLiteral("</Outlays></Row>");
            }
            xml += QStringLiteral("</Chapter>");
        }
        xml += QStringLiteral("</Chapter>");
    }
    xml += QStringLiteral("</Chapters></Document>\r\n");
    return Cp1251::fromUnicode(xml);
}

// The best of `runs` wall-clock times of f, in seconds.
double best(int runs, const std::function<void()> &f)
{
    // Starts high so that the first run always replaces it; with runs of 0 this value is returned
    // unchanged.
    double bestSeconds = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        bestSeconds = std::min(bestSeconds, timer.nsecsElapsed() / 1e9);
    }
    return bestSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    // A non-numeric argument makes toLongLong return 0, which produces a file holding only the
    // document skeleton.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    // The size is part of the file name, so an existing file of that size is reused and generation
    // happens only on the first run.
    const QString input = folder + QStringLiteral("/bench-pricebase-%1mb.xml").arg(megabytes);
    const QString output = folder + QStringLiteral("/bench-pricebase-%1mb.out.xml").arg(megabytes);

    if (!QFile::exists(input)) {
        QFile f(input);
        // Converts megabytes to bytes; for example, 100 << 20 gives 104857600.
        if (!f.open(QIODevice::WriteOnly) || f.write(generate(megabytes << 20)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
            return 1;
        }
    }
    // Reports the size of the file actually written, which exceeds the requested size by the
    // overshoot of the last chapter.
    const double sizeMb = QFileInfo(input).size() / 1048576.0;
    const int runs = 3;

    // A failing xmllint is only reported, and its time still becomes the reference for both
    // ratios.
    const double xmllint = best(runs, [&] {
        if (QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), input}) != 0)
            std::fprintf(stderr, "xmllint failed\n");
    });
    XmlDocument doc;
    // Each run reloads the same document. The save timing then writes whatever the last load left
    // in doc, so load has to run before save.
    const double load = best(runs, [&] { doc.loadFromFile(input); });
    const double save = best(runs, [&] { doc.saveToFile(output); });
    // Only the output is removed; the input is kept for later runs.
    QFile::remove(output);

    std::printf("file: %.1f MB windows-1251\n", sizeMb);
    std::printf("xmllint --noout: %.3f s\n", xmllint);
    std::printf("load: %.3f s  ratio %.2f (goal <= 0.60)\n", load, load / xmllint);
    std::printf("save: %.3f s  ratio %.2f (goal <= 1.00)\n", save, save / xmllint);
    return 0;
}
