// What only the Windows file adapter has (the form of its reasons); the file contract runs in
// Win32ContractTest.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "Win32TestSupport.h"
#include "platform/win32/Win32FileSystem.h"

namespace drovana::testing {
namespace {

class Win32FileSystemTest : public ::testing::Test {
protected:
    TempDir directory;
    ScopedCurrentDirectory here{directory.path()};
    Win32FileSystem files;
};

TEST_F(Win32FileSystemTest, FailedWriteNamesTheFileInItsReason) {
    std::filesystem::create_directory("config.cfg");  // a folder cannot be replaced by a file
    std::string error;
    EXPECT_FALSE(files.writeFile("config.cfg", "new", error));
    // The reason alone: the caller names the file, once.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("config.cfg"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory("config.cfg"));
    EXPECT_TRUE(files.listFiles("*").empty()) << "the temporary file was left behind";
}

// Temporaries of killed runs are looked for by the first save of a run only.
TEST_F(Win32FileSystemTest, StaleTemporariesAreRemovedByTheFirstSaveOfARunOnly) {
    const std::string dead = "config.cfg.tmp-4000000000-0";  // no process has that id
    const auto names = [this] { return files.listFiles("*"); };
    ASSERT_TRUE(WriteFileBytes(dead, "half a save"));
    std::string error;
    ASSERT_TRUE(files.writeFile("config.cfg", "first", error)) << error;
    EXPECT_EQ(names(), std::vector<std::string>{"config.cfg"});

    ASSERT_TRUE(WriteFileBytes(dead, "half a save"));
    ASSERT_TRUE(files.writeFile("config.cfg", "second", error)) << error;
    EXPECT_EQ(names().size(), 2U) << "the second save looked for temporaries again";
    Win32FileSystem nextRun;
    ASSERT_TRUE(nextRun.writeFile("config.cfg", "next run", error)) << error;
    EXPECT_EQ(names(), std::vector<std::string>{"config.cfg"});
}

}  // namespace
}  // namespace drovana::testing
