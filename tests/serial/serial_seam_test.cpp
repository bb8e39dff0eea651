// The port operations over an attached in-process device: the same calls a
// real port gets, deterministic on the virtual clock.
#include <errno.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_serial_device.h"
#include "orvel/port_errors.h"
#include "serial_fixture.h"

using namespace orvel;

namespace {

class SeamTest : public SerialTest {
  protected:
    ComHandle openMain(int number, FakeSerialDevice& d) {
        EXPECT_EQ(SerialAttachDevice(number, d.device()), 0);
        mainPort.handle = OpenComPort(number, 9600, kParityNone);
        return mainPort.handle;
    }
    // Devices must outlive their attachment, which ends in TearDown.
    FakeSerialDevice dev, other, com3, com7;
};

TEST_F(SeamTest, OpenSetsTheCalibratorLineAndRecordsTheNumber) {
    const ComHandle h = openMain(7, dev);
    ASSERT_NE(h, kNoHandle);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(dev.opens, 1);
    EXPECT_EQ(dev.baud, 9600u);
    EXPECT_EQ(dev.parity, SERIAL_PARITY_NONE);
    EXPECT_EQ(dev.dataBits, 8);
    EXPECT_EQ(dev.stopBits, 2);
    EXPECT_GE(dev.purges, 1);
    EXPECT_EQ(mainPort.portNumber, 7);
}

TEST_F(SeamTest, BadNumbersAndMissingPortsFailTheirOwnWay) {
    EXPECT_EQ(OpenComPort(0, 9600, kParityNone), kNoHandle);
    EXPECT_EQ(OpenComPort(-4, 9600, kParityNone), kNoHandle);
    EXPECT_EQ(OpenComPort(9, 9600, kParityNone), kInvalidHandle);  // nothing behind COM9
    dev.present = false;
    ASSERT_EQ(SerialAttachDevice(9, dev.device()), 0);
    EXPECT_EQ(OpenComPort(9, 9600, kParityNone), kInvalidHandle);
    EXPECT_EQ(dev.opens, 0);
    EXPECT_EQ(SerialAttachDevice(0, dev.device()), -1);
    EXPECT_EQ(SerialAttachDevice(254, dev.device()), -1);
}

// A port that does not open leaves the reason for the host, which tells an
// operator without permission apart from a missing or silent port.
TEST_F(SeamTest, AFailedOpenLeavesItsReasonUntilThePortOpens) {
    ASSERT_EQ(SerialAttachDevice(9, dev.device()), 0);
    EXPECT_EQ(SerialOpenError(9), 0);  // never tried
    struct Case {
        int refusal;
        bool present;
        int error;
    } cases[] = {{EACCES, true, EACCES}, {0, false, ENODEV}, {EPERM, true, EPERM}};
    for (const Case& c : cases) {
        dev.refusal = c.refusal;
        dev.present = c.present;
        EXPECT_EQ(OpenComPort(9, 9600, kParityNone), kInvalidHandle);
        EXPECT_EQ(SerialOpenError(9), c.error) << c.refusal << " " << c.present;
    }
    EXPECT_EQ(dev.opens, 0);
    dev.refusal = 0;
    dev.present = true;
    const ComHandle h = OpenComPort(9, 9600, kParityNone);
    EXPECT_NE(h, kInvalidHandle);
    EXPECT_EQ(SerialOpenError(9), 0);
    CloseComPort(h);
    EXPECT_EQ(SerialOpenError(0), 0);
    EXPECT_EQ(SerialOpenError(254), 0);
}

TEST_F(SeamTest, AnAttachedDeviceTakesPrecedenceOverThePortsDirectory) {
    link(4, "/dev/null");  // would not even be a terminal
    ASSERT_EQ(SerialAttachDevice(4, dev.device()), 0);
    EXPECT_NE(OpenComPort(4, 9600, kParityNone), kInvalidHandle);
    EXPECT_EQ(dev.opens, 1);
}

TEST_F(SeamTest, APortIsExclusive) {
    ASSERT_NE(openMain(5, dev), kInvalidHandle);
    EXPECT_EQ(OpenComPort(5, 9600, kParityNone), kInvalidHandle);
    ASSERT_EQ(SerialAttachDevice(6, dev.device()), 0);  // same device, second number
    EXPECT_EQ(OpenComPort(6, 9600, kParityNone), kInvalidHandle);
    EXPECT_EQ(dev.opens, 1);
}

TEST_F(SeamTest, ModeTwoTwiceChangesTheLineOnceAndPurgesOnce) {
    openMain(3, dev);
    const int lines = dev.lineChanges;
    const int purges = dev.purges;
    dev.incoming = "stale";
    EXPECT_EQ(SetPortMode(kLineModeHart), 0);
    EXPECT_EQ(dev.baud, 1200u);
    EXPECT_EQ(dev.parity, SERIAL_PARITY_ODD);
    EXPECT_EQ(dev.stopBits, 2);
    EXPECT_TRUE(dev.incoming.empty());
    dev.incoming = "keep";
    EXPECT_EQ(SetPortMode(kLineModeHart), 0);
    EXPECT_EQ(dev.lineChanges, lines + 1);
    EXPECT_EQ(dev.purges, purges + 1);
    EXPECT_EQ(dev.incoming, "keep");
    EXPECT_EQ(SetPortMode(kLineModeCalibrator), 0);
    EXPECT_EQ(dev.baud, 9600u);
    EXPECT_EQ(dev.parity, SERIAL_PARITY_NONE);
}

TEST_F(SeamTest, OpeningDoesNotForceTheCalibratorRateOnTheModule) {
    // The external module is opened at its own rate; the protocol's
    // "calibrator mode" request before each frame must not reset it to 9600.
    ASSERT_EQ(SerialAttachDevice(8, dev.device()), 0);
    activePort = &auxPort;
    auxPort.handle = OpenComPort(8, 19200, kParityNone);
    EXPECT_EQ(SetPortMode(kLineModeCalibrator), 0);
    EXPECT_EQ(dev.baud, 19200u);
}

TEST_F(SeamTest, ModeNeedsAUsablePort) {
    EXPECT_EQ(SetPortMode(kLineModeHart), -1);  // no handle at all
    mainPort.handle = kInvalidHandle;
    EXPECT_EQ(SetPortMode(kLineModeHart), -1);
    openMain(3, dev);
    EXPECT_EQ(SetPortMode(5), -1);
}

TEST_F(SeamTest, AWriteLastsAsLongAsTheLineTakes) {
    const ComHandle h = openMain(3, dev);
    dev.lineMs = 250;
    const uint32_t before = PlatTickCount();
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_NE(WritePortAsyncBin(h, bytes, 3), 0);
    EXPECT_EQ(PlatTickCount() - before, 250u);
    ASSERT_EQ(dev.writes.size(), 1u);
    EXPECT_EQ(dev.writes[0], std::string("\x01\x02\x03", 3));
}

TEST_F(SeamTest, WritesWithoutBytesOrPortFailAtOnce) {
    const ComHandle h = openMain(3, dev);
    const uint8_t byte = 0x55;
    EXPECT_EQ(WritePortAsyncBin(h, &byte, 0), 0);
    EXPECT_EQ(WritePortAsyncBin(h, nullptr, 1), 0);
    EXPECT_EQ(WritePortAsyncBin(kNoHandle, &byte, 1), 0);
    EXPECT_EQ(WritePortAsyncBin(kInvalidHandle, &byte, 1), 0);
    EXPECT_TRUE(dev.writes.empty());
}

struct ReadCase {
    size_t queued;
    int32_t capacity;
    int32_t first;
    int32_t second;
};

class SeamReadTest : public SeamTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SeamReadTest, TakesAtMostCapacityLessTwoAndLeavesTheRestQueued) {
    const ReadCase c = GetParam();
    const ComHandle h = openMain(3, dev);
    for (size_t i = 0; i < c.queued; ++i) dev.incoming.push_back(static_cast<char>('a' + i % 26));
    uint8_t buffer[1100];
    buffer[0] = 'x';
    EXPECT_EQ(ReadPortAsyncBin(h, buffer, c.capacity), c.first);
    EXPECT_EQ(buffer[c.first], 0);
    if (c.first > 0) {
        EXPECT_EQ(buffer[c.first - 1], static_cast<uint8_t>('a' + (c.first - 1) % 26));
    }
    EXPECT_EQ(ReadPortAsyncBin(h, buffer, c.capacity), c.second);
    EXPECT_EQ(buffer[c.second], 0);
}

