/*
 * Checks how errors, notices and messages reach the host, and how the hex trace is cut. The
 * fixture's window records each message, so a test can compare the stored record fields with what
 * was sent. The trace test uses no fixture and installs its own trace callback.
 */
#include "link/core/notify.h"

#include <gtest/gtest.h>

#include <string>

#include "library_fixture.h"
#include "link/core/cp1251.h"

using namespace orvel;

namespace {

class NotifyTest : public LibraryTest {};

TEST_F(NotifyTest, ErrorOutsideTheTableStoresCodeAndEmptyText) {
    // Code 20 has no text, yet the code is stored and the message still goes out.
    NotifyError(20);
    EXPECT_EQ(dev().errorCode, 20);
    EXPECT_STREQ(dev().errorText, "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, 0);
    EXPECT_EQ(messages[0].detail, 20);
}

TEST_F(NotifyTest, ErrorTextsKeepTheirTabsInCp1251) {
    struct Case {
        int code;
        const char* utf8;
    } cases[] = {
        {1, "Нет подключенных\tHART-устройств"},
        {2, "HART-устройство вернуло код ошибки"},
        {3, "Сбой\tподстройки тока"},
        {12, "Нет подключенных\tустройств"},
        {14, "Диапазон\tприбора\tпревышает диапазон Brask!"},
        {15, "Диапазоны приборов не определены"},
    };
    for (const Case& c : cases) {
        NotifyError(c.code);
        char expected[128];
        Utf8ToCp1251(c.utf8, expected, sizeof expected);
        EXPECT_STREQ(dev().errorText, expected) << c.code;
    }
}

TEST_F(NotifyTest, MessagePacksKindLowAndDetailHigh) {
    NotifyHost(kMsgPressure, 1234, -7);
    NotifyCode(16);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, 2);
    EXPECT_EQ(messages[0].detail, 1234);
    EXPECT_EQ(messages[0].value, -7);
    EXPECT_EQ(dev().noticeCode, 16);
    EXPECT_EQ(messages[1].detail, 16);
}

TEST_F(NotifyTest, NoHostWindowSwallowsMessages) {
    dev().hostWindow = nullptr;
    NotifyCode(1);  // must not crash
    EXPECT_TRUE(messages.empty());
}

TEST(DebugTraceHex, DumpIsCappedAt1024Characters) {
    std::string seen;
    // A callback without captures reaches the string through the context pointer; each trace
    // replaces the text before it.
    PlatSetTraceWindow([](const char* text, void* ctx) { *static_cast<std::string*>(ctx) = text; },
                       &seen);
    uint8_t bytes[600];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(i);
    // Each byte takes two digits and a space, so 600 bytes would need 1800 characters without the
    // cap.
    DebugTraceHex("Tx: ", bytes, 3);
    EXPECT_EQ(seen, "Tx: 00 01 02 ");
    DebugTraceHex("Rx: ", bytes, sizeof bytes);
    EXPECT_LE(seen.size(), 1024u);
    EXPECT_EQ(seen.substr(0, 7), "Rx: 00 ");
    // The callback holds the address of a local string, so it must be removed before the test
    // returns.
    PlatSetTraceWindow(nullptr, nullptr);
}

}  // namespace
