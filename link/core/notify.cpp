// Host messages, notice and error codes, and the debug trace.
#include "link/core/notify.h"

#include <cstdio>
#include <cstring>

#include "link/core/cp1251.h"
#include "orvel/tdev.h"
#include "platform/platform.h"

namespace orvel {

namespace {

// The stored texts keep a tab in place of some spaces, as the host's
// displays expect them.
const char* const kErrorNotices[] = {
    "",
    "Нет подключенных\tHART-устройств",
    "HART-устройство вернуло код ошибки",
    "Сбой\tподстройки тока",
    "Сбой\tустановки фиксированного входа!",
    "Сбой\tизмерения входа!",
    "Сбой\tустановки канала Velt",
    "сбой\tзаписи адреса",
    "сбой\tзаписи времени демфинования",
    "сбой\tзаписи функции",
    "сбой\tзаписи диапазона",
    "сбой\tзаписи единиц",
    "Нет подключенных\tустройств",
    "Диапазоны приборов не совпадают!",
    "Диапазон\tприбора\tпревышает диапазон Brask!",
    "Диапазоны приборов не определены",
};
constexpr int kErrorNoticeCount = static_cast<int>(sizeof kErrorNotices / sizeof kErrorNotices[0]);

}  // namespace

void NotifyHost(int kind, int detail, intptr_t value) {
    const uintptr_t wparam = (static_cast<uintptr_t>(static_cast<uint32_t>(detail)) << 16) |
                             (static_cast<uint32_t>(kind) & 0xFFFFu);
    PlatSendMessage(Dev().hostWindow, kHostMessage, wparam, value);
}

void NotifyCode(int code) {
    Dev().noticeCode = code;
    NotifyHost(kMsgChange, code, 0);
}

const char* ErrorNoticeText(int code) {
    if (code < 1 || code >= kErrorNoticeCount) return Cp1251("");
    return Cp1251(kErrorNotices[code]);
}

void NotifyError(int code) {
    TDev& dev = Dev();
    dev.errorCode = code;
    dev.errorText = ErrorNoticeText(code);
    NotifyHost(kMsgChange, code, 0);
}

void DebugTrace(const char* text) {
    PlatTraceWindowAdd(text);
}

void DebugTraceAndOutput(const char* text) {
    PlatDebugOutput(text);
    PlatTraceWindowAdd(text);
}

void DebugTraceHex(const char* prefix, const uint8_t* bytes, size_t count) {
    constexpr size_t kMaxText = 1024;
    char text[kMaxText + 1];
    int used = std::snprintf(text, sizeof text, "%s", prefix != nullptr ? prefix : "");
    size_t length = used < 0 ? 0 : static_cast<size_t>(used);
    if (length > kMaxText) length = kMaxText;
    for (size_t i = 0; i < count && bytes != nullptr && length + 3 <= kMaxText; ++i) {
        std::snprintf(text + length, sizeof text - length, "%02X ", bytes[i]);
        length += 3;
    }
    text[length] = '\0';
    DebugTraceAndOutput(text);
}

}  // namespace orvel
