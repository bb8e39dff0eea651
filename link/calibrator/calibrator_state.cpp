/*
 * Holds the one state object the calibrator steps share, and answers from it which family is
 * connected.
 */
#include "link/calibrator/calibrator_state.h"

#include "link/calibrator/protocol.h"
#include "link/serial232/serial232.h"
#include "orvel/tdev.h"

namespace orvel {

namespace {
CalibratorState g_state;
}

CalibratorState& Calibrator() {
    return g_state;
}

void ResetCalibratorTasks() {
    g_state = CalibratorState{};
}

// With both flags set Orvel wins; a type that is neither Orvel code counts as Brask.
bool IsOrvel() {
    if (g_state.familyOrvel) return true;
    if (g_state.familyBrask) return false;
    const int32_t type = Dev().deviceType;
    return type == kTypeOrvel1 || type == kTypeOrvel2;
}

void AddressCalibrator(int address) {
    activePort = &mainPort;
    SetRequestAddress(address);
}

}  // namespace orvel
