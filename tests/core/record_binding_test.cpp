// Loads the built shared library as a host does and checks what a host
// checks: the entry point, the record's size and its signature.
#include <gtest/gtest.h>

#include <cstring>

#include "orvel/library_loader.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"

namespace {

TEST(Binding, LibraryHandsOutItsRecord) {
    void* library = PlatLoadLibrary(ORVEL_LIBRARY_PATH);
    ASSERT_NE(library, nullptr) << PlatLibraryError();
    auto setTask = reinterpret_cast<SetTaskProc>(PlatGetProcAddress(library, "SetTask"));
    ASSERT_NE(setTask, nullptr);
    orvel::TDev* dev = nullptr;
    // Task 2 stores the record's address through its argument, so the host passes the address of
    // its own pointer, cast to the word pointer in the signature.
    ASSERT_EQ(setTask(2, reinterpret_cast<uint32_t*>(&dev)), 0);
    ASSERT_NE(dev, nullptr);
    // Equal sizes show that host and library were built with the same record layout.
    EXPECT_EQ(dev->size, sizeof(orvel::TDev));
    EXPECT_STREQ(dev->signature, "TDev");
    // Task 22 goes in while the library is still loaded; the record belongs to the library and is
    // not read after the unload.
    EXPECT_EQ(setTask(22, nullptr), 0);
    EXPECT_TRUE(PlatFreeLibrary(library));
}

TEST(Binding, LibraryExportsNothingButTheEntryPointAndTheEventLoopHooks) {
    void* library = PlatLoadLibrary(ORVEL_LIBRARY_PATH);
    ASSERT_NE(library, nullptr);
    for (const char* name :
         {"SetTask", "PlatEventFd", "PlatDispatch", "PlatPump", "SerialAttachDevice"}) {
        EXPECT_NE(PlatGetProcAddress(library, name), nullptr) << name;
    }
    // Two of these are mangled C++ names, the form an internal symbol would have if it were
    // exported.
    for (const char* name : {"_ZN5orvel3DevEv", "InitDll", "_ZN5orvel7cRepeatE"}) {
        EXPECT_EQ(PlatGetProcAddress(library, name), nullptr) << name;
    }
    PlatFreeLibrary(library);
}

}  // namespace
