/*
 * Computes a channel's pressure and deviation from its signal, and logs the reference pressure at
 * which relays switched. Both functions work on the record passed in, so signals, reference
 * pressure and relay words must be in place before the call.
 */
#include "link/calibrator/channel_convert.h"

#include <limits>

#include "link/calibrator/statistics.h"

namespace orvel {

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}

void ConvertChannels(TDev& dev) {
    for (int i = 0; i < 4; ++i) {
        TChannel& channel = dev.channels[i];
        const TDeviceUnderTest& dut = dev.dut[i];
        float s = dev.channelSignal[i];
        if (dev.inputMode == kSensorTypeVoltage) s /= 10.0f;
        channel.signal = s;

        const float spanP = dut.upperLimit - dut.lowerLimit;
        const float spanI = dut.outputHigh - dut.outputLow;
        const float k = dut.kpaFactor;
        // The signal is already stored at this point, so a channel without a usable range still
        // shows it.
        if (spanI == 0 || spanP == 0 || k == 0) {
            channel.pressure = kNaN;
            channel.pressureKpa = kNaN;
            channel.deviation = kNaN;
            continue;
        }
        // With 4 to 20 mA and limits 0 to 100, a signal of 12 gives x = 0.5: pressure 50 when
        // linear, 25 when squared.
        const float x = (s - dut.outputLow) / spanI;
        // A square-root output keeps the sign below the lower signal, so a
        // signal under 4 mA reads below the lower limit.
        const float shaped = dut.transferFunction == 1 ? x * (x < 0 ? -x : x) : x;
        channel.pressure = dut.lowerLimit + spanP * shaped;
        channel.pressureKpa = k * channel.pressure;
        const float kSpan = k * spanP;
        // The factors are nonzero here, but their product can still underflow to 0.
        channel.deviation =
            kSpan != 0 ? (channel.pressureKpa - dev.referencePressure) / kSpan * 100.0f : kNaN;
        StatAdd(channel.statA, channel.pressureKpa);
        StatAdd(channel.statB, s);
    }
}

void ApplyRelayWord(TDev& dev, int32_t word, int32_t before) {
    const uint32_t active = ~static_cast<uint32_t>(word);
    for (int i = 0; i < 4; ++i) {
        dev.relays[i].relay1Active = static_cast<int32_t>((active >> (2 * i)) & 1u);
        dev.relays[i].relay2Active = static_cast<int32_t>((active >> (2 * i + 1)) & 1u);
    }
    // Word 0xFB after 0xFF leaves only bit 2 changed, now 0, so relays[1] gets its
    // relay1OnPressure. Higher bits are masked off.
    const uint32_t changed = (static_cast<uint32_t>(word) ^ static_cast<uint32_t>(before)) & 0xFFu;
    for (int bit = 0; bit < 8; ++bit) {
        if ((changed & (1u << bit)) == 0) continue;
        TRelayRecord& relay = dev.relays[bit / 2];
        const bool nowActive = (active & (1u << bit)) != 0;
        const float p = dev.referencePressure;
        if (bit % 2 == 0) {
            (nowActive ? relay.relay1OnPressure : relay.relay1OffPressure) = p;
        } else {
            (nowActive ? relay.relay2OnPressure : relay.relay2OffPressure) = p;
        }
    }
}

}  // namespace orvel
