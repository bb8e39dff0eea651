// The recorded samples of the measurement graph, kept apart from the chart.
//
// The graph records one sample a second for as long as a calibrator is
// present, 13 quantities at a time: a working day is 86,400 samples. The
// chart library holds every point as a double pair plus bookkeeping, which
// would cost tens of megabytes and slow every redraw; so the samples live
// here as floats on one time base (sample index = seconds since the start
// of the recording), in fixed-size chunks that never move, and the chart is
// handed only what is visible.
#ifndef ARM_VIEWS_GRAPH_GRAPH_RECORD_H
#define ARM_VIEWS_GRAPH_GRAPH_RECORD_H

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace arm {

// The 13 series in the order of the chart and of the text export.
constexpr int kGraphSeriesCount = 13;
constexpr int kReferenceSeries = 0;
constexpr int kPressureSeries = 1;  // + channel 0..3
constexpr int kSignalSeries = 5;    // + channel 0..3
constexpr int kErrorSeries = 9;     // + channel 0..3
constexpr int kGraphChannels = 4;

using GraphSample = std::array<float, kGraphSeriesCount>;

// The label of the point added when the reference series holds n points:
// minutes and hundredths of a minute, "%d.%02d" of n / 60 and
// (n % 60) * 100 / 60 (90 gives "1.50", 59 gives "0.98").
std::string PointLabel(std::size_t n);

// A value the chart cannot draw (NaN or beyond +-9e25) becomes NaN: a gap.
float GraphValue(float value);

class GraphRecord {
  public:
    // Samples per chunk of each series; a power of two.
    static constexpr std::size_t kChunk = 4096;

    // Appends one sample time; NaN (or any value GraphValue rejects) leaves
    // a gap in that series.
    void Append(const GraphSample& sample);
    // Appends the sample at sample index `index` (seconds since the start of
    // the recording); the seconds between the last sample and it are gaps
    // in every series. An index already taken appends at the next one.
    void AppendAt(std::size_t index, const GraphSample& sample);
    void Clear();

    std::size_t Count() const { return count_; }
    float Value(int series, std::size_t index) const {
        return chunks_[static_cast<std::size_t>(series)][index / kChunk][index % kChunk];
    }
    // Smallest and largest drawable value ever appended to the series since
    // the last Clear; false when it has none.
    bool Extremes(int series, float& low, float& high) const;

    // Bytes held by the samples (allocated chunks included).
    std::size_t MemoryBytes() const;

  private:
    std::array<std::vector<std::unique_ptr<float[]>>, kGraphSeriesCount> chunks_;
    std::array<float, kGraphSeriesCount> low_{};
    std::array<float, kGraphSeriesCount> high_{};
    std::array<bool, kGraphSeriesCount> any_{};
    std::size_t count_ = 0;
};

// One point handed to the chart; a NaN y marks a break in the line.
struct PlotPoint {
    double x;
    double y;
};

// The points of `series` between sample indexes `first` and `last`
// (inclusive, clipped to the record) as the chart should draw them on
// `columns` pixel columns. When the stretch holds more than two samples per
// column, each column contributes its smallest and largest value in time
// order, so that a spike of one second stays visible at any zoom; a column
// without any value is a break. Otherwise every sample is handed over, a
// missing one as a break. Consecutive breaks collapse into one, and there
// is no break at either end.
void DecimateSeries(const GraphRecord& record, int series, std::size_t first, std::size_t last,
                    int columns, std::vector<PlotPoint>& out);

}  // namespace arm

#endif
