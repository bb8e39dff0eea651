/*
 * Why a COM port did not open.
 *
 * The library remembers, for each COM number, why its last attempt to open
 * the port failed, so that a host can tell an operator who may not open the
 * port (on Linux: one outside the group dialout) from a port that is
 * missing, held or silent. An in-process device (orvel/serial_device.h)
 * refuses an open the same way, by returning a negative errno value from
 * `present` (-EACCES); a port already open on it stays usable.
 */
#ifndef ORVEL_PORT_ERRORS_H
#define ORVEL_PORT_ERRORS_H

#include "orvel/serial_device.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The errno value of the last failed open of COM `number`: EACCES or EPERM
 * (no permission), EBUSY (held), ENOENT (nothing there), ENODEV (device
 * unplugged), ...; 0 once it opened, before any attempt, and for a bad
 * number. */
ORVEL_SERIAL_EXPORT int SerialOpenError(int number);

#ifdef __cplusplus
}
#endif

#endif /* ORVEL_PORT_ERRORS_H */
