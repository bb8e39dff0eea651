// The protocol layer's part in loading and unloading the library.
#ifndef ORVEL_CALIBRATOR_PROTOCOL_LIBRARY_H
#define ORVEL_CALIBRATOR_PROTOCOL_LIBRARY_H

namespace orvel {

// Points the shared record at the reply parser and resets it.
void AttachReplyParser();
// Takes a connected calibrator out of remote mode and closes the main port.
void LeaveRemoteModeAndClose();

}  // namespace orvel

#endif
