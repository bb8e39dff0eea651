/*
 * Turns form values and channel states into verdicts and requests, keeping no state between calls.
 * A write goes through CheckWriteForm first and MakeWriteRequest second, because the latter checks
 * nothing and would send a missing number as 0. CheckSensorTrim validates the request itself
 * before it compares the request with the channels.
 */
#include "hart_rules.h"

#include <cmath>

#include "host/pressure_units.h"

namespace arm::hart {

namespace {

// How far Pmin and Pmax may lie from a channel's limits, part of its span.
constexpr float kTrimReach = 0.12f;

}  // namespace

int TransferIndexOfCode(int code) {
    return code == 0 || code == 1 ? code : -1;
}

std::string DateText(int day, int month, int year) {
    return std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
}

WriteProblem CheckWriteForm(const WriteForm& form) {
    if (!form.lower) return WriteProblem::LowerMissing;
    if (!form.upper) return WriteProblem::UpperMissing;
    // Compared as float because the request carries floats: 100.0 and 100.000001 differ as doubles
    // but would reach the device as equal limits.
    if (static_cast<float>(*form.lower) == static_cast<float>(*form.upper))
        return WriteProblem::RangeEmpty;
    if (!form.damping) return WriteProblem::DampingMissing;
    return WriteProblem::None;
}

WriteRequest MakeWriteRequest(const WriteForm& form, int devicePollingAddress, int deviceUnits) {
    WriteRequest request;
    request.address =
        static_cast<uint8_t>(form.addressIndex >= 0 ? form.addressIndex : devicePollingAddress);
    request.lower = static_cast<float>(form.lower.value_or(0.0));
    request.upper = static_cast<float>(form.upper.value_or(0.0));
    // A null entry means no table unit is selected, and the device's own code is sent back.
    const host::PressureUnit* unit = host::PressureUnitAt(form.unitsIndex);
    request.units = static_cast<uint8_t>(unit ? unit->hartCode : deviceUnits);
    request.damping = static_cast<float>(form.damping.value_or(0.0));
    request.transfer = static_cast<uint8_t>(form.transferIndex >= 0 ? form.transferIndex : 255);
    return request;
}

CurrentStartVerdict ValidateCurrentStart(int usableChannels,
                                         const std::array<ChannelState, 4>& channels) {
    if (usableChannels < 1) return {-1, 0};
    for (int i = 0; i < 4; ++i) {
        const ChannelState& c = channels[static_cast<std::size_t>(i)];
        // Address 0 and excluded channels pass. The first offender ends the scan, and i + 1 turns
        // its index into the channel number shown to the operator.
        if (c.present && c.pollingAddress != 0 && c.included) return {-2, i + 1};
    }
    return {};
}

TrimProblem CheckTrimAgainstChannel(float lo, float hi, float pmin, float pmax) {
    // For limits 0..100 the reach is about 12, so Pmin may lie in -12..12 and Pmax in 88..112.
    // fabs keeps the reach positive when the limits are reversed.
    const float h = std::fabs(hi - lo) * kTrimReach;
    TrimProblem problem = TrimProblem::None;
    if (lo - h > pmin) problem = TrimProblem::PminTooLow;
    // The negated comparison is also true for NaN, so an unusable Pmin is refused here; the plain
    // form would let it through.
    if (!(lo + h >= pmin)) problem = TrimProblem::PminTooHigh;
    if (hi - h > pmax) problem = TrimProblem::PmaxTooLow;
    if (!(hi + h >= pmax)) problem = TrimProblem::PmaxTooHigh;
    return problem;
}

TrimProblem CheckTrimRequest(float pmin, float pmax, float corridor) {
    if (!(pmin < pmax)) return TrimProblem::RangeNotIncreasing;
    if (!(corridor > 0.0f)) return TrimProblem::CorridorNotPositive;
    return TrimProblem::None;
}

TrimProblem CheckSensorTrim(float pmin, float pmax, float corridor,
                            const std::array<TrimChannel, 4>& channels) {
    const TrimProblem request = CheckTrimRequest(pmin, pmax, corridor);
    if (request != TrimProblem::None) return request;
    TrimProblem problem = TrimProblem::None;
    for (const TrimChannel& c : channels) {
        if (!c.included || !c.present) continue;
        const TrimProblem found = CheckTrimAgainstChannel(c.lo, c.hi, pmin, pmax);
        // Overwritten on purpose without leaving the loop, so the last failing channel wins.
        if (found != TrimProblem::None) problem = found;
    }
    return problem;
}

int HoldSeconds(float typed) {
    if (!(typed > 0.0f)) return 0;
    // The cap comes before the cast, since converting a float outside the int range is undefined.
    // NaN has already become 0 above, and 0.9 truncates to 0.
    if (typed > 86400.0f) return 86400;
    return static_cast<int>(typed);
}

bool NeedsAttention(const FoundDevice& device) {
    return device.present &&
           (device.pollingAddress != 0 || device.outputType != ORVEL_HART_OUTPUT_4_20_MA);
}

EndOfSearch ScanEndOfSearch(const std::array<FoundDevice, 4>& devices) {
    EndOfSearch end;
    for (const FoundDevice& device : devices) {
        // Counted before the checks, so the channel that stops the scan is included: a device at
        // address 3 on the second channel gives 2. A device failing both checks is reported as
        // Address.
        ++end.channelsShown;
        if (!device.present) continue;
        if (device.pollingAddress != 0) {
            end.warning = SearchWarning::Address;
            break;
        }
        if (device.outputType != ORVEL_HART_OUTPUT_4_20_MA) {
            end.warning = SearchWarning::Output;
            break;
        }
    }
    return end;
}

}  // namespace arm::hart
