// The rules of the HART workspace without any widget: the date text, what a parameter write sends,
// when a current check may start, the 12 % rule of the sensor trim and the
// end-of-search scan. The views ask these; tests check them in microseconds.
#ifndef ARM_VIEWS_HART_HART_RULES_H
#define ARM_VIEWS_HART_HART_RULES_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "orvel/orvel_api.h"

namespace arm::hart {

// ---- range units -------------------------------------------------------
// The units list of the parameter column is the table of pressure units
// (host/pressure_units.h), each entry standing for its HART units code; a
// code the table does not hold shows no selection.

// The transfer function list ("Линейная", "Корнеизвл.") against the HART
// codes 0 and 1; -1 (no selection) for any other code.
int TransferIndexOfCode(int code);

// The production date as day/month/year without leading zeros.
std::string DateText(int day, int month, int year);

// ---- parameter write ---------------------------------------------------
// What the operator has in the parameter column: list indices (-1 = no
// selection) and the three number edits, each parsed (no value when the
// edit is empty or not a number).
struct WriteForm {
    int addressIndex = -1;
    std::optional<double> lower;
    std::optional<double> upper;
    std::optional<double> damping;
    int unitsIndex = -1;
    int transferIndex = -1;
};

// A lower range value above the upper one is a reverse-acting setting the
// device may take; only an empty range (equal values) is refused here.
enum class WriteProblem { None, LowerMissing, UpperMissing, RangeEmpty, DampingMissing };

// Why the form cannot be written; None when it can.
WriteProblem CheckWriteForm(const WriteForm& form);

// The request the library's write task takes.
struct WriteRequest {
    uint8_t address = 0;
    float lower = 0.0f;
    float upper = 0.0f;
    uint8_t units = 0;
    float damping = 0.0f;
    uint8_t transfer = 0;
};

// The request for a checked form. A list left without a selection keeps
// what the device has: its polling address and its units code. The
// transfer function is the exception: with no selection 255 is sent, so
// that the device refuses it and says so.
WriteRequest MakeWriteRequest(const WriteForm& form, int devicePollingAddress, int deviceUnits);

// ---- current check and trim --------------------------------------------
struct ChannelState {
    bool present = false;  // a device was found on the channel
    int pollingAddress = 0;
    bool included = false;  // takes part in the current check and trim
};

struct CurrentStartVerdict {
    int code = 0;     // 0 start allowed, -1 no usable channel, -2 a device not at address 0
    int channel = 0;  // 1..4 for -2
};

// A device at a non-zero polling address keeps its loop current fixed, so
// its current output cannot be checked or trimmed.
CurrentStartVerdict ValidateCurrentStart(int usableChannels,
                                         const std::array<ChannelState, 4>& channels);

// ---- sensor trim -------------------------------------------------------
enum class TrimProblem {
    None,
    PminTooLow,
    PminTooHigh,
    PmaxTooLow,
    PmaxTooHigh,
    RangeNotIncreasing,   // Pmin not below Pmax
    CorridorNotPositive,  // the trim would wait for ever
};

// Pmin and Pmax against one included channel's limits lo..hi (kPa): each
// may lie at most 12 % of the span away from its limit. Of several failing
// checks the last one is reported.
TrimProblem CheckTrimAgainstChannel(float lo, float hi, float pmin, float pmax);

// The trim's own values: Pmin below Pmax, a corridor above 0 (a corridor of
// 0 or an empty pressure interval gives a tolerance of 0 that the pressure
// never stays in).
TrimProblem CheckTrimRequest(float pmin, float pmax, float corridor);

// A channel as the sensor trim sees it: its inclusion, its device, its
// limits in kPa.
struct TrimChannel {
    bool included = false;
    bool present = false;
    float lo = 0;
    float hi = 0;
};
// The whole check before a sensor trim: the request first; then every
// included channel with a device, in channel order, where the last failing
// check of the last failing channel decides the message.
TrimProblem CheckSensorTrim(float pmin, float pmax, float corridor,
                            const std::array<TrimChannel, 4>& channels);

// The readiness hold time typed as text, truncated to whole seconds.
int HoldSeconds(float typed);

// ---- search ------------------------------------------------------------
struct FoundDevice {
    bool present = false;
    int pollingAddress = 0;
    int outputType = ORVEL_HART_OUTPUT_4_20_MA;
};

// The "!" beside a channel: its device is not at address 0 or its current
// output is not 4-20 mA.
bool NeedsAttention(const FoundDevice& device);

enum class SearchWarning { None, Address, Output };

// The end-of-search display walks the channels in order and stops at the
// first device that needs attention, showing its warning.
struct EndOfSearch {
    int channelsShown = 0;  // channels 0..channelsShown-1 get their labels
    SearchWarning warning = SearchWarning::None;
};
EndOfSearch ScanEndOfSearch(const std::array<FoundDevice, 4>& devices);

}  // namespace arm::hart

#endif
