// What a working day of graph samples costs: 86,400 one-second samples of
// the 13 series. Figures printed as counters:
//   time_per_sample  time to append one sample time (all 13 series)
//   bytes_per_sample memory held per sample time after a day
//   MB_day           memory held by a whole day
//   chart_MB_day     what the same day costs as chart points (two doubles
//                    per point in a QList<QPointF>), for comparison
//   ratio            chart_MB_day / MB_day
//   time_per_redraw  reducing a whole day of 5 drawn series to 1000 columns
#include <benchmark/benchmark.h>

#include <cmath>

#include "graph_record.h"

namespace {

constexpr std::size_t kDay = 86400;

arm::GraphSample SampleAt(std::size_t i) {
    arm::GraphSample s;
    for (std::size_t k = 0; k < s.size(); ++k)
        s[k] =
            static_cast<float>(std::sin(0.001 * static_cast<double>(i) + static_cast<double>(k)));
    if (i % 3600 == 0) s[1] = std::nanf("");  // a channel gap now and then
    return s;
}

void BM_RecordDay(benchmark::State& state) {
    std::vector<arm::GraphSample> input(kDay);
    for (std::size_t i = 0; i < kDay; ++i) input[i] = SampleAt(i);
    std::size_t bytes = 0;
    for (auto _ : state) {
        arm::GraphRecord record;
        for (const auto& sample : input) record.Append(sample);
        benchmark::DoNotOptimize(record.Count());
        bytes = record.MemoryBytes();
    }
    const double chartBytes =
        static_cast<double>(kDay) * arm::kGraphSeriesCount * 2 * sizeof(double);
    state.counters["time_per_sample"] = benchmark::Counter(
        static_cast<double>(kDay),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_sample"] = static_cast<double>(bytes) / kDay;
    state.counters["MB_day"] = static_cast<double>(bytes) / 1e6;
    state.counters["chart_MB_day"] = chartBytes / 1e6;
    state.counters["ratio"] = chartBytes / static_cast<double>(bytes);
}
BENCHMARK(BM_RecordDay)->Unit(benchmark::kMillisecond);

void BM_ReduceDayForDrawing(benchmark::State& state) {
    arm::GraphRecord record;
    for (std::size_t i = 0; i < kDay; ++i) record.Append(SampleAt(i));
    std::vector<arm::PlotPoint> out;
    for (auto _ : state) {
        for (int series = 0; series < 5; ++series) {
            arm::DecimateSeries(record, series, 0, kDay - 1, 1000, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["time_per_redraw"] = benchmark::Counter(
        1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["points_per_series"] = static_cast<double>(out.size());
}
BENCHMARK(BM_ReduceDayForDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
