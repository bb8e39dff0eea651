#include "calsim/console.h"

#include <cstdio>
#include <sstream>

#include "sim/bench_config.h"

namespace calsim {

const char* ConsoleHelp() {
    return R"(Commands (standard input, or --at=SECONDS:COMMAND):
  status                       pressure, mode, valves, channel signals
  pressure KPA                 set the gauge pressure by hand (pump or bleed)
  source KPA                   Orvel: pressure behind the input valve
  valves IN VENT               Orvel: open (1) or close (0) the valves by hand
  error CH ZERO_PCT [SPAN_PCT] known error of the transmitter on channel CH (1..4)
  fault SPEC                   add a fault (see --help for SPEC)
  clear                        remove all faults
  unplug [tulm]                pull the cable: the port's device goes away
  plug [tulm]                  put it back: a new device under the same COM name
  quit
)";
}

std::string RunCommand(const std::string& line, sim::Bench& bench, const ConsoleActions& actions) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    char text[512];
    if (cmd.empty()) return "";
    if (cmd == "help") return ConsoleHelp();
    if (cmd == "status") {
        auto& p = bench.Pressure();
        std::string s;
        std::snprintf(text, sizeof text,
                      "gauge %.4f kPa, barometer %.3f kPa, rate %.3f kPa/s, mode %d, valves in=%d "
                      "vent=%d, remote %d\n",
                      p.Gauge(), p.Barometer(), p.RateKpaPerS(), static_cast<int>(p.Mode()),
                      p.InputOpen() ? 1 : 0, p.VentOpen() ? 1 : 0, bench.Unit().Remote() ? 1 : 0);
        s = text;
        if (auto* velt = bench.Velt()) {
            const std::string hart =
                velt->RoutedChannel() < 0
                    ? "not routed"
                    : "on channel " + std::to_string(velt->RoutedChannel() + 1);
            std::snprintf(
                text, sizeof text, "channels %.4f %.4f %.4f %.4f, relays 0x%02X, HART modem %s\n",
                static_cast<double>(velt->ReportedSignal(0)),
                static_cast<double>(velt->ReportedSignal(1)),
                static_cast<double>(velt->ReportedSignal(2)),
                static_cast<double>(velt->ReportedSignal(3)), velt->RelayWord(), hart.c_str());
            s += text;
        }
        return s;
    }
    if (cmd == "pressure") {
        double kpa = 0;
        if (!(in >> kpa)) return "usage: pressure KPA\n";
        bench.Pressure().SetAbsolute(bench.Pressure().Barometer() + kpa);
        return "ok\n";
    }
    if (cmd == "source") {
        double kpa = 0;
        if (!(in >> kpa)) return "usage: source KPA\n";
        bench.Pressure().SetSourceGauge(kpa);
        return "ok\n";
    }
    if (cmd == "valves") {
        int a = 0, b = 0;
        if (!(in >> a >> b)) return "usage: valves IN VENT\n";
        bench.Unit().SetValves(a != 0, b != 0);
        return "ok\n";
    }
    if (cmd == "error") {
        int ch = 0;
        double zero = 0, span = 0;
        if (!(in >> ch >> zero)) return "usage: error CH ZERO_PCT [SPAN_PCT]\n";
        in >> span;
        auto* device = bench.Device(ch - 1);
        if (!device) return "no transmitter on that channel\n";
        device->SetErrors(zero, span);
        return "ok\n";
    }
    if (cmd == "fault") {
        std::string spec, port, error;
        in >> spec;
        sim::Fault fault;
        if (!sim::ParseFaultSpec(spec, &fault, &port, &error)) return error + "\n";
        (port == "tulm" ? bench.ExternalPort() : bench.MainPort()).Faults().Add(fault);
        return "ok\n";
    }
    if (cmd == "clear") {
        bench.MainPort().Faults().Clear();
        bench.ExternalPort().Faults().Clear();
        return "ok\n";
    }
    if (cmd == "unplug" || cmd == "plug") {
        std::string which;
        in >> which;
        const bool tulm = which == "tulm";
        (cmd == "unplug" ? actions.unplug : actions.plug)(tulm);
        return "ok\n";
    }
    if (cmd == "quit" || cmd == "exit") {
        actions.quit();
        return "";
    }
    return "unknown command; try help\n";
}

}  // namespace calsim
