// The HART workspace's rules: the date text, the write request, the current check start, the 12 %
// rule of the sensor trim and the end-of-search scan.
#include "hart_rules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace arm::hart;

// These tests call the rule functions directly with literal inputs and compare the returned codes,
// texts and structs, so no station, view or simulated device takes part. The longer ones keep a
// local table of cases and loop over it; an EXPECT failure does not end a test, so the rows after
// a wrong one still run. They share no state and can run in any order. Order matters inside the
// rules instead: where several things are wrong at once, the tables pin down which one is
// reported.
TEST(HartTransfer, OnlyLinearAndSquareRootAreListed) {
    EXPECT_EQ(TransferIndexOfCode(0), 0);
    EXPECT_EQ(TransferIndexOfCode(1), 1);
    // A code without a list entry gives -1, the index a Qt combo box uses for no selection.
    EXPECT_EQ(TransferIndexOfCode(2), -1);
}

TEST(HartDate, DayMonthYearWithoutLeadingZeros) {
    EXPECT_EQ(DateText(5, 3, 2024), "5/3/2024");
    // 15 cannot be a month, so this text shows that the day comes first.
    EXPECT_EQ(DateText(15, 11, 1999), "15/11/1999");
}

TEST(HartWrite, FormChecks) {
    struct Case {
        // An absent value differs from zero: damping 0.0 passes, std::nullopt is reported as
        // missing.
        std::optional<double> lower, upper, damping;
        WriteProblem expected;
    };
    const Case cases[] = {
        {0.0, 400.0, 0.2, WriteProblem::None},
        {-50.0, 50.0, 0.0, WriteProblem::None},
        {std::nullopt, 400.0, 0.2, WriteProblem::LowerMissing},
        {0.0, std::nullopt, 0.2, WriteProblem::UpperMissing},
        {400.0, 400.0, 0.2, WriteProblem::RangeEmpty},
        // A reverse-acting transmitter: the device decides.
        {400.0, 0.0, 0.2, WriteProblem::None},
        {0.0, 400.0, std::nullopt, WriteProblem::DampingMissing},
    };
    for (const Case& c : cases) {
        WriteForm form;
        form.lower = c.lower;
        form.upper = c.upper;
        form.damping = c.damping;
        // A missing bound is printed as nan when a row fails.
        EXPECT_EQ(CheckWriteForm(form), c.expected)
            << c.lower.value_or(NAN) << ".." << c.upper.value_or(NAN);
    }
}

TEST(HartWrite, UnselectedListsKeepTheDeviceValuesExceptTheTransferFunction) {
    WriteForm form;
    form.lower = 0.0;
    form.upper = 400.0;
    form.damping = 0.5;
    // Nothing selected: the device at address 5 in psi (code 6) keeps both.
    WriteRequest r = MakeWriteRequest(form, 5, 6);
    EXPECT_EQ(r.address, 5);
    EXPECT_EQ(r.units, 6);
    // Only the device's address and units are passed in, so an unselected transfer function has no
    // device value to fall back on and becomes 255.
    EXPECT_EQ(r.transfer, 255);
    EXPECT_FLOAT_EQ(r.upper, 400.0f);
    EXPECT_FLOAT_EQ(r.damping, 0.5f);

    // Index 0 is a real choice and must replace the device's address 5; treating 0 as unselected
    // would keep 5.
    form.addressIndex = 0;
    form.unitsIndex = 1;  // MPa
    form.transferIndex = 1;
    r = MakeWriteRequest(form, 5, 6);
    EXPECT_EQ(r.address, 0);
    // Units go through a code table, list index 1 giving 237, while the address index is used as
    // the address itself.
    EXPECT_EQ(r.units, 237);
    EXPECT_EQ(r.transfer, 1);
}

TEST(HartCurrentStart, RefusesWithoutChannelsAndForIncludedDevicesOffAddressZero) {
    const ChannelState absent{};
    const ChannelState atZero{true, 0, true};
    const ChannelState atThree{true, 3, true};
    const ChannelState atThreeExcluded{true, 3, false};
    struct Case {
        int usable;
        std::array<ChannelState, 4> channels;
        // Channel counts from 1, and 0 means that no channel is to blame.
        int code, channel;
    };
    // With two offenders, at indexes 1 and 3, the lower one is reported as channel 2. The last row
    // passes with four absent channels, so the usable count alone decides whether there is
    // anything to measure with.
    const Case cases[] = {
        {0, {atZero, absent, absent, absent}, -1, 0},
        {4, {atZero, absent, absent, atThree}, -2, 4},
        {4, {atZero, atThree, absent, atThree}, -2, 2},
        {4, {atZero, absent, absent, atThreeExcluded}, 0, 0},
        {1, {absent, absent, absent, absent}, 0, 0},
    };
    for (const Case& c : cases) {
        const CurrentStartVerdict v = ValidateCurrentStart(c.usable, c.channels);
        EXPECT_EQ(v.code, c.code);
        EXPECT_EQ(v.channel, c.channel);
    }
}

