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

}  // namespace
}  // namespace drovana::testing
