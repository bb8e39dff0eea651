// The HART commands. Each process starts with empty device blocks, so every
// command first runs the search (task 10) and then works on what it found,
// starting each task through SetTask as the workstation's HART views do.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "orvel/orvel_api.h"
#include "tools/orvelctl/commands.h"
#include "tools/orvelctl/hart_reads.h"
#include "tools/orvelctl/hart_task.h"
#include "tools/orvelctl/text_format.h"

namespace orvelctl {

namespace {

// Library time: a channel without a device costs about 65 s of probing.
constexpr uint32_t kSearchLimitMs = 4u * 70000u + 30000u;
// Two minutes, for the parameter write and the zero trim, which each work on a single device.
constexpr uint32_t kTaskLimitMs = 120000u;
// Five minutes, for the tasks that can cover several channels: current check, current trim and
// leaving the fixed current. The sensor trim builds its own limit from this one.
constexpr uint32_t kCurrentTaskLimitMs = 300000u;

// By output type (OrvelHartOutput).
const char* const kOutputTypes[ORVEL_HART_OUTPUT_COUNT] = {"0-5 mA", "4-20 mA", "5-0 mA",
                                                           "20-4 mA"};
// Printed beside the measured values by index, so the order must stay that of the record's arrays.
const float kCheckPoints[3] = {4.0f, 12.0f, 20.0f};

// A code outside the table is printed as a number, such as "code 9", and never used as an index.
std::string OutputType(int code) {
    if (code >= 0 && code < ORVEL_HART_OUTPUT_COUNT) return kOutputTypes[code];
    return "code " + std::to_string(code);
}

// The unit's text comes from the primary variable; when it is empty, the range's own unit code is
// printed instead, such as "code 12".
std::string RangeUnit(const orvel::THartDev& block) {
    const std::string text = Utf8(block.variables[0].unitText);
    return text.empty() ? "code " + std::to_string(block.rangeUnits) : text;
}

// Prints the cause and returns kExitFailed for the caller to pass on. A lost link is tested first,
// because it also explains a task that did not end. A task that ended with a failure code gets no
// message here.
int Failed(const HartOutcome& outcome, const char* what) {
    if (outcome.lost) {
        std::fprintf(stderr, "orvelctl: the calibrator stopped answering\n");
    } else if (!outcome.ended) {
        std::fprintf(stderr, "orvelctl: the %s did not complete in time\n", what);
    } else if (outcome.failure == 0) {
        std::fprintf(stderr, "orvelctl: the %s failed\n", what);
    }
    return kExitFailed;
}

// A watch that keeps `reads` up to date while a task runs.
HartTaskWatch Watching(Host& host, HartReadLog& reads) {
    // The handlers hold references to the host and the log, so both must live until the task has
    // ended. The block is looked at on messages as well as on each slice, so that replies arriving
    // between two slices are noted too.
    HartTaskWatch watch;
    watch.onMessage = [&host, &reads](int) { reads.Observe(host.Dev()); };
    watch.eachSlice = [&host, &reads] { reads.Observe(host.Dev()); };
    return watch;
}

// A value of the block, or an empty field when the reply that carries it
// was never read.
std::string IfRead(bool read, const std::string& text) {
    // The caller has built the text by now, even from fields that were never filled; it is dropped
    // here, so that a leftover 0 is not shown as the device's value.
    return read ? text : std::string();
}

// Says which found devices did not answer their information read; true when
// every device in `channels` did.
bool InformationComplete(const orvel::TDev& dev, const HartReadLog& reads,
                         const std::vector<int>& channels) {
    // Goes on after the first incomplete device, so that one call names them all. The channels are
    // indexes from 0, and an empty list counts as complete.
    bool complete = true;
    for (int c : channels) {
        if (dev.hart[c].present == 0) continue;
        const std::vector<int> missing = reads.MissingInformation(c);
        if (missing.empty()) continue;
        complete = false;
        std::string list;
        // Joins the command numbers with commas: 13 and 15 missing give "13, 15".
        for (int command : missing) list += (list.empty() ? "" : ", ") + std::to_string(command);
        std::fprintf(stderr,
                     "orvelctl: channel %d: the device answered its polling address but not "
                     "command(s) %s of the information read\n",
                     c + 1, list.c_str());
    }
    return complete;
}

// Runs the search; kExitOk when it went through every channel.
int Search(Host& host, bool progress, HartReadLog& reads) {
    // With progress shown during the search this line is not needed; without it, the line explains
    // a wait that can last minutes.
    if (!progress) std::fprintf(stderr, "searching for HART devices\n");
    const uint64_t before = host.Messages(ORVEL_MSG_HART_SEARCH_DONE);
    HartTaskWatch watch = Watching(host, reads);
    watch.progress = progress;
    const HartOutcome outcome =
        RunHartTask(host, ORVEL_TASK_HART_SEARCH, nullptr, kSearchLimitMs, watch);
    // An ended task is not enough: the message that the search is done must also have come since
    // the count above was taken, or the device blocks may be only partly filled.
    if (outcome.ended && !outcome.lost && host.Messages(ORVEL_MSG_HART_SEARCH_DONE) > before)
        return kExitOk;
    return Failed(outcome, "HART search");
}

bool HasDevice(const orvel::TDev& dev, int channel) {
    return dev.hart[channel].present != 0;
}

// Takes the index from 0 and prints the number from 1 that the user knows.
int NoDevice(int channel) {
    std::fprintf(stderr, "orvelctl: no HART device on channel %d\n", channel + 1);
    return kExitFailed;
}

// Searches, then checks that every named channel (1..4) has a device. With
// no channel named, every channel with a device is taken.
int SearchChannels(Host& host, std::vector<int> named, std::vector<int>* channels,
                   HartReadLog& reads) {
    // Turns channel numbers (from 1) into indexes (from 0), which the other functions here work
    // with. The order given is kept, so 3,1 becomes 2,0.
    const int searched = Search(host, false, reads);
    if (searched != kExitOk) return searched;
    const orvel::TDev& dev = host.Dev();
    channels->clear();
    // Without names a channel lacking a device is skipped, and only finding none at all is a
    // failure. With names, the first one lacking a device ends the command.
    if (named.empty()) {
        for (int c = 0; c < 4; ++c) {
            if (HasDevice(dev, c)) channels->push_back(c);
        }
        if (channels->empty()) {
            std::fprintf(stderr, "orvelctl: no HART device found\n");
            return kExitFailed;
        }
        return kExitOk;
    }
    for (int n : named) {
        if (!HasDevice(dev, n - 1)) return NoDevice(n - 1);
        channels->push_back(n - 1);
    }
    return kExitOk;
}

// SearchChannels for a command that acts on the devices: a device whose
// information read failed would be addressed with what was never read
// (a range of 0 .. 0 written back, for one), so it ends the command.
int SearchUsableChannels(Host& host, std::vector<int> named, std::vector<int>* channels,
                         HartReadLog& reads) {
    const int searched = SearchChannels(host, std::move(named), channels, reads);
    if (searched != kExitOk) return searched;
    // Checks just the chosen channels, so a device elsewhere with an incomplete read does not stop
    // the command.
    return InformationComplete(host.Dev(), reads, *channels) ? kExitOk : kExitFailed;
}

// Every field of the block; a field whose reply was never read is empty.
void PrintBlock(const orvel::THartDev& b, int channel, const HartReadLog& reads) {
    // Each field is tied to the HART command whose reply carries it, and the flags below group
    // them: 13 for tag, descriptor and date, 14 for the sensor, 15 for range, damping and transfer
    // function.
    auto read = [&](int command) { return reads.Read(channel, command); };
    const bool loop = read(7), tag = read(13), sensor = read(14), output = read(15);
    // Two commands can supply these values: the primary variable comes with 1 or 3, the loop
    // current with 2 or 3, and one of the two is enough.
    const bool pv = read(1) || read(3), current = read(2) || read(3);
    std::printf("channel: %d\n", channel + 1);
    std::printf("polling address: %s\n", IfRead(loop, std::to_string(b.pollingAddress)).c_str());
    std::printf("model: %s\n", Utf8Field(b.modelName, sizeof b.modelName).c_str());
    std::printf("maker: %s\n", Utf8Field(b.makerName, sizeof b.makerName).c_str());
    std::printf("device type code: 0x%04X\n", b.deviceTypeCode);
    std::printf("device id: %u\n", b.deviceId);
    std::printf("long address: %02X %02X %02X %02X %02X\n", b.longAddress[0], b.longAddress[1],
                b.longAddress[2], b.longAddress[3], b.longAddress[4]);
    std::printf("revisions: universal %d, device %d, software %d, hardware %d\n",
                b.universalRevision, b.deviceRevision, b.softwareRevision, b.hardwareRevision);
    std::printf("tag: %s\n", IfRead(tag, Utf8Field(b.tag, sizeof b.tag)).c_str());
    std::printf("descriptor: %s\n",
                IfRead(tag, Utf8Field(b.descriptor, sizeof b.descriptor)).c_str());
    std::printf("message: %s\n", Utf8Field(b.message, sizeof b.message).c_str());
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", b.year, b.month, b.day);
    std::printf("date: %s\n", IfRead(tag, date).c_str());
    if (output) {
        std::printf("range: %s .. %s %s\n", Number(b.lowerRangeValue, 4).c_str(),
                    Number(b.upperRangeValue, 4).c_str(), RangeUnit(b).c_str());
    } else {
        // The label is printed even without a value, so that the list has the same lines for every
        // device and a script can rely on them.
        std::printf("range: \n");
    }
    std::printf("units code: %s\n", IfRead(output, std::to_string(b.rangeUnits)).c_str());
    std::printf("damping: %s\n", IfRead(output, Number(b.damping, 3) + " s").c_str());
    // The code is printed with its meaning, such as "1 (square root)"; codes above 1 are all
    // called "other", and the number tells them apart.
    const char* transfer = b.transferFunction == 0   ? "linear"
                           : b.transferFunction == 1 ? "square root"
                                                     : "other";
    std::printf("transfer function: %s\n",
                IfRead(output, std::to_string(b.transferFunction) + " (" + transfer + ")").c_str());
    std::printf("output: %s\n", OutputType(b.outputType).c_str());
    std::printf("loop current mode: %s\n", IfRead(loop, std::to_string(b.loopCurrentMode)).c_str());
    std::printf("alarm selection: %s\n", IfRead(output, std::to_string(b.alarmSelection)).c_str());
    std::printf("write protect: %s\n", IfRead(output, std::to_string(b.writeProtect)).c_str());
    std::printf("sensor serial: %s\n", IfRead(sensor, std::to_string(b.sensorSerial)).c_str());
    if (sensor) {
        std::printf("sensor limits: %s .. %s (units code %d), minimum span %s\n",
                    Number(b.lowerSensorLimit, 4).c_str(), Number(b.upperSensorLimit, 4).c_str(),
                    b.sensorLimitsUnit, Number(b.minimumSpan, 4).c_str());
    } else {
        std::printf("sensor limits: \n");
    }
    std::printf(
        "primary variable: %s\n",
        IfRead(pv, Number(b.variables[0].value, 4) + " " + Utf8(b.variables[0].unitText)).c_str());
    std::printf("loop current: %s\n", IfRead(current, Number(b.loopCurrent, 4) + " mA").c_str());
}

// Three lines per channel, one for each check point. The current trim prints this table too, since
// both tasks leave their values in the same records.
void PrintCurrentCheck(const orvel::TDev& dev, const std::vector<int>& channels) {
    std::printf("channel,set_mA,measured_mA,deviation_pct\n");
    for (int c : channels) {
        const orvel::THartCurrentCheck& record = dev.currentCheck[c];
        for (int p = 0; p < 3; ++p) {
            std::printf("%d,%s,%s,%s\n", c + 1, Number(kCheckPoints[p], 0).c_str(),
                        Number(record.measured[p], 4).c_str(),
                        Number(record.deviation[p], 4).c_str());
        }
    }
}

// Includes exactly `channels` in the current check and trim.
void IncludeForCurrent(orvel::TDev& dev, const std::vector<int>& channels) {
    // Clears the flag on all four channels before setting the wanted ones, so that none stays
    // included by chance.
    for (int c = 0; c < 4; ++c) {
        dev.currentCheck[c].included = 0;
        for (int wanted : channels) {
            if (wanted == c) dev.currentCheck[c].included = 1;
        }
    }
}

bool Same(float a, float b) {
    // The tolerance grows with the wanted value but has a floor: 0.001 for 100, and 0.00001 for
    // anything up to 1, including 0, where a purely relative one would demand equality. NaN on
    // either side is never the same.
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(b));
}

}  // namespace

