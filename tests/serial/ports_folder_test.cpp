// The one rule for the ports folder, read from the environment as the
// library, the workstation and the simulator read it.
#include "orvel/ports_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

// Sets (or, for nullopt, unsets) one variable for the life of the object.
class EnvVar {
  public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) saved_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

std::string DefaultFolder() {
    char out[256];
    return SerialDefaultPortsDir(out, sizeof out) != 0 ? out : "-";
}

TEST(PortsFolder, FollowsTheEnvironment) {
    const std::optional<std::string> unset;
    const struct {
        const char* what;
        std::optional<std::string> portsDir, xdg, home;
        const char* expected;  // "-": there is no ports folder
    } cases[] = {
        {"ORVEL_PORTS_DIR wins", "/srv/ports", "/cfg", "/home/op", "/srv/ports"},
        {"XDG only", unset, "/cfg", unset, "/cfg/orvel/ports"},
        {"XDG before HOME", "", "/cfg", "/home/op", "/cfg/orvel/ports"},
        {"HOME only", unset, unset, "/home/op", "/home/op/.config/orvel/ports"},
        {"relative XDG is ignored", unset, "cfg", "/home/op", "/home/op/.config/orvel/ports"},
        {"none: no folder, not /tmp", unset, unset, unset, "-"},
        {"empty values count as unset", "", "", "", "-"},
    };
    for (const auto& c : cases) {
        const EnvVar portsDir("ORVEL_PORTS_DIR", c.portsDir);
        const EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
        const EnvVar home("HOME", c.home);
        EXPECT_EQ(DefaultFolder(), c.expected) << c.what;
    }
}

}  // namespace
