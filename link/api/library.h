// What the library does when a process loads and unloads it, and the few
// switches tests and benches need to drive it without a real calibrator.
#ifndef ORVEL_API_LIBRARY_H
#define ORVEL_API_LIBRARY_H

namespace orvel {

// Starts the step timer, sets up the shared record, the continuation pairs
// and the reply parser. Returns 0.
int InitDll();
// Stops the timer, takes a connected calibrator out of remote mode and
// closes the port. Returns 0.
int ExitDll();

// Whether a reply is read as soon as it is complete (the default) or only
// after the step's fixed wait; benches run both side by side.
void ReadRepliesAtOnce(bool on);
// Closes every port the library holds and forgets their state, so a run
// starts as after a fresh load.
void CloseAllPorts();
// Opens COM `comPort` at 9600 baud, no parity, as the calibrator's link and
// marks the record connected, without the connect exchange: for runs that
// time one task on an already connected calibrator.
void UseCalibratorPort(int comPort);

}  // namespace orvel

#endif
