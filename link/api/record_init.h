// The shared record's initial values, set when the library loads.
#ifndef ORVEL_API_RECORD_INIT_H
#define ORVEL_API_RECORD_INIT_H

#include "orvel/tdev.h"

namespace orvel {

// Zeroes the record and sets the values a host finds before any connection.
void InitDevRecord();

}  // namespace orvel

#endif
