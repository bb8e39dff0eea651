/*
 * Carries out the calibrator commands of orvelctl, from connecting and measuring to a full
 * verification. A command fills fields of the shared orvel::TDev block, starts a library task
 * through Host::Task and pumps the host until a message counter, a notice counter or the
 * connection flag shows that the step is over. ConnectCalibrator comes first, since the other
 * commands use the readings and limits the block holds once it succeeds. Results go to stdout,
 * progress and errors to stderr, and the outcome is returned as an exit code. RunVerify takes the
 * longest path: preparation, run, result table, archive, protocol.
 */
#include "tools/orvelctl/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/pressure_units.h"
#include "host/readiness.h"
#include "host/record_text.h"
#include "orvel/orvel_api.h"
#include "tools/orvelctl/archive_commands.h"
#include "tools/orvelctl/library_texts.h"
#include "tools/orvelctl/simulator.h"
#include "tools/orvelctl/text_format.h"

#if defined(ORVELCTL_WITH_PROTOCOL)
#include "tools/orvelctl/protocol_report.h"
#endif

namespace orvelctl {

namespace {

// The largest 32-bit tick count. As the limit of a measurement it stands for "no limit", since
// 0xFFFFFFFF ms is more than 49 days.
constexpr uint32_t kForever = 0xFFFFFFFFu;
constexpr uint32_t kSlowConnectionMs = 2000;
// Lines without values while the calibrator is gone follow the pace of the
// passes before, within these bounds.
constexpr uint32_t kGapLineDefaultMs = 1000;
constexpr uint32_t kGapLineMinMs = 100;
constexpr uint32_t kGapLineMaxMs = 2000;

bool IsOrvel(const Options& options) {
    return options.family == ORVEL_FAMILY_ORVEL;
}

// Waits for `passes` more complete measurement passes.
bool Passes(Host& host, int passes, uint32_t limit_ms) {
    // The target is counted from the messages already received, so passes from before the call do
    // not satisfy it: with 7 counted and 2 wanted, the wait ends at 9.
    const uint64_t target = host.Messages(ORVEL_MSG_PRESSURE) + static_cast<uint64_t>(passes);
    return host.PumpUntil([&] { return host.Messages(ORVEL_MSG_PRESSURE) >= target; }, limit_ms);
}

// Returns the exit code along with printing the message, so a command can end with a single return
// statement.
int LinkLost() {
    std::fprintf(stderr, "orvelctl: the calibrator stopped answering\n");
    return kExitFailed;
}

// Orvel has valves, not a controller: the host sets the wanted states and
// flips the mode field, which tells the library to send them.
void OrvelValves(orvel::TDev& dev, int input, int vent) {
    dev.inputValve = input;
    dev.ventValve = vent;
    // The field has to change on each call, whatever it held: MEASURE becomes REGULATE, and any
    // other value becomes MEASURE. Setting a fixed value would leave it unchanged on a second
    // call, and the valves would not be sent.
    dev.controllerMode = dev.controllerMode != ORVEL_CONTROLLER_MEASURE ? ORVEL_CONTROLLER_MEASURE
                                                                        : ORVEL_CONTROLLER_REGULATE;
}

// A channel with a transmitter on it: the module's data are valid and the
// signal is not the empty loop's 0.
bool ChannelCarriesSignal(const orvel::TDev& dev, int c) {
    // The NaN test is needed beside the comparison with 0, because NaN differs from 0 and would
    // otherwise pass as a signal.
    return dev.channelDataValid != 0 && !std::isnan(dev.channelSignal[c]) &&
           dev.channelSignal[c] != 0;
}

// A reading for a table: no value is an empty field.
std::string Value(float value, int decimals) {
    return std::isnan(value) ? std::string() : Number(value, decimals);
}

void PrintErrorNotice(orvel::TDev& dev) {
    if (dev.errorCode != 0) {
        std::fprintf(stderr, "orvelctl: library notice %d: %s\n", dev.errorCode,
                     EnglishErrorText(dev.errorCode).c_str());
    }
}

}  // namespace

// Starts the connect task and pumps until a first reading is there or the time given in the
// options runs out. Port 0 means a search over every port; with a simulator named, its own port
// replaces the one in the options.
int ConnectCalibrator(Host& host, const Options& options) {
    orvel::TDev& dev = host.Dev();
    const int port = options.simulate.empty() ? options.port : kSimulatedPort;
    dev.comPort = port;
    host.Task(ORVEL_TASK_CONNECT);
    const uint32_t limit = static_cast<uint32_t>(options.timeoutSeconds * 1000.0);
    const uint32_t start = dev.timerTick;
    bool said = false;
    const bool ok = host.PumpUntil(
        [&] {
            if (!said && dev.timerTick - start >= kSlowConnectionMs) {
                // A search over every port, or a calibrator that is slow to
                // answer: say what is going on.
                said = true;
                if (port == 0)
                    std::fprintf(stderr, "searching every port for a calibrator...\n");
                else
                    std::fprintf(stderr, "connecting to COM%d...\n", port);
            }
            // The connected flag alone is not enough: the callers use the reading at once, as
            // RunMeasure does for its first line, so at least one pressure message must have come
            // in too.
            return dev.connected != 0 && host.Messages(ORVEL_MSG_CONNECTED) > 0 &&
                   host.Messages(ORVEL_MSG_PRESSURE) > 0;
        },
        limit);
    if (ok) return kExitOk;
    // Tested before the timeout messages, so that a run the user broke off is not reported as a
    // calibrator that did not answer.
    if (Host::Interrupted()) return kExitFailed;
    if (port == 0) {
        std::fprintf(stderr, "orvelctl: no %s calibrator answered on any port within %g s\n",
                     IsOrvel(options) ? "Orvel" : "Brask", options.timeoutSeconds);
    } else {
        std::fprintf(stderr, "orvelctl: no %s calibrator answered on COM%d within %g s\n",
                     IsOrvel(options) ? "Orvel" : "Brask", port, options.timeoutSeconds);
    }
    return kExitNoCalibrator;
}

void OpenInputValve(Host& host) {
    // Taken before the task starts, so that only a switches message that comes after this point
    // ends the wait, not one left from earlier.
    const uint64_t before = host.Messages(ORVEL_MSG_SWITCHES);
    OrvelValves(host.Dev(), 1, 0);
    host.Task(ORVEL_TASK_CONTROL);
    host.PumpUntil([&] { return host.Messages(ORVEL_MSG_SWITCHES) > before; }, 10000);
}

// Prints tab-separated lines, one per pressure message while connected. Two callers share
// printLine: the message handler prints lines with values, and the pump's condition prints lines
// without them while the calibrator is gone.
int RunMeasure(Host& host, const Options& options) {
    orvel::TDev& dev = host.Dev();
    const char* unit = dev.inputMode == ORVEL_INPUT_VOLTAGE ? "V" : "mA";
    std::printf("# time_s\tpressure_kPa\tch1_%s\tch2_%s\tch3_%s\tch4_%s\n", unit, unit, unit, unit);
    // Time counts from the first reading, on the library's clock: the
    // connection's time is not part of the measurement.
    const uint32_t first = dev.timerTick;
    // printLine changes both this and the pace; the pump's condition reads them to decide when the
    // next empty line is due.
    uint32_t lastLine = first;
    uint32_t pace = kGapLineDefaultMs;
    auto printLine = [&](bool withValues) {
        const uint32_t now = dev.timerTick;
        // Unsigned subtraction keeps the time right when the tick counter wraps: first 0xFFFFFFFB
        // and now 5 give 10 ms, printed as 0.010. The temporary strings behind c_str() live until
        // the printf call has ended.
        std::printf("%.3f\t%s", (now - first) / 1000.0,
                    withValues ? Value(dev.referencePressure, 3).c_str() : "");
        for (int c = 0; c < 4; ++c) {
            // A channel with nothing connected is an empty field.
            std::printf("\t%s", withValues && ChannelCarriesSignal(dev, c)
                                    ? Value(dev.channelSignal[c], 4).c_str()
                                    : "");
        }
        std::printf("\n");
        // Flushed line by line, so that a program reading through a pipe sees each reading as it
        // is taken and not a buffer later.
        std::fflush(stdout);
        // Only lines with values set the pace, and the very first one, with no time passed, leaves
        // the default. Passes 500 ms apart give 500, 40 ms is raised to 100, and 5000 ms is cut to
        // 2000.
        if (withValues && now - lastLine > 0)
            pace = std::clamp(now - lastLine, kGapLineMinMs, kGapLineMaxMs);
        // Moved on by empty lines as well, so that the next one comes a full pace later and not on
        // the next turn of the pump.
        lastLine = now;
    };
    printLine(true);  // the reading the connection waited for
    host.onMessage = [&](int kind, int, intptr_t) {
        if (kind == ORVEL_MSG_PRESSURE && dev.connected != 0) printLine(true);
    };
    const uint32_t limit =
        options.seconds > 0 ? static_cast<uint32_t>(options.seconds * 1000.0) : kForever;
    // The library reconnects by itself when a lost calibrator answers again;
    // until then the lines go on at the pace of the passes, without values.
    bool gone = false;
    host.PumpUntil(
        [&] {
            // Tested before the connection, so that the measurement also ends on time while the
            // calibrator is gone.
            if (dev.timerTick - first >= limit) return true;
            if (dev.connected != 0) {
                // Cleared on reconnection, so that a later loss is announced again, once per gap.
                gone = false;
                return false;
            }
            if (options.stopOnLoss) return true;
            if (!gone) {
                gone = true;
                std::fprintf(stderr,
                             "orvelctl: the calibrator stopped answering at %.1f s; lines without "
                             "values until it answers again\n",
                             (dev.timerTick - first) / 1000.0);
            }
            if (dev.timerTick - lastLine >= pace) printLine(false);
            return false;
        },
        kForever);
    // The handler refers to local variables of this function, while the host outlives it; left in
    // place, it would use them after the return.
    host.onMessage = nullptr;
    // Without stopOnLoss a gap is part of the measurement, so the command ends with kExitOk even
    // if the calibrator is away at that moment.
    if (dev.connected == 0 && options.stopOnLoss) return LinkLost();
    return kExitOk;
}

// Hands the set-point to the calibrator's controller and confirms that it was taken; it does not
// wait for the pressure to get there. An Orvel is turned away before anything is written to the
// block.
int RunSetpoint(Host& host, const Options& options) {
    orvel::TDev& dev = host.Dev();
    if (IsOrvel(options)) {
        std::fprintf(stderr,
                     "orvelctl: an Orvel has no pressure controller; set the pressure by hand\n");
        return kExitUsage;
    }
    // Narrowed to float once, so that the later comparison is between two floats. Compared as a
    // double, a value such as 100.1 would differ from its own float copy and look out of range.
    const float wanted = static_cast<float>(options.setpoint);
    dev.setpoint = wanted;
    dev.controllerMode = ORVEL_CONTROLLER_REGULATE;
    dev.regulationChanged = 1;
    host.Task(ORVEL_TASK_MEASURE_SETPOINT);
    if (!Passes(host, 2, 10000) || dev.connected == 0) return LinkLost();
    // The block is read back after two passes: a set-point that no longer equals the wanted one
    // was changed since, and both values are printed.
    if (dev.setpoint != wanted) {
        std::printf("set-point %s kPa (%s kPa is outside the calibrator's range), regulating\n",
                    Number(dev.setpoint, 3).c_str(), Number(wanted, 3).c_str());
    } else {
        std::printf("set-point %s kPa, regulating\n", Number(dev.setpoint, 3).c_str());
    }
    return kExitOk;
}

// An Orvel is vented through its valves and confirmed by a switches message and the valve's state;
// a Brask through its controller mode, confirmed by two more passes. "venting" tells that the
// valve or mode was set, not that the pressure is gone.
int RunVent(Host& host, const Options& options) {
    orvel::TDev& dev = host.Dev();
    if (IsOrvel(options)) {
        const uint64_t before = host.Messages(ORVEL_MSG_SWITCHES);
        OrvelValves(dev, 0, 1);
        host.Task(ORVEL_TASK_CONTROL);
        if (!host.PumpUntil([&] { return host.Messages(ORVEL_MSG_SWITCHES) > before; }, 10000))
            return LinkLost();
        if (dev.ventValve == 0) {
            std::fprintf(stderr, "orvelctl: the calibrator did not open its vent valve\n");
            return kExitFailed;
        }
    } else {
        dev.controllerMode = ORVEL_CONTROLLER_VENT;
        host.Task(ORVEL_TASK_CONTROL);
        if (!Passes(host, 2, 10000) || dev.connected == 0) return LinkLost();
    }
    std::printf("venting\n");
    return kExitOk;
}

// Prints what the block already holds and starts no task of its own. Lines that have a meaning for
// one family only are left out for the other.
int RunSettings(Host& host, const Options& options) {
    orvel::TDev& dev = host.Dev();
    const bool orvel = IsOrvel(options);
    std::printf("family: %s\n", orvel ? "Orvel" : "Brask");
    std::printf("type code: %d\n", dev.deviceType);
    std::printf("port: COM%d\n", dev.foundComPort);
    std::printf("serial number: %s\n", Utf8(dev.serialNumber).c_str());
    std::printf("production date: %s\n", Utf8(dev.productionDate).c_str());
    std::printf("range: %s .. %s kPa\n", Number(dev.lowerLimit, 3).c_str(),
                Number(dev.upperLimit, 3).c_str());
    // The version is one number with the last two digits as the minor part: 105 is printed as
    // 1.05, which is why the remainder is padded to two digits.
    std::printf("firmware: %d.%02d\n", dev.firmwareVersion / 100, dev.firmwareVersion % 100);
    if (orvel) {
        std::printf(
            "model: %s\n",
            host::RecordTextToUtf8(dev.model.modelText, sizeof dev.model.modelText).c_str());
        std::printf("accuracy class index: %d, %d\n", dev.accuracyClass1, dev.accuracyClass2);
        std::printf("pressure source: %d\n", dev.pressureSource);
        std::printf("sub-range: %d\n", dev.subRange);
    } else {
        std::printf("model code: %d\n", dev.model.brask.modelCode);
    }
    // The lookup's null is printed as "unknown", so an index without an entry does not stop the
    // rest of the list.
    const host::PressureType* type = host::PressureTypeAt(dev.pressureType);
    std::printf("pressure type: %s\n", type ? type->latinName : "unknown");
    const host::PressureUnit* unit = host::PressureUnitAt(dev.unitIndex);
    std::printf("display unit: %s\n", unit ? unit->latinName : "unknown");
    std::printf("decimals: %d\n", dev.decimals);
    std::printf("averaging: %d\n", dev.averaging);
    std::printf("readiness corridor 1: %s %%\n", Number(dev.readinessCorridor1, 4).c_str());
    if (!orvel) {
        std::printf("readiness corridor 2: %s %%\n", Number(dev.readinessCorridor2, 4).c_str());
        std::printf("automatic range: %d\n", dev.autoRange);
        std::printf("controller mode: %d\n", dev.storedControllerMode);
        std::printf("stored set-point: %s kPa\n", Number(dev.storedSetpoint, 3).c_str());
    }
    std::printf("channel module: %s\n", dev.moduleFitted != 0 ? "fitted" : "absent");
    return kExitOk;
}

namespace {

// Fills the job, the devices under test and the points as the workstation's
// verification view does before a run.
bool PrepareRun(Host& host, const Options& options, std::string* error) {
    orvel::TDev& dev = host.Dev();
    // A copy, because the channels found by their signal are added to it while the options stay as
    // given. The numbers in it are 1 to 4; the block's arrays count from 0.
    std::vector<int> channels = options.channels;
    if (channels.empty()) {
        // Every channel that carries a signal.
        Passes(host, 2, 10000);
        for (int c = 0; c < 4; ++c) {
            if (ChannelCarriesSignal(dev, c)) channels.push_back(c + 1);
        }
        if (channels.empty()) {
            *error = "no channel carries a signal; name them with --channels";
            return false;
        }
    }
    const float low = options.rangeGiven ? static_cast<float>(options.rangeLow) : dev.lowerLimit;
    const float high = options.rangeGiven ? static_cast<float>(options.rangeHigh) : dev.upperLimit;
    // The run is given in kPa.
    const host::PressureUnit& kpa = *host::PressureUnitAt(host::kUnitKpa);
    // Goes over all four channels, not just the chosen ones: each entry is zeroed first, so that a
    // channel left out ends up disabled and without data from before.
    for (int c = 0; c < 4; ++c) {
        orvel::TDeviceUnderTest& dut = dev.dut[c];
        std::memset(&dut, 0, sizeof dut);
        // The list's size stands for "not found". The position also picks the serial number, so
        // serials belong to channels in the order given: channels 3,1 with serials A,B give A to
        // channel 3 and B to channel 1.
        size_t position = channels.size();
        for (size_t i = 0; i < channels.size(); ++i)
            if (channels[i] == c + 1) position = i;
        if (position == channels.size()) continue;
        dut.enabled = 1;
        std::snprintf(dut.name, sizeof dut.name, "CH%d", c + 1);
        // With fewer serials than channels the remaining serials stay empty, as the zeroing left
        // them.
        if (position < options.serials.size())
            host::Utf8ToRecordText(options.serials[position].c_str(), dut.serial,
                                   sizeof dut.serial);
        dut.allowedError = static_cast<float>(options.allowedError);
        dut.lowerLimit = dut.lowerLimitKpa = low;
        dut.upperLimit = dut.upperLimitKpa = high;
        host::Utf8ToRecordText(kpa.name, dut.unit, sizeof dut.unit);
        dut.outputLow = static_cast<float>(options.outputLow);
        dut.outputHigh = static_cast<float>(options.outputHigh);
        dut.kpaFactor = kpa.kpaFactor;
        dut.signalType = ORVEL_SIGNAL_20_4_MA;
    }
    dev.readyTime = options.readyTime;
    dev.readyCorridor = static_cast<float>(options.readyCorridor);
    dev.analysisFactor = 0.7f;
    dev.strictMode = options.strict ? 1 : 0;
    dev.dialGaugeMode = 0;
    dev.runMode = ORVEL_RUN_VERIFICATION;
    dev.rangeBase = low;
    dev.rangeSpan = high - low;
    dev.sensorUpperLimit = dev.upperLimit;
    dev.pointCount = static_cast<int32_t>(options.points.size());
    for (size_t k = 0; k < options.points.size(); ++k) {
        dev.points[k].percent = static_cast<float>(options.points[k]);
        dev.points[k].dwell = 0;
    }
    host::ApplyReadinessSettings(dev);
    return true;
}

// Prints every row the run recorded (a run that stopped early included);
// true when every value printed is within its channel's tolerance. The
// devices under test are in kPa, so one pressure column serves.
bool PrintResults(const orvel::TDev& dev) {
    std::printf(
        "point,percent,reference_kPa,channel,electrical,ideal_electrical,pressure_kPa,"
        "reduced_error_pct,uncertainty_kPa,within_tolerance\n");
    bool allWithin = true;
    const int rows = dev.pointCount < orvel::kMaxPoints ? dev.pointCount : orvel::kMaxPoints;
    for (int k = 0; k < rows; ++k) {
        const orvel::ResultRow& row = dev.results[k];
        if (row.used == 0) continue;
        for (int c = 0; c < 4; ++c) {
            const orvel::TDeviceUnderTest& dut = dev.dut[c];
            if (dut.enabled == 0) continue;
            const orvel::TResultChannel& r = row.channels[c];
            // The limit itself passes: with 0.25 allowed, -0.25 is within and 0.3 is not. A NaN
            // error makes the comparison false and counts as out of tolerance.
            const bool within = std::fabs(r.reducedError) <= dut.allowedError;
            // Starts as true and stays so when no row was recorded; RunVerify therefore checks
            // RecordedRows before it trusts this answer.
            allWithin = allWithin && within;
            std::printf("%d,%s,%s,%d,%s,%s,%s,%s,%s,%s\n", k + 1,
                        Number(dev.points[k].percent, 2).c_str(),
                        Number(row.referencePressure, 4).c_str(), c + 1,
                        Number(r.electrical, 4).c_str(), Number(r.idealElectrical, 4).c_str(),
                        Number(r.pressureKpa, 4).c_str(), Number(r.reducedError, 4).c_str(),
                        Number(r.uncertainty, 5).c_str(), within ? "yes" : "no");
        }
    }
    return allWithin;
}

int RecordedRows(const orvel::TDev& dev) {
    const int rows = dev.pointCount < orvel::kMaxPoints ? dev.pointCount : orvel::kMaxPoints;
    int used = 0;
    for (int k = 0; k < rows; ++k) used += dev.results[k].used != 0 ? 1 : 0;
    return used;
}

// The pressure of point k, as the run will set it.
float PointPressure(const orvel::TDev& dev, int k) {
    // For a range of -100 to 300 kPa the base is -100 and the span 400, so a point at 50 percent
    // is 200 - 100 = 100 kPa.
    return dev.points[k].percent / 100.0f * dev.rangeSpan + dev.rangeBase;
}

}  // namespace

// The protocol after a completed run, when the tool was built with the
// workstation's report code.
static int WriteRunProtocol(const archive::RunRecord* run, const Options& options,
                            std::string* writtenPath) {
#if defined(ORVELCTL_WITH_PROTOCOL)
    // The run is dereferenced here, so the caller must pass one that is not null.
    return WriteProtocol(*run, options.protocolTemplate, writtenPath);
#else
    (void)run;
    (void)options;
    (void)writtenPath;
    std::fprintf(stderr, "orvelctl: built without the protocol (no workstation)\n");
    return kExitFailed;
#endif
}

int CheckVerifyFiles(const Options& options) {
#if defined(ORVELCTL_WITH_PROTOCOL)
    return CheckProtocolFiles(options.protocolTemplate, options.projectFile);
#else
    (void)options;
    return kExitOk;
#endif
}

// Runs one verification and prints its table even when it stopped early. A completed run without a
// recorded row ends there; any other is copied and archived, and a completed one can also get its
// protocol.
int RunVerify(Host& host, const Options& options) {
    orvel::TDev& dev = host.Dev();
    std::string error;
    if (!PrepareRun(host, options, &error)) {
        std::fprintf(stderr, "orvelctl: %s\n", error.c_str());
        return kExitUsage;
    }
    const bool orvel = IsOrvel(options);
    if (orvel) OpenInputValve(host);
    // The host re-applies its readiness settings after every settings read.
    host.onMessage = [&](int kind, int detail, intptr_t) {
        if (kind == ORVEL_MSG_SETTINGS_READ) host::ApplyReadinessSettings(dev);
        // Prints a notice only for the range of codes about the run's set-up, and only while
        // errorCode still holds the code the message carries.
        if (kind == ORVEL_MSG_CHANGE && detail >= ORVEL_ERROR_NO_DEVICES &&
            detail <= ORVEL_ERROR_RANGES_UNDEFINED && dev.errorCode == detail)
            PrintErrorNotice(dev);
    };
    int32_t shown = -1;
    // NaN differs from every number, so the first set-point is passed to the simulator whatever
    // its value.
    float followed = NAN;
    auto progress = [&] {
        // An Orvel has no controller to follow the set-point, and in a simulation nobody turns a
        // pump by hand, so the simulator is told each new pressure instead.
        if (orvel && host.Simulator() != nullptr && dev.setpoint != followed) {
            followed = dev.setpoint;
            host.Simulator()->FollowSetpoint(followed);
        }
        // Starting from -1 announces the first point too. The second test keeps an index that has
        // moved past the last point from being announced or used to read the points.
        if (dev.pointIndex != shown && dev.pointIndex < dev.pointCount) {
            shown = dev.pointIndex;
            std::fprintf(
                stderr, "point %d/%d: %s kPa%s\n", shown + 1, dev.pointCount,
                Number(PointPressure(dev, shown), 3).c_str(),
                orvel && host.Simulator() == nullptr ? " (set this pressure by hand)" : "");
        }
        // Compared with 0 and not with a count taken before the task, which relies on the host
        // having seen no earlier verification end.
        return host.Notices(ORVEL_NOTICE_VERIFY_DONE) > 0 || dev.connected == 0;
    };
    host.Task(ORVEL_TASK_VERIFY);
    // Allows the ready time plus two minutes for each point: a ready time of 30 gives 150000 ms,
    // and five such points 750000 ms for the whole run.
    const uint32_t perPoint = static_cast<uint32_t>(options.readyTime) * 1000u + 120000u;
    const uint32_t limit = perPoint * static_cast<uint32_t>(options.points.size());
    host.PumpUntil(progress, limit);
    host.onMessage = nullptr;
    const bool done = host.Notices(ORVEL_NOTICE_VERIFY_DONE) > 0;
    const bool allWithin = PrintResults(dev);
    if (done && RecordedRows(dev) == 0) {
        // The library refused the run (a range beyond the calibrator's, say)
        // and ended it at once: nothing was verified, so there is no result
        // to keep or to print a protocol of.
        std::fprintf(stderr,
                     "orvelctl: the verification measured nothing (no point was recorded); "
                     "it is not archived and has no protocol\n");
        return kExitNothingMeasured;
    }
    // One copy of the run: the archive stores it, the protocol shows it.
    const std::shared_ptr<archive::RunRecord> run = CopyRun(dev, options, !done);
    // A run the user chose not to archive counts as archived, so that the choice does not turn
    // into a failure below. Stopped runs are stored as well.
    const bool archived = options.noArchive || ArchiveRun(run.get(), options);
    if (done && !options.protocolTemplate.empty()) {
        std::string protocol;
        const int written = WriteRunProtocol(run.get(), options, &protocol);
        // A protocol that could not be written decides the exit code, ahead of the tolerance and
        // of a failed archive.
        if (written != kExitOk) return written;
        // The protocol's path goes with the run it belongs to.
        if (!options.noArchive && run && !ArchiveProtocolPath(options, run.get(), protocol))
            return kExitFailed;
    }
    // A failed archive outranks the tolerance: kExitOutOfTolerance is returned only for a run that
    // was kept or was not meant to be.
    if (done) return !archived ? kExitFailed : allWithin ? kExitOk : kExitOutOfTolerance;
    if (dev.connected == 0) return LinkLost();
    std::fprintf(stderr, "orvelctl: the verification did not complete (%d of %d points)\n",
                 dev.pointIndex, dev.pointCount);
    return kExitFailed;
}

}  // namespace orvelctl
