// calsim: the calibrator simulator as a program. It publishes the
// calibrator's port (and the external module's, when it has one) as
// pseudo-terminals named COMn in the ports directory, and runs the bench in
// real time until interrupted. See --help.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calsim/console.h"
#include "calsim/pty_port.h"
#include "sim/bench_config.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

uint32_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void PrintHelp() {
    std::printf(
        "calsim - pressure calibrator simulator on pseudo-terminals\n\n"
        "usage: calsim [--config=FILE] [--com=N] [--tulm-com=N] [--ports-dir=DIR]\n"
        "              [--at=SECONDS:COMMAND]... [--no-console] [--KEY=VALUE]...\n\n"
        "  --config=FILE     read KEY = VALUE lines (command-line keys override them)\n"
        "  --com=N           COM number of the calibrator's port (default 1)\n"
        "  --tulm-com=N      COM number of the external module's own port (default com + 1)\n"
        "  --ports-dir=DIR   where the COMn links go (default $ORVEL_PORTS_DIR, else\n"
        "                    ${XDG_CONFIG_HOME:-$HOME/.config}/orvel/ports; needed when\n"
        "                    none of these is set)\n"
        "  --at=S:COMMAND    run a console command S seconds after start, e.g. --at=30:unplug\n"
        "  --no-console      do not read commands from standard input\n\n"
        "The line runs in real time (timing=real) unless timing=instant is given.\n\n%s\n%s",
        sim::BenchSettingsHelp(), calsim::ConsoleHelp());
}

