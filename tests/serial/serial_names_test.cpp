// Where a COM number is found on this system.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fake_serial_device.h"
#include "link/serial232/serial_link.h"
#include "serial_fixture.h"

using orvel::serial::ResolveComPortPath;

namespace {

class PortNamesTest : public SerialTest {
  protected:
    std::string resolve(int number) {
        char path[600];
        return ResolveComPortPath(number, path, sizeof path) ? path : "-";
    }
};

TEST_F(PortNamesTest, ADirectoryEntryWinsOverTheFixedNumbering) {
    link(3, "/dev/pts/77");
    link(200, "/nowhere");  // dangling: still the user's word on COM200
    EXPECT_EQ(resolve(3), portsDir + "/COM3");
    EXPECT_EQ(resolve(200), portsDir + "/COM200");
}

TEST_F(PortNamesTest, FixedNumberingOfTheSystemDevices) {
    setenv("ORVEL_PORTS_AUTO", "1", 1);
    const struct {
        int number;
        const char* path;
    } cases[] = {
        {1, "/dev/ttyS0"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {34, "/dev/ttyUSB1"},
        {96, "/dev/ttyUSB63"},
        {97, "/dev/ttyACM0"},
        {160, "/dev/ttyACM63"},
        {161, "-"},
        {253, "-"},
        {0, "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.number), c.path) << c.number;
}

TEST_F(PortNamesTest, NumberingCanBeSwitchedOff) {
    EXPECT_EQ(resolve(1), "-");
    EXPECT_EQ(resolve(33), "-");
}

TEST_F(PortNamesTest, TheDefaultDirectoryFollowsXdgConfigHome) {
    unsetenv("ORVEL_PORTS_DIR");
    const std::string config = portsDir + "/config";
    std::filesystem::create_directories(config + "/orvel/ports");
    std::filesystem::create_symlink("/dev/null", config + "/orvel/ports/COM5");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(resolve(5), config + "/orvel/ports/COM5");
    unsetenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    const std::string saved = home != nullptr ? home : "";
    setenv("HOME", portsDir.c_str(), 1);
    std::filesystem::create_directories(portsDir + "/.config/orvel/ports");
    std::filesystem::create_symlink("/dev/null", portsDir + "/.config/orvel/ports/COM6");
    EXPECT_EQ(resolve(6), portsDir + "/.config/orvel/ports/COM6");
    setenv("HOME", saved.c_str(), 1);
}

}  // namespace

// What hosts are told: the same rule, limited to ports that are there now.
class PublishedPortsTest : public SerialTest {
  protected:
    void SetUp() override {
        SerialTest::SetUp();
        devDir = portsDir + "/dev";
        std::filesystem::create_directories(devDir);
        orvel::serial::SetSystemDeviceDir(devDir.c_str());
    }
    void TearDown() override {
        orvel::serial::SetSystemDeviceDir(nullptr);
        SerialSetPortsDir(nullptr);
        unsetenv("XDG_CONFIG_HOME");
        SerialTest::TearDown();
    }
    std::string resolve(int number, unsigned size = 600) {
        char path[600];
        return SerialResolvePort(number, path, size) == 0 ? path : "-";
    }
    std::vector<int> list() {
        int numbers[256];
        const int count = SerialListPorts(numbers, 256);
        return std::vector<int>(numbers, numbers + count);
    }
    // A kernel device node (any character device stands in for a tty).
    void node(const std::string& name) const {
        std::filesystem::create_symlink("/dev/null", devDir + "/" + name);
    }
    std::string devDir;
};

TEST_F(PublishedPortsTest, EachRuleResolvesAndListsWhatIsThere) {
    FakeSerialDevice attached;
    FakeSerialDevice unplugged;
    unplugged.present = false;
    SerialAttachDevice(7, attached.device());
    SerialAttachDevice(8, unplugged.device());
    link(3, "/dev/null");
    link(34, "/nowhere");  // the directory's word stands over ttyUSB1, but nothing is there
    link(12, portsDir);    // not a terminal device
    node("ttyUSB0");
    node("ttyUSB1");
    node("ttyACM2");
    node("ttyS0");  // a UART slot with no hardware behind it
    setenv("ORVEL_PORTS_AUTO", "1", 1);

    const struct {
        int number;
        std::string path;
    } cases[] = {
        {7, "attached:7"},
        {8, "-"},
        {3, portsDir + "/COM3"},
        {34, "-"},
        {12, "-"},
        {33, devDir + "/ttyUSB0"},
        {99, devDir + "/ttyACM2"},
        {1, "-"},
        {35, "-"},
        {0, "-"},
        {254, "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.number), c.path) << c.number;
    EXPECT_EQ(list(), (std::vector<int>{3, 7, 33, 99}));

    // The list reports its full length even past the caller's room.
    int first = 0;
    EXPECT_EQ(SerialListPorts(&first, 1), 4);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(SerialListPorts(nullptr, 0), 4);

    setenv("ORVEL_PORTS_AUTO", "0", 1);
    EXPECT_EQ(resolve(33), "-");
    EXPECT_EQ(list(), (std::vector<int>{3, 7}));
}

TEST_F(PublishedPortsTest, AShortBufferFailsInsteadOfFallingThrough) {
    setenv("ORVEL_PORTS_AUTO", "1", 1);
    node("ttyUSB0");
    link(33, "/dev/null");
    const std::string full = portsDir + "/COM33";
    EXPECT_EQ(resolve(33, static_cast<unsigned>(full.size())), "-");
    EXPECT_EQ(resolve(33, static_cast<unsigned>(full.size() + 1)), full);
}

TEST_F(PublishedPortsTest, TheHostsFolderThenTheEnvironmentDecideWhereLinksAre) {
    const std::string chosen = portsDir + "/chosen";
    std::filesystem::create_directories(chosen);
    std::filesystem::create_symlink("/dev/null", chosen + "/COM4");
    link(5, "/dev/null");

    SerialSetPortsDir(chosen.c_str());
    EXPECT_EQ(resolve(4), chosen + "/COM4");
    EXPECT_EQ(resolve(5), "-");
    SerialSetPortsDir("");
    EXPECT_EQ(resolve(4), "-");
    EXPECT_EQ(resolve(5), portsDir + "/COM5");

    // Without ORVEL_PORTS_DIR: a relative XDG_CONFIG_HOME is ignored in
    // favour of ~/.config.
    unsetenv("ORVEL_PORTS_DIR");
    const char* home = getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    setenv("HOME", portsDir.c_str(), 1);
    std::filesystem::create_directories(portsDir + "/.config/orvel/ports");
    std::filesystem::create_symlink("/dev/null", portsDir + "/.config/orvel/ports/COM6");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(resolve(6), portsDir + "/.config/orvel/ports/COM6");
    setenv("HOME", savedHome.c_str(), 1);
}
