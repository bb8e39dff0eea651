#include "link/core/hart_block.h"

#include <cstring>

#include "orvel/orvel_api.h"

namespace orvel {

void ResetHartBlock(THartDev& block) {
    std::memset(&block, 0, sizeof block);
    block.size = sizeof(THartDev);
    block.magic = kHartDevMagic;
    block.outputType = ORVEL_HART_OUTPUT_4_20_MA;
}

void ResetHartBlocks(TDev& dev) {
    for (THartDev& block : dev.hart) ResetHartBlock(block);
}

}  // namespace orvel
