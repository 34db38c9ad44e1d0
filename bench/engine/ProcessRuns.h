#pragma once

// Whole processes timed in turns with a reference, for the benchmarks of the command line, and the
// median time of a step run in the benchmark's own process.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <vector>

struct ChildRun
{
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0; // user + system
    double peakMegabytes = 0;
};

// Runs a program with its output sent to /dev/null; returns its wall time and peak resident memory.
ChildRun runChild(const QString &program, const QStringList &arguments);

double median(std::vector<double> values);

// Milliseconds of one run of action, the median of count runs.
template <typename F>
double medianMs(int count, F &&action)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        action();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// A command against its reference, run in turns so that both see the same load on the shared machine.
struct Paired
{
    bool ok = true;
    std::vector<double> reference, measured, referenceCpu, measuredCpu, ratio, cpuRatio;
    double peakMegabytes = 0;
};

Paired runPaired(int rounds, const QString &reference, const QStringList &referenceArguments, const QString &program,
                 const QStringList &arguments);
// Medians of both, the median of the ratios with the goal beside it, and the measured command's peak memory.
void printPaired(const char *referenceName, const char *name, const Paired &p, const char *goal);

// Pairs per figure: SPECEXPORT_BENCH_ROUNDS, default 5.
int benchRounds();

// The generated bill of quantities of rows rows in folder, written by the workbook-reading benchmark
// (generator) when it is not there yet; empty when it cannot be written.
QString generatedWorkbook(const QString &folder, int rows, const QString &generator);
