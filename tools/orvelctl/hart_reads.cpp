#include "tools/orvelctl/hart_reads.h"

namespace orvelctl {

namespace {

constexpr uint8_t kLongAddressBit = 0x80;
constexpr int kInformationCommands[] = {0, 7, 13, 14, 15};

bool IsChannel(int channel) {
    return channel >= 0 && channel < 4;
}

}  // namespace

void HartReadLog::Observe(const orvel::TDev& dev) {
    // Each block keeps the last reply parsed into it until its next one, so
    // every block can be looked at, whichever channel the task is on.
    for (size_t channel = 0; channel < read_.size(); ++channel) {
        const orvel::THartDev& block = dev.hart[channel];
        // The search's probes answer in short form; only a reply to a request
        // addressed by the device's long address proves that the address works.
        if ((block.lastDelimiter & kLongAddressBit) == 0 || block.responseCode != 0) continue;
        read_[channel].set(block.lastCommand);
    }
}

bool HartReadLog::Read(int channel, int command) const {
    return IsChannel(channel) && command >= 0 && command < 256 &&
           read_[static_cast<size_t>(channel)].test(static_cast<size_t>(command));
}

std::vector<int> HartReadLog::MissingInformation(int channel) const {
    std::vector<int> missing;
    for (int command : kInformationCommands) {
        if (!Read(channel, command)) missing.push_back(command);
    }
    return missing;
}

}  // namespace orvelctl
