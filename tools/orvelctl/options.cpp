#include "tools/orvelctl/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "sim/bench_config.h"

namespace orvelctl {

namespace {

bool ToDouble(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // "nan" and "inf" are numbers to strtod, never a pressure, a time or a
    // percentage a run could use.
    if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool ToInt(const std::string& text, int* out) {
    double value = 0;
    if (!ToDouble(text, &value) || value != static_cast<int>(value)) return false;
    *out = static_cast<int>(value);
    return true;
}

bool DoubleList(const std::string& text, std::vector<double>* out) {
    out->clear();
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        double value = 0;
        if (!ToDouble(item, &value)) return false;
        out->push_back(value);
    }
    return !out->empty();
}

// Characters of a UTF-8 text (each is one byte in the record's code page).
size_t Characters(const std::string& text) {
    size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

bool Pair(const std::string& text, double* a, double* b) {
    const size_t colon = text.find(':');
    return colon != std::string::npos && ToDouble(text.substr(0, colon), a) &&
           ToDouble(text.substr(colon + 1), b);
}

bool HartCommand(const std::string& name, Command* command) {
    static const struct {
        const char* name;
        Command command;
    } kNames[] = {
        {"hart-search", Command::HartSearch},
        {"hart-show", Command::HartShow},
        {"hart-write", Command::HartWrite},
        {"hart-zero", Command::HartZero},
        {"hart-current-check", Command::HartCurrentCheck},
        {"hart-current-trim", Command::HartCurrentTrim},
        {"hart-sensor-trim", Command::HartSensorTrim},
        {"hart-leave-fixed", Command::HartLeaveFixed},
    };
    for (const auto& entry : kNames) {
        if (name == entry.name) {
            *command = entry.command;
            return true;
        }
    }
    return false;
}

// What a HART command cannot do without.
bool CheckHartArguments(const Options& o, std::string* error) {
    const bool needsChannel = o.command == Command::HartShow || o.command == Command::HartWrite ||
                              o.command == Command::HartZero;
    if (needsChannel && o.hartChannel == 0) {
        *error = "this command needs --channel N";
        return false;
    }
    if (o.command == Command::HartSensorTrim) {
        if (o.channels.empty() || !o.pminGiven || !o.pmaxGiven) {
            *error = "hart-sensor-trim needs --channels, --pmin and --pmax";
            return false;
        }
        if (o.trimPmin >= o.trimPmax) {
            *error = "--pmin must be below --pmax";
            return false;
        }
    }
    return true;
}

}  // namespace

const char* Usage() {
    return "usage: orvelctl [--port N | --simulate brask|orvel [--virtual-clock]] [--family "
           "brask|orvel]\n"
           "                [--timeout S] COMMAND [ARGS]\n"
           "simulator: --sim-at S:unplug|plug  pull or put back its cable S seconds after start\n"
           "           --sim-fault SPEC        a fault as calsim's fault= takes it\n"
           "commands:\n"
           "  measure [--seconds S] [--stop-on-loss]\n"
           "                             live pressure (kPa) and channel signals, one line per\n"
           "                             pass; a lost calibrator gives lines without values until\n"
           "                             it answers again (--stop-on-loss: end with exit code 4)\n"
           "  setpoint P                 regulate to P kPa (Brask)\n"
           "  vent                       vent to atmosphere\n"
           "  settings                   read and print the calibrator's settings and identity\n"
           "  verify [--points 0,25,50,75,100] [--channels 1,2] [--range LO:HI] [--output 4:20]\n"
           "         [--allowed-error PCT] [--ready-time S] [--ready-corridor PCT] [--strict]\n"
           "         [--allow-overrange] [--protocol TEMPLATE [--project FILE.aip]]\n"
           "         [--serials S1,S2] [--no-archive]\n"
           "                             run a verification and print the result table as CSV;\n"
           "                             points in % of the range (0..100 unless\n"
           "                             --allow-overrange), tolerance --allowed-error in % of\n"
           "                             span (default 0.5), readiness 5 s in 0.05 % of span;\n"
           "                             with --protocol also write its protocol (reports folder)\n"
           "                             the run is kept in the result archive\n"
           "  history --serial S         the archived runs of one transmitter, as CSV (no\n"
           "                             calibrator needed)\n"
           "  archive check              walk the archive's hash chain and the stored protocol\n"
           "                             files; exit 0 when every entry matches, else 4 naming\n"
           "                             the first entry that does not (no calibrator needed)\n"
           "  due [--days 30] [--interval 12]\n"
           "                             transmitters due for verification within the days and\n"
           "                             those overdue, as CSV: interval from the run's protocol\n"
           "                             field, else --interval months, from the last passing\n"
           "                             verification (no calibrator needed)\n"
           "archive: --archive FILE or postgres://user@host/db (default: the workstation's)\n"
           "  hart-search                find the HART device on each channel and list them\n"
           "  hart-show --channel N      every parameter of the device on channel N\n"
           "  hart-write --channel N [--address A] [--range LO:HI] [--units CODE] [--damping S]\n"
           "             [--transfer 0|1]  write the device's parameters (others stay as they "
           "are)\n"
           "  hart-zero --channel N      zero trim of the device on channel N\n"
           "  hart-current-check [--channels 1,2]   output current at 4, 12, 20 mA, as CSV\n"
           "  hart-current-trim [--channels 1,2]    trim the output current, then check it again\n"
           "  hart-sensor-trim --channels 1,2 --pmin P --pmax P [--corridor PCT] [--hold S]\n"
           "                             sensor trim at Pmin and Pmax (kPa)\n"
           "  hart-leave-fixed           take every device out of fixed-current mode\n"
           "  --help, -h                 this text\n"
           "exit codes: 0 done (verify: every channel within tolerance), 1 bad command line,\n"
           "            2 library not usable, 3 no calibrator, 4 the device refused or the task\n"
           "            did not complete, 5 verify completed and a channel is out of tolerance,\n"
           "            6 verify measured nothing (no point recorded: a range or points the\n"
           "            calibrator cannot reach); neither archived nor given a protocol,\n"
           "            7 history cannot open the archive\n";
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o->help = true;
            return true;
        } else if (arg == "--port") {
            if (!value(&v) || !ToInt(v, &o->port) || o->port < 0 || o->port > 253) {
                return fail("--port needs a COM number 1..253 (0 for every port)");
            }
        } else if (arg == "--simulate") {
            if (!value(&v) || (v != "brask" && v != "orvel"))
                return fail("--simulate needs brask or orvel");
            o->simulate = v;
        } else if (arg == "--virtual-clock") {
            o->virtualClock = true;
        } else if (arg == "--family") {
            if (!value(&v) || (v != "brask" && v != "orvel"))
                return fail("--family needs brask or orvel");
            o->family = v == "orvel" ? ORVEL_FAMILY_ORVEL : ORVEL_FAMILY_BRASK;
        } else if (arg == "--timeout") {
            if (!value(&v) || !ToDouble(v, &o->timeoutSeconds) || o->timeoutSeconds <= 0) {
                return fail("--timeout needs a number of seconds");
            }
        } else if (arg == "--sim-at") {
            const char* const why = "--sim-at needs SECONDS:unplug or SECONDS:plug";
            if (!value(&v)) return fail(why);
            const size_t colon = v.find(':');
            const std::string what = colon == std::string::npos ? "" : v.substr(colon + 1);
            SimulatorEvent event;
            if (!ToDouble(v.substr(0, colon), &event.seconds) || event.seconds < 0 ||
                (what != "unplug" && what != "plug")) {
                return fail(why);
            }
            event.plug = what == "plug";
            o->simulatorEvents.push_back(event);
        } else if (arg == "--sim-fault") {
            sim::Fault fault;
            std::string port, why;
            if (!value(&v) || !sim::ParseFaultSpec(v, &fault, &port, &why))
                return fail("--sim-fault needs a fault as calsim takes it: " + why);
            o->simulatorFaults.push_back(v);
        } else if (arg == "--stop-on-loss") {
            o->stopOnLoss = true;
        } else if (arg == "--seconds") {
            if (!value(&v) || !ToDouble(v, &o->seconds) || o->seconds < 0) {
                return fail("--seconds needs a number of seconds");
            }
        } else if (arg == "--points") {
            if (!value(&v) || !DoubleList(v, &o->points) || o->points.size() > 200) {
                return fail("--points needs up to 200 percentages, e.g. 0,25,50,75,100");
            }
        } else if (arg == "--protocol") {
            if (!value(&v) || v.empty()) return fail("--protocol needs a template file");
            o->protocolTemplate = v;
        } else if (arg == "--project") {
            if (!value(&v) || v.empty()) return fail("--project needs a project file (.aip)");
            o->projectFile = v;
        } else if (arg == "--channels") {
            std::vector<double> list;
            if (!value(&v) || !DoubleList(v, &list))
                return fail("--channels needs channel numbers 1..4");
            o->channels.clear();
            for (double c : list) {
                if (c != 1 && c != 2 && c != 3 && c != 4)
                    return fail("--channels needs channel numbers 1..4");
                o->channels.push_back(static_cast<int>(c));
            }
        } else if (arg == "--range") {
            if (!value(&v) || !Pair(v, &o->rangeLow, &o->rangeHigh) ||
                o->rangeLow >= o->rangeHigh) {
                return fail("--range needs LO:HI in kPa, LO below HI");
            }
            o->rangeGiven = true;
        } else if (arg == "--output") {
            if (!value(&v) || !Pair(v, &o->outputLow, &o->outputHigh) ||
                o->outputLow == o->outputHigh) {
                return fail("--output needs LOW:HIGH signal, e.g. 4:20");
            }
        } else if (arg == "--allowed-error") {
            if (!value(&v) || !ToDouble(v, &o->allowedError) || o->allowedError <= 0) {
                return fail("--allowed-error needs a percentage above 0");
            }
        } else if (arg == "--ready-time") {
            if (!value(&v) || !ToInt(v, &o->readyTime) || o->readyTime < 1) {
                return fail("--ready-time needs whole seconds, 1 or more");
            }
        } else if (arg == "--ready-corridor") {
            if (!value(&v) || !ToDouble(v, &o->readyCorridor) || o->readyCorridor <= 0) {
                return fail("--ready-corridor needs a percentage above 0");
            }
        } else if (arg == "--serials") {
            if (!value(&v) || v.empty())
                return fail("--serials needs serial numbers, e.g. 1234,5678");
            std::stringstream stream(v);
            std::string item;
            o->serials.clear();
            // What the record cannot hold would be cut off there, and the
            // archive would keep a serial nobody asks for.
            constexpr size_t kMost = sizeof(orvel::TDeviceUnderTest{}.serial) - 1;
            while (std::getline(stream, item, ',')) {
                if (Characters(item) > kMost)
                    return fail("--serials: a serial number holds at most " +
                                std::to_string(kMost) + " characters: " + item);
                o->serials.push_back(item);
            }
        } else if (arg == "--archive") {
            if (!value(&v) || v.empty()) return fail("--archive needs a file or postgres://...");
            o->archive = v;
        } else if (arg == "--no-archive") {
            o->noArchive = true;
        } else if (arg == "--serial") {
            if (!value(&v) || v.empty()) return fail("--serial needs a serial number");
            o->historySerial = v;
        } else if (arg == "--strict") {
            o->strict = true;
        } else if (arg == "--allow-overrange") {
            o->allowOverrange = true;
        } else if (arg == "--channel") {
            if (!value(&v) || !ToInt(v, &o->hartChannel) || o->hartChannel < 1 ||
                o->hartChannel > 4) {
                return fail("--channel needs a channel number 1..4");
            }
        } else if (arg == "--address") {
            if (!value(&v) || !ToInt(v, &o->hartAddress) || o->hartAddress < 0 ||
                o->hartAddress > 63) {
                return fail("--address needs a polling address 0..63");
            }
        } else if (arg == "--units") {
            if (!value(&v) || !ToInt(v, &o->hartUnits) || o->hartUnits < 0 || o->hartUnits > 255) {
                return fail("--units needs a HART units code 0..255 (12 is kPa)");
            }
        } else if (arg == "--damping") {
            if (!value(&v) || !ToDouble(v, &o->hartDamping) || !(o->hartDamping >= 0) ||
                o->hartDamping > 1000) {
                return fail("--damping needs seconds, 0..1000");
            }
        } else if (arg == "--transfer") {
            if (!value(&v) || (v != "0" && v != "1"))
                return fail("--transfer needs 0 (linear) or 1 (square root)");
            o->hartTransfer = v == "1" ? 1 : 0;
        } else if (arg == "--pmin") {
            if (!value(&v) || !ToDouble(v, &o->trimPmin))
                return fail("--pmin needs a pressure in kPa");
            o->pminGiven = true;
        } else if (arg == "--pmax") {
            if (!value(&v) || !ToDouble(v, &o->trimPmax))
                return fail("--pmax needs a pressure in kPa");
            o->pmaxGiven = true;
        } else if (arg == "--corridor") {
            if (!value(&v) || !ToDouble(v, &o->trimCorridor) || o->trimCorridor <= 0) {
                return fail("--corridor needs a percentage above 0");
            }
        } else if (arg == "--hold") {
            if (!value(&v) || !ToInt(v, &o->trimHold) || o->trimHold < 1 || o->trimHold > 3600) {
                return fail("--hold needs whole seconds, 1..3600");
            }
        } else if (o->command == Command::None && HartCommand(arg, &o->command)) {
            // named by HartCommand
        } else if (o->command == Command::None && arg == "measure") {
            o->command = Command::Measure;
        } else if (o->command == Command::None && arg == "setpoint") {
            o->command = Command::Setpoint;
            if (!value(&v) || !ToDouble(v, &o->setpoint))
                return fail("setpoint needs a pressure in kPa");
        } else if (o->command == Command::None && arg == "vent") {
            o->command = Command::Vent;
        } else if (o->command == Command::None && arg == "settings") {
            o->command = Command::Settings;
        } else if (o->command == Command::None && arg == "verify") {
            o->command = Command::Verify;
        } else if (o->command == Command::None && arg == "history") {
            o->command = Command::History;
        } else if (arg == "--days") {
            if (!value(&v) || !ToInt(v, &o->dueDays) || o->dueDays < 0 || o->dueDays > 3650)
                return fail("--days needs a number of days, 0..3650");
        } else if (arg == "--interval") {
            if (!value(&v) || !ToInt(v, &o->dueDefaultMonths) || o->dueDefaultMonths < 1 ||
                o->dueDefaultMonths > 1200)
                return fail("--interval needs months, 1..1200");
        } else if (o->command == Command::None && arg == "due") {
            o->command = Command::Due;
        } else if (o->command == Command::None && arg == "archive") {
            if (!value(&v) || v != "check") return fail("archive needs check");
            o->command = Command::ArchiveCheck;
        } else {
            return fail("unknown argument: " + arg);
        }
    }
    if (o->command == Command::None) return fail("no command given");
    if (o->command == Command::History && o->historySerial.empty())
        return fail("history needs --serial S");
    if (!o->serials.empty() && o->serials.size() > (o->channels.empty() ? 4 : o->channels.size()))
        return fail("--serials names more devices than there are channels");
    if (o->command == Command::Verify && !o->allowOverrange) {
        for (double percent : o->points) {
            if (percent < 0 || percent > 100)
                return fail(
                    "--points are percentages of the range, 0..100 (beyond it: "
                    "--allow-overrange)");
        }
    }
    if (!o->simulate.empty() && o->port != 0)
        return fail("--port and --simulate exclude each other");
    if (o->virtualClock && o->simulate.empty()) return fail("--virtual-clock needs --simulate");
    if ((!o->simulatorEvents.empty() || !o->simulatorFaults.empty()) && o->simulate.empty())
        return fail("--sim-at and --sim-fault need --simulate");
    if (!CheckHartArguments(*o, error)) return false;
    if (o->family < 0) o->family = o->simulate == "orvel" ? ORVEL_FAMILY_ORVEL : ORVEL_FAMILY_BRASK;
    return true;
}

}  // namespace orvelctl
