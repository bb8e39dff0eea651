#include "link/calibrator/statistics.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "orvel/orvel_api.h"
#include "platform/platform.h"

namespace orvel {

namespace {

constexpr float kLargest = 9e30f;

// The ring holds 200 samples; a larger capacity (the host writes a number of
// seconds there, unbounded) is served as 200.
int EffectiveCapacity(const TStat& b) {
    if (b.capacity <= 0) return 0;
    return b.capacity > kStatMaxCapacity ? kStatMaxCapacity : b.capacity;
}

}  // namespace

void StatClear(TStat& block) {
    std::memset(&block, 0, sizeof block);
}

void StatReset(TStat& block) {
    auto* bytes = reinterpret_cast<unsigned char*>(&block);
    std::memset(bytes, 0, offsetof(TStat, center));
    std::memset(bytes + offsetof(TStat, inCorridor), 0,
                sizeof(TStat) - offsetof(TStat, inCorridor));
}

void StatSetup(TStat& block, float steadyLimit, int32_t holdMs) {
    StatClear(block);
    block.steadyLimit = steadyLimit;
    block.holdTime = holdMs;
}

int StatAdd(TStat& b, float v) {
    if (std::isnan(v) || v < -kLargest || v > kLargest) return -1;
    const int capacity = EffectiveCapacity(b);
    if (b.count != 0 || capacity == 0) b.previous = b.last;
    b.last = v;
    if (capacity == 0) return 0;  // an empty window only follows last/previous

    if (b.count < capacity) b.count += 1;
    if (b.count > capacity) b.count = capacity;  // capacity lowered since
    b.position = (b.position >= 0 && b.position < capacity - 1) ? b.position + 1 : 0;
    const uint32_t now = PlatTickCount();
    b.samples[b.position] = {1, v, now};

    if (b.count == 1) {
        b.minimum = v;
        b.maximum = v;
    } else {
        if (v > b.maximum) b.maximum = v;
        if (v < b.minimum) b.minimum = v;
    }

    // The window is the `count` newest samples, walking back from the
    // newest. (Averaging over the slot range 0..count-1 instead would count
    // the never-written slot 0 as a zero until the ring first wraps.)
    double sum = 0.0;
    int held = 0;
    for (int k = 0, slot = b.position; k < b.count; ++k) {
        if (b.samples[slot].valid) {
            sum += static_cast<double>(b.samples[slot].value);
            ++held;
        }
        slot = (slot == 0) ? capacity - 1 : slot - 1;
    }
    b.mean = held > 0 ? static_cast<float>(sum / held) : std::numeric_limits<float>::quiet_NaN();

    double squares = 0.0;
    for (int k = 0, slot = b.position; k < b.count; ++k) {
        if (b.samples[slot].valid) {
            const double d = static_cast<double>(b.samples[slot].value) - b.mean;
            squares += d * d;
        }
        slot = (slot == 0) ? capacity - 1 : slot - 1;
    }
    if (b.count > 1) {
        const double n = b.count;
        b.spread = static_cast<float>(std::sqrt(squares / (n * n - 1.0)));
    }

    const float low = b.center - b.halfWidth;
    const float high = b.center + b.halfWidth;
    const uint8_t inCorridor = (low < b.mean && b.mean < high && low < v && v < high) ? 1 : 0;
    if (inCorridor != b.inCorridor) b.corridorChanged = 1;
    b.inCorridor = inCorridor;

    if (b.count < 2) {
        b.holdUntil = 0;
        b.holdElapsed = 0;
        b.inCorridor = 0;
        b.stable = 0;
        b.steady = 0;
        b.steadySince = 0;
        b.secondsLeft = ORVEL_COUNTDOWN_NOT_STEADY;
        return 0;
    }

    const bool steadyNow =
        std::fabs(b.mean - v) < b.steadyLimit && std::fabs(b.previous - v) < b.steadyLimit;
    const bool steadyBefore = b.steady != 0;
    if (!steadyNow) {
        b.holdUntil = 0;
        b.steadySince = 0;
        b.secondsLeft = ORVEL_COUNTDOWN_NOT_STEADY;
        b.holdElapsed = 0;
    } else if (!steadyBefore) {
        b.steadySince = now;
        b.holdUntil = now + static_cast<uint32_t>(b.holdTime);
        b.secondsLeft = static_cast<int32_t>((b.holdUntil - now) / 1000u);
    } else if (static_cast<int32_t>(now - b.holdUntil) < 0) {
        b.secondsLeft = static_cast<int32_t>((b.holdUntil - now) / 1000u);
    } else {
        b.holdElapsed = 1;
        b.secondsLeft = 0;
    }
    b.steady = steadyNow ? 1 : 0;

    // The sample before the newest, across the ring's wrap too: a rate taken
    // only at positions 2 and up froze whenever the ring was short (a window
    // of 2 never had one, a window of 3 renewed it every third sample).
    const int beforeSlot = b.position > 0 ? b.position - 1 : capacity - 1;
    if (beforeSlot != b.position && b.samples[beforeSlot].valid) {
        const TStatSample& before = b.samples[beforeSlot];
        if (before.tick != now) {
            b.rate =
                static_cast<float>((v - before.value) / ((now - before.tick) / 1000.0000000000001));
        }
    }

    b.stable = (b.inCorridor && b.holdElapsed) ? 1 : 0;
    return 0;
}

void StatResetChannels(TDev& dev) {
    for (TChannel& channel : dev.channels) {
        StatReset(channel.statA);
        StatReset(channel.statB);
        channel.statA.secondsLeft = ORVEL_COUNTDOWN_NOT_STEADY;
    }
}

void StatResetPressureAndChannels(TDev& dev) {
    StatReset(dev.pressureStats);
    StatResetChannels(dev);
}

}  // namespace orvel
