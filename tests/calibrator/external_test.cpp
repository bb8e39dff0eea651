// The external reference module: Brask's rate search, identification and
// register reads on its own port; Orvel's record through the calibrator.
#include <cmath>

#include "link/calibrator/external_module.h"
#include "link/core/scheduler.h"
#include "tests/calibrator/sim_fixture.h"

namespace {

// Tests the external reference module along both of its routes: on a port of its own beside a
// Brask, and through the calibrator's own protocol for an Orvel. For the first route the fixture
// connects, regulates to 250 kPa and only then makes the module the pressure source, so a later
// 250 in the record has to come from the module. Identification runs inside the measurement
// passes, which is why the tests count passes to follow it. The simulated module has no noise,
// which allows tolerances of 0.05 kPa, and unit index 0 states its range in MPa, 2.5 instead of
// 2500.
sim::BenchConfig BraskWithTulm(int type, uint32_t baud, int unit) {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    config.tulm.link = sim::TulmLink::OwnPort;
    config.tulm.type_code = type;
    config.tulm.baud = baud;
    config.tulm.unit_index = unit;
    config.tulm.lower = 0.0f;
    config.tulm.upper = unit == 0 ? 2.5f : 2500.0f;
    config.tulm.serial = 4321;
    config.tulm.noise_kpa = 0.0;
    return config;
}

class TulmTest : public SimTest {
  protected:
    // Both ports are attached before connecting, and the calibrator itself is the reference while
    // the pressure settles. Messages and log are cleared just before the switch, so later counts
    // begin with the module's first pass.
    sim::Bench& Start(const sim::BenchConfig& config) {
        sim::Bench& bench = Attach(5, config);
        AttachTulm(8, bench);
        EXPECT_TRUE(Connect(5, 0));
        dev().setpoint = 250.0f;
        dev().controllerMode = 1;
        EXPECT_TRUE(
            RunUntil([&] { return std::fabs(dev().referencePressure - 250.0f) < 0.05f; }, 60000));
        messages.clear();
        bench.ClearLog();
        // The host switches the module on.
        dev().extComPort = 8;
        // Zero requests identification; the library leaves a module alone once it is identified.
        dev().extIdentified = 0;
        dev().pressureSource = 3;
        return bench;
    }
    int TulmRequests(sim::Bench& bench, int command) {
        int n = 0;
        for (const sim::LoggedRequest& r : bench.Log())
            n += (r.port == "tulm" && r.command == command) ? 1 : 0;
        return n;
    }
};

TEST_F(TulmTest, ModuleAt19200IsFoundOnTheThirdPass) {
    sim::Bench& bench = Start(BraskWithTulm(81, 19200, 0));
    ASSERT_TRUE(RunUntil([&] { return dev().extIdentified != 0; }, 20000));
    // Each wrong rate costs one whole pass, so the rate at index 2 is reached after two completed
    // passes.
    EXPECT_EQ(Count(2), 2);  // two passes failed first, at 1200 and 9600
    EXPECT_EQ(dev().extBaudRate, 19200);
    EXPECT_EQ(dev().extBaudIndex, 2);
    EXPECT_EQ(dev().extTypeCode, 81);
    EXPECT_EQ(dev().extAddress, 7);
    // Registers, read once: range, unit (MPa) and serial number.
    ASSERT_TRUE(RunUntil([&] { return Count(5) > 0; }, 10000));
    EXPECT_FLOAT_EQ(dev().extUpperLimit, 2.5f);
    EXPECT_FLOAT_EQ(dev().extUnitFactor, 1000.0f);
    EXPECT_EQ(dev().extSerial, 4321);
    EXPECT_EQ(messages.back().kind, 5);
    EXPECT_EQ(messages.back().value, 4321);
    // From then on each pass reads the module: 0.25 MPa is 250 kPa.
    const int passes = Count(2);
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= passes + 6; }, 20000));
    EXPECT_NEAR(dev().referencePressure, 250.0f, 0.05f);
    // The count is still four after six more passes: registers are read at identification and not
    // again.
    EXPECT_EQ(TulmRequests(bench, 37), 4);
    EXPECT_GE(TulmRequests(bench, 1), 3);
}

TEST_F(TulmTest, TypeThirteenReadsNoRegisters) {
    sim::Bench& bench = Start(BraskWithTulm(13, 1200, 1));
    ASSERT_TRUE(RunUntil([&] { return dev().extIdentified != 0; }, 20000));
    EXPECT_FLOAT_EQ(dev().extLowerLimit, 0.0f);
    // The simulated module is set up for 2500, so 600 shows that the limits of this type are fixed
    // in the library and not read from the module.
    EXPECT_FLOAT_EQ(dev().extUpperLimit, 600.0f);
    EXPECT_FLOAT_EQ(dev().extUnitFactor, 1.0f);
    EXPECT_EQ(dev().extModuleType, 1);
    const int passes = Count(2);
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= passes + 3; }, 20000));
    EXPECT_EQ(TulmRequests(bench, 37), 0);
    EXPECT_NEAR(dev().referencePressure, 250.0f, 0.05f);
}

