// Exports the generated 100 000-row bill of quantities of the workbook-reading benchmark through
// specexport-cli and sets the time against the floor of inflating the workbook's sheet and shared
// strings with unzip, in the same run. Peak memory is the exporter's own (the child's rusage).
//
//   engine_export_bench [work folder] [rows]        (defaults: /tmp/specexport-bench, 100000)

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

struct ChildRun
{
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0; // user + system
    double peakMegabytes = 0;
};

// Runs a program with its output sent to /dev/null; returns its wall time and peak resident memory.
ChildRun runChild(const QString &program, const QStringList &arguments)
{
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
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            gettimeofday(&end, nullptr);
            result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            result.seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_usec - start.tv_usec) / 1e6;
            result.peakMegabytes = usage.ru_maxrss / 1024.0;
            result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// The best of three runs.
ChildRun bestOfThree(const QString &program, const QStringList &arguments)
{
    ChildRun best;
    best.seconds = 1e300;
    for (int i = 0; i < 3; ++i) {
        const ChildRun run = runChild(program, arguments);
        if (!run.ok)
            return run;
        best.ok = true;
        if (run.seconds < best.seconds)
            best.cpuSeconds = run.cpuSeconds;
        best.seconds = std::min(best.seconds, run.seconds);
        best.peakMegabytes = std::max(best.peakMegabytes, run.peakMegabytes);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/specexport-bench");
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    QDir().mkpath(folder);
    const QString xlsx = QDir(folder).filePath(QStringLiteral("boq-%1.xlsx").arg(rows));
    if (!QFileInfo::exists(xlsx)) {
        std::printf("writing %s (%d rows) with the workbook-reading benchmark's generator...\n", qPrintable(xlsx), rows);
        std::fflush(stdout);
        if (!runChild(QStringLiteral(EXCEL_READ_BENCH), {QStringLiteral("--generate"), xlsx, QString::number(rows)}).ok) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(xlsx));
            return 1;
        }
    }
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        std::fprintf(stderr, "unzip is not installed\n");
        return 1;
    }
    const QString output = QDir(folder).filePath(QStringLiteral("boq-%1.xml").arg(rows));

    const ChildRun floor = bestOfThree(unzip, {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml"),
                                               QStringLiteral("xl/sharedStrings.xml")});
    const ChildRun exportRun = bestOfThree(QStringLiteral(SPECEXPORT_CLI),
                                           {QStringLiteral("export"), xlsx, QStringLiteral("--sheet"), QStringLiteral("Смета"),
                                            QStringLiteral("--out"), output});
    if (!floor.ok || !exportRun.ok) {
        std::fprintf(stderr, "a run failed: unzip %s, export %s\n", floor.ok ? "ok" : "failed", exportRun.ok ? "ok" : "failed");
        return 1;
    }
    std::printf("xlsx %d rows (%lld bytes) -> %s (%lld bytes)\n", rows, QFileInfo(xlsx).size(), qPrintable(output),
                QFileInfo(output).size());
    std::printf("  unzip -p sheet1.xml sharedStrings.xml: %.3f s (cpu %.3f s)\n", floor.seconds, floor.cpuSeconds);
    std::printf("  specexport-cli export:                 %.3f s (cpu %.3f s)\n", exportRun.seconds, exportRun.cpuSeconds);
    std::printf("  ratio to the floor:                    %.2f (goal <= 5), cpu time ratio %.2f\n",
                exportRun.seconds / floor.seconds, exportRun.cpuSeconds / floor.cpuSeconds);
    std::printf("  exporter peak memory:                  %.1f MB (goal < 500)\n", exportRun.peakMegabytes);
    return 0;
}
