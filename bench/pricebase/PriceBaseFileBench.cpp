// A price-base data file of about 100 MB (200,000 rates) read, checked and written, beside
// "xmllint --noout" on the same file in the same run. Each step runs in a child process of its own so
// that its peak memory is its own; every figure is also given as a ratio to xmllint's.
//   pricebase_file_bench [FILE [OUT]]   (FILE is generated when missing; default /tmp/pricebase-bench.xml;
//                                        what is written goes to OUT, default FILE.out.xml)
#include "SyntheticRates.h"
#include "XmlFileReader.h"
#include "XmlNodeCounter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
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

void report(const char *name, const Figure &f, const Figure &reference)
{
    std::printf("%-34s %8.2f s (cpu %6.2f s) %8.0f MiB   time %.2fx  memory %.2fx  %s\n", name, f.seconds, f.cpuSeconds,
                f.peakMiB, f.seconds / reference.seconds, f.peakMiB / reference.peakMiB, f.ok ? "" : "FAILED");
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

    const Figure xmllint = command("xmllint", {"--noout", path.constData()});
    // The children end with _exit and leave their document to the system, as the command line does:
    // the figures are those of reading, not of freeing millions of items.
    const Figure read = inChild([&] {
        auto *document = new TQv_Document;
        document->ReadFromXML(file, false, false, false, false);
        return document->Chapters()->ItemsCount() > 0 ? 0 : 1;
    });
    // The same read with the check of the whole file before the build, as a document that holds items
    // already is read: the figure that the one-pass read is measured against.
    const Figure checkFirst = inChild([&] {
        auto *document = new TQv_Document;
        document->IndexAddOnTypes()->AddItem(std::make_unique<TQv_Element>(document, nullptr));
        document->ReadFromXML(file, false, false, false, false);
        return document->Chapters()->ItemsCount() > 0 ? 0 : 1;
    });
    // What the one pass saves: the node count without a check against the checking pass.
    const Figure counting = inChild([&] { return XmlNodeCounter::countFile(file) > 0 ? 0 : 1; });
    const Figure checking = inChild([&] { return XmlFileReader(file).readToEnd() > 0 ? 0 : 1; });
    const Figure checked = inChild([&] {
        auto *document = new TQv_Document;
        document->ReadFromXML(file, false, true, false, false);
        return document->Chapters()->ItemsCount() > 0 ? 0 : 1;
    });
    // Writing alone: the time of a read and write less the time of the read in the same child.
    double writeSeconds = 0;
    const Figure readWrite = inChild([&] {
        auto *document = new TQv_Document;
        document->ReadFromXML(file, false, false, false, false);
        QElapsedTimer clock;
        clock.start();
        document->WriteToXML(out, false, false);
        std::FILE *f = std::fopen((out + QStringLiteral(".seconds")).toLocal8Bit().constData(), "w");
        std::fprintf(f, "%f", double(clock.nsecsElapsed()) / 1e9);
        std::fclose(f);
        return 0;
    });
    if (std::FILE *f = std::fopen((out + QStringLiteral(".seconds")).toLocal8Bit().constData(), "r")) {
        if (std::fscanf(f, "%lf", &writeSeconds) != 1)
            writeSeconds = 0;
        std::fclose(f);
    }
    const Figure cli = command(SPECEXPORT_CLI, {"pricebase", "rewrite", path.constData(), "--out", outPath.constData()});

    report("xmllint --noout", xmllint, xmllint);
    report("ReadFromXML", read, xmllint);
    report("ReadFromXML, check before build", checkFirst, xmllint);
    report("node count without a check", counting, xmllint);
    report("checking pass (readToEnd)", checking, xmllint);
    report("ReadFromXML CheckCodes", checked, xmllint);
    std::printf("%-34s %8.2f s                             time %.2fx\n", "WriteToXML", writeSeconds, writeSeconds / xmllint.seconds);
    report("read and write in one process", readWrite, xmllint);
    report("specexport-cli pricebase rewrite", cli, xmllint);
    std::printf("CheckCodes / plain read: %.2fx time\n", checked.seconds / read.seconds);
    std::printf("one pass / check before build: %.2fx time, %.2fx cpu\n", read.seconds / checkFirst.seconds,
                read.cpuSeconds / checkFirst.cpuSeconds);
    return 0;
}
