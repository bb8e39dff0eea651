// Real terminals: a pseudo-terminal's slave stands in for the COM port
// through the ports directory; the test holds the master, the far end of
// the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "serial_fixture.h"

using namespace orvel;

namespace {

constexpr int kCom = 200;

class PtyTest : public SerialTest {
  protected:
    void SetUp() override {
        SerialTest::SetUp();
        char name[128];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        link(kCom, name);
        mainPort.handle = OpenComPort(kCom, 9600, kParityNone);
        ASSERT_NE(mainPort.handle, kInvalidHandle);
    }
    void TearDown() override {
        SerialTest::TearDown();
        if (master >= 0) close(master);
        close(slave);
    }

    // The kernel moves bytes from master to slave asynchronously: wait (on
    // the descriptor, not a clock) until `count` bytes are queued.
    bool waitQueued(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            int queued = 0;
            if (ioctl(slave, FIONREAD, &queued) == 0 && queued >= count) return true;
            pollfd p{slave, POLLIN, 0};
            poll(&p, 1, 10);
        }
        return false;
    }

    std::string readMaster(size_t count) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[256];
                const ssize_t n = read(master, buf, sizeof buf);
                if (n > 0) got.append(buf, static_cast<size_t>(n));
            }
        }
        return got;
    }

    void writeMaster(const std::string& bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int master = -1;
    int slave = -1;
};

TEST_F(PtyTest, OpenSetsTheCalibratorLine) {
    termios tio{};
    ASSERT_EQ(tcgetattr(master, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_cflag & PARODD, 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_lflag & ICANON, 0u);  // bytes pass as they are
}

TEST_F(PtyTest, AWriteInHartModeArrivesAt1200OddParity) {
    ASSERT_EQ(SetPortMode(kLineModeHart), 0);
    const std::string frame("\xFF\xFF\xFF\xFF\xFF\x02\x80\x00\x00\x82\xFF", 11);
    ASSERT_NE(WritePortAsyncBin(mainPort.handle, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<int32_t>(frame.size())),
              0);
    EXPECT_EQ(readMaster(frame.size()), frame);
    termios tio{};
    ASSERT_EQ(tcgetattr(master, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B1200);
    EXPECT_EQ(cfgetispeed(&tio), B1200);
    // The pseudo-terminal driver always clears PARENB (it has no parity
    // bit to generate) but keeps PARODD; the attached-device tests see the
    // parity itself.
    EXPECT_NE(tio.c_cflag & PARODD, 0u);
    EXPECT_NE(tio.c_iflag & INPCK, 0u);
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST_F(PtyTest, AModeSwitchDiscardsWhatWasQueued) {
    writeMaster("unread reply");
    ASSERT_TRUE(waitQueued(12));
    ASSERT_EQ(SetPortMode(kLineModeHart), 0);
    uint8_t buffer[64];
    EXPECT_EQ(ReadPortAsyncBin(mainPort.handle, buffer, sizeof buffer), 0);
}

TEST_F(PtyTest, ReadTakesCapacityLessTwoThenTheRest) {
    std::string bytes(1500, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('0' + i % 10);
    writeMaster(bytes);
    ASSERT_TRUE(waitQueued(1500));
    uint8_t buffer[1024];
    ASSERT_EQ(ReadPortAsyncBin(mainPort.handle, buffer, 1024), 1022);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 1022), bytes.substr(0, 1022));
    EXPECT_EQ(buffer[1022], 0);
    ASSERT_EQ(ReadPortAsyncBin(mainPort.handle, buffer, 1024), 478);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 478), bytes.substr(1022));
    EXPECT_EQ(ReadPortAsyncBin(mainPort.handle, buffer, 1024), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(PtyTest, TheSameTerminalCannotBeOpenedTwice) {
    EXPECT_EQ(OpenComPort(kCom, 9600, kParityNone), kInvalidHandle);
    link(kCom + 1, std::filesystem::read_symlink(portsDir + "/COM" + std::to_string(kCom)));
    EXPECT_EQ(OpenComPort(kCom + 1, 9600, kParityNone), kInvalidHandle);
}

TEST_F(PtyTest, AClosedPeerTurnsTheHandleInvalid) {
    const ComHandle h = mainPort.handle;
    close(master);
    master = -1;
    uint8_t buffer[64];
    EXPECT_EQ(ReadPortAsyncBin(h, buffer, sizeof buffer), -1);
    EXPECT_EQ(mainPort.handle, kInvalidHandle);
    const uint8_t byte = 0x55;
    EXPECT_EQ(WritePortAsyncBin(h, &byte, 1), 0);
    EXPECT_EQ(SetPortMode(kLineModeHart), -1);
    EXPECT_EQ(ReadPortAsyncBin(h, buffer, sizeof buffer), -1);
}

TEST_F(PtyTest, AnythingButATerminalIsNoPort) {
    link(kCom + 2, "/dev/null");
    link(kCom + 3, portsDir);  // a directory
    link(kCom + 4, portsDir + "/missing");
    for (int n = kCom + 2; n <= kCom + 4; ++n)
        EXPECT_EQ(OpenComPort(n, 9600, kParityNone), kInvalidHandle) << n;
}

TEST_F(PtyTest, TheScanFindsTheTerminalThroughTheDirectory) {
    CloseComPort(mainPort.handle);  // the fixture's own open is not in the table
    CloseOtherPorts(-1);
    EXPECT_EQ(mainPort.handle, kNoHandle);
    EXPECT_EQ(OpenAllPorts(9600), 1);
    ASSERT_NE(portTable[kCom], kInvalidHandle);
    ASSERT_TRUE(WriteAllPorts("1;0;"));
    EXPECT_EQ(readMaster(4), "1;0;");
}

}  // namespace
