// Operator commands of the running simulator, typed on its standard input
// or scheduled with --at=SECONDS:COMMAND.
#ifndef SIM_CALSIM_CONSOLE_H
#define SIM_CALSIM_CONSOLE_H

#include <functional>
#include <string>

#include "sim/bench.h"

namespace calsim {

struct ConsoleActions {
    std::function<void(bool tulm)> unplug;
    std::function<void(bool tulm)> plug;
    std::function<void()> quit;
};

// Runs one command line; returns the text to show.
std::string RunCommand(const std::string& line, sim::Bench& bench, const ConsoleActions& actions);

const char* ConsoleHelp();

}  // namespace calsim

#endif
