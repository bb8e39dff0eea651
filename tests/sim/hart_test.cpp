// HART transmitters behind the module's modem, checked with the test's own
// frame builder and parser.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/bench.h"
#include "sim_test_support.h"

namespace {

using simtest::BeFloat;
using simtest::BeFloatAt;
using simtest::HartLongFrame;
using simtest::HartShortFrame;
using simtest::Host;

// Drives simulated HART transmitters through the calibrator port, which carries two protocols at
// different line settings. A test routes the modem to a channel, identifies the device with
// command 0, builds its long address from the reply and sends further commands to that address.
// Loop currents are measured by leaving HART mode for the module's own commands and returning.
// Helpers finish in HART mode so that frames can follow directly; the derived fixtures and the
// table of writes reuse them.
class SimHart : public ::testing::Test {
  protected:
    explicit SimHart(sim::BenchConfig config = sim::BenchConfig::Brask())
        : bench(config), host(bench.CalibratorPort()) {}

    // Routes the modem to `channel` in calibrator mode, then switches to HART.
    void Route(int channel) {
        // An earlier step may have left the line in HART mode, where the routing command would not
        // be understood.
        host.CalibratorMode();
        auto ack = host.Ask("3;5;" + std::to_string(channel) + ";");
        ASSERT_TRUE(ack);
        ASSERT_EQ(ack->error, 0);
        host.HartMode();
    }
    std::vector<uint8_t> LongAddressOf(const simtest::HartAnswer& cmd0) {
        const auto& d = cmd0.data;
        // Command 0 returns the manufacturer in byte 1, the device type in byte 2 and the 24-bit
        // identifier in bytes 9 to 11. Setting 0x80 marks the primary master. Identifier 100001 is
        // 0x0186A1, so the last three bytes are 01, 86 and A1. The reply must hold at least twelve
        // data bytes.
        return {static_cast<uint8_t>(d[1] | 0x80), d[2], d[9], d[10], d[11]};
    }
    float ChannelCurrent(int channel) {
        host.CalibratorMode();
        host.Ask("3;40;1;");
        host.Ask("3;41;16;0;");
        auto a = host.Ask("3;42;16;");
        host.HartMode();
        // The first field joins the channels' floats without separators, eight hex digits apiece,
        // so channel 1 occupies characters 8 to 15.
        const std::string hex = a->fields.at(0).substr(static_cast<size_t>(8 * channel), 8);
        return simtest::HexToFloat(hex);
    }

    // Must stay declared before host: members are constructed in this order, and host takes its
    // port from bench.
    sim::Bench bench;
    Host host;
};

TEST_F(SimHart, Hart7IdentifiesByPollingAddressAndAnswersItsLongAddress) {
    Route(0);
    auto id = host.AskHart(HartShortFrame(0, 0), 50);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->delimiter, 0x06);
    // The reply repeats the request's address: the primary master bit with polling address 0.
    EXPECT_EQ(id->address, std::vector<uint8_t>{0x80});
    EXPECT_EQ(id->response_code, 0);
    ASSERT_EQ(id->data.size(), 22u);
    EXPECT_EQ(id->data[0], 254);
    EXPECT_EQ(id->data[4], 7);
    EXPECT_EQ((id->data[9] << 16 | id->data[10] << 8 | id->data[11]), 100001);

    // Nobody answers at another polling address.
    EXPECT_FALSE(host.AskHart(HartShortFrame(1, 0), 50));

    auto pv = host.AskHart(HartLongFrame(LongAddressOf(*id), 1), 50);
    ASSERT_TRUE(pv);
    EXPECT_EQ(pv->delimiter, 0x86);
    EXPECT_EQ(pv->data[0], 12);  // kPa
    // The bench starts at barometric pressure, so a gauge transmitter reads about zero.
    EXPECT_NEAR(BeFloatAt(pv->data, 1), 0.0f, 0.01f);
}

