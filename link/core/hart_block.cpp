#include "link/core/hart_block.h"

#include <cstring>

namespace orvel {

void ResetHartBlock(THartDev& block) {
    std::memset(&block, 0, sizeof block);
    block.size = sizeof(THartDev);
    block.magic = kHartDevMagic;
    block.outputType = 1;
}

void ResetHartBlocks(TDev& dev) {
    for (THartDev& block : dev.hart) ResetHartBlock(block);
}

}  // namespace orvel
