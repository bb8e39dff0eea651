// Tests drive the library's core directly, on the virtual clock, with a
// host window that records every message.
#ifndef ORVEL_TESTS_LIBRARY_FIXTURE_H
#define ORVEL_TESTS_LIBRARY_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "link/api/library.h"
#include "link/frame/tdev.h"
#include "platform/platform.h"

struct HostMessage {
    int kind;
    int detail;
    intptr_t value;
};

class LibraryTest : public ::testing::Test {
  protected:
    // WindowProc is static, so the window carries the fixture in its context. Both are set before
    // the record gets the window, since a message may arrive from then on.
    void SetUp() override {
        PlatUseVirtualClock(100000);
        orvel::InitDll();
        window_.proc = &LibraryTest::WindowProc;
        window_.context = this;
        dev().hostWindow = &window_;
    }
    void TearDown() override { orvel::ExitDll(); }

    static orvel::TDev& dev() { return orvel::Dev(); }
    static void pump(uint32_t ms) { PlatPump(ms); }

    std::vector<HostMessage> messages;

  private:
    static intptr_t WindowProc(PlatWindow* w, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
        auto* self = static_cast<LibraryTest*>(w->context);
        // The low byte of wparam is the kind and the upper 16 bits are the detail: 0x04D20002
        // gives kind 2, detail 1234. The detail is taken as unsigned, so it lies between 0 and
        // 65535. Other messages are ignored.
        if (msg == 0x401) {
            self->messages.push_back({static_cast<int>(wparam & 0xFF),
                                      static_cast<int>((wparam >> 16) & 0xFFFF), lparam});
        }
        return 0;
    }
    PlatWindow window_{};
};

#endif
