// Port tests start from closed ports, a ports directory of their own (with
// the system's automatic numbering off, so no real serial device is
// touched) and the virtual clock.
#ifndef ORVEL_TESTS_SERIAL_FIXTURE_H
#define ORVEL_TESTS_SERIAL_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "link/serial232/serial232.h"
#include "orvel/serial_device.h"
#include "platform/platform.h"

class SerialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlatUseVirtualClock(5000);
        char pattern[] = "/tmp/orvel-ports-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        portsDir = pattern;
        setenv("ORVEL_PORTS_DIR", portsDir.c_str(), 1);
        setenv("ORVEL_PORTS_AUTO", "0", 1);
        orvel::ResetSerialPorts();
        PlatSetDebugSink(&SerialTest::Sink, this);
    }
    void TearDown() override {
        PlatSetDebugSink(nullptr, nullptr);
        orvel::ResetSerialPorts();
        for (int n = orvel::kFirstComNumber; n <= orvel::kLastComNumber; ++n)
            SerialAttachDevice(n, nullptr);
        std::filesystem::remove_all(portsDir);
        unsetenv("ORVEL_PORTS_DIR");
        unsetenv("ORVEL_PORTS_AUTO");
    }

    // Names COM `number` in the ports directory after `target`.
    void link(int number, const std::string& target) const {
        std::filesystem::create_symlink(target, portsDir + "/COM" + std::to_string(number));
    }

    std::string portsDir;
    std::vector<std::string> debugOutput;

  private:
    static void Sink(const char* text, void* context) {
        static_cast<SerialTest*>(context)->debugOutput.emplace_back(text);
    }
};

#endif
