// One simulated port published as a pseudo-terminal: the slave side is what
// a host program opens (through the COMn symlink in the ports directory),
// the master side carries the simulator's end of the line.
#ifndef SIM_CALSIM_PTY_PORT_H
#define SIM_CALSIM_PTY_PORT_H

#include <cstdint>
#include <string>

#include "sim/sim_port.h"

namespace calsim {

class PtyPort {
  public:
    PtyPort(std::string ports_dir, int com_number, sim::SimPort* port);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Makes a new pseudo-terminal and points COMn at it ("plugged in").
    bool Open(std::string* error);
    // Closes it ("unplugged"): a host that has the port open sees end of line
    // (EIO / hang-up). The link stays, pointing nowhere, as the name of a
    // pulled USB adapter stays known but cannot be opened; `remove_link` also
    // removes it (at exit).
    void Close(bool remove_link = false);
    bool IsOpen() const { return master_ >= 0; }
    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slave_path_; }
    std::string LinkPath() const;

    // Follows the host's line settings, passes its bytes to the device and
    // the device's arrived reply bytes back.
    void Service(uint32_t now_ms);

  private:
    void FollowLine();

    std::string ports_dir_;
    int com_number_;
    sim::SimPort* port_;
    int master_ = -1;
    int slave_keep_ = -1;  // held open so the master does not hang up between host sessions
    std::string slave_path_;
    sim::LineSettings line_{};
};

// The ports directory by the rule the workstation and the library follow
// (orvel/ports_folder.h); empty when there is none.
std::string DefaultPortsDir();
// mkdir -p.
bool MakeDirectories(const std::string& path, std::string* error);

}  // namespace calsim

#endif
