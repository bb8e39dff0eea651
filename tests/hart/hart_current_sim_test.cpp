// The current-output check, leaving fixed-current mode and the current trim
// against the simulated bench.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "hart_sim_fixture.h"

using namespace orvel;

namespace {

// Runs the current tasks against transmitters wired by each test. StartWithDevices performs a real
// search first, so the tasks under test work on filled device blocks, then drops the log and
// messages so that later assertions see the task's own traffic. The other helpers turn the bench
// log into short lists or counts that a test can compare as a whole.
class HartCurrent : public HartSimTest {
  protected:
    // Transmitters on the given channels, found by a search; the log then
    // starts empty.
    void StartWithDevices(std::initializer_list<std::pair<int, sim::TransmitterConfig>> wiring) {
        sim::BenchConfig config = sim::BenchConfig::Brask();
        for (auto& channel : config.channels) channel.clear();
        uint32_t id = 1000;
        // The loop copies each pair, since elements of an initializer list are const, and sets the
        // id in the copy. Devices thus get 1001, 1002 and so on in wiring order, replacing an id
        // the caller may have set.
        for (auto [channel, transmitter] : wiring) {
            transmitter.device_id = ++id;
            config.channels[channel].push_back(transmitter);
        }
        Start(config);
        ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 150000));
        bench().ClearLog();
        messages.clear();
    }

    // Joins four bytes, most significant first, and copies the bits into a float: 41 40 00 00
    // gives 12.0. Shorter data gives NAN, which equals nothing, so a truncated command fails a
    // comparison instead of passing as 0 mA.
    static float HartFloat(const std::vector<uint8_t>& data) {
        if (data.size() < 4) return NAN;
        const uint32_t bits = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) |
                              (uint32_t{data[2]} << 8) | data[3];
        float value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Fixed-current commands (40) per channel, with their currents.
    std::vector<std::pair<int, float>> FixedCurrents() const {
        std::vector<std::pair<int, float>> out;
        for (const HartExchange& x : HartLog()) {
            if (x.command == 40) out.push_back({x.channel, HartFloat(x.data)});
        }
        return out;
    }

    // Counts by address, command and data together, so other requests to the same calibrator
    // module don't disturb the number. A check makes one such read per point.
    int ModuleReads() {
        int reads = 0;
        for (const sim::LoggedRequest& r : bench().Log()) {
            reads += (r.protocol == sim::Protocol::Calibrator && r.address == 3 &&
                      r.command == 42 && r.data == "16");
        }
        return reads;
    }
};

// A transmitter whose output is off by a constant number of milliamperes, so the expected reading
// is the set current plus this offset.
sim::TransmitterConfig OffsetOutput(double ma) {
    sim::TransmitterConfig t;
    t.dac_zero_error_ma = ma;
    return t;
}

TEST_F(HartCurrent, CheckWithOnlyChannelThreeIncluded) {
    StartWithDevices({{0, {}}, {2, OffsetOutput(0.08)}});
    // Channel indexes start at 0, so index 2 is the third channel. Channel 0 also has a device but
    // is left out, which shows that the flag decides and not the presence of a device.
    for (int ch = 0; ch < 4; ++ch) dev().currentCheck[ch].included = ch == 2 ? 1 : 0;
    ASSERT_TRUE(RunTask(kTaskHartCurrentCheck, &Continuations::hartCurrentCheck, 60000));
    EXPECT_TRUE(endedOk);
    // One fixed current per point to channel 3, then 0 mA on every usable
    // channel on the way out.
    EXPECT_EQ(FixedCurrents(), (std::vector<std::pair<int, float>>{
                                   {2, 4.0f}, {2, 12.0f}, {2, 20.0f}, {0, 0.0f}, {2, 0.0f}}));
    EXPECT_EQ(ModuleReads(), 3);
    const THartCurrentCheck& check = dev().currentCheck[2];
    EXPECT_NEAR(check.measured[1], 12.08f, 0.01f);
    // The offset of 0.08 mA over the 16 mA span is 0.5 percent, and being constant it gives the
    // same deviation at 4 mA as at 12 mA.
    EXPECT_NEAR(check.deviation[1], 0.5f, 0.05f);
    EXPECT_NEAR(check.deviation[0], 0.5f, 0.05f);
    EXPECT_TRUE(std::isnan(dev().currentCheck[0].measured[1]) ||
                dev().currentCheck[0].measured[1] == 0.0f);
    EXPECT_TRUE(HasMessage(kMsgChange, 1));
    EXPECT_FALSE(bench().Device(2)->FixedCurrent());
}

