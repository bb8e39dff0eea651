/*
 * The ports folder: where COM numbers are given names, as entries COMn
 * (usually symbolic links to terminal devices). The library opens ports
 * from it, the workstation lists and watches it, and the simulator puts its
 * pseudo-terminals there; all three take the folder from this one rule, so
 * a port the simulator offers is the port the workstation opens.
 *
 * Header only: the rule is a few lines and every user already includes the
 * library's public headers, so it needs no entry point of the library.
 */
#ifndef ORVEL_PORTS_FOLDER_H
#define ORVEL_PORTS_FOLDER_H

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

/* The folder from these environment values (NULL for an unset one):
 *   ORVEL_PORTS_DIR when it is not empty;
 *   else XDG_CONFIG_HOME/orvel/ports when XDG_CONFIG_HOME is an absolute
 *   path (the XDG rules call a relative one invalid and say to ignore it);
 *   else HOME/.config/orvel/ports when HOME is not empty;
 *   else there is none. There is no fallback to a shared folder such as
 *   /tmp: any local user may write there, so anyone could decide which
 *   device the calibrator's commands are sent to.
 * Writes the folder into out[0..size) and returns 1; returns 0 with `out`
 * empty when there is none or it does not fit. */
static inline int SerialPortsDirFrom(const char* portsDir, const char* xdgConfigHome,
                                     const char* home, char* out, size_t size) {
    int n = -1;
    if (out == NULL || size == 0) return 0;
    if (portsDir != NULL && portsDir[0] != 0)
        n = snprintf(out, size, "%s", portsDir);
    else if (xdgConfigHome != NULL && xdgConfigHome[0] == '/')
        n = snprintf(out, size, "%s/orvel/ports", xdgConfigHome);
    else if (home != NULL && home[0] != 0)
        n = snprintf(out, size, "%s/.config/orvel/ports", home);
    if (n > 0 && (size_t)n < size) return 1;
    out[0] = 0;
    return 0;
}

/* The folder by the rule above, from this process's environment. */
static inline int SerialDefaultPortsDir(char* out, size_t size) {
    return SerialPortsDirFrom(getenv("ORVEL_PORTS_DIR"), getenv("XDG_CONFIG_HOME"), getenv("HOME"),
                              out, size);
}

#endif /* ORVEL_PORTS_FOLDER_H */
