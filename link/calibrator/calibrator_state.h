// What the calibrator tasks keep between steps, outside the shared record:
// the family the library talks to, what the control exchange last sent, and
// the relay word seen so far. One instance for the library.
#ifndef ORVEL_CALIBRATOR_STATE_H
#define ORVEL_CALIBRATOR_STATE_H

#include <cstdint>

namespace orvel {

// Main-unit commands (request address 1).
enum MainCommand : int {
    kCmdIdentify = 0,
    kCmdMeasure = 1,
    kCmdSetpoint = 2,
    kCmdOutput = 3,
    kCmdZero = 4,
    kCmdExternalInfo = 5,
    kCmdRemoteMode = 8,
    kCmdRange = 9,
    kCmdIdentity = 11,
    kCmdReadSettings = 16,
    kCmdWriteSettings = 17,
};

// Family type codes of the identification reply.
constexpr int kTypeBrask1 = 84;
constexpr int kTypeBrask2 = 85;
constexpr int kTypeOrvel1 = 105;
constexpr int kTypeOrvel2 = 106;

// Pressure source (settings block) that makes the external module the
// reference.
constexpr int32_t kSourceExternal = 3;

struct CalibratorState {
    // Set by Connect from the host's family field.
    bool familyOrvel = false;
    bool familyBrask = false;
    // What the calibrator last acknowledged of the control exchange; it
    // sends only what differs. A reconnection keeps them. While a request is
    // on its way they are unknown, so that one abandoned or overtaken by a
    // newer wish is sent again.
    int32_t lastOutputSent = -1;
    float lastSetpointSent = -9999.9f;
    // What the request on its way carries; acknowledged as sent, whatever
    // the record holds by the time the reply comes.
    int32_t outputInFlight = -1;
    float setpointInFlight = -9999.9f;
    // The first relay word after loading is only remembered.
    bool relayWordSeen = false;
    // Relay under test in the relay check: 0 or 1.
    int relayIndex = 0;
};

CalibratorState& Calibrator();

// Back to the state of a freshly loaded library (hosts that load the
// library get it for free; tests that re-initialise in-process call this).
void ResetCalibratorTasks();

// True when the calibrator is handled as an Orvel. With no family flag set
// (the host asked for neither family) the identification type decides.
bool IsOrvel();
inline bool IsBrask() {
    return !IsOrvel();
}

// Addresses a unit on the calibrator's own line (main unit 1, channel module
// 3). A task abandoned in the middle of an exchange with the external module
// leaves that module's port active; every task that talks to the calibrator
// therefore takes the line back first.
void AddressCalibrator(int address);

}  // namespace orvel

#endif
