// The library's notification to its host window: message ORVEL_HOST_MESSAGE
// with the kind in the low byte of wParam, the detail in its high word and
// the value in lParam.
#ifndef ORVEL_HOST_HOST_MESSAGE_H
#define ORVEL_HOST_HOST_MESSAGE_H

#include <cstdint>

#include "orvel/orvel_api.h"

namespace host {

struct HostMessage {
    int kind = 0;    // ORVEL_MSG_*
    int detail = 0;  // a notice or error code, a count, switch bits ...
    intptr_t value = 0;
};

// The parameters of one notification. The value is a 32-bit quantity on
// every system (a serial number, a count); the upper half of a wider lParam
// carries nothing.
inline HostMessage DecodeHostMessage(uintptr_t wParam, intptr_t lParam) {
    return {static_cast<int>(wParam & 0xFFu), static_cast<int>((wParam >> 16) & 0xFFFFu),
            static_cast<intptr_t>(static_cast<int32_t>(lParam))};
}

// Whether a window message is the library's notification.
inline bool IsHostMessage(uint32_t message) {
    return message == ORVEL_HOST_MESSAGE;
}

}  // namespace host

#endif
