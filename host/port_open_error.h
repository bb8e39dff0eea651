// Why the bound library could not open a COM port (orvel/port_errors.h),
// for the host's words to the operator.
#ifndef ORVEL_HOST_PORT_OPEN_ERROR_H
#define ORVEL_HOST_PORT_OPEN_ERROR_H

#include "host/link_loader.h"

namespace host {

// The errno value of the library's last failed open of COM `number`; 0 when
// it opened, was not tried, or the library cannot say.
int PortOpenError(const LinkBinding& binding, int number);

}  // namespace host

#endif
