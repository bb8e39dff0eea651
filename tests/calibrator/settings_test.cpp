// Settings exchange: the parsers on payloads, and the read and write tasks
// against the simulated calibrators.
#include <cmath>
#include <cstring>
#include <string>

#include "link/calibrator/protocol_codec.h"
#include "link/calibrator/settings_codec.h"
#include "tests/calibrator/sim_fixture.h"

namespace {

using orvel::ParseIdentity;
using orvel::ParseRange;
using orvel::ParseSettings;

// Runs the settings parser on a literal payload and the shared device record. The flag picks the
// Orvel layout when true and the Brask one when false. It shares its name with the namespace,
// which is harmless because a name before :: is looked up among namespaces and types, not
// variables.
bool Parse(bool orvel, const std::string& payload) {
    return ParseSettings(orvel::Dev(), orvel, payload.data(), payload.size());
}

class SettingsCodecTest : public SimTest {};

// The first payload has eight values and is refused. In the second, the floats are eight hex
// digits with the low byte first: 0000C842 is 0x42C80000, or 100.0, 0000003F is 0.5 and 0000803F
// is 1.0. The factors are preset so that the checks can tell an untouched value from a rewritten
// one.
TEST_F(SettingsCodecTest, BraskPayloadNeedsNineFields) {
    dev().unitFactor = 0.001f;
    dev().unitFactorInverse = 1000.0f;
    EXPECT_FALSE(Parse(false, "1;0;2;1;5;0;00000000;0000003F;"));
    // Nine fields with unit index 8: accepted, the factors stay.
    EXPECT_TRUE(Parse(false, "1;8;2;1;5;1;0000C842;0000003F;0000803F"));
    EXPECT_FLOAT_EQ(dev().unitFactor, 0.001f);
    EXPECT_FLOAT_EQ(dev().unitFactorInverse, 1000.0f);
    // The one set-point field fills both the stored set-point and the working one.
    EXPECT_FLOAT_EQ(dev().storedSetpoint, 100.0f);
    EXPECT_FLOAT_EQ(dev().setpoint, 100.0f);
    EXPECT_FLOAT_EQ(dev().readinessCorridor1, 0.5f);
    EXPECT_FLOAT_EQ(dev().readinessCorridor2, 1.0f);
    EXPECT_EQ(dev().storedControllerMode, 1);
}

// The length is judged apart from the fields: the same seven values pass with the closing
// semicolon and fail without it. The last payload is 42 characters long and is refused although it
// begins with the accepted text.
TEST_F(SettingsCodecTest, PayloadLengthIsChecked) {
    EXPECT_TRUE(Parse(true, "0;0;1;7;2;5;0000803F;"));  // 21 characters
    // Parses, but 20 characters are too few.
    EXPECT_FALSE(Parse(true, "0;0;1;7;2;5;0000803F"));
    EXPECT_FALSE(Parse(true, "0;0;1;7;2;5;0000803F;" + std::string(21, '0')));
}

// The differing digits show which position feeds which member. The fourth field, 7, is the unit
// index; it sets the factor to 0.145038 units per kPa and the inverse to about 6.895 kPa per unit.
TEST_F(SettingsCodecTest, OrvelFieldsAndUnitFactor) {
    ASSERT_TRUE(Parse(true, "3;1;2;7;4;9;0000803F;"));
    EXPECT_EQ(dev().pressureSource, 3);
    EXPECT_EQ(dev().subRange, 1);
    EXPECT_EQ(dev().pressureType, 2);
    EXPECT_EQ(dev().decimals, 4);
    EXPECT_EQ(dev().averaging, 9);
    EXPECT_FLOAT_EQ(dev().readinessCorridor1, 1.0f);
    EXPECT_FLOAT_EQ(dev().unitFactor, 0.145038f);
    EXPECT_NEAR(dev().unitFactorInverse, 1.0f / 0.145038f, 1e-4f);
}

// The version is major times 100 plus minor, so 1 and 5 give 105. The second payload has the
// version but empty fields after it, and is refused.
TEST_F(SettingsCodecTest, BraskIdentityGivesVersionAndModelCode) {
    const std::string payload = "1;5;1200;";
    ASSERT_TRUE(ParseIdentity(dev(), false, payload.data(), payload.size()));
    EXPECT_EQ(dev().firmwareVersion, 105);
    EXPECT_EQ(dev().model.brask.modelCode, 1200);
    const std::string two = "1;5;;;;";
    EXPECT_FALSE(ParseIdentity(dev(), false, two.data(), two.size()));
}

// Overlong texts are shortened, not rejected, and the fields behind them are still read. The
// serial number keeps 39 of 60 characters and the model text 15. 00401C46 is 0x461C4000, or
// 10000.0, and with a lower limit of 0 the span is the same.
TEST_F(SettingsCodecTest, OverlongTextsAreCutToTheirFields) {
    const std::string serial(60, '7');
    const std::string payload = serial + ";01.01.2020;00000000;00401C46;";
    ASSERT_TRUE(ParseRange(dev(), payload.data(), payload.size()));
    EXPECT_EQ(std::string(dev().serialNumber), std::string(39, '7'));
    EXPECT_FLOAT_EQ(dev().upperLimit, 10000.0f);
    EXPECT_FLOAT_EQ(dev().span, 10000.0f);
    const std::string model = "2;3;A-VERY-LONG-MODEL-NAME-INDEED;1;2;";
    ASSERT_TRUE(ParseIdentity(dev(), true, model.data(), model.size()));
    EXPECT_EQ(std::string(dev().model.modelText), "A-VERY-LONG-MOD");
    EXPECT_EQ(dev().firmwareVersion, 203);
    EXPECT_EQ(dev().accuracyClass2, 2);
}

// The payload stops after the lower limit. Besides the refusal, the test checks that the upper
// limit already in the record survives it.
TEST_F(SettingsCodecTest, RangeWithoutUpperLimitIsRejected) {
    dev().upperLimit = 6000.0f;
    const std::string payload = "0417;12.04.2021;00000000;";
    EXPECT_FALSE(ParseRange(dev(), payload.data(), payload.size()));
    EXPECT_FLOAT_EQ(dev().upperLimit, 6000.0f);
}

// Both corridors are percentages of a span. With no device enabled the calibrator's span counts:
// 0.5 % of 600 is 3.0. Once a 0..1000 kPa device is enabled its span takes over: 0.5 % of 1000
// gives 5.0 for the pressure, and 0.05 % gives 0.5 for the channel.
TEST_F(SettingsCodecTest, SteadyLimitsFollowTheDevicesInUse) {
    dev().span = 600.0f;
    dev().readinessCorridor1 = 0.5f;
    dev().readyCorridor = 0.05f;
    orvel::UpdateSteadyLimits(dev());
    EXPECT_FLOAT_EQ(dev().pressureStats.steadyLimit, 3.0f);
    dev().dut[2].enabled = 1;
    dev().dut[2].lowerLimitKpa = 0;
    dev().dut[2].upperLimitKpa = 1000;
    orvel::UpdateSteadyLimits(dev());
    EXPECT_FLOAT_EQ(dev().channels[2].statA.steadyLimit, 0.5f);
    EXPECT_FLOAT_EQ(dev().pressureStats.steadyLimit, 5.0f);
}

sim::BenchConfig BraskWithCorridor(float corridor) {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    config.calibrator.settings.corridor1 = corridor;
    config.calibrator.settings.unit = 1;  // MPa
    config.calibrator.settings.set_point = 120.0f;
    config.calibrator.settings.controller_mode = 0;
    return config;
}

// Connecting already reads the settings once, hence the single message of kind 3. Pressures stay
// in kPa in the record and are converted for display: 120 kPa times 0.001 shows as 0.120, and the
// 600 kPa span as 0.6.
TEST_F(SimTest, ReadTaskFillsSettingsRangeAndIdentity) {
    Attach(5, BraskWithCorridor(0.5f));
    ASSERT_TRUE(Connect(5, 0));
    EXPECT_EQ(Count(3), 1);
    EXPECT_FLOAT_EQ(dev().unitFactor, 0.001f);
    EXPECT_FLOAT_EQ(dev().setpoint, 120.0f);
    EXPECT_STREQ(dev().setpointText, "0.120");
    EXPECT_STREQ(dev().serialNumber, "0417");
    EXPECT_STREQ(dev().productionDate, "12.04.2021");
    EXPECT_FLOAT_EQ(dev().spanUnit, 0.6f);
    EXPECT_EQ(dev().firmwareVersion, 105);
    EXPECT_EQ(dev().model.brask.modelCode, 6000);
    EXPECT_FLOAT_EQ(dev().pressureStats.steadyLimit, 3.0f);
    // The host's read button does it again.
    messages.clear();
    Task(7);
    ASSERT_TRUE(RunUntil([&] { return Count(3) > 0; }, 5000));
}

TEST_F(SimTest, RejectedSettingsRepliesEndTheReadInsteadOfRepeatingForEver) {
    sim::Bench& bench = Attach(5, sim::BenchConfig::Brask());
    ASSERT_TRUE(Connect(5, 0));
    // Connecting has logged requests of its own, so the log is emptied to count just those of the
    // read task.
    bench.ClearLog();
    bench.MainPort().Faults().Add(
        {sim::FaultKind::DeviceError, -1, 16, 1, sim::Protocol::Calibrator, 5});
    messages.clear();
    Task(7);
    Run(5000);
    // The read gives up after three requests with command 16, sends no settings message and leaves
    // the calibrator connected.
    EXPECT_EQ(Requests(5, 1, 16).size(), 3u);
    EXPECT_EQ(Count(3), 0);
    // Back in the measurement loop.
    EXPECT_GT(Count(2), 0);
    EXPECT_EQ(dev().connected, 1);
}

// The corridor 1.0 is encoded as 0000803F and must appear twice at the end of the data of a single
// write request.
TEST_F(SimTest, OrvelWriteEndsWithTheCorridorTwice) {
    sim::Bench& bench = Attach(6, sim::BenchConfig::Orvel());
    ASSERT_TRUE(Connect(6, 1));
    bench.ClearLog();
    dev().readinessCorridor1 = 1.0f;
    dev().averaging = 7;
    Task(8);
    Run(3000);
    const auto sent = Requests(6, 1, 17);
    ASSERT_EQ(sent.size(), 1u);
    const std::string tail = "0000803F;0000803F";
    ASSERT_GE(sent[0].data.size(), tail.size());
    EXPECT_EQ(sent[0].data.substr(sent[0].data.size() - tail.size()), tail);
    EXPECT_TRUE(sent[0].checksum_ok);  // the ';' before the checksum is there
    EXPECT_EQ(bench.Unit().Settings().averaging, 7);
}

TEST_F(SimTest, BraskWriteSendsTheHostsSetpointAndReadsBack) {
    sim::Bench& bench = Attach(5, BraskWithCorridor(0.5f));
    ASSERT_TRUE(Connect(5, 0));
    bench.ClearLog();
    messages.clear();
    // Differs from the 120 kPa the bench starts with, so finding it in the bench and in
    // storedSetpoint proves both the write and the read-back.
    dev().setpoint = 321.0f;
    dev().decimals = 2;
    Task(8);
    ASSERT_TRUE(RunUntil([&] { return Count(3) > 0; }, 5000));
    const auto written = Requests(5, 1, 17);
    ASSERT_EQ(written.size(), 1u);
    // Eight hex digits and the terminator.
    char hex[9];
    orvel::EncodeHexFloat(321.0f, hex);
    EXPECT_NE(written[0].data.find(hex), std::string::npos);
    EXPECT_EQ(bench.Unit().Settings().decimals, 2);
    EXPECT_FLOAT_EQ(bench.Unit().Settings().set_point, 321.0f);
    EXPECT_FLOAT_EQ(dev().storedSetpoint, 321.0f);
}

// The record's unit, its factor and the values in it always come from the
// calibrator: after a write the settings are read back, so a unit chosen on
// an Orvel (which has no set-point to send) converts the pressure at once.
TEST_F(SimTest, OrvelWriteOfAUnitIsReadBackAndConvertsThePressure) {
    Attach(6, sim::BenchConfig::Orvel());
    ASSERT_TRUE(Connect(6, 1));
    messages.clear();
    dev().unitIndex = 1;  // MPa, as the settings view writes it
    Task(8);
    ASSERT_TRUE(RunUntil([&] { return Count(3) > 0; }, 5000));
    EXPECT_EQ(Bench(6).Unit().Settings().unit, 1);
    EXPECT_TRUE(Requests(6, 1, 2).empty());  // no set-point for an Orvel
    EXPECT_FLOAT_EQ(dev().unitFactor, 0.001f);
    // Waits for at least two more pressure messages, so that the values compared do not stem from
    // a pass already under way when the new factor arrived.
    const int passes = Count(2) + 1;
    ASSERT_TRUE(RunUntil([&] { return Count(2) > passes; }, 5000));
    EXPECT_FLOAT_EQ(dev().referencePressureUnit, dev().referencePressure * 0.001f);
}

// One refused value rejects the whole text, so the valid unit is not taken over either. The
// read-back then overwrites what the host had put into the record, and unit and factor match the
// calibrator again.
TEST_F(SimTest, RefusedWriteLeavesTheCalibratorsOwnSettingsInTheRecord) {
    sim::Bench& bench = Attach(5, sim::BenchConfig::Brask());
    ASSERT_TRUE(Connect(5, 0));
    const int unit = dev().unitIndex;
    const float factor = dev().unitFactor;
    messages.clear();
    dev().unitIndex = 2;   // bar, in one text with
    dev().averaging = 40;  // a count the calibrator refuses
    Task(8);
    ASSERT_TRUE(RunUntil([&] { return Count(3) > 0; }, 5000));
    EXPECT_EQ(bench.Unit().Settings().unit, unit);
    EXPECT_EQ(dev().unitIndex, unit);
    EXPECT_FLOAT_EQ(dev().unitFactor, factor);
}

}  // namespace
