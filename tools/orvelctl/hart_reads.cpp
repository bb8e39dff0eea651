#include "tools/orvelctl/hart_reads.h"

#include <algorithm>
#include <cstring>

namespace orvelctl {

namespace {

constexpr uint8_t kLongAddressBit = 0x80;
constexpr int kInformationCommands[] = {0, 7, 13, 14, 15};

uint32_t BigEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// The field holds exactly the float the reply carries (most significant
// byte first).
bool SameFloat(float field, const uint8_t* bytes) {
    uint32_t bits = 0;
    std::memcpy(&bits, &field, sizeof bits);
    return bits == BigEndian(bytes, 4);
}

// A reply that fails its checksum stays in the reply area too, and one cut
// short leaves its data bytes cleared; in neither case do the data reach the
// fields. So a reply was decoded when it carries data and the fields it fills
// hold them. Commands whose fields are not printed count as decoded once
// parsed.
bool Decoded(const orvel::THartDev& b) {
    const uint8_t* d = b.replyData;
    const int n = b.replyDataCount;
    const int kept = n < static_cast<int>(sizeof b.replyData) ? n : sizeof b.replyData;
    // Polling address 0 with its loop current off is a real answer of zeros.
    if (b.lastCommand != 7 && std::all_of(d, d + kept, [](uint8_t v) { return v == 0; }))
        return false;
    switch (b.lastCommand) {
        case 1:
            return n >= 5 && b.variables[0].unitCode == d[0] &&
                   SameFloat(b.variables[0].value, d + 1);
        case 2:
        case 3:
            return n >= 4 && SameFloat(b.loopCurrent, d);
        case 7:
            return n >= 2 && b.pollingAddress == d[0] && b.loopCurrentMode == d[1];
        case 13:  // packed tag and descriptor, then day, month, year - 1900
            return n >= 21 && b.day == d[18] && b.month == d[19] && b.year == d[20] + 1900;
        case 14:
            return n >= 4 && b.sensorSerial == BigEndian(d, 3) && b.sensorLimitsUnit == d[3];
        case 15:
            return n >= 7 && b.rangeUnits == d[2] && SameFloat(b.upperRangeValue, d + 3);
        default:
            return true;
    }
}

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
        if (Decoded(block)) read_[channel].set(block.lastCommand);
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
