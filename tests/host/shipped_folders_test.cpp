#include "host/shipped_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ShippedFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per process: other build trees run these tests too.
        root_ = fs::temp_directory_path() / ("shipped_folders_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Root() const { return root_.string(); }

    fs::path root_;
};

TEST_F(ShippedFolders, ALibraryBesideTheProgramKeepsEverythingThere) {
    std::ofstream(root_ / "bin" / host::LinkLibraryFileName()) << "x";
    for (const std::string& folder : {Root() + "/bin", Root() + "/bin/."}) {
        const host::ShippedFolders found = host::FindShippedFolders(folder);
        EXPECT_EQ(found.libraries, folder);
        EXPECT_EQ(found.data, folder);
    }
}

TEST_F(ShippedFolders, AnInstalledProgramFindsTheLayoutAroundItsFolder) {
    const std::string libraries = Root() + "/lib/" ORVEL_TEST_MULTIARCH "orvel";
    for (const std::string& folder : {Root() + "/bin", Root() + "/bin/", Root() + "/bin/."}) {
        SCOPED_TRACE(folder);
        const host::ShippedFolders found = host::FindShippedFolders(folder);
        EXPECT_EQ(found.libraries, libraries);
        EXPECT_EQ(found.data, Root() + "/share/orvel");
    }
    EXPECT_EQ(host::FindShippedFolders("/usr/bin").data, "/usr/share/orvel");
}

TEST_F(ShippedFolders, TheLibraryIsLookedForBesideTheProgramThenInstalled) {
    const host::LibraryLocation location = host::DefaultLibraryLocation(Root() + "/bin");
    EXPECT_EQ(location.primary, Root() + "/bin/" + host::LinkLibraryFileName());
    EXPECT_EQ(location.fallback,
              Root() + "/lib/" ORVEL_TEST_MULTIARCH "orvel/" + host::LinkLibraryFileName());
}

}  // namespace
