#include "tools/orvelctl/hart_task.h"

#include <cstdio>

#include "tools/orvelctl/library_texts.h"
#include "tools/orvelctl/text_format.h"

namespace orvelctl {

// Of the library's errors, ORVEL_ERROR_HART_DEVICE_REFUSED carries a device's
// response text, 3..6 end a HART task; 1 is only the "request sent" mark of
// the HART layer.
HartOutcome RunHartTask(Host& host, OrvelTask code, int32_t* arg, uint32_t limit_ms,
                        const HartTaskWatch& watch) {
    orvel::TDev& dev = host.Dev();
    HartOutcome outcome;
    std::string shownProgress;
    // The error fields stay set until the next request clears them, so one
    // error is reported once however many refresh messages follow it.
    std::string lastError;
    host.onMessage = [&](int kind, int detail, intptr_t) {
        if (kind == ORVEL_MSG_CHANGE) {
            const int error = dev.errorCode;
            if (error >= ORVEL_ERROR_HART_DEVICE_REFUSED && error <= ORVEL_ERROR_LAST &&
                (detail == error ||
                 (error == ORVEL_ERROR_HART_DEVICE_REFUSED && detail == ORVEL_NOTICE_NONE))) {
                const std::string text = Utf8(dev.errorText);
                const std::string key = std::to_string(error) + text;
                if (key != lastError) {
                    lastError = key;
                    if (error == ORVEL_ERROR_HART_DEVICE_REFUSED) {
                        // The device's own response text is data: as it came.
                        outcome.deviceErrors += 1;
                        std::fprintf(stderr, "orvelctl: %s: the device answered: %s\n",
                                     EnglishStateText(Utf8(dev.channelText)).c_str(), text.c_str());
                    } else {
                        outcome.failure = error;
                        outcome.failureText = text;
                        outcome.failedChannels.push_back(dev.hartChannel);
                        std::fprintf(stderr, "orvelctl: library error %d: %s\n", error,
                                     EnglishErrorText(error).c_str());
                    }
                }
            } else if (error < ORVEL_ERROR_HART_DEVICE_REFUSED) {
                lastError.clear();
            }
        }
        if (watch.progress && static_cast<uint32_t>(dev.taskCode) == code) {
            const std::string channel = EnglishStateText(Utf8(dev.channelText));
            const std::string state = EnglishStateText(Utf8(dev.stateText));
            std::string line = channel;
            if (!state.empty()) {
                line += (line.empty() ? "" : ": ") + state;
            } else if (code == ORVEL_TASK_HART_SEARCH && dev.hartChannel >= 0 &&
                       dev.hartChannel < 4) {
                // Once the channel's device is read, the search is not
                // probing its address any more.
                line += dev.hart[dev.hartChannel].present != 0
                            ? ": device read"
                            : ": address " + std::to_string(dev.probeAddress);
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
    if (!outcome.ended && !Host::Interrupted()) host.Task(ORVEL_TASK_MEASURE);
    host.onMessage = nullptr;
    return outcome;
}

}  // namespace orvelctl
