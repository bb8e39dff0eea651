#include "hart/hart_block.h"

#include <cstring>

namespace orvel {

void HartResetBlock(THartDev* block) {
    if (block == nullptr) return;
    memset(static_cast<void*>(block), 0, sizeof *block);
    block->size = kHartBlockSize;
    block->magic = kHartBlockMagic;
    block->outputType = 1;  // 4-20 mA
}

}  // namespace orvel
