#include "graph_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace arm {

namespace {

// The chart component took these as "no value" too.
constexpr float kNullMagnitude = 9e25f;

void AddBreak(std::vector<PlotPoint>& out) {
    if (!out.empty() && !std::isnan(out.back().y)) out.push_back({out.back().x, std::nan("")});
}

void DropTrailingBreak(std::vector<PlotPoint>& out) {
    if (!out.empty() && std::isnan(out.back().y)) out.pop_back();
}

}  // namespace

std::string PointLabel(std::size_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%zu.%02zu", n / 60, (n % 60) * 100 / 60);
    return text;
}

float GraphValue(float value) {
    if (std::isnan(value) || value >= kNullMagnitude || value <= -kNullMagnitude)
        return std::nanf("");
    return value;
}

void GraphRecord::Append(const GraphSample& sample) {
    const std::size_t slot = count_ % kChunk;
    for (std::size_t s = 0; s < kGraphSeriesCount; ++s) {
        auto& chunks = chunks_[s];
        if (slot == 0 && chunks.size() * kChunk <= count_)
            chunks.push_back(std::make_unique<float[]>(kChunk));
        const float v = GraphValue(sample[s]);
        chunks[count_ / kChunk][slot] = v;
        if (std::isnan(v)) continue;
        if (!any_[s]) {
            low_[s] = high_[s] = v;
            any_[s] = true;
        } else {
            low_[s] = std::min(low_[s], v);
            high_[s] = std::max(high_[s], v);
        }
    }
    ++count_;
}

void GraphRecord::AppendAt(std::size_t index, const GraphSample& sample) {
    GraphSample gap;
    gap.fill(std::nanf(""));
    while (count_ < index) Append(gap);
    Append(sample);
}

void GraphRecord::Clear() {
    for (auto& chunks : chunks_) chunks.clear();
    any_.fill(false);
    count_ = 0;
}

bool GraphRecord::Extremes(int series, float& low, float& high) const {
    const auto s = static_cast<std::size_t>(series);
    if (!any_[s]) return false;
    low = low_[s];
    high = high_[s];
    return true;
}

std::size_t GraphRecord::MemoryBytes() const {
    std::size_t bytes = sizeof *this;
    for (const auto& chunks : chunks_)
        bytes += chunks.capacity() * sizeof(chunks[0]) + chunks.size() * kChunk * sizeof(float);
    return bytes;
}

void DecimateSeries(const GraphRecord& record, int series, std::size_t first, std::size_t last,
                    int columns, std::vector<PlotPoint>& out) {
    out.clear();
    if (record.Count() == 0 || first >= record.Count()) return;
    last = std::min(last, record.Count() - 1);
    if (last < first) return;
    const std::size_t n = last - first + 1;
    const std::size_t cols = static_cast<std::size_t>(std::max(columns, 1));

    if (n <= 2 * cols) {
        for (std::size_t i = first; i <= last; ++i) {
            const float v = record.Value(series, i);
            if (std::isnan(v)) {
                AddBreak(out);
            } else {
                out.push_back({static_cast<double>(i), v});
            }
        }
        DropTrailingBreak(out);
        return;
    }

    for (std::size_t c = 0; c < cols; ++c) {
        const std::size_t begin = first + c * n / cols;
        const std::size_t end = first + (c + 1) * n / cols;  // exclusive
        std::size_t lowAt = end;
        std::size_t highAt = end;
        float low = 0.0f;
        float high = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            const float v = record.Value(series, i);
            if (std::isnan(v)) continue;
            if (lowAt == end || v < low) {
                low = v;
                lowAt = i;
            }
            if (highAt == end || v > high) {
                high = v;
                highAt = i;
            }
        }
        if (lowAt == end) {
            AddBreak(out);
            continue;
        }
        if (lowAt == highAt) {
            out.push_back({static_cast<double>(lowAt), low});
        } else if (lowAt < highAt) {
            out.push_back({static_cast<double>(lowAt), low});
            out.push_back({static_cast<double>(highAt), high});
        } else {
            out.push_back({static_cast<double>(highAt), high});
            out.push_back({static_cast<double>(lowAt), low});
        }
    }
    DropTrailingBreak(out);
}

}  // namespace arm
