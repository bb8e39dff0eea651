// How fast replies are parsed and checked. At 9600 baud a line brings under
// 1 kB/s, so anything in MB/s leaves the 20 ms step idle; the figures show
// by how much. Run: build/default/bin/bench_protocol
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "link/calibrator/protocol_crc.h"
#include "link/calibrator/protocol_fields.h"
#include "link/calibrator/protocol_parser.h"

using namespace orvel;

namespace {

std::string Reply(const std::string& text) {
    return "!" + text + std::to_string(Crc16Modbus(text.data(), text.size())) + "\r";
}

// A read as a poll sees it: line noise, then a measurement reply of the
// `Orvel` kind (pressure, three texts, status).
std::string MeasurementRead() {
    return "\x01\x02zz" + Reply("1;0000C842;101.3;12.5;kPa;7;");
}

void BM_ParseReplies(benchmark::State& state) {
    const std::string one = MeasurementRead();
    std::string reads;
    for (int i = 0; i < 256; ++i) reads += one;
    char buffer[1024];
    TReplyParser parser{};
    ReplyParserInit(parser, buffer, sizeof buffer);
    int64_t frames = 0;
    for (auto _ : state) {
        const auto* p = reinterpret_cast<const uint8_t*>(reads.data());
        size_t left = reads.size();
        while (left > 0) {
            ReplyParserReset(parser);
            const size_t taken = ReplyParserFeed(parser, p, left);
            if (taken == 0) break;
            ++frames;
            p += taken;
            left -= taken;
        }
        benchmark::DoNotOptimize(parser.payloadLength);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(reads.size()));
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseReplies);

// The table-driven CRC beside the plain bit-by-bit loop it replaces.
uint16_t CrcBitwise(const uint8_t* p, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc = static_cast<uint16_t>(crc ^ p[i]);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1u) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u)
                                  : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

void BM_CrcTable(benchmark::State& state) {
    std::vector<uint8_t> bytes(1022);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) benchmark::DoNotOptimize(Crc16Modbus(bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CrcTable);

void BM_CrcBitwise(benchmark::State& state) {
    std::vector<uint8_t> bytes(1022);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) benchmark::DoNotOptimize(CrcBitwise(bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CrcBitwise);

// Reading every field of a measurement reply once.
void BM_ReadFields(benchmark::State& state) {
    const std::string payload = "0000C842;101.3;12.5;kPa;7;";
    for (auto _ : state) {
        float pressure = 0;
        float baro = 0;
        int32_t status = 0;
        char unit[20];
        PayloadFieldHexFloat(payload.data(), payload.size(), 0, &pressure);
        PayloadFieldFloat(payload.data(), payload.size(), 1, &baro);
        PayloadFieldText(payload.data(), payload.size(), 3, unit, sizeof unit);
        PayloadFieldInt(payload.data(), payload.size(), 4, &status);
        benchmark::DoNotOptimize(pressure + baro + static_cast<float>(status) +
                                 static_cast<float>(unit[0]));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadFields);

}  // namespace
