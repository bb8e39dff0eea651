// Zero trim, parameter write and factory recovery against the simulated
// bench, each after a search has found the device.
#include "hart_sim_fixture.h"
#include "hart_test_text.h"

using namespace orvel;

namespace {

// Base for the tests that change a device. Each test starts from a completed search, because the
// tasks work on the device block which that search filled, and then checks the commands sent, the
// simulated device and the block read back.
class HartConfig : public HartSimTest {
  protected:
    // One transmitter on channel 1, found by a search; the log then starts
    // empty.
    void StartWithFoundDevice(const sim::TransmitterConfig& transmitter = {}) {
        sim::BenchConfig config = sim::BenchConfig::Brask();
        // The preset's own transmitters go first, so that the search can find only the one added
        // here.
        for (auto& channel : config.channels) channel.clear();
        config.channels[0].push_back(transmitter);
        Start(config);
        ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(dev().hart[0].present, 1);
        // Drops the traffic and messages of the search, so the tests can compare whole command
        // lists.
        bench().ClearLog();
        messages.clear();
    }

    // The write request equal to what the device reported.
    void RequestWhatTheDeviceHas() {
        // Starting from the device's own values makes each field a test changes afterwards the
        // only difference, and so the only reason for a write.
        const THartDev& block = dev().hart[0];
        dev().hartChannel = 0;
        dev().hartReqUnits = block.rangeUnits;
        dev().hartReqAddress = block.pollingAddress;
        dev().hartReqDamping = block.damping;
        dev().hartReqTransfer = block.transferFunction;
        dev().hartReqLower = block.lowerRangeValue;
        dev().hartReqUpper = block.upperRangeValue;
    }