TEST_F(SimHart, FramesAreUnderstoodOnlyAt1200OddAndOnlyOnTheRoutedChannel) {
    Route(1);  // nothing on channel 2
    EXPECT_FALSE(host.AskHart(HartShortFrame(0, 0), 50));
    Route(0);
    host.CalibratorMode();
    // The routing is right here and only the line settings are wrong; next comes the right rate
    // with the wrong parity.
    EXPECT_TRUE(simtest::ParseHartAnswer(host.Send(HartShortFrame(0, 0), 50)) == std::nullopt);
    host.Line(1200, SERIAL_PARITY_NONE);
    EXPECT_FALSE(host.AskHart(HartShortFrame(0, 0), 50));
    host.HartMode();
    // An answer to the same frame on the right line shows that the silence before came from the
    // line settings and not from the device.
    EXPECT_TRUE(host.AskHart(HartShortFrame(0, 0), 50));
}

TEST_F(SimHart, TagIsPackedAsciiAndUnknownCommandsGet64) {
    Route(0);
    auto id = *host.AskHart(HartShortFrame(0, 0), 50);
    auto tag = host.AskHart(HartLongFrame(LongAddressOf(id), 13), 50);
    ASSERT_TRUE(tag);
    ASSERT_EQ(tag->data.size(), 21u);
    // Unpacked here by hand: 6-bit groups, values below 0x20 get 0x40.
    std::string text;
    // Three bytes hold four characters, so the six tag bytes give eight. 'P' (0x50) is packed as
    // 0x10 and gets 0x40 back, while '-' (0x2D) is kept as it is.
    for (size_t i = 0; i < 6; i += 3) {
        const uint32_t g =
            uint32_t{tag->data[i]} << 16 | uint32_t{tag->data[i + 1]} << 8 | tag->data[i + 2];
        for (int s = 18; s >= 0; s -= 6) {
            uint32_t c = g >> s & 0x3F;
            text.push_back(static_cast<char>(c < 0x20 ? c + 0x40 : c));
        }
    }
    EXPECT_EQ(text, "PT-101  ");
    EXPECT_EQ(tag->data[20], 124);  // 2024 - 1900

    auto unknown = host.AskHart(HartLongFrame(LongAddressOf(id), 99), 50);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->response_code, 64);
}

TEST_F(SimHart, FixedCurrentAndCurrentTrimsChangeWhatTheModuleMeasures) {
    // Wire adds a device to the channel, so the default one is removed first; otherwise both would
    // answer and both would draw current.
    bench.Unwire(0);
    sim::TransmitterConfig t;
    t.dac_zero_error_ma = 0.10;
    t.dac_gain_error_pct = 0.5;
    bench.Wire(0, t);
    Route(0);
    auto id = *host.AskHart(HartShortFrame(0, 0), 50);
    const auto addr = LongAddressOf(id);

    ASSERT_EQ(host.AskHart(HartLongFrame(addr, 40, BeFloat(4.0f)), 50)->response_code, 0);
    const float m4 = ChannelCurrent(0);
    // With the configured errors the loop gives 4 x 1.005 + 0.10 = 4.12 mA when 4 is requested.
    EXPECT_NEAR(m4, 4.0f * 1.005f + 0.10f, 0.003f);
    // The trim takes the measured current, from which the device works out its own error. Zero is
    // trimmed at 4 mA before the gain is measured at 20 mA, so the second reading already includes
    // the first correction.
    ASSERT_EQ(host.AskHart(HartLongFrame(addr, 45, BeFloat(m4)), 50)->response_code, 0);
    ASSERT_EQ(host.AskHart(HartLongFrame(addr, 40, BeFloat(20.0f)), 50)->response_code, 0);
    const float m20 = ChannelCurrent(0);
    ASSERT_EQ(host.AskHart(HartLongFrame(addr, 46, BeFloat(m20)), 50)->response_code, 0);

    // 12 mA was not a trim point, so a correct reading here needs both corrections to hold between
    // them.
    ASSERT_EQ(host.AskHart(HartLongFrame(addr, 40, BeFloat(12.0f)), 50)->response_code, 0);
    EXPECT_NEAR(ChannelCurrent(0), 12.0f, 0.005f);
    // Zero-current trim only at the 4 mA point.
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 45, BeFloat(12.0f)), 50)->response_code, 9);
    // Out of the output's reach.
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 40, BeFloat(25.0f)), 50)->response_code, 3);
}

