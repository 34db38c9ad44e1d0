// Writing a price-base tree into a DOM through WriteToNode and reading it back through ReadFromNode,
// with and without code checking, for 100,000 and 200,000 rows: the ratio of the two sizes shows
// whether a step grows faster than the rows.
#include "SyntheticRates.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

void BM_WriteToNode(benchmark::State &state)
{
    const auto document = buildSyntheticRates(int(state.range(0)), 2);
    for (auto _ : state) {
        std::unique_ptr<XmlDocument> xml = document->WriteToXmlDocument(false, false);
        benchmark::DoNotOptimize(xml.get());
        state.PauseTiming();
        xml.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(state.range(0));
}

void readBack(benchmark::State &state, bool checkCodes)
{
    const auto source = buildSyntheticRates(int(state.range(0)), 2);
    const std::unique_ptr<XmlDocument> xml = source->WriteToXmlDocument(false, false);
    for (auto _ : state) {
        auto document = std::make_unique<TQv_Document>();
        document->ReadFromXmlDocument(*xml, QStringLiteral("bench"), false, checkCodes, false, false);
        benchmark::DoNotOptimize(document->Chapters()->ItemsCount());
        state.PauseTiming();
        document.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(state.range(0));
}

void BM_ReadFromNode(benchmark::State &state) { readBack(state, false); }
void BM_ReadFromNodeCheckCodes(benchmark::State &state) { readBack(state, true); }

} // namespace

BENCHMARK(BM_WriteToNode)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadFromNode)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadFromNodeCheckCodes)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
