// Which replies a HART device block was really filled from. The library
// marks a device found even when the requests of its information read went
// unanswered (their fields then keep the search's reset values, zeros), so
// the host keeps its own account: it notes the reply each block decoded last,
// after every message and timer slice of a HART task, and prints a value
// only when the reply that carries it was read.
#ifndef ORVELCTL_HART_READS_H
#define ORVELCTL_HART_READS_H

#include <array>
#include <bitset>
#include <vector>

#include "orvel/tdev.h"

namespace orvelctl {

class HartReadLog {
  public:
    // Notes each block's last reply when it came in long form with response
    // code 0 and was decoded into the block.
    void Observe(const orvel::TDev& dev);
    bool Read(int channel, int command) const;
    // The commands of the device-information read (0 in long form, 7, 13,
    // 14, 15) that `channel` did not answer.
    std::vector<int> MissingInformation(int channel) const;

  private:
    std::array<std::bitset<256>, 4> read_{};
};

}  // namespace orvelctl

#endif
