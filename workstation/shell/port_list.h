// The COM ports the system has. On Linux a COM number is a name in the ports
// directory: an entry COMn (usually a symbolic link to /dev/ttyUSB0, a
// pseudo-terminal or any other terminal device) is port n. Built-in UARTs
// /dev/ttyS<k> with hardware behind them are port k+1 unless the directory
// already names that number. The link library opens ports by the same rule.
#ifndef ARM_SHELL_PORT_LIST_H
#define ARM_SHELL_PORT_LIST_H

#include <QString>
#include <vector>

namespace arm {

struct ComPortInfo {
    int number = 0;    // 1..253
    QString name;      // "COM3"
    QString path;      // what is opened
    bool free = false; // could be opened and is not in use
};

// Where the ports directory is: $ORVEL_PORTS_DIR, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/orvel/ports.
QString DefaultPortsDir();

// The present ports, ordered by number. `devDir` is where the built-in UARTs
// are looked for ("/dev"); empty leaves them out.
std::vector<ComPortInfo> ListComPorts(const QString& portsDir, const QString& devDir);

// Whether the terminal device at `path` can be had: it opens (without
// becoming the controlling terminal and without waiting for carrier), its
// line settings can be read, and nobody holds it — no open descriptor in any
// process, no exclusive mode, no lock.
bool PortIsFree(const QString& path);

}  // namespace arm

#endif