// Prints one line per device found. Finding none still returns kExitOk, while a device with an
// incomplete information read is listed and then makes the command fail.
int RunHartSearch(Host& host, const Options&) {
    HartReadLog reads;
    const int searched = Search(host, true, reads);
    if (searched != kExitOk) return searched;
    const orvel::TDev& dev = host.Dev();
    std::printf(
        "# channel\taddress\tmodel\tmaker\tdevice_id\tlower\tupper\tunit\toutput\tinformation\n");
    std::vector<int> found;
    for (int c = 0; c < 4; ++c) {
        const orvel::THartDev& b = dev.hart[c];
        if (b.present == 0) continue;
        found.push_back(c);
        const bool range = reads.Read(c, 15);
        std::printf("%d\t%s\t%s\t%s\t%u\t%s\t%s\t%s\t%s\t%s\n", c + 1,
                    IfRead(reads.Read(c, 7), std::to_string(b.pollingAddress)).c_str(),
                    Utf8Field(b.modelName, sizeof b.modelName).c_str(),
                    Utf8Field(b.makerName, sizeof b.makerName).c_str(), b.deviceId,
                    IfRead(range, Number(b.lowerRangeValue, 4)).c_str(),
                    IfRead(range, Number(b.upperRangeValue, 4)).c_str(),
                    IfRead(range, RangeUnit(b)).c_str(), OutputType(b.outputType).c_str(),
                    reads.MissingInformation(c).empty() ? "complete" : "incomplete");
    }
    // The count goes to stderr, so that stdout holds nothing but the table.
    std::fprintf(stderr, "%zu HART device(s) found\n", found.size());
    return InformationComplete(dev, reads, found) ? kExitOk : kExitFailed;
}

