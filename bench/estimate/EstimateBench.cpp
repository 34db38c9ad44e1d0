// Building, writing and reading estimate documents of many positions, each with a price and three
// resource lines. Writing reports its output rate (bytes_per_second, per CPU second).
//
// Every timed run starts as a fresh process would: memory freed before it is handed back to the
// system first (malloc_trim), so each run pays for touching new memory. BM_WriteWarm is the same
// document written again while the memory of the previous writing is kept.
#include "SyntheticEstimate.h"

#include "RegionalSettings.h"

#include <QFileInfo>
#include <algorithm>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

void releaseFreedMemory(benchmark::State &state)
{
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

void BM_Build(benchmark::State &state)
{
    ScopedRegionalSettings settings(RegionalSettings::russian());
    for (auto _ : state) {
        releaseFreedMemory(state);
        auto document = buildSyntheticEstimate(int(state.range(0)));
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset(); // freeing is not building
        state.ResumeTiming();
    }
}

void BM_Write(benchmark::State &state)
{
    ScopedRegionalSettings settings(RegionalSettings::russian());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("estimate.xml"));
    auto document = buildSyntheticEstimate(int(state.range(0)));
    for (auto _ : state) {
        releaseFreedMemory(state);
        document->WriteToXML(path);
    }
    const qint64 size = QFileInfo(path).size();
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_MB"] = double(size) / 1e6;
}

void BM_WriteWarm(benchmark::State &state)
{
    ScopedRegionalSettings settings(RegionalSettings::russian());
    // Keep freed memory in the process from here on (this runs last).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest value allowed
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("estimate.xml"));
    auto document = buildSyntheticEstimate(int(state.range(0)));
    document->WriteToXML(path);
    for (auto _ : state)
        document->WriteToXML(path);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_Read(benchmark::State &state)
{
    ScopedRegionalSettings settings(RegionalSettings::russian());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("estimate.xml"));
    buildSyntheticEstimate(int(state.range(0)))->WriteToXML(path);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<TXML_Estimate_Document>();
        malloc_trim(0);
        state.ResumeTiming();
        document->ReadFromXML(path);
        state.PauseTiming();
        std::vector<TXML_Estimate_Position *> positions;
        document->EnumPositions(positions);
        if (positions.size() != std::size_t(state.range(0)))
            state.SkipWithError("positions lost in reading");
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

} // namespace

// The machine is shared: each size runs three times three iterations; "min" is the figure to compare.
static double minimum(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

#define ESTIMATE_SIZES(bm) \
    BENCHMARK(bm)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3) \
        ->ComputeStatistics("min", minimum)->ReportAggregatesOnly(true)

ESTIMATE_SIZES(BM_Build);
ESTIMATE_SIZES(BM_Write);
ESTIMATE_SIZES(BM_Read);
ESTIMATE_SIZES(BM_WriteWarm);

BENCHMARK_MAIN();
