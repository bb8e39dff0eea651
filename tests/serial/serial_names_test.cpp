// Where a COM number is found on this system.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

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
