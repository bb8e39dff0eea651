// What the library does when a process loads and unloads it.
#ifndef ORVEL_API_LIBRARY_H
#define ORVEL_API_LIBRARY_H

namespace orvel {

// Starts the step timer, sets up the shared record, the continuation pairs
// and the reply parser. Returns 0.
int InitDll();
// Stops the timer, takes a connected calibrator out of remote mode and
// closes the port. Returns 0.
int ExitDll();

}  // namespace orvel

#endif
