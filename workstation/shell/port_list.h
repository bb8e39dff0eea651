// The COM ports for the port menus: the numbers the link library would open
// now, as it resolves them (the numbering rule lives in the library only),
// each with whether it can be had.
#ifndef ARM_SHELL_PORT_LIST_H
#define ARM_SHELL_PORT_LIST_H

#include <QString>
#include <vector>

#include "link_binding.h"

namespace arm {

struct ComPortInfo {
    int number = 0;     // 1..253
    QString name;       // "COM3"
    QString path;       // what is opened
    bool free = false;  // could be opened and is not in use
};

// The folder the library looks in for COMn entries when the program names
// none, by the library's own rule (orvel/ports_folder.h); empty when there
// is none. Watched for ports that come and go.
QString DefaultPortsDir();

// The present ports, ordered by number, as the bound library lists and
// resolves them; empty when the library offers no port list. A device the
// library has attached in-process (the simulated bench) is always free.
std::vector<ComPortInfo> ListComPorts(const LinkBinding& binding);

// Whether the terminal device at `path` can be had: it opens (without
// becoming the controlling terminal and without waiting for carrier), its
// line settings can be read, and nobody holds it — no open descriptor in any
// process, no exclusive mode, no lock.
bool PortIsFree(const QString& path);

}  // namespace arm

#endif