struct Scheduled {
    double seconds;
    std::string command;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> settings{{"timing", "real"}};
    std::vector<std::pair<std::string, std::string>> overrides;
    std::vector<Scheduled> schedule;
    std::string config_file, ports_dir = calsim::DefaultPortsDir();
    int com = 1, tulm_com = 0;
    bool console = true;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        }
        if (arg == "--no-console") {
            console = false;
            continue;
        }
        if (arg.rfind("--", 0) != 0 || arg.find('=') == std::string::npos) {
            std::fprintf(stderr, "calsim: unexpected argument %s (try --help)\n", arg.c_str());
            return 2;
        }
        const auto eq = arg.find('=');
        const std::string key = arg.substr(2, eq - 2), value = arg.substr(eq + 1);
        if (key == "config")
            config_file = value;
        else if (key == "ports-dir")
            ports_dir = value;
        else if (key == "com")
            com = std::atoi(value.c_str());
        else if (key == "tulm-com")
            tulm_com = std::atoi(value.c_str());
        else if (key == "at") {
            const auto colon = value.find(':');
            if (colon == std::string::npos) {
                std::fprintf(stderr, "calsim: --at needs SECONDS:COMMAND\n");
                return 2;
            }
            schedule.push_back(
                {std::atof(value.substr(0, colon).c_str()), value.substr(colon + 1)});
        } else
            overrides.emplace_back(key, value);
    }
    if (com < 1 || com > 253 || tulm_com < 0 || tulm_com > 253) {
        std::fprintf(stderr, "calsim: COM numbers are 1..253\n");
        return 2;
    }
    if (tulm_com == 0) tulm_com = com + 1;

    std::string error;
    if (!config_file.empty() && !sim::ReadSettingsFile(config_file, &settings, &error)) {
        std::fprintf(stderr, "calsim: %s\n", error.c_str());
        return 2;
    }
    settings.insert(settings.end(), overrides.begin(), overrides.end());
    sim::BenchConfig config = sim::BenchConfig::Brask();
    if (!sim::ApplyBenchSettings(settings, &config, &error)) {
        std::fprintf(stderr, "calsim: %s\n", error.c_str());
        return 2;
    }
    if (ports_dir.empty()) {
        std::fprintf(stderr,
                     "calsim: no ports folder (neither ORVEL_PORTS_DIR, XDG_CONFIG_HOME nor HOME "
                     "is set); give --ports-dir=DIR\n");
        return 2;
    }
    if (!calsim::MakeDirectories(ports_dir, &error)) {
        std::fprintf(stderr, "calsim: %s\n", error.c_str());
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Started in the background of a shell, reading the terminal would stop
    // the program; ignored, the read fails instead and the console is off.
    signal(SIGTTIN, SIG_IGN);

    sim::Bench bench(config);
    bench.AdvanceTo(MonotonicMs());
    calsim::PtyPort main_pty(ports_dir, com, &bench.MainPort());
    std::unique_ptr<calsim::PtyPort> tulm_pty;
    if (!main_pty.Open(&error)) {
        std::fprintf(stderr, "calsim: %s\n", error.c_str());
        return 1;
    }
    const bool family_brask = config.calibrator.family == sim::Family::Brask;
    std::printf("calsim: %s type %d on COM%d (%s)\n", family_brask ? "Brask" : "Orvel",
                config.calibrator.type_code, com, main_pty.SlavePath().c_str());
    if (config.tulm.link == sim::TulmLink::OwnPort) {
        tulm_pty = std::make_unique<calsim::PtyPort>(ports_dir, tulm_com, &bench.ExternalPort());
        if (!tulm_pty->Open(&error)) {
            std::fprintf(stderr, "calsim: %s\n", error.c_str());
            return 1;
        }
        std::printf("calsim: external module type %d at %u baud on COM%d (%s)\n",
                    config.tulm.type_code, config.tulm.baud, tulm_com,
                    tulm_pty->SlavePath().c_str());
    }
    std::printf("calsim: ports in %s\ncalsim: ready\n", ports_dir.c_str());
    std::fflush(stdout);

    bool quit = false;
    calsim::ConsoleActions actions;
    auto pty_of = [&](bool tulm) -> calsim::PtyPort* { return tulm ? tulm_pty.get() : &main_pty; };
    actions.unplug = [&](bool tulm) {
        if (auto* p = pty_of(tulm)) p->Close();
    };
    actions.plug = [&](bool tulm) {
        auto* p = pty_of(tulm);
        if (p && !p->IsOpen()) {
            std::string e;
            if (p->Open(&e))
                std::printf("calsim: COM%d now %s\n", tulm ? tulm_com : com,
                            p->SlavePath().c_str());
            else
                std::printf("calsim: %s\n", e.c_str());
        }
    };
    actions.quit = [&] { quit = true; };

    const int64_t start = bench.Now();
    std::string input;
    while (!quit && !g_stop) {
        const uint32_t now = MonotonicMs();
        bench.AdvanceTo(now);
        main_pty.Service(now);
        if (tulm_pty) tulm_pty->Service(now);
        for (auto it = schedule.begin(); it != schedule.end();) {
            if (static_cast<double>(bench.Now() - start) >= it->seconds * 1000.0) {
                std::fputs(calsim::RunCommand(it->command, bench, actions).c_str(), stdout);
                it = schedule.erase(it);
            } else {
                ++it;
            }
        }
        std::fflush(stdout);

        // Sleep until the host writes, the next reply byte is due, or 50 ms.
        int64_t wait = 50;
        for (auto* port : {&bench.MainPort(), &bench.ExternalPort()}) {
            const int64_t next = port->NextByteTime();
            if (next >= 0) wait = std::min(wait, std::max<int64_t>(0, next - bench.Now()));
        }
        std::vector<pollfd> fds;
        if (main_pty.IsOpen()) fds.push_back({main_pty.MasterFd(), POLLIN, 0});
        if (tulm_pty && tulm_pty->IsOpen()) fds.push_back({tulm_pty->MasterFd(), POLLIN, 0});
        if (console) fds.push_back({STDIN_FILENO, POLLIN, 0});
        poll(fds.data(), fds.size(), static_cast<int>(wait));
        if (console && (fds.back().revents & (POLLIN | POLLHUP))) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                console = false;  // no operator: keep running until a signal
            } else {
                input.append(buffer, static_cast<size_t>(n));
                size_t nl;
                while ((nl = input.find('\n')) != std::string::npos) {
                    bench.AdvanceTo(MonotonicMs());
                    std::fputs(calsim::RunCommand(input.substr(0, nl), bench, actions).c_str(),
                               stdout);
                    input.erase(0, nl + 1);
                }
            }
        }
    }
    main_pty.Close(true);
    if (tulm_pty) tulm_pty->Close(true);
    std::printf("calsim: stopped\n");
    return 0;
}
