// Tests drive the library's core directly, on the virtual clock, with a
// host window that records every message.
#ifndef TESTS_CORE_LIBRARY_FIXTURE_H
#define TESTS_CORE_LIBRARY_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "link/api/library.h"
#include "orvel/tdev.h"
#include "platform/platform.h"
#include "tests/support/host_window.h"

struct HostMessage {
    int kind;
    int detail;
    intptr_t value;
};

class LibraryTest : public ::testing::Test {
  protected:
    // The virtual clock comes before InitDll, so start-up already sees tick 100000. The window
    // enters the record last, when its handler is in place.
    void SetUp() override {
        PlatUseVirtualClock(100000);
        orvel::InitDll();
        window_.SetHandler([this](const host::HostMessage& m) {
            messages.push_back({m.kind, m.detail, m.value});
        });
        dev().hostWindow = window_.Window();
    }
    void TearDown() override { orvel::ExitDll(); }

    static orvel::TDev& dev() { return orvel::Dev(); }
    static void pump(uint32_t ms) { PlatPump(ms); }

    std::vector<HostMessage> messages;

  private:
    // Declared after messages and so destroyed before it: the handler appends to that vector
    // through the captured this.
    testsupport::HostWindow window_;
};

#endif