INSTANTIATE_TEST_SUITE_P(Reads, SeamReadTest,
                         ::testing::Values(ReadCase{0, 1024, 0, 0}, ReadCase{10, 1024, 10, 0},
                                           ReadCase{1500, 1024, 1022, 478},
                                           ReadCase{1024, 1024, 1022, 2},
                                           ReadCase{1022, 1024, 1022, 0}, ReadCase{5, 2, 0, 0},
                                           ReadCase{5, 1, 0, 0}));

// A look at the arrived bytes leaves them for the next read, in order with
// what arrives after it; a mode switch drops them as it drops the line's
// queues.
TEST_F(SeamTest, LookedAtBytesAreReadNextAndDroppedByAModeSwitch) {
    const ComHandle h = openMain(3, dev);
    for (char c : std::string("!3;")) dev.incoming.push_back(c);
    const uint8_t* seen = nullptr;
    ASSERT_EQ(PeekPortAsyncBin(h, &seen), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(seen), 3), "!3;");
    for (char c : std::string("12;")) dev.incoming.push_back(c);
    ASSERT_EQ(PeekPortAsyncBin(h, &seen), 6);
    uint8_t buffer[16];
    ASSERT_EQ(ReadPortAsyncBin(h, buffer, 5), 3);  // capacity less two, as ever
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer)), "!3;");
    dev.incoming.push_back('\r');
    ASSERT_EQ(ReadPortAsyncBin(h, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer)), "12;\r");

    for (char c : std::string("stale")) dev.incoming.push_back(c);
    ASSERT_EQ(PeekPortAsyncBin(h, &seen), 5);
    ASSERT_EQ(SetPortMode(kLineModeHart), 0);
    EXPECT_EQ(PeekPortAsyncBin(h, &seen), 0);
    EXPECT_EQ(ReadPortAsyncBin(h, buffer, sizeof buffer), 0);
}

