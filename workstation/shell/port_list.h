// The COM ports the system has, numbered as the link library opens them. An
// entry COMn in the ports directory (usually a symbolic link to
// /dev/ttyUSB0, a pseudo-terminal or any other terminal device) is port n;
// a number the directory does not name maps onto the kernel's devices by a
// fixed rule: COM1..32 = ttyS0..31 (on-board UARTs, listed only with
// hardware behind them), COM33..96 = ttyUSB0..63, COM97..160 = ttyACM0..63.
// ORVEL_PORTS_AUTO=0 turns the fixed rule off.
#ifndef ARM_SHELL_PORT_LIST_H
#define ARM_SHELL_PORT_LIST_H

#include <QString>
#include <vector>

namespace arm {

struct ComPortInfo {
    int number = 0;     // 1..253
    QString name;       // "COM3"
    QString path;       // what is opened
    bool free = false;  // could be opened and is not in use
};

// Where the ports directory is: $ORVEL_PORTS_DIR, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/orvel/ports.
QString DefaultPortsDir();

// The present ports, ordered by number. `devDir` is where the kernel's
// devices are looked for ("/dev"); empty leaves the fixed rule out.
std::vector<ComPortInfo> ListComPorts(const QString& portsDir, const QString& devDir);

// Whether the terminal device at `path` can be had: it opens (without
// becoming the controlling terminal and without waiting for carrier), its
// line settings can be read, and nobody holds it — no open descriptor in any
// process, no exclusive mode, no lock.
bool PortIsFree(const QString& path);

}  // namespace arm

#endif
