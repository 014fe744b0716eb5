/*
 * Checks PosixFileSystem on a real temporary folder: links, file modes, clean-up of temporary
 * files and the error texts of failed saves. The fixture makes that folder the current one, so the
 * relative names given to files_ and the full paths from dir_.file() mean the same files. Tests
 * lay out files without the class under test, call it, then look at the folder itself, often
 * listing its names to see that no temporary file stayed behind.
 */
#include "platform/linux/PosixFileSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"

namespace drovana {
namespace {

using ::testing::UnorderedElementsAre;

class PosixFileSystemTest : public ::testing::Test {
protected:
    void put(const std::string& name, std::string_view bytes) {
        testing::WriteFileBytes(dir_.file(name), bytes);
    }
    void makeDirectory(const std::string& name) {
        std::filesystem::create_directory(dir_.file(name));
    }
    // The order of a directory listing is not defined, so compare the result without regard to
    // order. Subfolders are listed by name but not entered.
    std::vector<std::string> namesInDirectory() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testing::TempDir dir_;
    // Must be declared after dir_: it needs the folder to exist, and being destroyed first it
    // leaves the folder before dir_ removes it.
    testing::ScopedCurrentDirectory here_{dir_.path()};
    PosixFileSystem files_;
};

// The rest of the file contract runs in LinuxContractTest.cpp; here what only Linux has.
TEST_F(PosixFileSystemTest, LinkToARegularFileCountsAsOne) {
    put("sound_reset.wav", "x");
    std::filesystem::create_symlink("sound_reset.wav", dir_.file("link.wav"));
    EXPECT_TRUE(files_.fileExists("link.wav"));
}

// Temporaries of killed runs are looked for by the first save of a run only.
TEST_F(PosixFileSystemTest, StaleTemporariesAreRemovedByTheFirstSaveOfARunOnly) {
    // The child ends at once and is reaped, which yields a process id that belonged to a real
    // process and is now free. Without the waitpid it would remain as a zombie and its id would
    // still count as in use.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // The name a save by that process would have used: for process 4242 it is
    // config.cfg.tmp-4242-0.
    const std::string dead = "config.cfg.tmp-" + std::to_string(child) + "-0";
    put(dead, "half a save");
    std::string error;
    ASSERT_TRUE(files_.writeFile("config.cfg", "first", error)) << error;
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("config.cfg"));

    // The same leftover again, but files_ has already saved once and so must leave it alone.
    put(dead, "half a save");
    ASSERT_TRUE(files_.writeFile("config.cfg", "second", error)) << error;
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("config.cfg", dead));
    // A new object counts as a new run, so its first save looks for leftovers again.
    PosixFileSystem nextRun;
    ASSERT_TRUE(nextRun.writeFile("config.cfg", "next run", error)) << error;
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("config.cfg"));
}

TEST_F(PosixFileSystemTest, CreatedFoldersArePrivateToTheUser) {
    std::string error;
    ASSERT_TRUE(files_.createFolder(dir_.file("state/drovana"), error)) << error;
    // The missing parent is created too and must be just as private as the folder asked for.
    for (const char* folder : {"state", "state/drovana"}) {
        EXPECT_EQ(std::filesystem::status(dir_.file(folder)).permissions(),
                  std::filesystem::perms(0700))
            << folder;
    }
}

TEST_F(PosixFileSystemTest, WriteKeepsTheFilesMode) {
    // The file on disk has a capital C while the save asks for config.cfg: the existing file must
    // be found regardless of case and keep its own name, or the status check below would find no
    // file.
    put("Config.cfg", "old contents that are longer");
    ::chmod(dir_.file("Config.cfg").c_str(), 0640);

    std::string error;
    ASSERT_TRUE(files_.writeFile("config.cfg", "new\r\n", error)) << error;
    EXPECT_EQ(std::filesystem::status(dir_.file("Config.cfg")).permissions(),
              std::filesystem::perms(0640));
}

// A config.cfg kept elsewhere (a synced folder) through a link stays linked and is updated.
TEST_F(PosixFileSystemTest, WriteThroughALinkReplacesItsTargetAndKeepsTheLink) {
    makeDirectory("synced");
    // The links are created in the order listed, and the save goes to the first of them.
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
        const char* target;                                      // relative to the folder
        bool targetExists = true;
    };
    // The rows share one folder, hence the different file names. In RelativeToItsFolder, c.cfg
    // leads to synced/c-link, whose target "c.cfg" counts from synced and so means synced/c.cfg;
    // taken from the current folder it would lead back to the first link and form a loop.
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
        // A dangling link had no target before the save, so there is no earlier mode to keep.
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
    // The link must still be a link: a save that gave up on resolving it could otherwise have put
    // a plain file in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("config.cfg")));
}

TEST_F(PosixFileSystemTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    put("config.cfg", "old");
    // A file-size limit makes the write itself fail half-way, as a full disk would.
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead, so this has to come before the limit is set.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit is lowered, as an unprivileged process could not raise the hard one
    // again. Of the 100,000 bytes at most 1,000 fit in the file.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept and checked after the limit is lifted, since the limit also applies to
    // files the test program itself writes to.
    const bool written = files_.writeFile("config.cfg", std::string(100'000, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(files_.readFile("config.cfg"), "old");
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("config.cfg"));
}

TEST_F(PosixFileSystemTest, WriteThatCannotReplaceGivesTheSystemsReason) {
    makeDirectory("config.cfg");
    put("config.cfg/inside", "x");
    std::string error;
    EXPECT_FALSE(files_.writeFile("config.cfg", "new", error));
    EXPECT_EQ(error, "Is a directory");
    // The second failure must replace the text left in error by the first.
    EXPECT_FALSE(files_.writeFile("missing-folder/config.cfg", "new", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_THAT(namesInDirectory(), UnorderedElementsAre("config.cfg"));
}

}  // namespace
}  // namespace drovana
