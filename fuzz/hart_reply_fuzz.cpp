// Feeds arbitrary received bytes to the HART reply parser: whatever a modem
// line delivers, parsing must stay inside the block and the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "link/core/hart_block.h"
#include "link/hart/hart_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The link layer hands the parser at most 255 bytes of one read.
    const size_t count = size > 255 ? 255 : size;
    // A heap copy of exactly `count` bytes lets the sanitizer see overreads.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(count ? count : 1));
    if (count) memcpy(bytes, data, count);

    orvel::THartDev block;
    orvel::ResetHartBlock(block);
    const bool complete = orvel::Hart_ReplyComplete(bytes, count);
    const int result = orvel::Hart_ParseReply(bytes, static_cast<int>(count), &block);

    // The validity marks sit outside the reply area and must survive.
    if (block.size != sizeof(orvel::THartDev) || block.magic != orvel::kHartDevMagic) abort();
    // A reply that parsed was a whole frame.
    if (result == 0 && !complete) abort();
    free(bytes);
    return 0;
}
