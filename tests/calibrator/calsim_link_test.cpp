// The library on the real clock against the calsim program on a
// pseudo-terminal: connect and ten measurement passes, as on a bench. Waits
// are for events (calsim's "ready", the library's messages), each bounded.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "link/api/library.h"
#include "link/calibrator/calibrator_state.h"
#include "link/serial232/serial232.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "platform/platform.h"
#include "tests/support/host_window.h"

namespace {

// Starts the simulator as a child process, learns from its piped standard output when it is ready,
// and points the library at the child's directory through ORVEL_PORTS_DIR. The test then loads the
// library, starts the connect task on port 41 and pumps the platform in short slices. A window
// callback counts pressure and connection messages in two globals, and the pumping loops poll
// those counters together with the device record.
constexpr int kPort = 41;

// Owns the child process, the read end of its output pipe and the temporary directory, and
// releases all three in the destructor.
class Calsim {
  public:
    Calsim() {
        char dir_template[] = "/tmp/orvel-calsim-XXXXXX";
        dir_ = mkdtemp(dir_template);
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        // The child sends its output into the pipe and sets the directory variable in its own
        // environment. If execl returns, _exit leaves at once, without running the exit handlers
        // inherited from the test program.
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            setenv("ORVEL_PORTS_DIR", dir_.c_str(), 1);
            const std::string com = "--com=" + std::to_string(kPort);
            execl(CALSIM_PATH, CALSIM_PATH, com.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // With the parent's copy of the write end closed, read returns 0 once the child has gone,
        // so WaitReady fails at once and does not sit out its timeout.
        close(out[1]);
        out_ = out[0];
    }
    // The child is stopped and reaped before its directory is removed, so it cannot still be using
    // the files.
    ~Calsim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        const std::string cleanup = "rm -rf '" + dir_ + "'";
        [[maybe_unused]] const int rc = system(cleanup.c_str());
    }
    // The timeout bounds each poll, so output from the child starts it again. The text is
    // accumulated because "ready" may arrive split over two reads.
    bool WaitReady(int timeout_ms) {
        std::string seen;
        while (seen.find("ready") == std::string::npos) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) <= 0) return false;
            char buf[256];
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    const std::string& Dir() const { return dir_; }

  private:
    std::string dir_;
    pid_t pid_ = -1;
    int out_ = -1;
};

// The window callback captures nothing, so its counters live at namespace scope.
int g_passes = 0;
int g_connected = 0;

TEST(CalsimLink, ConnectsAndMeasuresTenPasses) {
    Calsim calsim;
    ASSERT_TRUE(calsim.WaitReady(10000));
    setenv("ORVEL_PORTS_DIR", calsim.Dir().c_str(), 1);
    PlatUseRealClock();
    orvel::ResetSerialPorts();
    orvel::ResetCalibratorTasks();
    orvel::InitDll();
    testsupport::HostWindow window([](const host::HostMessage& m) {
        if (m.kind == ORVEL_MSG_PRESSURE) ++g_passes;
        if (m.kind == ORVEL_MSG_CONNECTED) ++g_connected;
    });
    orvel::TDev& dev = orvel::Dev();
    dev.hostWindow = window.Window();
    dev.family = 0;
    dev.comPort = kPort;
    SetTask(ORVEL_TASK_CONNECT, nullptr);
    // Both signs are awaited, the message to the host and the flag in the record, for at most 300
    // slices.
    for (int slice = 0; slice < 300 && !(g_connected > 0 && dev.connected == 1); ++slice)
        PlatPump(50);
    ASSERT_EQ(dev.connected, 1);
    EXPECT_EQ(dev.foundComPort, kPort);
    EXPECT_EQ(dev.identityRead, 1);
    // Passes may already have been counted while connecting, so ten more are counted from here.
    const int start = g_passes;
    for (int slice = 0; slice < 600 && g_passes < start + 10; ++slice) PlatPump(50);
    EXPECT_GE(g_passes, start + 10);
    EXPECT_EQ(dev.connected, 1);
    EXPECT_FALSE(std::isnan(dev.referencePressure));
    EXPECT_EQ(dev.channelDataValid, 1);
    // The library is unloaded while the window and the child still exist, and the record then
    // drops its handle before the window is destroyed.
    orvel::ExitDll();
    dev.hostWindow = nullptr;
}

}  // namespace