int RunHartShow(Host& host, const Options& options) {
    HartReadLog reads;
    std::vector<int> channels;
    // Uses the search that accepts an incomplete device, unlike the commands that act on one:
    // showing it with empty fields does no harm. The exit code still reports the gap.
    const int searched = SearchChannels(host, {options.hartChannel}, &channels, reads);
    if (searched != kExitOk) return searched;
    PrintBlock(host.Dev().hart[channels[0]], channels[0], reads);
    return InformationComplete(host.Dev(), reads, channels) ? kExitOk : kExitFailed;
}

// Writes the named parameters of one device in a single task, then compares what the device
// reports afterwards with what was asked. Address, units, damping and transfer function count as
// not named when negative, so 0 can be written.
int RunHartWrite(Host& host, const Options& options) {
    std::vector<int> channels;
    HartReadLog reads;
    const int searched = SearchUsableChannels(host, {options.hartChannel}, &channels, reads);
    if (searched != kExitOk) return searched;
    orvel::TDev& dev = host.Dev();
    const int ch = channels[0];
    // A reference into the library's block: its values change when the task reads the device
    // again, which the comparison at the end depends on.
    const orvel::THartDev& block = dev.hart[ch];
    // What is not named stays as the device has it, so the task skips it.
    dev.hartReqAddress =
        static_cast<uint8_t>(options.hartAddress >= 0 ? options.hartAddress : block.pollingAddress);
    dev.hartReqLower =
        options.rangeGiven ? static_cast<float>(options.rangeLow) : block.lowerRangeValue;
    dev.hartReqUpper =
        options.rangeGiven ? static_cast<float>(options.rangeHigh) : block.upperRangeValue;
    dev.hartReqUnits =
        static_cast<uint8_t>(options.hartUnits >= 0 ? options.hartUnits : block.rangeUnits);
    dev.hartReqDamping =
        options.hartDamping >= 0 ? static_cast<float>(options.hartDamping) : block.damping;
    dev.hartReqTransfer = static_cast<uint8_t>(options.hartTransfer >= 0 ? options.hartTransfer
                                                                         : block.transferFunction);
    dev.hartChannel = ch;
    // A separate copy, made before the task, since the block will be overwritten. It is filled
    // from the request fields and not from the options, so it holds the values as narrowed to a
    // byte or a float, just as they are sent.
    const orvel::THartDev wanted = [&] {
        orvel::THartDev w = block;
        w.pollingAddress = dev.hartReqAddress;
        w.lowerRangeValue = dev.hartReqLower;
        w.upperRangeValue = dev.hartReqUpper;
        w.rangeUnits = dev.hartReqUnits;
        w.damping = dev.hartReqDamping;
        w.transferFunction = dev.hartReqTransfer;
        return w;
    }();
    // Counted before the task, so that the notice of an earlier write cannot pass for this one.
    const uint64_t before = host.Notices(ORVEL_NOTICE_HART_PARAMS_WRITTEN);
    const HartOutcome outcome =
        RunHartTask(host, ORVEL_TASK_HART_WRITE_ALL, nullptr, kTaskLimitMs, Watching(host, reads));
    if (!outcome.ended || outcome.lost ||
        host.Notices(ORVEL_NOTICE_HART_PARAMS_WRITTEN) == before) {
        return Failed(outcome, "parameter write");
    }
    // Printed before the comparison, so that the user sees what the device now holds even when it
    // refused something.
    PrintBlock(block, ch, reads);
    // The library re-reads the device after writing; a value the device did
    // not take must not pass for written.
    std::vector<std::string> refused;
    if (block.pollingAddress != wanted.pollingAddress) refused.push_back("address");
    // The two limits are reported as one item, since they are given together as a range.
    if (!Same(block.lowerRangeValue, wanted.lowerRangeValue) ||
        !Same(block.upperRangeValue, wanted.upperRangeValue)) {
        refused.push_back("range");
    }
    if (block.rangeUnits != wanted.rangeUnits) refused.push_back("units");
    if (!Same(block.damping, wanted.damping)) refused.push_back("damping");
    if (block.transferFunction != wanted.transferFunction) refused.push_back("transfer function");
    // A device error counts even when all values match; the message then ends without a list.
    if (!refused.empty() || outcome.deviceErrors > 0) {
        std::string list;
        for (const std::string& name : refused) list += (list.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "orvelctl: the device did not take every value%s%s\n",
                     list.empty() ? "" : ": ", list.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

int RunHartZero(Host& host, const Options& options) {
    std::vector<int> channels;
    HartReadLog reads;
    const int searched = SearchUsableChannels(host, {options.hartChannel}, &channels, reads);
    if (searched != kExitOk) return searched;
    // The task gets the address of this variable, so it has to stay alive until RunHartTask
    // returns.
    int32_t channel = channels[0];
    const uint64_t done = host.Messages(ORVEL_MSG_HART_ZERO_TRIM_DONE);
    const uint64_t failed = host.Notices(ORVEL_NOTICE_HART_ZERO_TRIM_FAILED);
    const HartOutcome outcome =
        RunHartTask(host, ORVEL_TASK_HART_ZERO_TRIM, &channel, kTaskLimitMs, Watching(host, reads));
    // Tested before the general outcome, because this notice says exactly what went wrong and on
    // which channel.
    if (host.Notices(ORVEL_NOTICE_HART_ZERO_TRIM_FAILED) > failed) {
        std::fprintf(stderr, "orvelctl: the zero trim of channel %d failed\n", channel + 1);
        return kExitFailed;
    }
    if (!outcome.ended || outcome.lost || host.Messages(ORVEL_MSG_HART_ZERO_TRIM_DONE) == done)
        return Failed(outcome, "zero trim");
    const orvel::THartVariable& pv = host.Dev().hart[channel].variables[0];
    // The value is shown only if command 1 or 3 was answered; otherwise the line ends after
    // "primary variable".
    const bool pvRead = reads.Read(channel, 1) || reads.Read(channel, 3);
    std::printf("zero trimmed: channel %d, primary variable %s\n", channel + 1,
                IfRead(pvRead, Number(pv.value, 4) + " " + Utf8(pv.unitText)).c_str());
    return kExitOk;
}

namespace {

// The common course of current check and current trim: search, include the channels, run, print.
// Both differ only in the task and in the name used in messages.
int RunCurrentTask(Host& host, const Options& options, OrvelTask code, const char* what) {
    HartReadLog reads;
    std::vector<int> channels;
    const int searched = SearchUsableChannels(host, options.channels, &channels, reads);
    if (searched != kExitOk) return searched;
    orvel::TDev& dev = host.Dev();
    // Done after the search, because with no channel named in the options it is the search that
    // decides which ones take part.
    IncludeForCurrent(dev, channels);
    const HartOutcome outcome =
        RunHartTask(host, code, nullptr, kCurrentTaskLimitMs, HartTaskWatch{});
    // A failure code ends the command before the table, so that values from a task that broke off
    // are not printed as results.
    if (!outcome.ended || outcome.lost || outcome.failure != 0) return Failed(outcome, what);
    PrintCurrentCheck(dev, channels);
    return kExitOk;
}

}  // namespace

int RunHartCurrentCheck(Host& host, const Options& options) {
    return RunCurrentTask(host, options, ORVEL_TASK_HART_CURRENT_CHECK, "current check");
}

int RunHartCurrentTrim(Host& host, const Options& options) {
    return RunCurrentTask(host, options, ORVEL_TASK_HART_CURRENT_TRIM, "current trim");
}

// Trims the lower and upper sensor points of the chosen devices against the calibrator's pressure.
// The task runs through both points by itself; this function sets the limits, drives a simulated
// Orvel and notes the pressure at each point.
int RunHartSensorTrim(Host& host, const Options& options) {
    HartReadLog reads;
    std::vector<int> channels;
    const int searched = SearchUsableChannels(host, options.channels, &channels, reads);
    if (searched != kExitOk) return searched;
    orvel::TDev& dev = host.Dev();
    // All flags are cleared before the chosen ones are set, as IncludeForCurrent does for the
    // current tasks.
    for (int c = 0; c < 4; ++c) dev.sensorTrimIncluded[c] = 0;
    for (int c : channels) dev.sensorTrimIncluded[c] = 1;
    dev.trimPmin = static_cast<float>(options.trimPmin);
    dev.trimPmax = static_cast<float>(options.trimPmax);
    dev.trimCorridor = static_cast<float>(options.trimCorridor);
    dev.trimHoldTime = options.trimHold;
    // On an Orvel the devices see the reference pressure only through the open input valve, so
    // this has to come before the task starts waiting for the pressure to settle.
    if (options.family == ORVEL_FAMILY_ORVEL) OpenInputValve(host);
    // The reference pressure while the trim points are written: the writes
    // run between measurement passes, so it stands still meanwhile.
    float written[3] = {NAN, NAN, NAN};
    float followed = NAN;
    HartTaskWatch watch;
    watch.eachSlice = [&] {
        // Both the simulator and the family are checked, since only a simulated Orvel needs its
        // pressure moved for it. The NaN start value makes the first set-point count as new.
        if (host.Simulator() != nullptr && options.family == ORVEL_FAMILY_ORVEL &&
            dev.setpoint != followed) {
            followed = dev.setpoint;
            host.Simulator()->FollowSetpoint(followed);
        }
        const int point = dev.hartPointIndex;
        // rfind with position 0 is a test for "starts with". The state text, Russian for "sensor
        // trim", tells the writing of a point from the waiting before it; if the library's wording
        // changes, nothing is noted here.
        if ((point == 1 || point == 2) && Utf8(dev.stateText).rfind("Подстройка сенсора", 0) == 0) {
            // Written again on each slice, so the last pressure seen during the point remains. The
            // array has three places so that the point numbers 1 and 2 can be used as indexes
            // directly.
            written[point] = dev.referencePressure;
        }
    };
    const uint64_t before = host.Messages(ORVEL_MSG_HART_SENSOR_TRIM_DONE);
    // Adds four seconds for each unit of hold time to ten minutes for settling and writing: a hold
    // of 30 gives 120000 + 600000 = 720000 ms.
    const uint32_t limit =
        static_cast<uint32_t>(options.trimHold) * 4000u + 2u * kCurrentTaskLimitMs;
    const HartOutcome outcome =
        RunHartTask(host, ORVEL_TASK_HART_SENSOR_TRIM, nullptr, limit, watch);
    if (!outcome.ended || outcome.lost ||
        host.Messages(ORVEL_MSG_HART_SENSOR_TRIM_DONE) == before) {
        // Running out of time here usually means the wait for a stable pressure, so this is said
        // before the general message that Failed adds.
        if (!outcome.lost && !outcome.ended)
            std::fprintf(stderr, "orvelctl: the pressure did not settle\n");
        return Failed(outcome, "sensor trim");
    }
    // The same two pressures appear for each channel, because the devices are trimmed together on
    // one reference.
    for (int c : channels) {
        std::printf("channel %d: lower trim point %s kPa, upper trim point %s kPa\n", c + 1,
                    Number(written[1], 3).c_str(), Number(written[2], 3).c_str());
    }
    // Checked after the printout: the task can reach its end although a device answered a trim
    // point with an error.
    if (outcome.deviceErrors > 0) {
        std::fprintf(stderr, "orvelctl: a device refused a trim point\n");
        return kExitFailed;
    }
    return kExitOk;
}

int RunHartLeaveFixed(Host& host, const Options&) {
    // The command goes to each device by its long address, known only
    // after a search.
    HartReadLog reads;
    const int searched = Search(host, false, reads);
    if (searched != kExitOk) return searched;
    const orvel::TDev& dev = host.Dev();
    // The task also addresses usable channels without a device, which
    // cannot answer; only a found device that stays fixed is a failure.
    const HartOutcome outcome = RunHartTask(host, ORVEL_TASK_HART_LEAVE_FIXED, nullptr,
                                            kCurrentTaskLimitMs, HartTaskWatch{});
    // The failure code is not tested here, unlike in the current check, because a channel without
    // a device can cause one. The list of failed channels is gone through instead.
    if (!outcome.ended || outcome.lost) return Failed(outcome, "return to loop current");
    for (int c : outcome.failedChannels) {
        // The bounds come first, so that a channel number outside the four never reaches the
        // device array.
        if (c >= 0 && c < 4 && HasDevice(dev, c)) {
            std::fprintf(stderr,
                         "orvelctl: the device on channel %d may still be in fixed-current mode\n",
                         c + 1);
            return kExitFailed;
        }
    }
    std::printf("fixed-current mode left on every usable channel\n");
    std::vector<int> found;
    for (int c = 0; c < 4; ++c) {
        if (HasDevice(dev, c)) found.push_back(c);
    }
    // The fixed mode has been left by now; a found device with an incomplete information read
    // still makes the command fail, after the line above was printed.
    return InformationComplete(dev, reads, found) ? kExitOk : kExitFailed;
}

}  // namespace orvelctl
