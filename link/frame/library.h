// What the library does when a process loads and unloads it.
#ifndef ORVEL_FRAME_LIBRARY_H
#define ORVEL_FRAME_LIBRARY_H

namespace orvel {

// Starts the step timer, sets up the shared record, the continuation pairs
// and the reply parser. Returns 0.
int InitDll();
// Stops the timer, takes a connected calibrator out of remote mode and
// closes the port. Returns 0.
int ExitDll();

// Parts of load and unload that belong to the protocol layer.
void AttachReplyParser();
void LeaveRemoteModeAndClose();

}  // namespace orvel

#endif
