#include "tools/orvelctl/hart_task.h"

#include <cstdio>

#include "tools/orvelctl/text_format.h"

namespace orvelctl {

namespace {

constexpr int kMsgChange = 0;
constexpr uint32_t kTaskMeasure = 4;
constexpr uint32_t kTaskHartSearch = 10;
// The library's errors: 2 carries a device's response text, 3..6 end a HART
// task; 1 is only the "request sent" mark of the HART layer.
constexpr int kErrorDevice = 2;
constexpr int kErrorLast = 15;

}  // namespace

HartOutcome RunHartTask(Host& host, uint32_t code, int32_t* arg, uint32_t limit_ms,
                        const HartTaskWatch& watch) {
    orvel::TDev& dev = host.Dev();
    HartOutcome outcome;
    std::string shownProgress;
    // The error fields stay set until the next request clears them, so one
    // error is reported once however many refresh messages follow it.
    std::string lastError;
    host.onMessage = [&](int kind, int detail, intptr_t) {
        if (kind == kMsgChange) {
            const int error = dev.errorCode;
            if (error >= kErrorDevice && error <= kErrorLast &&
                (detail == error || (error == kErrorDevice && detail == 0))) {
                const std::string text = Utf8(dev.errorText);
                const std::string key = std::to_string(error) + text;
                if (key != lastError) {
                    lastError = key;
                    if (error == kErrorDevice) {
                        outcome.deviceErrors += 1;
                        std::fprintf(stderr, "orvelctl: %s: the device answered: %s\n",
                                     Utf8(dev.channelText).c_str(), text.c_str());
                    } else {
                        outcome.failure = error;
                        outcome.failureText = text;
                        outcome.failedChannels.push_back(dev.hartChannel);
                        std::fprintf(stderr, "orvelctl: library error %d: %s\n", error,
                                     text.c_str());
                    }
                }
            } else if (error < kErrorDevice) {
                lastError.clear();
            }
        }
        if (watch.progress && static_cast<uint32_t>(dev.taskCode) == code) {
            const std::string channel = Utf8(dev.channelText);
            const std::string state = Utf8(dev.stateText);
            std::string line = channel;
            if (!state.empty()) {
                line += (line.empty() ? "" : ": ") + state;
            } else if (code == kTaskHartSearch && dev.hartChannel >= 0) {
                line += ": address " + std::to_string(dev.probeAddress);
            }
            if (!line.empty() && line != shownProgress) {
                shownProgress = line;
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        }
        if (watch.onMessage) watch.onMessage(kind);
    };
    if (arg != nullptr) {
        host.Task(code, arg);
    } else {
        host.Task(code);
    }
    outcome.ended = host.PumpUntil(
        [&] {
            if (watch.eachSlice) watch.eachSlice();
            return static_cast<uint32_t>(dev.taskCode) != code || dev.connected == 0;
        },
        limit_ms);
    outcome.lost = dev.connected == 0;
    if (!outcome.ended && !Host::Interrupted()) host.Task(kTaskMeasure);
    host.onMessage = nullptr;
    return outcome;
}

}  // namespace orvelctl