TEST_F(TulmTest, TypeLReadsPressureFromItsRegisterPastTheEcho) {
    sim::Bench& bench = Start(BraskWithTulm(108, 57600, 6));
    ASSERT_TRUE(RunUntil([&] { return dev().extIdentified != 0 && Count(5) > 0; }, 30000));
    // 57600 follows 1200, 9600 and 19200 in the order of the search, hence index 3.
    EXPECT_EQ(dev().extBaudIndex, 3);
    EXPECT_FLOAT_EQ(dev().extUnitFactor, 1.0f);  // whatever its display unit
    const int passes = Count(2);
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= passes + 3; }, 20000));
    EXPECT_NEAR(dev().referencePressure, 250.0f, 0.05f);
    // Kind 2 carries the whole kPa and the value's bit pattern.
    const HostMessage& last = messages.back();
    EXPECT_EQ(last.kind, 2);
    (void)bench;
}

TEST_F(TulmTest, SilentModuleLeavesNanAndTheCalibratorIsStillAsked) {
    sim::Bench& bench = Start(BraskWithTulm(81, 9600, 1));
    ASSERT_TRUE(RunUntil([&] { return dev().extIdentified != 0 && Count(5) > 0; }, 30000));
    // The fault sits on the module's port alone. The pressure becomes NaN, but each pass still
    // sends command 1 to the calibrator, so the link is kept.
    bench.ExternalPort().Faults().Add({sim::FaultKind::NoReply, -1, -1, -1, sim::Protocol::Any, 0});
    bench.ClearLog();
    messages.clear();
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 20000));
    EXPECT_TRUE(std::isnan(dev().referencePressure));
    EXPECT_GE(Requests(5, 1, 1).size(), 3u);
    EXPECT_EQ(dev().connected, 1);
    EXPECT_EQ(dev().extIdentified, 1);  // not re-identified until the host asks
}

TEST_F(TulmTest, ATaskStartedMidExchangeTalksToTheCalibratorAgain) {
    sim::Bench& bench = Start(BraskWithTulm(81, 9600, 1));
    ASSERT_TRUE(RunUntil([&] { return dev().extIdentified != 0 && Count(5) > 0; }, 30000));
    // The host asks for the settings while the module's reading is awaited.
    ASSERT_TRUE(RunUntil([&] { return orvel::CurrentStep() == orvel::ExtTulm_Measure; }, 10000));
    bench.ClearLog();
    messages.clear();
    Task(7);
    ASSERT_TRUE(RunUntil([&] { return Count(3) > 0; }, 5000));
    EXPECT_EQ(Requests(5, 1, 16).size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 20000));
    EXPECT_EQ(dev().connected, 1);
    EXPECT_NEAR(dev().referencePressure, 250.0f, 0.05f);
}

TEST_F(TulmTest, AMissingPortKeepsTheRate) {
    Start(BraskWithTulm(81, 9600, 1));
    // A port that cannot be opened says nothing about the rate, so the search must not move on as
    // it does after a silent pass. After three passes the index is still 0, at 1200.
    dev().extComPort = 9;  // nothing there
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 20000));
    EXPECT_EQ(dev().extIdentified, 0);
    EXPECT_EQ(dev().extBaudIndex, 0);
    EXPECT_EQ(dev().extBaudRate, 1200);
}

// No second port is attached and extComPort is not set, so the whole record has to arrive through
// the calibrator. The upper limit of 2500000 is above 1e6 and is therefore taken as Pa: divided by
// 1000 it gives 2500 kPa.
TEST_F(SimTest, OrvelReportsItsModuleThroughCommandFive) {
    sim::BenchConfig config = sim::BenchConfig::Orvel();
    config.tulm.link = sim::TulmLink::ThroughCalibrator;
    config.tulm.unit_index = 1;
    config.tulm.lower = 0.0f;
    config.tulm.upper = 2500000.0f;
    config.tulm.serial = 777;
    config.tulm.pressure_type = 1;
    Attach(6, config);
    ASSERT_TRUE(Connect(6, 1));
    dev().pressureSource = 3;
    messages.clear();
    ASSERT_TRUE(RunUntil([&] { return Count(5) > 0; }, 10000));
    EXPECT_EQ(dev().extIdentified, 1);
    EXPECT_FLOAT_EQ(dev().extUpperLimit, 2500.0f);  // reported in Pa above 1e6
    EXPECT_EQ(dev().extSerial, 777);
    EXPECT_EQ(dev().pressureType, 1);
}

}  // namespace
