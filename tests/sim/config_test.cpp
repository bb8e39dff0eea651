// Benches described in key=value text, as calsim and other front ends build them.
#include <gtest/gtest.h>

#include "sim/bench_config.h"

namespace {

// Turns lists of key and value strings into a bench configuration and checks the resulting fields,
// the refusals and the shipped example files. Settings are applied to a default configuration,
// which is then inspected directly or used to construct a bench. A refused setting returns false
// and leaves a message in the error string.
TEST(SimBenchConfig, TextDescribesFamilyChannelsSwitchesModuleAndFaults) {
    sim::BenchConfig c;
    std::string error;
    ASSERT_TRUE(sim::ApplyBenchSettings({{"range", "-100:2500"},
                                         {"family", "orvel"},  // applied first wherever it stands
                                         {"ch2",
                                          "hart,addr=5,rev=5,out=20-4,tf=sqrt,error=0.25,mfr=0x6A,"
                                          "strict_addr"},
                                         {"ch2", "analog,range=0:1000"},
                                         {"ch1", "none"},
                                         {"relay3.2", "120:4:falling"},
                                         {"tulm", "orvel"},
                                         {"timing", "real"},
                                         {"fault", "slow,cmd=1,value=300,times=always,port=tulm"}},
                                        &c, &error))
        << error;
    EXPECT_EQ(c.calibrator.family, sim::Family::Orvel);
    EXPECT_EQ(c.calibrator.type_code, 105);
    // The range is listed ahead of the family, so this value also checks that choosing the family
    // leaves it alone.
    EXPECT_FLOAT_EQ(c.calibrator.lower_kpa, -100.0f);
    EXPECT_TRUE(c.channels[0].empty());
    // Repeating a channel key adds a transmitter and does not replace the first; both entries for
    // ch2 are kept in order.
    ASSERT_EQ(c.channels[1].size(), 2u);
    EXPECT_EQ(c.channels[1][0].polling_address, 5);
    EXPECT_EQ(c.channels[1][0].hart_revision, 5);
    EXPECT_EQ(c.channels[1][0].output_type, 3);
    EXPECT_EQ(c.channels[1][0].transfer_function, 1);
    EXPECT_DOUBLE_EQ(c.channels[1][0].zero_error_pct, 0.25);
    EXPECT_EQ(c.channels[1][0].manufacturer, 0x6A);
    EXPECT_TRUE(c.channels[1][0].strict_address);
    EXPECT_FALSE(c.channels[1][1].strict_address);
    EXPECT_FALSE(c.channels[1][1].hart);
    // Text numbers count from one and the arrays from zero, so relay3.2 is switches[2][1] and ch2
    // is channels[1].
    const auto& sw = c.velt_config.switches[2][1];
    EXPECT_TRUE(sw.fitted);
    EXPECT_TRUE(sw.falling);
    EXPECT_DOUBLE_EQ(sw.hysteresis_kpa, 4.0);
    EXPECT_EQ(c.tulm.link, sim::TulmLink::ThroughCalibrator);
    EXPECT_EQ(c.timing, sim::LineTiming::Real);
    ASSERT_EQ(c.faults.size(), 1u);
    EXPECT_EQ(c.faults[0].port, "tulm");
    // "always" is stored as -1, where a positive number counts the replies to spoil.
    EXPECT_EQ(c.faults[0].fault.times, -1);
    EXPECT_EQ(c.faults[0].fault.value, 300);
}

TEST(SimBenchConfig, BadSettingsAreNamedNotGuessed) {
    struct Case {
        const char* key;
        const char* value;
    };
    // Each entry breaks a different rule: an unknown key, a reversed range, an unsupported rate, a
    // polling address above HART's limit of 63, a channel that does not exist, a space in a model
    // name, a semicolon (the field separator of the protocol) in a serial number, and an unknown
    // fault.
    for (const auto& bad :
         {Case{"colour", "red"}, Case{"range", "600:0"}, Case{"tulm_rate", "4800"},
          Case{"ch1", "hart,addr=64"}, Case{"ch5", "hart"}, Case{"model", "ORVEL 600"},
          Case{"serial", "12;3"}, Case{"fault", "explode"}}) {
        // A fresh configuration and error string for each case, so a message left by one case
        // cannot satisfy the next.
        sim::BenchConfig c;
        std::string error;
        EXPECT_FALSE(sim::ApplyBenchSettings({{bad.key, bad.value}}, &c, &error)) << bad.key;
        EXPECT_FALSE(error.empty()) << bad.key;
    }
}

}  // namespace

namespace {

// The example benches shipped for training must stay loadable.
TEST(SimBenchConfig, ShippedExamplesLoad) {
    for (const char* name : {"brask-verification.conf", "orvel-external.conf"}) {
        std::vector<std::pair<std::string, std::string>> settings;
        std::string error;
        // Reading is asserted because the next step needs the list; applying is only expected, so
        // a bad setting in the first example does not hide the result of the second.
        ASSERT_TRUE(
            sim::ReadSettingsFile(std::string(SIM_EXAMPLES_DIR) + "/" + name, &settings, &error))
            << error;
        sim::BenchConfig c;
        EXPECT_TRUE(sim::ApplyBenchSettings(settings, &c, &error)) << name << ": " << error;
        sim::Bench bench(c);  // and a bench can be built from it
    }
}

}  // namespace