TEST(HartSensorTrim, TwelvePercentRuleOnAChannelOf0To600) {
    // h = 72 kPa: Pmin from -72 to 72, Pmax from 528 to 672.
    struct Case {
        float pmin, pmax;
        TrimProblem expected;
    };
    // The limits belong to the allowed range: -72 and 528 pass, -73 and 673 fail. In {100, 500}
    // both 100 > 72 and 500 < 528 fail, and the later Pmax check wins.
    const Case cases[] = {
        {0, 600, TrimProblem::None},
        {-72, 528, TrimProblem::None},
        {72, 672, TrimProblem::None},
        {-73, 600, TrimProblem::PminTooLow},
        {100, 600, TrimProblem::PminTooHigh},
        {0, 500, TrimProblem::PmaxTooLow},
        {0, 673, TrimProblem::PmaxTooHigh},
        // Several failures: the last check's message.
        {100, 500, TrimProblem::PmaxTooLow},
        {-100, 700, TrimProblem::PmaxTooHigh},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckTrimAgainstChannel(0, 600, c.pmin, c.pmax), c.expected)
            << c.pmin << " " << c.pmax;
}

TEST(HartSensorTrim, TheLastFailingChannelDecides) {
    // Channel 1 0..600 kPa, channel 3 0..1000 kPa: Pmin 100 fails on
    // channel 1 (Pmin too high), Pmax 600 on channel 3 (Pmax too low).
    const TrimChannel first{true, true, 0, 600};
    // 12 % of 1000 is 120, so Pmin 100 passes here and Pmax must be 880 to 1120.
    const TrimChannel third{true, true, 0, 1000};
    // This and the next channel carry the range that would give PmaxTooLow; the PminTooHigh
    // expected below shows that both are skipped.
    const TrimChannel left{false, true, 0, 1000};
    const TrimChannel empty{true, false, 0, 1000};
    struct Case {
        std::array<TrimChannel, 4> channels;
        float pmin, pmax, corridor;
        TrimProblem expected;
    };
    // Swapping the first two channels swaps the result. With 0 and 600 the 0..1000 channel fails
    // first and the 0..600 channel then passes, which must not clear the earlier failure.
    const Case cases[] = {
        {{first, {}, third, {}}, 100, 600, 0.05f, TrimProblem::PmaxTooLow},
        {{third, {}, first, {}}, 100, 600, 0.05f, TrimProblem::PminTooHigh},
        {{first, {}, left, {}}, 100, 600, 0.05f, TrimProblem::PminTooHigh},
        {{first, {}, empty, {}}, 100, 600, 0.05f, TrimProblem::PminTooHigh},
        {{first, {}, third, {}}, 0, 600, 0.05f, TrimProblem::PmaxTooLow},
        {{third, {}, first, {}}, 0, 600, 0.05f, TrimProblem::PmaxTooLow},
        {{first, {}, {}, {}}, 0, 600, 0.05f, TrimProblem::None},
        // The request's own problem comes first.
        {{first, {}, third, {}}, 600, 600, 0.05f, TrimProblem::RangeNotIncreasing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckSensorTrim(c.pmin, c.pmax, c.corridor, c.channels), c.expected)
            << c.pmin << " " << c.pmax;
}

TEST(HartSensorTrim, RefusesAnEmptyIntervalAndANonPositiveCorridor) {
    struct Case {
        float pmin, pmax, corridor;
        TrimProblem expected;
    };
    // NAN needs a check of the form "not greater than zero", because NAN <= 0 is false and would
    // let it through.
    const Case cases[] = {
        {0, 100, 0.05f, TrimProblem::None},
        {100, 100, 0.05f, TrimProblem::RangeNotIncreasing},
        {200, 100, 0.05f, TrimProblem::RangeNotIncreasing},
        {0, 100, 0.0f, TrimProblem::CorridorNotPositive},
        {0, 100, -1.0f, TrimProblem::CorridorNotPositive},
        {0, 100, NAN, TrimProblem::CorridorNotPositive},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckTrimRequest(c.pmin, c.pmax, c.corridor), c.expected)
            << c.pmin << " " << c.pmax << " " << c.corridor;
}

TEST(HartSensorTrim, HoldTimeIsTruncatedToWholeSeconds) {
    EXPECT_EQ(HoldSeconds(10.9f), 10);
    EXPECT_EQ(HoldSeconds(0.5f), 0);
    EXPECT_EQ(HoldSeconds(-3.0f), 0);
    // Converting NAN to an integer is undefined in C++, so it has to be caught before the
    // conversion.
    EXPECT_EQ(HoldSeconds(NAN), 0);
}

TEST(HartSearch, EndOfSearchStopsAtTheFirstDeviceThatNeedsAttention) {
    const FoundDevice none{};
    const FoundDevice good{true, 0, 1};
    const FoundDevice address5{true, 5, 1};
    const FoundDevice output05{true, 0, 0};
    struct Case {
        std::array<FoundDevice, 4> devices;
        int shown;
        SearchWarning warning;
    };
    // The count includes the channel that stopped the scan: address 5 at index 1 gives 2, and the
    // device at index 3 is not reached. A stop at the last channel also gives 4, so only the
    // warning tells it from a full pass. Empty channels are passed over.
    const Case cases[] = {
        {{good, address5, none, output05}, 2, SearchWarning::Address},
        {{good, none, none, output05}, 4, SearchWarning::Output},
        {{good, good, good, good}, 4, SearchWarning::None},
        {{none, none, none, none}, 4, SearchWarning::None},
    };
    for (const Case& c : cases) {
        const EndOfSearch end = ScanEndOfSearch(c.devices);
        EXPECT_EQ(end.channelsShown, c.shown);
        EXPECT_EQ(end.warning, c.warning);
    }
    EXPECT_FALSE(NeedsAttention(none));
    EXPECT_FALSE(NeedsAttention(good));
    EXPECT_TRUE(NeedsAttention(address5));
    EXPECT_TRUE(NeedsAttention(output05));
}
