// The conversions between estimates and price-base data documents, each beside its reference in the
// same run (and the reading of the estimate as a whole process, in MB/s):
//   estimate from-pricebase of the 200,000-row price-base file   vs  pricebase rewrite of it
//   estimate to-pricebase of a 100,000-position estimate          vs  reading that estimate
// In-process figures come from forked children (so each has its own memory); whole processes are
// timed by hyperfine.
//   commonformat_bench [--in-process] [DIR]   (files are generated in DIR when missing; default /tmp;
//                                              --in-process leaves out the whole processes)
//   commonformat_bench --read-estimate FILE   (reads an estimate and exits: the reference process)
#include "SyntheticEstimate.h"
#include "SyntheticRates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs work in a forked child and returns the seconds it reports for itself (-1 on failure).
double inChild(const std::function<double()> &work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        const double seconds = work();
        const ssize_t written = write(channel[1], &seconds, sizeof seconds);
        _exit(written == sizeof seconds ? 0 : 1);
    }
    close(channel[1]);
    double seconds = -1;
    if (read(channel[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The machine is shared and busy: besides the wall time, the CPU time of the work is reported (on
// stdout, by the child that measures it), which the other processes disturb much less.
double secondsOf(const char *what, const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuSeconds();
    work();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("  %-52s %7.2f s wall %7.2f s CPU\n", what, seconds, cpuSeconds() - cpu);
    std::fflush(stdout);
    return seconds;
}

struct Timing
{
    double wall = 0;
    double cpu = 0; // user and system
};

// hyperfine's mean times of each command, in order; its own report goes to the terminal.
std::vector<Timing> hyperfine(const QStringList &commands, const QString &prepare = QString())
{
    const QString json = QDir::temp().filePath(QStringLiteral("commonformat-bench-%1.json").arg(getpid()));
    QStringList arguments{QStringLiteral("--warmup"), QStringLiteral("1"), QStringLiteral("--runs"), QStringLiteral("5"),
                          QStringLiteral("--export-json"), json};
    if (!prepare.isEmpty())
        arguments << QStringLiteral("--prepare") << prepare;
    arguments << commands;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("hyperfine"), arguments);
    process.waitForFinished(-1);
    QFile file(json);
    std::vector<Timing> means;
    if (file.open(QIODevice::ReadOnly))
        for (const QJsonValue value : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("results")).toArray()) {
            const QJsonObject result = value.toObject();
            means.push_back({result.value(QStringLiteral("mean")).toDouble(),
                             result.value(QStringLiteral("user")).toDouble() + result.value(QStringLiteral("system")).toDouble()});
        }
    file.remove();
    return means;
}

QString quoted(const QString &path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

void ratio(const char *what, double value, double reference, double limit)
{
    const double r = value / reference;
    std::printf("%-58s %7.2f s / %7.2f s = %.2fx (at most %.1fx) %s\n", what, value, reference, r, limit,
                r <= limit ? "ok" : "TOO SLOW");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--read-estimate") {
        TXML_Estimate_Document estimate;
        estimate.ReadFromXML(QString::fromLocal8Bit(argv[2]));
        return estimate.Chapters()->ItemCount() > 0 ? 0 : 1;
    }
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool wholeProcesses = !arguments.removeAll(QStringLiteral("--in-process"));
    const QDir dir(arguments.isEmpty() ? QStringLiteral("/tmp") : arguments.first());
    const QString rates = dir.filePath(QStringLiteral("pricebase-bench.xml")); // the price-base bench's file
    const QString estimateFile = dir.filePath(QStringLiteral("estimate-bench-100000.xml"));
    const QString scratch = dir.filePath(QStringLiteral("commonformat-bench-out"));
    QDir().mkpath(scratch);
    const QString rewritten = QDir(scratch).filePath(QStringLiteral("rewritten.xml"));
    const QString converted = QDir(scratch).filePath(QStringLiteral("estimate.xml"));
    const QString documentsDir = QDir(scratch).filePath(QStringLiteral("documents"));
    QDir().mkpath(documentsDir);
    if (!QFileInfo::exists(rates))
        inChild([&] {
            buildSyntheticRates(200000, 3)->WriteToXML(rates, false, false);
            return 0.0;
        });
    if (!QFileInfo::exists(estimateFile))
        inChild([&] {
            buildSyntheticEstimate(100000)->WriteToXML(estimateFile);
            return 0.0;
        });
    std::printf("%s: %.1f MB, %s: %.1f MB\n", qPrintable(rates), double(QFileInfo(rates).size()) / 1e6,
                qPrintable(estimateFile), double(QFileInfo(estimateFile).size()) / 1e6);

    // In process.
    std::printf("In process:\n");
    const double rewrite = inChild([&] {
        return secondsOf("pricebase: ReadFromXML + WriteToXML", [&] {
            TQv_Document document;
            document.ReadFromXML(rates, false, false, false, false);
            document.WriteToXML(rewritten, false, false);
        });
    });
    const double fromPriceBase = inChild([&] {
        return secondsOf("ReadFromXML + ReadFromCommonFormat + WriteToXML", [&] {
            TQv_Document source;
            source.ReadFromXML(rates, false, false, false, false);
            TXML_Estimate_Document estimate;
            estimate.ReadFromCommonFormat(&source, false, 0, QString());
            estimate.WriteToXML(converted);
        });
    });
    const double readEstimate = inChild([&] {
        return secondsOf("estimate: ReadFromXML", [&] {
            TXML_Estimate_Document estimate;
            estimate.ReadFromXML(estimateFile);
        });
    });
    const double toPriceBase = inChild([&] {
        return secondsOf("ReadFromXML + ConvertToCommonFormat + WriteToXML", [&] {
            auto estimate = std::make_unique<TXML_Estimate_Document>();
            std::vector<std::unique_ptr<TQv_Document>> documents;
            secondsOf("  of which ReadFromXML", [&] { estimate->ReadFromXML(estimateFile); });
            secondsOf("  of which ConvertToCommonFormat", [&] { estimate->ConvertToCommonFormat(documents, bdtERs); });
            secondsOf("  of which WriteToXML", [&] {
                for (std::size_t i = 0; i < documents.size(); ++i)
                    documents[i]->WriteToXML(QDir(documentsDir).filePath(QStringLiteral("%1.xml").arg(i)), false, true);
            });
            secondsOf("  of which freeing", [&] {
                estimate.reset();
                documents.clear();
            });
        });
    });
    std::printf("\nIn process, wall time:\n");
    ratio("ReadFromXML + ReadFromCommonFormat + WriteToXML", fromPriceBase, rewrite, 1.5);
    ratio("ReadFromXML + ConvertToCommonFormat + WriteToXML", toPriceBase, readEstimate, 2.0);

    if (!wholeProcesses)
        return 0;
    // Whole processes.
    const QString cli = QStringLiteral(SPECEXPORT_CLI);
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("\nWhole processes (hyperfine):\n");
    const std::vector<Timing> first =
        hyperfine({quoted(cli) + QStringLiteral(" pricebase rewrite ") + quoted(rates) + QStringLiteral(" --out ") + quoted(rewritten),
                   quoted(cli) + QStringLiteral(" estimate from-pricebase ") + quoted(rates) + QStringLiteral(" --out ") + quoted(converted)});
    const std::vector<Timing> second = hyperfine(
        {quoted(self) + QStringLiteral(" --read-estimate ") + quoted(estimateFile),
         quoted(cli) + QStringLiteral(" estimate to-pricebase ") + quoted(estimateFile) + QStringLiteral(" --out-dir ")
             + quoted(documentsDir) + QStringLiteral(" --type ERs")});
    std::printf("\n");
    if (first.size() == 2) {
        ratio("specexport-cli estimate from-pricebase / pricebase rewrite", first[1].wall, first[0].wall, 1.5);
        ratio("  the same in CPU time", first[1].cpu, first[0].cpu, 1.5);
    }
    if (second.size() == 2) {
        const double megabytes = double(QFileInfo(estimateFile).size()) / 1e6;
        std::printf("%-58s %7.1f MB/s wall %7.1f MB/s CPU (at least 50)\n", "reading the estimate, whole process",
                    megabytes / second[0].wall, megabytes / second[0].cpu);
        ratio("specexport-cli estimate to-pricebase / reading the estimate", second[1].wall, second[0].wall, 2.0);
        ratio("  the same in CPU time", second[1].cpu, second[0].cpu, 2.0);
    }
    return 0;
}