TEST_F(SimHart, SensorTrimRemovesTheKnownErrorAndWriteProtectRefuses) {
    bench.Unwire(0);
    sim::TransmitterConfig t;
    t.zero_error_pct = 0.5;  // 3 kPa on 0..600
    // Without damping the output follows a pressure step at once, so the short waits are enough.
    t.damping_s = 0;
    sim::Transmitter& device = bench.Wire(0, t);
    Route(0);
    const auto addr = LongAddressOf(*host.AskHart(HartShortFrame(0, 0), 50));
    // Applies a known pressure and reports it to the device as the true value. The data bytes are
    // variable 0, the trim point (1 lower, 2 upper), unit code 12 for kPa and the pressure as a
    // float; the response code is returned.
    auto trim = [&](double gauge, uint8_t point) {
        bench.Pressure().SetAbsolute(bench.Pressure().Barometer() + gauge);
        host.Wait(100);
        std::vector<uint8_t> data{0, point, 12};
        const auto v = BeFloat(static_cast<float>(gauge));
        data.insert(data.end(), v.begin(), v.end());
        return host.AskHart(HartLongFrame(addr, 82, data), 50)->response_code;
    };
    host.Wait(100);
    // Before the trim, 0.5 % of the span shows as 16 x 0.005 = 0.08 mA above 4.
    EXPECT_NEAR(ChannelCurrent(0), 4.0f + 16.0f * 0.005f, 0.003f);
    EXPECT_EQ(trim(0.0, 1), 0);
    EXPECT_EQ(trim(600.0, 2), 0);
    bench.Pressure().SetAbsolute(bench.Pressure().Barometer() + 300.0);
    host.Wait(100);
    // 300 kPa is half of 0..600, so the ideal current is 4 + 8 = 12 mA; neither trim was made at
    // this pressure.
    EXPECT_NEAR(ChannelCurrent(0), 12.0f, 0.003f);

    device.SetWriteProtect(true);
    EXPECT_EQ(trim(300.0, 1), 7);
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 42), 50)->response_code,
              0);  // a reset is not a write
}

TEST_F(SimHart, MakerCoefficientsCorrectTheOutputAsTheHostComputesThem) {
    bench.Unwire(0);
    sim::TransmitterConfig t;
    t.dac_zero_error_ma = 0.1;
    t.dac_gain_error_pct = 0.625;  // 4 mA -> 4.125, 20 mA -> 20.225
    t.supports_current_trim = false;
    bench.Wire(0, t);
    Route(0);
    const auto addr = LongAddressOf(*host.AskHart(HartShortFrame(0, 0), 50));
    // Without support for current trim the command counts as unknown, which leaves the
    // coefficients as the way to correct the output.
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 45, BeFloat(4.0f)), 50)->response_code, 64);
    auto type = host.AskHart(HartLongFrame(addr, 128), 50);
    ASSERT_EQ(type->data[0], 1);  // 4-20 mA
    auto k = host.AskHart(HartLongFrame(addr, 122), 50);
    const float k1 = BeFloatAt(k->data, 0), k2 = BeFloatAt(k->data, 4);
    host.AskHart(HartLongFrame(addr, 40, BeFloat(4.0f)), 50);
    const float m1 = ChannelCurrent(0);
    host.AskHart(HartLongFrame(addr, 40, BeFloat(20.0f)), 50);
    const float m2 = ChannelCurrent(0);
    // The slope is scaled by the wanted span over the measured one and the offset is chosen so
    // that 20 mA comes out exact. Starting from k1 = 1 and k2 = 0, the span 20.225 - 4.125 = 16.1
    // gives k1n = 0.99379 and k2n = 20 - 20.225 x 0.99379 = -0.0994; the measured 4.125 then
    // becomes 4.0. Both currents have to be measured with the old coefficients in force.
    const float k1n = k1 * 16.0f / (m2 - m1);
    const float k2n = k2 + 20.0f * k1 - m2 * k1n;
    auto data = BeFloat(k1n);
    const auto b = BeFloat(k2n);
    data.insert(data.end(), b.begin(), b.end());
    ASSERT_EQ(host.AskHart(HartLongFrame(addr, 123, data), 50)->response_code, 0);
    // The loop is still fixed at 20 mA from the step before, so this shows the new coefficients
    // acting without another command 40.
    EXPECT_NEAR(ChannelCurrent(0), 20.0f, 0.003f);
    host.AskHart(HartLongFrame(addr, 40, BeFloat(4.0f)), 50);
    EXPECT_NEAR(ChannelCurrent(0), 4.0f, 0.003f);
}

