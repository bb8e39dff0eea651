// calsim on pseudo-terminals, used exactly as a plain terminal program would:
// open the COMn link, set the line with termios, write a frame, read back.
// Waits are for events (the program's "ready" line, bytes on the line), each
// bounded so a broken program fails the test instead of hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs the simulator as a child process and talks to it through the terminal device it publishes.
// Pipes replace the child's standard input and output: console commands go in through one, and its
// messages are awaited on the other. A private temporary folder holds the port links, so tests do
// not meet each other's ports. A test waits for "ready" before opening a port, because the link
// need not exist earlier, and destruction stops the child before removing the folder.
class CalsimProcess {
  public:
    explicit CalsimProcess(std::vector<std::string> args) {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char dir_template[] = "/tmp/calsim-test-XXXXXX";
        dir_ = mkdtemp(dir_template);
        int out[2], in[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(in), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(in[0], STDIN_FILENO);
            close(out[0]);
            close(in[1]);
            // Set after the fork, so the folder reaches the simulator through its inherited
            // environment and the test's own environment stays unchanged.
            setenv("ORVEL_PORTS_DIR", dir_.c_str(), 1);
            // The pointers refer to strings in args, which live until execv replaces the process;
            // execv needs the null entry as the end of the list.
            std::vector<char*> argv{const_cast<char*>(CALSIM_PATH)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(CALSIM_PATH, argv.data());
            // Reached when execv fails. _exit skips the exit handlers and buffered output
            // inherited from the test process, which exit would run a second time.
            _exit(127);
        }
        // The parent gives up the child's ends. If it kept the write end of the output pipe, a
        // read would not report end of file after the simulator died.
        close(out[1]);
        close(in[0]);
        out_ = out[0];
        in_ = in[1];
    }
    ~CalsimProcess() {
        // Skipped after Stop or a failed fork, when pid_ is -1: kill with -1 would signal every
        // process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(in_);
        std::string cleanup = "rm -rf '" + dir_ + "'";
        [[maybe_unused]] int rc = system(cleanup.c_str());
    }
    // Output up to and including the first line containing `marker`.
    std::string WaitFor(const std::string& marker, int timeout_ms = 5000) {
        // Text gathered by earlier calls is searched first, and a marker split over two reads is
        // still found because the whole text is searched again. The timeout applies to each wait
        // for output, not to the call as a whole. On timeout or end of file the text so far is
        // returned, so a caller has to look for the marker itself.
        while (seen_.find(marker) == std::string::npos) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) <= 0) break;
            char buf[256];
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) break;
            seen_.append(buf, static_cast<size_t>(n));
        }
        return seen_;
    }
    void Command(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // This is the raw wait status. Zero means a normal exit with code 0; a process killed by
        // an unhandled SIGTERM would give a nonzero status, so comparing with 0 also checks that
        // the signal is handled.
        return status;
    }
    std::string Port(int n) const { return dir_ + "/COM" + std::to_string(n); }

  private:
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
    std::string dir_, seen_;
};

int OpenLine(const std::string& path, speed_t speed, bool odd_parity) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, where a
    // hang-up could signal the test itself.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return fd;
    termios tio{};
    tcgetattr(fd, &tio);
    // Raw mode turns off echo, line buffering and the translation of carriage return to newline;
    // with that translation EndsWithCr would not see the end of a reply.
    cfmakeraw(&tio);
    tio.c_cflag |= CSTOPB | CLOCAL | CREAD;
    if (odd_parity) tio.c_cflag |= PARENB | PARODD;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void SetLine(int fd, speed_t speed, bool odd_parity) {
    termios tio{};
    tcgetattr(fd, &tio);
    // Both parity bits are cleared first so that the call can switch parity off as well as on. The
    // other flags, raw mode and two stop bits among them, stay as OpenLine left them.
    tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    if (odd_parity) tio.c_cflag |= PARENB | PARODD;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
}

