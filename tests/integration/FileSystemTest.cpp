#include "platform/linux/PosixFileSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "IntegrationSupport.h"

namespace drovana {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class PosixFileSystemTest : public ::testing::Test {
protected:
    void put(const std::string& name, std::string_view bytes) {
        testing::WriteFileBytes(dir_.file(name), bytes);
    }
    void makeDirectory(const std::string& name) {
        std::filesystem::create_directory(dir_.file(name));
    }
    std::vector<std::string> namesInDirectory() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testing::TempDir dir_;
    testing::ScopedCurrentDirectory here_{dir_.path()};
    PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, ExistsForRegularFilesOnlyWithoutRegardToCase) {
    put("sound_reset.wav", "x");
    put(".hidden.wav", "x");
    put("SOUND_TACHO_45.WAV", "x");
    makeDirectory("sound_tacho_10.wav");
    std::filesystem::create_symlink("sound_reset.wav", dir_.file("link.wav"));

    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c :
         {Case{"sound_reset.wav", true}, Case{".hidden.wav", true},
          Case{"sound_tacho_45.wav", true}, Case{"Sound_Reset.WAV", true}, Case{"link.wav", true},
          Case{"sound_tacho_10.wav", false}, Case{"missing.wav", false}, Case{"", false}}) {
        EXPECT_EQ(files_.fileExists(c.name), c.exists) << c.name;
    }
}

TEST_F(PosixFileSystemTest, SaveRemovesTemporariesOfKilledSavesOnly) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = "config.cfg.tmp-" + std::to_string(child) + "-0";
    const std::string alive = "config.cfg.tmp-" + std::to_string(::getppid()) + "-0";
    put(dead, "half a save");
    put(alive, "a save going on");
    put("other.tmp-" + std::to_string(child) + "-0", "not ours");

    std::string error;
    ASSERT_TRUE(files_.writeFile("config.cfg", "whole", error)) << error;
    EXPECT_THAT(
        namesInDirectory(),
        UnorderedElementsAre("config.cfg", alive, "other.tmp-" + std::to_string(child) + "-0"));
}