TEST_F(SimHart, Hart5AnswersTwelveBytesAndSeveralDevicesShareAChannel) {
    bench.Unwire(0);
    sim::TransmitterConfig a, b;
    a.hart_revision = 5;
    a.polling_address = 3;
    b.polling_address = 7;
    // Differs from the default identifier, so the second reply can be told from the first
    // device's.
    b.device_id = 200002;
    bench.Wire(0, a);
    bench.Wire(0, b);
    Route(0);
    // Neither device has polling address 0, so the short frame most hosts try first stays
    // unanswered.
    EXPECT_FALSE(host.AskHart(HartShortFrame(0, 0), 50));
    auto first = host.AskHart(HartShortFrame(3, 0), 50);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data.size(), 12u);
    EXPECT_EQ(first->data[4], 5);
    auto second = host.AskHart(HartShortFrame(7, 0), 50);
    ASSERT_TRUE(second);
    EXPECT_EQ((second->data[9] << 16 | second->data[10] << 8 | second->data[11]), 200002);
    // Multidrop devices park their loop current at 4 mA each.
    EXPECT_NEAR(ChannelCurrent(0), 8.0f, 0.003f);
}

// Manufacturer 0x6A: only its low six bits (0x2A) belong in a long address.
TEST_F(SimHart, StrictAddressCheckRefusesTheBurstBitOnly) {
    // In the first address byte, bit 7 names the master, bit 6 marks burst mode and the low six
    // bits hold the manufacturer. 0xEA is 0x80 + 0x40 + 0x2A: primary master, burst bit set, right
    // manufacturer. 0xAB leaves burst clear but carries 0x2B.
    const struct {
        bool strict;
        uint8_t byte0;
        bool answered;
    } cases[] = {
        {false, 0xAA, true}, {false, 0xEA, true},  // lenient: identifier bits only
        {true, 0xAA, true},  {true, 0x2A, true},   // either master
        {true, 0xEA, false}, {true, 0x6A, false},  // burst-mode bit set
        {true, 0xAB, false},                       // another manufacturer
    };
    for (const auto& c : cases) {
        bench.Unwire(0);
        sim::TransmitterConfig t;
        t.manufacturer = 0x6A;
        t.strict_address = c.strict;
        bench.Wire(0, t);
        Route(0);
        auto id = host.AskHart(HartShortFrame(0, 0), 50);
        ASSERT_TRUE(id);
        // Built by hand because the first byte is what varies; the other four come from the
        // device's own identification and are correct in each case, so a missing answer is due to
        // that byte.
        const std::vector<uint8_t> address{c.byte0, id->data[2], id->data[9], id->data[10],
                                           id->data[11]};
        EXPECT_EQ(host.AskHart(HartLongFrame(address, 13), 50).has_value(), c.answered)
            << "strict " << c.strict << " byte 0x" << std::hex << int(c.byte0);
    }
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the maintenance tests a suite name of their own.
class SimHartMaintenance : public SimHart {};

TEST_F(SimHartMaintenance, FactoryRestoreNeedsItsTwoStepsAndUndoesTheRange) {
    Route(0);
    const auto addr = LongAddressOf(*host.AskHart(HartShortFrame(0, 0), 50));
    std::vector<uint8_t> range{12};
    // Command 35 takes the unit code, then the upper limit and then the lower one.
    for (float v : {300.0f, 0.0f}) {
        const auto b = BeFloat(v);
        range.insert(range.end(), b.begin(), b.end());
    }
    ASSERT_EQ(host.AskHart(HartLongFrame(addr, 35, range), 50)->response_code, 0);
    EXPECT_DOUBLE_EQ(bench.Device(0)->UpperRangeKpa(), 300.0);

    // Action 1 carries out the restore and is refused until action 0 has armed it. The same bytes
    // succeed further down, after the arming step.
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 136, {0, 1}), 50)->response_code, 8);  // not armed
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 136, {0, 7}), 50)->response_code,
              9);  // no such action
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 136, {0, 0}), 50)->response_code, 0);
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 136, {0, 1}), 50)->response_code, 0);
    EXPECT_DOUBLE_EQ(bench.Device(0)->UpperRangeKpa(), 600.0);

    auto info = host.AskHart(HartLongFrame(addr, 15), 50);
    ASSERT_TRUE(info);
    // The upper limit starts at byte 3 of the reply, behind three single-byte values. It confirms
    // over the line what the device object reported.
    EXPECT_FLOAT_EQ(BeFloatAt(info->data, 3), 600.0f);
    // Too few data bytes and a range beyond the sensor are refused.
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 35, {12, 0, 0}), 50)->response_code, 5);
    range = {12};
    for (float v : {5000.0f, 0.0f}) {
        const auto b = BeFloat(v);
        range.insert(range.end(), b.begin(), b.end());
    }
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 35, range), 50)->response_code, 11);
}