// Reads until `done` says the bytes are complete or 3 s pass.
std::string ReadUntil(int fd, bool (*done)(const std::string&)) {
    std::string got;
    // The predicate is first called with an empty string and must accept that. The 3 s limit
    // starts anew with each wait, and an incomplete answer is returned as it is for the caller's
    // checks to reject.
    while (!done(got)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) break;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

bool EndsWithCr(const std::string& s) {
    return !s.empty() && s.back() == '\r';
}

TEST(Calsim, AnswersIdentificationOnItsPseudoTerminal) {
    CalsimProcess calsim({"--com=7", "--no-console", "--family=brask", "--type=85"});
    ASSERT_NE(calsim.WaitFor("ready").find("ready"), std::string::npos);

    const int fd = OpenLine(calsim.Port(7), B9600, false);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // The hex escape ends at the colon, which is no hex digit, so \xFF is a single byte.
    const std::string frame = std::string("\xFF:1;0;50730\r");
    ASSERT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    const std::string reply = ReadUntil(fd, EndsWithCr);
    // The reply names the configured type code.
    EXPECT_EQ(reply.substr(0, 6), "!1;85;");
    EXPECT_TRUE(EndsWithCr(reply));
    close(fd);

    EXPECT_EQ(calsim.Stop(), 0);
    EXPECT_NE(access(calsim.Port(7).c_str(), F_OK), 0) << "the link stays after exit";
}

TEST(Calsim, FollowsTheHostsLineSettingsAndSurvivesUnplugging) {
    CalsimProcess calsim({"--com=3"});
    ASSERT_NE(calsim.WaitFor("ready").find("ready"), std::string::npos);
    int fd = OpenLine(calsim.Port(3), B9600, false);
    ASSERT_GE(fd, 0);

    // Route the HART modem, then talk HART at 1200 baud odd parity.
    const std::string route = std::string("\xFF:3;5;0;") + "53195\r";
    write(fd, route.data(), route.size());
    EXPECT_EQ(ReadUntil(fd, EndsWithCr).substr(0, 3), "!3;");
    SetLine(fd, B1200, true);
    // Five preamble bytes, delimiter 0x02, address 0x80 (primary master, polling address 0),
    // command 0, no data, then the checksum 0x02 ^ 0x80 = 0x82. It contains zero bytes, so it is
    // sent as an array with its size.
    const unsigned char hart[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82, 0xFF};
    write(fd, hart, sizeof hart);
    // Thirty-four bytes: preamble, delimiter, address, command, byte count, 24 bytes of status and
    // data, and checksum. The delimiter is therefore at index 5 and the response code at index 9.
    const std::string answer =
        ReadUntil(fd, [](const std::string& s) { return s.size() >= 5 + 1 + 1 + 1 + 1 + 24 + 1; });
    ASSERT_GE(answer.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(answer[5]), 0x06);  // a slave's short-frame reply
    EXPECT_EQ(static_cast<unsigned char>(answer[9]), 0);     // response code
    SetLine(fd, B9600, false);

    calsim.Command("unplug");
    char buf[16];
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 3000), 0);
    // A hang-up may show as POLLHUP or as a read that returns nothing or fails; either is
    // accepted.
    EXPECT_TRUE((p.revents & POLLHUP) || read(fd, buf, sizeof buf) <= 0);
    close(fd);

    calsim.Command("plug");
    // The port comes back on a new terminal, so the old descriptor is of no use and the link is
    // opened again after this announcement.
    calsim.WaitFor("now /dev/");
    fd = OpenLine(calsim.Port(3), B9600, false);
    ASSERT_GE(fd, 0);
    const std::string frame = std::string("\xFF:1;0;50730\r");
    write(fd, frame.data(), frame.size());
    EXPECT_EQ(ReadUntil(fd, EndsWithCr).substr(0, 6), "!1;84;");
    close(fd);
}

// With none of the variables that name the ports folder, the simulator asks
// for one instead of publishing its ports in a folder every user may write.
TEST(Calsim, WithoutAPortsFolderAsksForOne) {
    // The shell joins standard error to the output because popen captures standard output alone.
    // If the simulator kept running, timeout would end it with status 124, which fails the check
    // for 2.
    const std::string command =
        std::string("timeout 5 env -u ORVEL_PORTS_DIR -u XDG_CONFIG_HOME -u HOME ") + CALSIM_PATH +
        " --no-console 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    char buf[256];
    while (fgets(buf, sizeof buf, out) != nullptr) said += buf;
    const int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    EXPECT_NE(said.find("--ports-dir"), std::string::npos) << said;
}

}  // namespace
