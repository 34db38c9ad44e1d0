// Exports generated bills of quantities through specexport-cli as users run it (whole processes) and
// sets each time against a reference run in turns with it on the same machine: for .xlsx the floor of
// inflating the sheet and shared strings with unzip, for a 60 000-row .xls xlrd reading the sheet.
// Figures are medians of the pairs; peak memory is the exporter's own (the child's rusage).
//
//   engine_export_bench [work folder] [rows...]   (defaults: /tmp/specexport-bench, 100000 400000;
//                                                  rows 0 runs only the .xls pair)
//   SPECEXPORT_BENCH_ROUNDS=n                     pairs per figure (default 5)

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A command against its reference, run in turns so that both see the same load on the shared machine.
struct Paired
{
    bool ok = true;
    std::vector<double> reference, measured, referenceCpu, measuredCpu, ratio, cpuRatio;
    double peakMegabytes = 0;
};

Paired runPaired(int rounds, const QString &reference, const QStringList &referenceArguments, const QString &program,
                 const QStringList &arguments)
{
    Paired p;
    for (int i = 0; i < rounds && p.ok; ++i) {
        const ChildRun base = runChild(reference, referenceArguments);
        const ChildRun run = runChild(program, arguments);
        p.ok = base.ok && run.ok;
        p.reference.push_back(base.seconds);
        p.measured.push_back(run.seconds);
        p.referenceCpu.push_back(base.cpuSeconds);
        p.measuredCpu.push_back(run.cpuSeconds);
        p.ratio.push_back(run.seconds / base.seconds);
        p.cpuRatio.push_back(run.cpuSeconds / std::max(base.cpuSeconds, 1e-6));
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
    std::printf("  %-40s %.1f MiB\n", "exporter peak memory (largest):", p.peakMegabytes);
}

} // namespace

int main(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/specexport-bench");
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {100000, 400000};
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](int rows) { return rows <= 0; }), sizes.end());
    const int rounds = qEnvironmentVariableIsSet("SPECEXPORT_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("SPECEXPORT_BENCH_ROUNDS") : 5;
    QDir().mkpath(folder);
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        std::fprintf(stderr, "unzip is not installed\n");
        return 1;
    }
    const QString cli = QStringLiteral(SPECEXPORT_CLI);
    for (const int rows : sizes) {
        const QString xlsx = QDir(folder).filePath(QStringLiteral("boq-%1.xlsx").arg(rows));
        if (!QFileInfo::exists(xlsx)) {
            std::printf("writing %s (%d rows) with the workbook-reading benchmark's generator...\n", qPrintable(xlsx), rows);
            std::fflush(stdout);
            if (!runChild(QStringLiteral(EXCEL_READ_BENCH), {QStringLiteral("--generate"), xlsx, QString::number(rows)}).ok) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(xlsx));
                return 1;
            }
        }
        const QString output = QDir(folder).filePath(QStringLiteral("boq-%1.xml").arg(rows));
        const Paired p = runPaired(rounds, unzip,
                                   {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/sharedStrings.xml")},
                                   cli, {QStringLiteral("export"), xlsx, QStringLiteral("--sheet"), QStringLiteral("Смета"), QStringLiteral("--out"), output});
        if (!p.ok) {
            std::fprintf(stderr, "a run failed for %s\n", qPrintable(xlsx));
            return 1;
        }
        std::printf("xlsx %d rows (%lld bytes) -> %s (%lld bytes)\n", rows, QFileInfo(xlsx).size(), qPrintable(output),
                    QFileInfo(output).size());
        printPaired("unzip -p sheet1.xml sharedStrings.xml:", "specexport-cli export:", p, "(goal <= 3)");
        std::fflush(stdout);
    }

    // The .xls export against xlrd reading the same sheet (python3-xlrd and python3-xlwt: install-deps --bench).
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString scripts = QStringLiteral(BENCH_SCRIPTS);
    if (!runChild(python, {QStringLiteral("-c"), QStringLiteral("import xlrd, xlwt")}).ok) {
        std::printf("xls: skipped, python3-xlrd and python3-xlwt are not installed (scripts/install-deps --bench)\n");
        return 0;
    }
    const QString xls = QDir(folder).filePath(QStringLiteral("boq-60000.xls"));
    if (!QFileInfo::exists(xls) && !runChild(python, {scripts + QStringLiteral("/make-xls.py"), xls, QStringLiteral("60000")}).ok) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(xls));
        return 1;
    }
    const Paired p = runPaired(rounds, python, {scripts + QStringLiteral("/xlrd-read.py"), xls, QStringLiteral("Смета")}, cli,
                               {QStringLiteral("export"), xls, QStringLiteral("--sheet"), QStringLiteral("Смета"), QStringLiteral("--out"),
                                QDir(folder).filePath(QStringLiteral("boq-60000.xml"))});
    if (!p.ok) {
        std::fprintf(stderr, "a run failed for %s\n", qPrintable(xls));
        return 1;
    }
    std::printf("xls 60000 rows (%lld bytes)\n", QFileInfo(xls).size());
    printPaired("xlrd open_workbook + row_values:", "specexport-cli export:", p, "(goal <= 0.5)");
    return 0;
}