// The second transmitter drives its loop but doesn't speak HART. It still gets the 0 mA command,
// and gets it twice because no answer comes, while channel 0 is done after one.
TEST_F(HartCurrent, LeavingFixedCurrentReachesAUsableChannelWithoutADevice) {
    sim::TransmitterConfig analogOnly;
    analogOnly.hart = false;
    StartWithDevices({{0, {}}, {1, analogOnly}});
    ASSERT_TRUE(RunTask(kTaskHartLeaveFixed, &Continuations::hartLeaveFixed, 30000));
    EXPECT_EQ(FixedCurrents(),
              (std::vector<std::pair<int, float>>{{0, 0.0f}, {1, 0.0f}, {1, 0.0f}}));
    // The silent channel's two refusals end in the fixed-current error.
    EXPECT_EQ(dev().errorCode, 4);
}

TEST_F(HartCurrent, TrimWithTheStandardCommandsUsesTheFirstCheck) {
    sim::TransmitterConfig t = OffsetOutput(0.1);
    t.dac_gain_error_pct = 0.5;
    StartWithDevices({{0, t}});
    ASSERT_TRUE(RunTask(kTaskHartCurrentTune, &Continuations::hartCurrentTune, 120000));
    EXPECT_TRUE(endedOk);
    // Address 0 with a live loop, then zero and gain trims carrying the
    // currents the first check measured (4 * 1.005 + 0.1 and 20 * 1.005 + 0.1).
    std::vector<HartExchange> trims;
    // Command 123 belongs to the trim by coefficients, so it is collected here too: the size of
    // three below also proves that this path was not taken.
    for (const HartExchange& x : HartLog()) {
        if (x.command == 6 || x.command == 45 || x.command == 46 || x.command == 123)
            trims.push_back(x);
    }
    ASSERT_EQ(trims.size(), 3u);
    EXPECT_EQ(trims[0].command, 6);
    EXPECT_EQ(trims[0].data, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(trims[1].command, 45);
    EXPECT_NEAR(HartFloat(trims[1].data), 4.12f, 0.005f);
    EXPECT_EQ(trims[2].command, 46);
    EXPECT_NEAR(HartFloat(trims[2].data), 20.2f, 0.005f);
    // Check, trim, check again, leave fixed current.
    EXPECT_EQ(FixedCurrents().size(), 3u + 2u + 3u + 1u);
    // Before the trim the deviation at 4 mA was (4.12 - 4) / 16, or 0.75 percent, so a value near
    // zero can only come from the second check overwriting the first.
    EXPECT_NEAR(dev().currentCheck[0].deviation[0], 0.0f, 0.05f);
    EXPECT_FALSE(bench().Device(0)->FixedCurrent());
    EXPECT_TRUE(HasMessage(kMsgChange, 1));
}

TEST_F(HartCurrent, ADeviceRefusingTheZeroTrimIsTrimmedByItsCoefficients) {
    sim::TransmitterConfig t = OffsetOutput(0.1);
    t.supports_current_trim = false;
    StartWithDevices({{0, t}});
    ASSERT_TRUE(RunTask(kTaskHartCurrentTune, &Continuations::hartCurrentTune, 120000));
    EXPECT_TRUE(endedOk);
    std::vector<int> trim;
    for (int command : HartCommands()) {
        if (command == 45 || command == 46 || command == 128 || command == 122 || command == 123)
            trim.push_back(command);
    }
    // Command 45 is tried first and refused, command 46 is then skipped, and the task goes on with
    // 128, 122 and 123.
    EXPECT_EQ(trim, (std::vector<int>{45, 128, 122, 123}));
    EXPECT_NE(bench().Device(0)->K1(), 1.0f);
    // The offset of 0.1 mA alone is 0.625 percent of the span, well outside the tolerance, so an
    // uncorrected output would fail here.
    for (int point = 0; point < 3; ++point) {
        EXPECT_NEAR(dev().currentCheck[0].deviation[point], 0.0f, 0.05f) << point;
    }
    // The refusal of command 45 is not reported to the operator.
    EXPECT_NE(dev().errorCode, 2);
}

}  // namespace
