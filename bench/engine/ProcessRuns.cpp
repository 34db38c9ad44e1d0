/*
 * Runs child programs through posix_spawn with stdout and stderr sent to /dev/null, timing each
 * with gettimeofday and taking CPU time and peak memory from the rusage that wait4 returns.
 * runPaired alternates a reference and a measured program round by round and keeps per-round
 * vectors, stopping after the first failed round. printPaired reduces those vectors to medians.
 * generatedWorkbook reuses a workbook already in the folder, or has a generator child write it.
 */
#include "ProcessRuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

// Passed to posix_spawn so the child inherits this process's environment.
extern char **environ;

ChildRun runChild(const QString &program, const QStringList &arguments)
{
    // Keeps the encoded argument bytes alive while argv holds pointers into them; argv is built
    // only after storage is complete.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
        storage.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    timeval start{}, end{};
    gettimeofday(&start, nullptr);
    pid_t pid = 0;
    ChildRun result;
    // posix_spawn does not search PATH, so program must be a path to the executable.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // If the spawn or the wait fails, result keeps its defaults: ok is false and every time is
        // 0.
        if (wait4(pid, &status, 0, &usage) == pid) {
            gettimeofday(&end, nullptr);
            result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            result.seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_usec - start.tv_usec) / 1e6;
            // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB.
            result.peakMegabytes = usage.ru_maxrss / 1024.0;
            result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // For {3,1,2} this gives 2, for {4,1,3,2} it gives (2+3)/2 = 2.5, and for an empty vector it
    // gives 0.
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Paired runPaired(int rounds, const QString &reference, const QStringList &referenceArguments, const QString &program,
                 const QStringList &arguments)
{
    Paired p;
    // The round that fails still pushes its values before the loop stops.
    for (int i = 0; i < rounds && p.ok; ++i) {
        const ChildRun base = runChild(reference, referenceArguments);
        const ChildRun run = runChild(program, arguments);
        p.ok = base.ok && run.ok;
        p.reference.push_back(base.seconds);
        p.measured.push_back(run.seconds);
        p.referenceCpu.push_back(base.cpuSeconds);
        p.measuredCpu.push_back(run.cpuSeconds);
        p.ratio.push_back(run.seconds / base.seconds);
        // The CPU denominator is floored at 1e-6 s, so a reference with no measurable CPU time
        // gives a large ratio instead of an infinite one.
        p.cpuRatio.push_back(run.cpuSeconds / std::max(base.cpuSeconds, 1e-6));
        // Only the measured program's memory is tracked; the reference's peak is ignored.
        p.peakMegabytes = std::max(p.peakMegabytes, run.peakMegabytes);
    }
    return p;
}

void printPaired(const char *referenceName, const char *name, const Paired &p, const char *goal)
{
    std::printf("  %-40s %.3f s (cpu %.3f s), median of %zu\n", referenceName, median(p.reference), median(p.referenceCpu),
                p.reference.size());
    std::printf("  %-40s %.3f s (cpu %.3f s)\n", name, median(p.measured), median(p.measuredCpu));
    std::printf("  %-40s %.2f (cpu %.2f) %s\n", "ratio, median of the pairs:", median(p.ratio), median(p.cpuRatio), goal);
    std::printf("  %-40s %.1f MiB\n", "peak memory of the command (largest):", p.peakMegabytes);
}

int benchRounds()
{
    // If the variable is set but not a number, this returns 0, and runPaired then runs no rounds
    // while ok stays true.
    return qEnvironmentVariableIsSet("SPECEXPORT_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("SPECEXPORT_BENCH_ROUNDS") : 5;
}

QString generatedWorkbook(const QString &folder, int rows, const QString &generator)
{
    QDir().mkpath(folder);
    // The name depends only on rows, so an existing file is returned without checking its content
    // or which generator wrote it.
    const QString xlsx = QDir(folder).filePath(QStringLiteral("boq-%1.xlsx").arg(rows));
    if (QFileInfo::exists(xlsx))
        return xlsx;
    std::printf("writing %s (%d rows) with the workbook-reading benchmark's generator...\n", qPrintable(xlsx), rows);
    // Flushes so the message appears before the possibly long generator run, even when stdout is
    // buffered.
    std::fflush(stdout);
    if (!runChild(generator, {QStringLiteral("--generate"), xlsx, QString::number(rows)}).ok) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(xlsx));
        return QString();
    }
    return xlsx;
}
