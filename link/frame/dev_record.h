// The library's one instance of the shared record and its initial values.
#ifndef ORVEL_FRAME_DEV_RECORD_H
#define ORVEL_FRAME_DEV_RECORD_H

#include "link/frame/tdev.h"

namespace orvel {

// Zeroes the record and sets the values a host finds before any connection.
void InitDevRecord();

}  // namespace orvel

#endif
