// The command line of orvelctl.
#ifndef ORVELCTL_OPTIONS_H
#define ORVELCTL_OPTIONS_H

#include <string>
#include <vector>

namespace orvelctl {

enum class Command {
    None,
    Measure,
    Setpoint,
    Vent,
    Settings,
    Verify,
    HartSearch,
    HartShow,
    HartWrite,
    HartZero,
    HartCurrentCheck,
    HartCurrentTrim,
    HartSensorTrim,
    HartLeaveFixed,
    History,
    ArchiveCheck,
    Due,
};

// A scripted event of the built-in simulator: its calibrator's cable pulled
// or put back, `seconds` after the start on the library's clock.
struct SimulatorEvent {
    double seconds = 0;
    bool plug = false;  // false: unplug
};

struct Options {
    int port = 0;                // --port N (0: every port)
    std::string simulate;        // --simulate brask|orvel
    bool virtualClock = false;   // --virtual-clock (simulation only)
    int family = -1;             // --family brask|orvel (default: the simulated one, else brask)
    double timeoutSeconds = 20;  // --timeout S: connection (and, x10, verification) limit
    Command command = Command::None;
    bool help = false;                            // --help, -h: the usage on standard output
    std::vector<SimulatorEvent> simulatorEvents;  // --sim-at S:unplug|plug (simulation only)
    std::vector<std::string> simulatorFaults;     // --sim-fault SPEC, as calsim's fault=

    // measure
    double seconds = 0;       // --seconds S (0: until interrupted)
    bool stopOnLoss = false;  // --stop-on-loss: end (exit 4) when the calibrator is lost
    // setpoint
    double setpoint = 0;
    // verify
    std::vector<double> points{0, 25, 50, 75, 100};
    std::vector<int> channels;  // 1..4; default: every channel with a signal
    bool rangeGiven = false;
    double rangeLow = 0, rangeHigh = 0;  // kPa
    double outputLow = 4, outputHigh = 20;
    double allowedError = 0.5;    // % of span
    int readyTime = 5;            // s
    double readyCorridor = 0.05;  // % of span
    bool strict = false;
    bool allowOverrange = false;       // points beyond 0..100 % of the range
    std::string protocolTemplate;      // --protocol TEMPLATE: write the protocol afterwards
    std::string projectFile;           // --project FILE.aip: its document fields
    std::vector<std::string> serials;  // --serials A,B: per channel of --channels, in order

    // the result archive (verify writes to it, history reads it)
    std::string archive;        // --archive FILE | postgres://... (default: the user's archive)
    bool noArchive = false;     // --no-archive
    std::string historySerial;  // history --serial S
    int dueDays = 30;           // due --days N
    int dueDefaultMonths = 12;  // due --interval MONTHS: where a run names none

    // HART commands (--channels and --range are shared with verify)
    int hartChannel = 0;      // --channel N (1..4; 0: not given)
    int hartAddress = -1;     // --address A (-1: keep the device's)
    int hartUnits = -1;       // --units CODE (HART units code; -1: keep)
    double hartDamping = -1;  // --damping S (-1: keep)
    int hartTransfer = -1;    // --transfer 0|1 (-1: keep)
    bool pminGiven = false, pmaxGiven = false;
    double trimPmin = 0, trimPmax = 0;  // --pmin P --pmax P, kPa
    double trimCorridor = 0.05;         // --corridor PCT of (Pmax - Pmin)
    int trimHold = 5;                   // --hold S
};

// Parses argv; false with `error` set on a bad command line.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

const char* Usage();

}  // namespace orvelctl

#endif
