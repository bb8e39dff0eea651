// The channel a HART task works on.
#ifndef ORVEL_HART_TASK_CHANNEL_H
#define ORVEL_HART_TASK_CHANNEL_H

#include <cstdint>
#include <cstring>

#include "orvel/tdev.h"

namespace orvel {

// The channel index the task argument points to; -1 without an argument.
inline int TaskArgChannel() {
    const uint32_t* arg = Dev().taskArg;
    if (arg == nullptr) return -1;
    int32_t ch = 0;
    memcpy(&ch, arg, sizeof ch);
    return ch;
}

inline bool ChannelIndexValid(int ch) {
    return ch >= 0 && ch <= 3;
}

}  // namespace orvel

#endif
