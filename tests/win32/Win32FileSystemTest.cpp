// The file adapter in a temporary current directory.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "Win32TestSupport.h"
#include "platform/win32/Win32FileSystem.h"

namespace drovana::testing {
namespace {

class Win32FileSystemTest : public ::testing::Test {
protected:
    TemporaryCurrentDirectory directory;
    Win32FileSystem files;
};

TEST_F(Win32FileSystemTest, ExistenceCountsRegularFilesOnlyHiddenOnesIncluded) {
    ASSERT_TRUE(WriteFileBytes("sound_reset.wav", "x"));
    ASSERT_TRUE(WriteFileBytes("hidden.wav", "x"));
    ::SetFileAttributesA("hidden.wav", FILE_ATTRIBUTE_HIDDEN);
    std::filesystem::create_directory("folder.wav");

    EXPECT_TRUE(files.fileExists("sound_reset.wav"));
    EXPECT_TRUE(files.fileExists("SOUND_RESET.WAV"));
    EXPECT_TRUE(files.fileExists("hidden.wav"));
    EXPECT_FALSE(files.fileExists("folder.wav"));
    EXPECT_FALSE(files.fileExists("missing.wav"));
    EXPECT_FALSE(files.fileExists(""));
}

TEST_F(Win32FileSystemTest, ListingMatchesWithoutCaseAndLeavesDirectoriesOut) {
    for (const char* name : {"sound_tacho_60.wav", "SOUND_TACHO_45.WAV", "sound_tacho_5.wav.wav",
                             "sound_driving_120.wav", "sound_tacho_x.txt"}) {
        ASSERT_TRUE(WriteFileBytes(name, "x"));
    }
    std::filesystem::create_directory("sound_tacho_10.wav");

    std::vector<std::string> listed = files.listFiles("sound_tacho_*.wav");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"SOUND_TACHO_45.WAV", "sound_tacho_5.wav.wav",
                                                "sound_tacho_60.wav"}));
}

TEST_F(Win32FileSystemTest, ReadsWholeFilesAndMissingOnesAreNothing) {
    const std::string bytes = std::string("a=1\r\nb=2\r\n") + std::string(100000, 'z');
    ASSERT_TRUE(WriteFileBytes("config.cfg", bytes));
    EXPECT_EQ(files.readFile("config.cfg"), bytes);
    EXPECT_EQ(files.readFile("absent.cfg"), std::nullopt);
}

TEST_F(Win32FileSystemTest, WriteReplacesTheFileAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(WriteFileBytes("config.cfg", "old contents that are longer"));
    std::string error;
    ASSERT_TRUE(files.writeFile("config.cfg", "new\r\n", error)) << error;
    EXPECT_EQ(ReadFileBytes("config.cfg"), "new\r\n");
    EXPECT_EQ(files.listFiles("*"), std::vector<std::string>{"config.cfg"});
}

TEST_F(Win32FileSystemTest, SaveRemovesTemporariesOfEndedProcessesOnly) {
    const std::string ended = "config.cfg.tmp-4000000000-0";  // no process has that id
    const std::string ours = "config.cfg.tmp-" + std::to_string(::GetCurrentProcessId()) + "-7";
    ASSERT_TRUE(WriteFileBytes(ended, "half a save"));
    ASSERT_TRUE(WriteFileBytes(ours, "a save going on"));
    std::string error;
    ASSERT_TRUE(files.writeFile("config.cfg", "whole", error)) << error;
    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_TRUE(std::filesystem::exists(ours));
}

TEST_F(Win32FileSystemTest, RenameKeepsTheBytesAndNeverReplacesAFile) {
    ASSERT_TRUE(WriteFileBytes("config.cfg", "accounts"));
    ASSERT_TRUE(WriteFileBytes("taken", "other"));
    std::string error;
    EXPECT_FALSE(files.renameFile("config.cfg", "taken", error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(files.renameFile("config.cfg", "config.cfg.unreadable", error)) << error;
    EXPECT_EQ(files.readFile("config.cfg.unreadable"), "accounts");
    EXPECT_EQ(files.readFile("taken"), "other");
    EXPECT_FALSE(files.fileExists("config.cfg"));
}

TEST_F(Win32FileSystemTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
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
