// The HART device blocks of the shared record: their empty, valid state
// (set at start-up and whenever the link to the calibrator is lost) and the
// validity check every HART step makes before addressing one.
#ifndef LINK_CORE_HART_BLOCK_H
#define LINK_CORE_HART_BLOCK_H

#include "orvel/tdev.h"

namespace orvel {

// Zeroes the block, then marks it valid (size and magic) with the 4-20 mA
// output assumed until the device says otherwise.
void ResetHartBlock(THartDev& block);
void ResetHartBlocks(TDev& dev);

// A block is addressed only while its marks are intact.
inline bool HartBlockValid(const THartDev* block) {
    return block != nullptr && block->size == sizeof(THartDev) && block->magic == kHartDevMagic;
}

}  // namespace orvel

#endif