TEST_F(PosixFileSystemTest, RenameKeepsTheBytesAndNeverReplacesAFile) {
    put("Config.cfg", "accounts");
    put("taken", "other");
    std::string error;
    EXPECT_FALSE(files_.renameFile("config.cfg", "taken", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(files_.renameFile("missing", "free", error));

    ASSERT_TRUE(files_.renameFile("config.cfg", "config.cfg.unreadable", error)) << error;
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("config.cfg.unreadable", "taken"));
    EXPECT_EQ(files_.readFile("config.cfg.unreadable"), "accounts");
    EXPECT_EQ(files_.readFile("taken"), "other");
}

TEST_F(PosixFileSystemTest, ListsMatchingRegularFilesWithoutRegardToCase) {
    put("sound_tacho_60.wav", "x");
    put("SOUND_TACHO_45.WAV", "x");
    put(".sound_tacho_15.wav", "x");
    put("sound_driving_120.wav", "x");
    put("sound_tacho_5.wav.txt", "x");
    makeDirectory("sound_tacho_10.wav");

    EXPECT_THAT(files_.listFiles("sound_tacho_*.wav"),
                UnorderedElementsAre("sound_tacho_60.wav", "SOUND_TACHO_45.WAV"));
    EXPECT_THAT(
        files_.listFiles("*tacho_??.wav"),
        UnorderedElementsAre("sound_tacho_60.wav", "SOUND_TACHO_45.WAV", ".sound_tacho_15.wav"));
    EXPECT_THAT(files_.listFiles("nothing_*.wav"), IsEmpty());
}

TEST_F(PosixFileSystemTest, ReadsWholeFilesAndNothingElse) {
    std::string bytes(200'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    put("Config.CFG", bytes);
    put("empty.cfg", "");
    makeDirectory("folder.cfg");

    EXPECT_EQ(files_.readFile("config.cfg"), bytes);
    EXPECT_EQ(files_.readFile("empty.cfg"), std::string());
    EXPECT_EQ(files_.readFile("folder.cfg"), std::nullopt);
    EXPECT_EQ(files_.readFile("missing.cfg"), std::nullopt);
}

TEST_F(PosixFileSystemTest, WriteReplacesTheFileKeepingItsNameAndMode) {
    put("Config.cfg", "old contents that are longer");
    ::chmod(dir_.file("Config.cfg").c_str(), 0640);

    std::string error;
    ASSERT_TRUE(files_.writeFile("config.cfg", "new\r\n", error)) << error;
    EXPECT_EQ(files_.readFile("Config.cfg"), "new\r\n");
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("Config.cfg"));
    EXPECT_EQ(std::filesystem::status(dir_.file("Config.cfg")).permissions(),
              std::filesystem::perms(0640));

    ASSERT_TRUE(files_.writeFile("config.cfg.bak", "copy", error)) << error;
    EXPECT_EQ(files_.readFile("config.cfg.bak"), "copy");
}

// A config.cfg kept elsewhere (a synced folder) through a link stays linked and is updated.
TEST_F(PosixFileSystemTest, WriteThroughALinkReplacesItsTargetAndKeepsTheLink) {
    makeDirectory("synced");
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
        const char* target;                                      // relative to the folder
        bool targetExists = true;
    };
    const Row rows[] = {
        {.name = "Relative", .links = {{"a.cfg", "synced/a.cfg"}}, .target = "synced/a.cfg"},
        {.name = "Absolute",
         .links = {{"b.cfg", dir_.file("synced/b.cfg")}},
         .target = "synced/b.cfg"},
        {.name = "RelativeToItsFolder",
         .links = {{"c.cfg", "synced/c-link"}, {"synced/c-link", "c.cfg"}},
         .target = "synced/c.cfg"},
        {.name = "Dangling",
         .links = {{"d.cfg", "synced/d.cfg"}},
         .target = "synced/d.cfg",
         .targetExists = false},
    };
    for (const Row& row : rows) {
        const std::string linkName = row.links.front().first;
        if (row.targetExists) {
            put(row.target, "old");
            ::chmod(dir_.file(row.target).c_str(), 0600);
        }
        for (const auto& [link, pointsTo] : row.links) {
            std::filesystem::create_symlink(pointsTo, dir_.file(link));
        }

        std::string error;
        ASSERT_TRUE(files_.writeFile(linkName, "new\r\n", error)) << row.name << ": " << error;
        EXPECT_TRUE(std::filesystem::is_symlink(dir_.file(linkName))) << row.name;
        EXPECT_EQ(files_.readFile(row.target), "new\r\n") << row.name;
        if (row.targetExists) {
            EXPECT_EQ(std::filesystem::status(dir_.file(row.target)).permissions(),
                      std::filesystem::perms(0600))
                << row.name;
        }
    }
    EXPECT_THAT(namesInDirectory(),
                UnorderedElementsAre("synced", "a.cfg", "b.cfg", "c.cfg", "d.cfg"));
}

TEST_F(PosixFileSystemTest, LoopOfLinksIsNotWrittenThrough) {
    std::filesystem::create_symlink("loop.cfg", dir_.file("config.cfg"));
    std::filesystem::create_symlink("config.cfg", dir_.file("loop.cfg"));
    std::string error;
    EXPECT_FALSE(files_.writeFile("config.cfg", "new", error));
    EXPECT_EQ(error, "Too many levels of symbolic links");
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("config.cfg")));
}

TEST_F(PosixFileSystemTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    put("config.cfg", "old");
    // A file-size limit makes the write itself fail half-way, as a full disk would.
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = files_.writeFile("config.cfg", std::string(100'000, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(files_.readFile("config.cfg"), "old");
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("config.cfg"));
}

TEST_F(PosixFileSystemTest, WriteThatCannotReplaceGivesTheReason) {
    makeDirectory("config.cfg");
    put("config.cfg/inside", "x");
    std::string error;
    EXPECT_FALSE(files_.writeFile("config.cfg", "new", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(files_.writeFile("missing-folder/config.cfg", "new", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("config.cfg"));
}

}  // namespace
}  // namespace drovana