TEST_F(SimHartMaintenance, ResetKeepsTheDeviceBusyForAWhile) {
    bench.Unwire(0);
    sim::TransmitterConfig t;
    t.reset_busy_ms = 500;
    bench.Wire(0, t);
    Route(0);
    const auto addr = LongAddressOf(*host.AskHart(HartShortFrame(0, 0), 50));
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 42), 50)->response_code, 0);
    // The reset itself is acknowledged normally; busy replies begin with the next command and end
    // once 500 ms have passed.
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 1), 50)->response_code, 32);
    host.Wait(500);
    EXPECT_EQ(host.AskHart(HartLongFrame(addr, 1), 50)->response_code, 0);
}

}  // namespace

namespace {

// One write request with the response code the device must give; 0 means accepted.
struct WriteCase {
    const char* name;
    uint8_t command;
    std::vector<uint8_t> data;
    uint8_t response_code;
};

// SimHart is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base and make the class ambiguous.
class SimHartWrites : public SimHart, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SimHartWrites, DeviceAcceptsOrRefusesWithTheHartCode) {
    const auto& c = GetParam();
    // The fixture is built anew for each row, so a write accepted in one row cannot influence
    // another.
    Route(0);
    const auto addr = LongAddressOf(*host.AskHart(HartShortFrame(0, 0), 50));
    auto reply = host.AskHart(HartLongFrame(addr, c.command, c.data), 50);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->response_code, c.response_code);
}

// Takes the first part by value and extends that copy, so calls can be nested to lay out data in
// frame order.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Refusals depend on the command as well as the value: unit code 41 gives 2 from command 44 but 18
// from command 35. Range rows list upper before lower, so 600 then 900 fails on the lower limit,
// and 1 then 0 leaves a span of 1 kPa, which is too small. An empty data list gives 5 where
// command 6 needs a byte, yet command 43 needs none and succeeds.
INSTANTIATE_TEST_SUITE_P(
    Table, SimHartWrites,
    ::testing::Values(
        WriteCase{"Address5", 6, {5, 0}, 0}, WriteCase{"Address64", 6, {64, 0}, 2},
        WriteCase{"LoopModeTwo", 6, {0, 2}, 12}, WriteCase{"NoAddressByte", 6, {}, 5},
        WriteCase{"Damping2s", 34, BeFloat(2.0f), 0},
        WriteCase{"DampingTooLong", 34, BeFloat(100.0f), 3},
        WriteCase{"DampingNegative", 34, BeFloat(-1.0f), 4}, WriteCase{"UnitsBar", 44, {7}, 0},
        WriteCase{"UnitsLitres", 44, {41}, 2}, WriteCase{"SquareRoot", 47, {1}, 0},
        WriteCase{"NoSuchTransfer", 47, {2}, 2},
        WriteCase{"RangeLowerAboveSensor", 35, Cat(Cat({12}, BeFloat(600.0f)), BeFloat(900.0f)), 9},
        WriteCase{"RangeSpanTooSmall", 35, Cat(Cat({12}, BeFloat(1.0f)), BeFloat(0.0f)), 29},
        WriteCase{"RangeUnitsNotPressure", 35, Cat(Cat({41}, BeFloat(600.0f)), BeFloat(0.0f)), 18},
        WriteCase{"TrimVariable1", 82, Cat({1, 1, 12}, BeFloat(0.0f)), 17},
        WriteCase{"TrimBeyondSensor", 82, Cat({0, 2, 12}, BeFloat(5000.0f)), 9},
        WriteCase{"ZeroNearZero", 43, {}, 0},
        WriteCase{"CoefficientsNonsense", 123, Cat(BeFloat(0.0f), BeFloat(0.0f)), 6}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
