// orvelctl as a process: binds the built library from beside itself and
// drives the built-in simulator on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
};

Result Orvelctl(const std::string& arguments) {
    Result result;
    const std::string command = std::string(ORVELCTL_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

TEST(OrvelctlProcess, SettingsOfTheSimulatedBrask) {
    const Result r = Orvelctl("--simulate brask --virtual-clock settings");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("family: Brask"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("type code: 84"), std::string::npos);
    EXPECT_NE(r.out.find("range: 0.000 .. 600.000 kPa"), std::string::npos);
    EXPECT_NE(r.out.find("serial number: 0417"), std::string::npos);
    EXPECT_NE(r.out.find("channel module: fitted"), std::string::npos);
}

TEST(OrvelctlProcess, VerifyPrintsTheResultTableAsCsv) {
    const Result r = Orvelctl("--simulate brask --virtual-clock verify --points 0,25,50,75,100");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> lines = Split(r.out, '\n');
    ASSERT_EQ(lines.size(), 1u + 5u * 4u) << r.out;
    EXPECT_EQ(lines[0].rfind("point,percent,reference_kPa,channel,", 0), 0u);
    // The simulated transmitters' known errors: zero + span x percent.
    const double zero[4] = {0.05, -0.08, 0.12, 0.0};
    const double span[4] = {0.0, 0.06, -0.04, 0.03};
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Split(lines[i], ',');
        ASSERT_EQ(f.size(), 11u) << lines[i];
        const double percent = std::stod(f[1]);
        const int channel = std::stoi(f[3]) - 1;
        ASSERT_GE(channel, 0);
        ASSERT_LT(channel, 4);
        EXPECT_NEAR(std::stod(f[2]), percent * 6.0, 0.3) << lines[i];
        EXPECT_NEAR(std::stod(f[8]), zero[channel] + span[channel] * percent / 100.0, 0.015) << lines[i];
        EXPECT_EQ(f[10], "yes");
    }
}

TEST(OrvelctlProcess, ClearFailuresAndExitCodes) {
    EXPECT_EQ(Orvelctl("").exitCode, 1);
    EXPECT_EQ(Orvelctl("--simulate acme settings").exitCode, 1);
    EXPECT_EQ(Orvelctl("--simulate brask --virtual-clock setpoint").exitCode, 1);
    EXPECT_EQ(Orvelctl("--simulate orvel --virtual-clock setpoint 100").exitCode, 1);
    // Nothing behind COM 251: no calibrator, after the time-out.
    EXPECT_EQ(Orvelctl("--port 251 --timeout 0.5 settings").exitCode, 3);
}

TEST(OrvelctlProcess, SetpointIsClampedToTheRange) {
    const Result r = Orvelctl("--simulate brask --virtual-clock setpoint 700");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("set-point 600.000 kPa"), std::string::npos) << r.out;
}

}  // namespace
