// A price-base data file of about 100 MB (200,000 rates) read, checked and written, beside
// "xmllint --noout" on the same file in the same run. Each step runs in a child process of its own so
// that its peak memory is its own; every figure is also given as a ratio to xmllint's. The steps run
// in rounds, one after another in each, and each figure is the median over the rounds, its ratio the
// median of the ratios within a round (the machine is shared: a round's steps see the same load).
//   pricebase_file_bench [FILE [OUT]]   (FILE is generated when missing; default /tmp/pricebase-bench.xml;
//                                        what is written goes to OUT, default FILE.out.xml)
//   SPECEXPORT_BENCH_ROUNDS=n           rounds (default 3)
#include "SyntheticRates.h"
#include "XmlFileReader.h"
#include "XmlNodeCounter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Figure
{
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Runs work in a forked child; its wall time, CPU time and peak resident memory.
Figure inChild(const std::function<int()> &work)
{
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work());
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Figure f;
    f.seconds = double(clock.nsecsElapsed()) / 1e9;
    f.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    f.peakMiB = double(usage.ru_maxrss) / 1024.0;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

Figure command(const char *program, std::vector<const char *> arguments)
{
    arguments.insert(arguments.begin(), program);
    arguments.push_back(nullptr);
    return inChild([&] {
        std::freopen("/dev/null", "w", stdout);
        execvp(program, const_cast<char *const *>(arguments.data()));
        return 127;
    });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One step's figures, one for each round.
struct Rounds
{
    std::vector<Figure> figures;

    void add(const Figure &f) { figures.push_back(f); }
    template<typename Field>
    double medianOf(Field field) const
    {
        std::vector<double> values;
        for (const Figure &f : figures)
            values.push_back(field(f));
        return median(values);
    }
    // The median over the rounds of this step's figure divided by other's in the same round.
    template<typename Field>
    double ratioTo(const Rounds &other, Field field) const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < figures.size() && i < other.figures.size(); ++i)
            ratios.push_back(field(figures[i]) / field(other.figures[i]));
        return median(ratios);
    }
    bool ok() const
    {
        return std::all_of(figures.begin(), figures.end(), [](const Figure &f) { return f.ok; });
    }
};

double wall(const Figure &f) { return f.seconds; }
double cpu(const Figure &f) { return f.cpuSeconds; }
double peak(const Figure &f) { return f.peakMiB; }

void report(const char *name, const Rounds &step, const Rounds &reference)
{
    std::printf("%-34s %8.2f s (cpu %6.2f s) %8.0f MiB   time %.2fx  memory %.2fx  %s\n", name, step.medianOf(wall),
                step.medianOf(cpu), step.medianOf(peak), step.ratioTo(reference, wall), step.ratioTo(reference, peak),
                step.ok() ? "" : "FAILED");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/pricebase-bench.xml");
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : file + QStringLiteral(".out.xml");
    // Generated in a child: the peak memory of a process is inherited by the children it forks.
    if (!QFileInfo::exists(file))
        inChild([&] {
            buildSyntheticRates(200000, 3)->WriteToXML(file, false, false);
            return 0;
        });
    const QByteArray path = file.toLocal8Bit();
    const QByteArray outPath = out.toLocal8Bit();
    std::printf("file %s: %.1f MB\n", path.constData(), double(QFileInfo(file).size()) / 1e6);

    const int rounds = std::max(1, qEnvironmentVariableIsSet("SPECEXPORT_BENCH_ROUNDS")
                                       ? qEnvironmentVariableIntValue("SPECEXPORT_BENCH_ROUNDS") : 3);
    Rounds xmllint, read, checkFirst, counting, checking, checked, write, readWrite, cli;
    for (int round = 0; round < rounds; ++round) {
        xmllint.add(command("xmllint", {"--noout", path.constData()}));
        // The children end with _exit and leave their document to the system, as the command line does:
        // the figures are those of reading, not of freeing millions of items.
        read.add(inChild([&] {
            auto *document = new TQv_Document;
            document->ReadFromXML(file, false, false, false, false);
            return document->Chapters()->ItemsCount() > 0 ? 0 : 1;
        }));
        // The same read with the check of the whole file before the build, as a document that holds items
        // already is read: the figure that the one-pass read is measured against.
        checkFirst.add(inChild([&] {
            auto *document = new TQv_Document;
            document->IndexAddOnTypes()->AddItem(std::make_unique<TQv_Element>(document, nullptr));
            document->ReadFromXML(file, false, false, false, false);
            return document->Chapters()->ItemsCount() > 0 ? 0 : 1;
        }));
        // What the one pass saves: the node count without a check against the checking pass.
        counting.add(inChild([&] { return XmlNodeCounter::countFile(file) > 0 ? 0 : 1; }));
        checking.add(inChild([&] { return XmlFileReader(file).readToEnd() > 0 ? 0 : 1; }));
        checked.add(inChild([&] {
            auto *document = new TQv_Document;
            document->ReadFromXML(file, false, true, false, false);
            return document->Chapters()->ItemsCount() > 0 ? 0 : 1;
        }));
        // Writing alone: the time of a read and write less the time of the read in the same child.
        readWrite.add(inChild([&] {
            auto *document = new TQv_Document;
            document->ReadFromXML(file, false, false, false, false);
            QElapsedTimer clock;
            clock.start();
            document->WriteToXML(out, false, false);
            std::FILE *f = std::fopen((out + QStringLiteral(".seconds")).toLocal8Bit().constData(), "w");
            std::fprintf(f, "%f", double(clock.nsecsElapsed()) / 1e9);
            std::fclose(f);
            return 0;
        }));
        if (std::FILE *f = std::fopen((out + QStringLiteral(".seconds")).toLocal8Bit().constData(), "r")) {
            double seconds = 0;
            if (std::fscanf(f, "%lf", &seconds) == 1)
                write.add({seconds, seconds, 0, true});
            std::fclose(f);
        }
        cli.add(command(SPECEXPORT_CLI, {"pricebase", "rewrite", path.constData(), "--out", outPath.constData()}));
    }

    report("xmllint --noout", xmllint, xmllint);
    report("ReadFromXML", read, xmllint);
    report("ReadFromXML, check before build", checkFirst, xmllint);
    report("node count without a check", counting, xmllint);
    report("checking pass (readToEnd)", checking, xmllint);
    report("ReadFromXML CheckCodes", checked, xmllint);
    std::printf("%-34s %8.2f s                             time %.2fx\n", "WriteToXML", write.medianOf(wall),
                write.ratioTo(xmllint, wall));
    report("read and write in one process", readWrite, xmllint);
    report("specexport-cli pricebase rewrite", cli, xmllint);
    std::printf("CheckCodes / plain read: %.2fx time, %.2fx cpu\n", checked.ratioTo(read, wall), checked.ratioTo(read, cpu));
    std::printf("one pass / check before build: %.2fx time, %.2fx cpu\n", read.ratioTo(checkFirst, wall),
                read.ratioTo(checkFirst, cpu));
    std::printf("medians of %d rounds\n", rounds);
    return 0;
}