    // Gives the data of the first exchange with this command. An empty result can mean that the
    // command was never sent or that it carried no data.
    std::vector<uint8_t> DataOf(int command) const {
        for (const HartExchange& x : HartLog()) {
            if (x.command == command) return x.data;
        }
        return {};
    }
};

// The commands that read the device again after a write or a recovery; the tests append them to
// the commands they expect first.
const std::vector<int> kDeviceInfoRead = {0, 7, 13, 14, 15};

TEST_F(HartConfig, WriteAllWithNothingChangedSendsNoWrite) {
    StartWithFoundDevice();
    RequestWhatTheDeviceHas();
    ASSERT_TRUE(RunTask(kTaskHartWriteAll, &Continuations::hartWriteParams, 30000));
    EXPECT_TRUE(endedOk);
    // Even with nothing to write the device is read again, so the list is the reading sequence
    // alone.
    EXPECT_EQ(HartCommands(), kDeviceInfoRead);
    EXPECT_TRUE(HasMessage(kMsgChange, 4));
    EXPECT_EQ(dev().hart[0].present, 1);
}

// The bytes in sent are the data of command 6: the address, then the loop current mode, which is 1
// for address 0 and 0 for address 5. Address 201 is written as 0 and so gets mode 1 too.
struct AddressCase {
    uint8_t requested;
    uint8_t written;  // above 200 counts as 0
    std::vector<uint8_t> sent;
};

class HartWriteAddress : public HartConfig, public testing::WithParamInterface<AddressCase> {};

TEST_P(HartWriteAddress, LoopCurrentModeFollowsTheAddress) {
    // For requests 0 and 201 the device starts at 2, for request 5 at 0; if it already had the
    // address, no command 6 would be sent.
    sim::TransmitterConfig transmitter;
    // Start from the other address so that a write is due.
    transmitter.polling_address = GetParam().written == 0 ? 2 : 0;
    StartWithFoundDevice(transmitter);
    RequestWhatTheDeviceHas();
    dev().hartReqAddress = GetParam().requested;
    ASSERT_TRUE(RunTask(kTaskHartWriteAll, &Continuations::hartWriteParams, 30000));
    std::vector<int> expected = {6};
    expected.insert(expected.end(), kDeviceInfoRead.begin(), kDeviceInfoRead.end());
    EXPECT_EQ(HartCommands(), expected);
    EXPECT_EQ(DataOf(6), GetParam().sent);
    // The first check asks the simulated device, the second the block filled by reading it again,
    // so both the write and the refresh are covered.
    EXPECT_EQ(bench().Device(0)->PollingAddress(), GetParam().written);
    EXPECT_EQ(dev().hart[0].pollingAddress, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Addresses, HartWriteAddress,
                         testing::Values(AddressCase{5, 5, {5, 0}}, AddressCase{0, 0, {0, 1}},
                                         AddressCase{201, 0, {0, 1}}),
                         [](const testing::TestParamInfo<AddressCase>& p) {
                             // The requested address keeps the names apart, since two of the cases
                             // are written as 0.
                             return "Address" + std::to_string(p.param.requested);
                         });

TEST_F(HartConfig, WriteAllSendsOnlyTheChangedParametersInOrder) {
    StartWithFoundDevice();
    RequestWhatTheDeviceHas();
    dev().hartReqDamping = 1.5f;
    dev().hartReqUpper = 400.0f;
    ASSERT_TRUE(RunTask(kTaskHartWriteAll, &Continuations::hartWriteParams, 30000));
    // Damping goes out as command 34 before the range as 35; the unchanged address and transfer
    // function cause no command.
    std::vector<int> expected = {34, 35};
    expected.insert(expected.end(), kDeviceInfoRead.begin(), kDeviceInfoRead.end());
    EXPECT_EQ(HartCommands(), expected);
    EXPECT_EQ(dev().hart[0].damping, 1.5f);
    EXPECT_EQ(dev().hart[0].upperRangeValue, 400.0f);
    // The device under test takes its limit from the new range as well, not just the HART block.
    EXPECT_EQ(dev().dut[0].upperLimitKpa, 400.0f);
}

TEST_F(HartConfig, FactoryRecoveryRestoresResetsAndReadsAgain) {
    StartWithFoundDevice();
    dev().hartChannel = 0;
    ASSERT_TRUE(RunTask(kTaskHartRecovery, &Continuations::hartRecovery, 30000));
    // Command 136 goes out twice, with second data byte 0 and then 1, before the reset by 42 and
    // the fresh reading.
    std::vector<int> expected = {136, 136, 42};
    expected.insert(expected.end(), kDeviceInfoRead.begin(), kDeviceInfoRead.end());
    EXPECT_EQ(HartCommands(), expected);
    const std::vector<HartExchange> log = HartLog();
    EXPECT_EQ(log[0].data, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(log[1].data, (std::vector<uint8_t>{0, 1}));
}

TEST_F(HartConfig, FactoryRecoveryWithoutADeviceIsRefused) {
    StartWithFoundDevice();
    // Only index 0 has a transmitter, so index 2 is a valid channel with no device. The task still
    // reaches its end, but sends nothing and leaves notice 9.
    dev().hartChannel = 2;
    ASSERT_TRUE(RunTask(kTaskHartRecovery, &Continuations::hartRecovery, 5000));
    EXPECT_TRUE(HartLog().empty());
    EXPECT_EQ(dev().noticeCode, 9);
    EXPECT_TRUE(HasMessage(kMsgChange, 0));
}

TEST_F(HartConfig, ZeroTrimThenPrimaryVariable) {
    StartWithFoundDevice();
    // Zero trim and reset take the channel through the task argument, while recovery and the
    // parameter write read hartChannel from the record.
    uint32_t channel = 0;
    ASSERT_TRUE(RunTask(kTaskHartZeroTrim, &Continuations::hartZeroTrim, 10000, &channel));
    EXPECT_TRUE(endedOk);
    // Command 1 follows the trim to read the primary variable again, which also sets the unit text
    // checked below.
    EXPECT_EQ(HartCommands(), (std::vector<int>{43, 1}));
    EXPECT_TRUE(HasMessage(kMsgHartZeroTrimDone, 0));
    EXPECT_NE(dev().hart[0].variables[0].unitText, nullptr);
}

TEST_F(HartConfig, ARefusedZeroTrimShowsTheDevicesResponseText) {
    sim::TransmitterConfig transmitter;
    // The protected device answers command 43 with a refusal, so command 1 is not sent and the
    // task ends on its failure side.
    transmitter.write_protect = true;
    StartWithFoundDevice(transmitter);
    uint32_t channel = 0;
    ASSERT_TRUE(RunTask(kTaskHartZeroTrim, &Continuations::hartZeroTrim, 10000, &channel));
    EXPECT_FALSE(endedOk);
    EXPECT_EQ(HartCommands(), (std::vector<int>{43}));
    // Code 2 has a general text of its own; here the text holds the device's response instead.
    EXPECT_EQ(dev().errorCode, 2);
    ASSERT_NE(dev().errorText, nullptr);
    EXPECT_EQ(std::string(dev().errorText),
              RecordText("Ошибка прибора: Активен режим защиты от записи."));
    EXPECT_TRUE(HasMessage(kMsgChange, 0));
    EXPECT_TRUE(HasMessage(kMsgChange, 7));
}

TEST_F(HartConfig, ZeroTrimWithoutADeviceFailsAtOnce) {
    StartWithFoundDevice();
    uint32_t channel = 2;
    // The short limit of 1000 ms shows that the task ends without waiting for a reply.
    ASSERT_TRUE(RunTask(kTaskHartZeroTrim, &Continuations::hartZeroTrim, 1000, &channel));
    EXPECT_TRUE(HartLog().empty());
    EXPECT_TRUE(HasMessage(kMsgChange, 7));
}

TEST_F(HartConfig, ZeroTrimOnABadChannelIndexStaysIdle) {
    StartWithFoundDevice();
    uint32_t channel = 9;
    // Unlike an empty channel, an index out of range starts no task, so neither continuation is
    // reached and RunTask runs into its limit. The whole bench log is checked, not just the HART
    // part.
    EXPECT_FALSE(RunTask(kTaskHartZeroTrim, &Continuations::hartZeroTrim, 3000, &channel));
    EXPECT_TRUE(bench().Log().empty());
}

TEST_F(HartConfig, DeviceResetSendsCommand42) {
    StartWithFoundDevice();
    uint32_t channel = 0;
    ASSERT_TRUE(RunTask(kTaskHartReset, &Continuations::hartReset, 10000, &channel));
    EXPECT_EQ(HartCommands(), (std::vector<int>{42}));
}

// A HART task started while the external module's port is the active one
// (the module's exchange in a Brask measurement pass) still talks to the
// calibrator's modem: the module's port sees no frame and keeps its line.
TEST_F(HartConfig, TasksStartedDuringTheModulesExchangeUseTheCalibratorsPort) {
    constexpr int kModulePort = 8;
    const struct {
        uint32_t code;
        TContinuation Continuations::*pair;
        int firstCommand;
    } cases[] = {
        {kTaskHartZeroTrim, &Continuations::hartZeroTrim, 43},
        {kTaskHartReset, &Continuations::hartReset, 42},
        {kTaskHartRecovery, &Continuations::hartRecovery, 136},
    };
    sim::BenchConfig config = sim::BenchConfig::Brask();
    for (auto& channel : config.channels) channel.clear();
    config.channels[0].push_back({});
    config.tulm.link = sim::TulmLink::OwnPort;
    Start(config);
    // The search runs before the ports are switched, so the device is already known when each task
    // starts.
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
    SerialAttachDevice(kModulePort, bench().TulmPort());
    for (const auto& c : cases) {
        // Set again for each case, because the task before it may have changed the active port.
        activePort = &auxPort;
        auxPort.handle = OpenComPort(kModulePort, 9600, kParityNone);
        ASSERT_NE(auxPort.handle, kInvalidHandle);
        bench().ClearLog();
        // The channel is given both ways, as the recovery reads the record and the other two tasks
        // the argument.
        uint32_t channel = 0;
        dev().hartChannel = 0;
        ASSERT_TRUE(RunTask(c.code, c.pair, 30000, &channel)) << c.code;
        EXPECT_TRUE(endedOk) << c.code;
        const std::vector<int> commands = HartCommands();
        ASSERT_FALSE(commands.empty()) << c.code;
        // Only the first command is compared, since the tasks differ in what follows it.
        EXPECT_EQ(commands.front(), c.firstCommand) << c.code;
        for (const sim::LoggedRequest& r : bench().Log()) EXPECT_NE(r.port, "tulm") << c.code;
        EXPECT_EQ(auxPort.lineMode, kLineModeCalibrator) << c.code;
        CloseComPort(auxPort.handle);
        // Marks the port as closed, so that the old handle is not taken for an open one.
        auxPort.handle = kNoHandle;
    }
    // The active port is a global, so it is put back for later tests, and the bench's port is
    // detached before the bench goes away.
    activePort = &mainPort;
    SerialAttachDevice(kModulePort, nullptr);
}

}  // namespace