TEST_F(SeamTest, ReadRefusesAMissingBuffer) {
    const ComHandle h = openMain(3, dev);
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(ReadPortAsyncBin(h, nullptr, 1024), -2);
    EXPECT_EQ(ReadPortAsyncBin(h, buffer, 0), -2);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(ReadPortAsyncBin(kInvalidHandle, buffer, 4), -1);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(SeamTest, AnUnpluggedDeviceTurnsEveryHolderOfItsHandleInvalid) {
    const ComHandle h = openMain(3, dev);
    portTable[3] = h;
    dev.present = false;
    uint8_t buffer[16];
    EXPECT_EQ(ReadPortAsyncBin(h, buffer, 16), -1);
    EXPECT_EQ(mainPort.handle, kInvalidHandle);
    EXPECT_EQ(portTable[3], kInvalidHandle);
    EXPECT_EQ(dev.closes, 1);  // released, not leaked
    // Plugged in again, the old handle still fails at once.
    dev.present = true;
    const uint8_t byte = 0x55;
    EXPECT_EQ(WritePortAsyncBin(h, &byte, 1), 0);
    EXPECT_EQ(SetPortMode(kLineModeHart), -1);
    EXPECT_TRUE(dev.writes.empty());
    // A new open finds it again.
    EXPECT_NE(OpenComPort(3, 9600, kParityNone), kInvalidHandle);
}

TEST_F(SeamTest, DetachingADeviceLosesItsPorts) {
    const ComHandle h = openMain(3, dev);
    ASSERT_EQ(SerialAttachDevice(3, nullptr), 0);
    EXPECT_EQ(dev.closes, 1);
    EXPECT_EQ(mainPort.handle, kInvalidHandle);
    const uint8_t byte = 0x55;
    EXPECT_EQ(WritePortAsyncBin(h, &byte, 1), 0);
}

TEST_F(SeamTest, AClosedHandleNeverReachesAPortOpenedAfterIt) {
    const ComHandle old = openMain(3, dev);
    EXPECT_EQ(CloseComPort(old), 0);
    EXPECT_EQ(dev.closes, 1);
    ASSERT_EQ(SerialAttachDevice(4, other.device()), 0);
    const ComHandle fresh = OpenComPort(4, 9600, kParityNone);
    ASSERT_NE(fresh, kInvalidHandle);
    EXPECT_NE(fresh, old);
    const uint8_t byte = 0x55;
    EXPECT_EQ(WritePortAsyncBin(old, &byte, 1), 0);
    EXPECT_TRUE(other.writes.empty());
    EXPECT_EQ(CloseComPort(kNoHandle), 0);
    EXPECT_EQ(CloseComPort(kInvalidHandle), 0);
}

TEST_F(SeamTest, ScanOpensWritesAndKeepsOnlyTheAnsweringPort) {
    ASSERT_EQ(SerialAttachDevice(3, com3.device()), 0);
    ASSERT_EQ(SerialAttachDevice(7, com7.device()), 0);
    EXPECT_EQ(OpenAllPorts(9600), 2);
    EXPECT_EQ(portTable[1], kInvalidHandle);
    EXPECT_NE(portTable[3], kInvalidHandle);
    EXPECT_NE(portTable[7], kInvalidHandle);

    com7.present = false;
    EXPECT_TRUE(WriteAllPorts("1;0;"));
    EXPECT_EQ(com3.writes, std::vector<std::string>{"1;0;"});
    EXPECT_EQ(portTable[7], kInvalidHandle);
    EXPECT_EQ(portTable[5], kInvalidHandle);

    mainPort.handle = portTable[3];
    CloseOtherPorts(3);
    EXPECT_EQ(com3.closes, 0);
    EXPECT_NE(mainPort.handle, kNoHandle);
    CloseOtherPorts(-1);
    EXPECT_EQ(com3.closes, 1);
    EXPECT_EQ(mainPort.handle, kNoHandle);
    EXPECT_EQ(portTable[3], kInvalidHandle);
    EXPECT_FALSE(WriteAllPorts("1;0;"));
}

TEST_F(SeamTest, AScannedPortWhoseWriteStallsIsClosedAndFreeAgain) {
    ASSERT_EQ(SerialAttachDevice(3, com3.device()), 0);
    ASSERT_EQ(SerialAttachDevice(7, com7.device()), 0);
    EXPECT_EQ(OpenAllPorts(9600), 2);
    com7.lineMs = SERIAL_WRITE_STALLED;
    EXPECT_TRUE(WriteAllPorts("1;0;"));
    EXPECT_EQ(portTable[7], kInvalidHandle);
    EXPECT_EQ(com7.closes, 1);
    // Nothing holds COM7 any more: it opens again.
    com7.lineMs = 0;
    const ComHandle again = OpenComPort(7, 9600, kParityNone);
    EXPECT_NE(again, kInvalidHandle);
    CloseComPort(again);
    CloseOtherPorts(-1);
}

TEST(ComPortName, FollowsTheWindowsDeviceNames) {
    char name[32];
    FormatComPortName(3, name, sizeof name);
    EXPECT_STREQ(name, "COM3");
    FormatComPortName(9, name, sizeof name);
    EXPECT_STREQ(name, "COM9");
    FormatComPortName(12, name, sizeof name);
    EXPECT_STREQ(name, "\\\\.\\COM12");
}

}  // namespace
