/*
 * Runs the plugin command's install, remove and status on a fake Steam tree and compares the exit
 * code, the messages and the files left on disk. For install and remove, each row arranges the
 * tree, gives the arguments and lists what must hold afterwards, and one test body does the run
 * and the checks. Rows with read-only folders need a user without root's rights, so under root
 * their command runs in a child process. The status test builds a tree for each row from the
 * plugin files it wants in the game.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakeSteam.h"

namespace drovana::installer {
namespace {

namespace fs = std::filesystem;
using testing::FakeSteam;
using testing::PluginBytes;
using testing::ReadFile;
using testing::WriteFile;

// Both paths are relative to a game's folder. AddGame makes only bin/linux_x64, so in a fresh tree
// the command has to create the plugins folders and all of bin/win_x64.
constexpr const char* kSo = "bin/linux_x64/plugins/libdrovana-telemetry.so";
constexpr const char* kDll = "bin/win_x64/plugins/drovana-telemetry.dll";

// Both games in the Steam folder; the test works on ETS2.
struct Games {
    fs::path ets2;
    fs::path ats;
};

// Both games share one library, so a row with --game ets2 also has a second game that the command
// must pass over.
Games AddBothGames(const FakeSteam& steam) {
    return {steam.AddGame(steam.nativeSteam(), "227300", "ETS2", "eurotrucks2"),
            steam.AddGame(steam.nativeSteam(), "270880", "ATS", "amtrucks")};
}

// Root may write anywhere: a read-only folder is only read-only to another user. The command
// then runs in a child process as "nobody", with the tree handed over to that user.
FakeSteam::Run RunAsOrdinaryUser(const FakeSteam& steam, const std::string& arguments) {
    // Folder permissions already bind an ordinary user, so no child process is needed.
    if (geteuid() != 0) {
        return steam.Command(arguments);
    }
    constexpr uid_t kNobody = 65534;
    // lchown changes a symbolic link itself and not its target, so nothing outside the tree
    // changes owner. The iterator does not visit the root folder, which is why it gets its own
    // call after the loop.
    for (const auto& entry : fs::recursive_directory_iterator(steam.root())) {
        lchown(entry.path().c_str(), kNobody, kNobody);
    }
    chown(steam.root().c_str(), kNobody, kNobody);
    // The child works on a copy of this process's memory, so its output can come back only through
    // a pipe: pipes[1] is written and pipes[0] is read.
    int pipes[2];
    if (pipe(pipes) != 0) {
        // The default Run carries exit code -1, which no process that ends normally can report.
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Exit code 99 marks a failure here.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(99);
        }
        const FakeSteam::Run run = steam.Command(arguments);
        // The byte 0x01 parts the two streams. The parent splits at the first one, so the
        // command's normal output must not contain it.
        const std::string report = run.out + '\x01' + run.err;
        const ssize_t written = write(pipes[1], report.data(), report.size());
        // The child must leave through _exit. Returning would run the rest of the test in a second
        // process, and its FakeSteam would delete the tree that the parent still checks. Exit code
        // 98 marks a report that was not written in full.
        _exit(written == static_cast<ssize_t>(report.size()) ? run.exit : 98);
    }
    // This has to happen before the loop: while the parent itself holds a writing end open, read
    // never reports the end and the loop would wait forever.
    close(pipes[1]);
    std::string report;
    char buffer[4096];
    // Reading comes before waitpid, because a report larger than the pipe's buffer would leave the
    // child stuck in write while the parent waits for it to end.
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    FakeSteam::Run run;
    // A child that was ended by a signal has no exit status and counts as -1.
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A child that ended before writing leaves an empty report without the separator. The first
    // substr then takes the whole text and err stays empty.
    const std::size_t split = report.find('\x01');
    run.out = report.substr(0, split);
    run.err = split == std::string::npos ? "" : report.substr(split + 1);
    return run;
}

// Makes the folder if needed, then replaces its permissions with read and enter for everyone. The
// command can still look inside and fails only when it tries to write. The owner loses the right
// to write as well, so a test that needs files in the folder must put them there first.
void MakeReadOnly(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
}

struct FileAfter {
    const char* path;                  // in the ETS2 folder
    std::optional<std::string> bytes;  // nullopt: must not exist
};

// arrange runs once both games exist and before the command. out and err list pieces of text that
// must occur somewhere in their stream, so an empty list checks nothing, not even that the stream
// is empty.
struct InstallCase {
    const char* name;
    std::function<void(const FakeSteam&, const Games&)> arrange;
    const char* arguments;
    bool asOrdinaryUser;
    int exit;
    std::vector<std::string> out;
    std::vector<std::string> err;
    std::vector<FileAfter> files;
};

// The two new files are built with the same arguments as FakeSteam's source plugins, so comparing
// with them proves an exact copy; a change of version or filler there has to be made here too.
// These constants must stay above kInstallCases, which copies them while it is initialised.
const std::string kNewSo = PluginBytes("1.7.0", "ELF");
const std::string kNewDll = PluginBytes("1.7.0", "MZ");
const std::string kOldSo = PluginBytes("1.6.0", "old ELF");
const std::string kOtherPlugin = "someone else's plugin";

class PluginInstall : public ::testing::TestWithParam<InstallCase> {};

TEST_P(PluginInstall, ChangesOnlyOurFiles) {
    const InstallCase& c = GetParam();
    FakeSteam steam;
    const Games games = AddBothGames(steam);
    c.arrange(steam, games);
    const FakeSteam::Run run =
        c.asOrdinaryUser ? RunAsOrdinaryUser(steam, c.arguments) : steam.Command(c.arguments);
    // Both streams are printed on a mismatch, since the exit code alone does not tell why the
    // command failed.
    EXPECT_EQ(run.exit, c.exit) << run.out << run.err;
    for (const std::string& text : c.out) {
        EXPECT_NE(run.out.find(text), std::string::npos) << "missing: " << text << "\n" << run.out;
    }
    for (const std::string& text : c.err) {
        EXPECT_NE(run.err.find(text), std::string::npos) << "missing: " << text << "\n" << run.err;
    }
    for (const FileAfter& file : c.files) {
        const fs::path path = games.ets2 / file.path;
        if (file.bytes) {
            EXPECT_EQ(ReadFile(path), *file.bytes) << file.path;
        } else {
            // symlink_status does not follow links, so a link to a missing target would still
            // count as present.
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << file.path;
        }
    }
    // No temporary is ever left behind.
    for (const auto& entry : fs::recursive_directory_iterator(games.ets2)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

// Install is expected to be all or nothing for a game. In the read-only rows the Linux side is
// writable, yet its old file stays as it was or its new folder is gone again. A .dll that lacks
// the version mark stops the install before the .so is written, while a .dll missing from the
// source only gives a warning. Rows check files in the ETS2 folder only, even when the command
// works on both games.
const InstallCase kInstallCases[] = {
    {.name = "fresh install into both games, folders created",
     .arrange = [](const FakeSteam&, const Games&) {},
     .arguments = "install",
     .asOrdinaryUser = false,
     .exit = kExitOk,
     .out = {"ETS2\n  bin/linux_x64/plugins/libdrovana-telemetry.so: installed version 1.7.0\n"
             "  bin/win_x64/plugins/drovana-telemetry.dll: installed version 1.7.0\n",
             "ATS\n  bin/linux_x64", "notice about its SDK"},
     .err = {},
     .files = {{kSo, kNewSo}, {kDll, kNewDll}, {"bin/linux_x64/eurotrucks2", "game"}}},
    {.name = "reinstall over an older copy, other plugins stay",
     .arrange =
         [](const FakeSteam&, const Games& g) {
             // The version mark in this older copy is what lets the command report a replacement
             // from 1.6.0.
             WriteFile(g.ets2 / kSo, kOldSo);
             WriteFile(g.ets2 / "bin/linux_x64/plugins/other.so", kOtherPlugin);
             // Looks like the temporary of an install that was killed midway. The next install
             // must clear it away but leave other.so alone.
             WriteFile(g.ets2 / "bin/linux_x64/plugins/.libdrovana-telemetry.so.0a1b2c.tmp",
                       "killed");
         },
     .arguments = "install --game ets2",
     .asOrdinaryUser = false,
     .exit = kExitOk,
     .out = {"libdrovana-telemetry.so: replaced version 1.6.0 with version 1.7.0",
             "drovana-telemetry.dll: installed version 1.7.0"},
     .err = {},
     .files = {{kSo, kNewSo},
               {"bin/linux_x64/plugins/other.so", kOtherPlugin},
               {"bin/linux_x64/plugins/.libdrovana-telemetry.so.0a1b2c.tmp", std::nullopt}}},
    {.name = "a read-only plugins folder: nothing changes, in neither folder",
     .arrange =
         [](const FakeSteam&, const Games& g) {
             // This file lies in the writable folder, so its unchanged bytes show that the failure
             // on the .dll side held back both files.
             WriteFile(g.ets2 / kSo, kOldSo);
             MakeReadOnly(g.ets2 / "bin/win_x64/plugins");
         },
     .arguments = "install --game ets2",
     .asOrdinaryUser = true,
     .exit = kExitFailed,
     .out = {},
     .err = {"Euro Truck Simulator 2 in ",
             "bin/win_x64/plugins/drovana-telemetry.dll: cannot write there: Permission denied",
             "; nothing changed"},
     .files = {{kSo, kOldSo}, {kDll, std::nullopt}}},
    {.name = "a read-only game folder: the folders made so far are gone again",
     .arrange = [](const FakeSteam&, const Games& g) { MakeReadOnly(g.ets2 / "bin/win_x64"); },
     .arguments = "install --game ets2",
     .asOrdinaryUser = true,
     .exit = kExitFailed,
     .out = {},
     .err = {"bin/win_x64/plugins: ", "nothing changed"},
     .files = {{kSo, std::nullopt}, {"bin/linux_x64/plugins", std::nullopt}}},
    {.name = "this Drovana's plugin files are missing",
     .arrange = [](const FakeSteam& s, const Games&) { fs::remove_all(s.pluginSource()); },
     .arguments = "install",
     .asOrdinaryUser = false,
     .exit = kExitFailed,
     .out = {},
     .err = {"this Drovana's plugin files are missing (looked in ", "reinstall Drovana"},
     .files = {{kSo, std::nullopt}}},
    {.name = "a plugin file without our mark is not installed",
     .arrange = [](const FakeSteam& s,
                   const Games&) { WriteFile(s.pluginSource() / "drovana-telemetry.dll", "MZ"); },
     .arguments = "install",
     .asOrdinaryUser = false,
     .exit = kExitFailed,
     .out = {},
     .err = {"drovana-telemetry.dll is not Drovana's plugin"},
     .files = {{kSo, std::nullopt}}},
    {.name = "only the .so in this Drovana: installed, with a warning",
     .arrange = [](const FakeSteam& s,
                   const Games&) { fs::remove(s.pluginSource() / "drovana-telemetry.dll"); },
     .arguments = "install --game ets2",
     .asOrdinaryUser = false,
     .exit = kExitOk,
     .out = {"libdrovana-telemetry.so: installed version 1.7.0"},
     .err = {"warning: this Drovana has no drovana-telemetry.dll",
             "the Windows game (also under Proton) gets no plugin"},
     .files = {{kSo, kNewSo}, {kDll, std::nullopt}}},
    {.name = "remove takes only our two files",
     .arrange =
         [](const FakeSteam&, const Games& g) {
             // The two files carry different versions, 1.6.0 and 1.7.0, and both must go: removal
             // does not depend on the version.
             WriteFile(g.ets2 / kSo, kOldSo);
             WriteFile(g.ets2 / kDll, kNewDll);
             WriteFile(g.ets2 / "bin/win_x64/plugins/other.dll", kOtherPlugin);
         },
     .arguments = "remove --game ets2",
     .asOrdinaryUser = false,
     .exit = kExitOk,
     .out = {"libdrovana-telemetry.so: removed", "drovana-telemetry.dll: removed"},
     .err = {},
     .files = {{kSo, std::nullopt},
               {kDll, std::nullopt},
               {"bin/win_x64/plugins/other.dll", kOtherPlugin}}},
    {.name = "remove with nothing installed",
     .arrange = [](const FakeSteam&, const Games&) {},
     .arguments = "remove --game ets2",
     .asOrdinaryUser = false,
     .exit = kExitOk,
     .out = {"libdrovana-telemetry.so: not installed"},
     .err = {},
     .files = {{"bin/linux_x64/eurotrucks2", "game"}}},
    {.name = "remove from a read-only folder fails and says so",
     .arrange =
         [](const FakeSteam&, const Games& g) {
             // The file is written before the folder becomes read-only, or an ordinary user could
             // not create it. Deleting a file needs write permission on its folder and not on the
             // file, so the removal fails and the file stays.
             WriteFile(g.ets2 / kSo, kNewSo);
             MakeReadOnly(g.ets2 / "bin/linux_x64/plugins");
         },
     .arguments = "remove --game ets2",
     .asOrdinaryUser = true,
     .exit = kExitFailed,
     .out = {},
     .err = {"libdrovana-telemetry.so: could not be removed: Permission denied"},
     .files = {{kSo, kNewSo}}},
};

// The rows' names hold spaces and punctuation that gtest does not accept, so they go through
// RowName.
INSTANTIATE_TEST_SUITE_P(Games, PluginInstall, ::testing::ValuesIn(kInstallCases),
                         [](const auto& row) {
                             return testing::RowName(row.index, row.param.name);
                         });

// so and dll are the contents placed in the game, with nullopt for no file. dllShipped tells
// whether the source folder holds a .dll, which decides whether its absence from the game matters.
struct StatusCase {
    const char* name;
    std::optional<std::string> so;
    std::optional<std::string> dll;
    bool dllShipped;
    int exit;
    std::vector<std::string> lines;
};

TEST(PluginStatus, TellsOurVersionFromOthers) {
    // Success needs this version's .so, and this version's .dll as well if the source has one.
    // With the .dll absent from the game, the last two rows print the same line but differ in exit
    // code for that reason. An older copy and a file without a mark both give kExitNotInstalled,
    // though their messages differ.
    const StatusCase cases[] = {
        {.name = "this version",
         .so = kNewSo,
         .dll = kNewDll,
         .dllShipped = true,
         .exit = kExitOk,
         .lines = {"libdrovana-telemetry.so: version 1.7.0, this Drovana's",
                   "drovana-telemetry.dll: version 1.7.0, this Drovana's"}},
        {.name = "an older copy",
         .so = kOldSo,
         .dll = kNewDll,
         .dllShipped = true,
         .exit = kExitNotInstalled,
         .lines = {"libdrovana-telemetry.so: version 1.6.0, not this Drovana's 1.7.0",
                   "drovana-plugin install puts this Drovana's plugin (version 1.7.0) in place."}},
        {.name = "no mark",
         .so = std::string("\x7f"
                           "ELF"),
         .dll = std::nullopt,
         .dllShipped = true,
         .exit = kExitNotInstalled,
         .lines = {"libdrovana-telemetry.so: present, but without Drovana's version mark",
                   "drovana-telemetry.dll: not installed"}},
        {.name = "no .dll in the game, none in this Drovana",
         .so = kNewSo,
         .dll = std::nullopt,
         .dllShipped = false,
         .exit = kExitOk,
         .lines = {"drovana-telemetry.dll: not installed"}},
        {.name = "no .dll in the game, one in this Drovana",
         .so = kNewSo,
         .dll = std::nullopt,
         .dllShipped = true,
         .exit = kExitNotInstalled,
         .lines = {"drovana-telemetry.dll: not installed"}},
    };
    for (const StatusCase& c : cases) {
        // A new tree for each row, so no plugin file carries over to the next.
        FakeSteam steam;
        const Games games = AddBothGames(steam);
        if (c.so) {
            WriteFile(games.ets2 / kSo, *c.so);
        }
        if (c.dll) {
            WriteFile(games.ets2 / kDll, *c.dll);
        }
        if (!c.dllShipped) {
            // The constructor has put both source files in place, so a row without the .dll has to
            // delete it.
            fs::remove(steam.pluginSource() / "drovana-telemetry.dll");
        }
        const FakeSteam::Run run = steam.Command("status --game ets2");
        EXPECT_EQ(run.exit, c.exit) << c.name << "\n" << run.out << run.err;
        for (const std::string& line : c.lines) {
            // The text is looked for anywhere in the output, so the order of the lines is not
            // checked. The row's name is printed because all rows share one test.
            EXPECT_NE(run.out.find(line), std::string::npos) << c.name << ": " << line << "\n"
                                                             << run.out;
        }
    }
}

}  // namespace
}  // namespace drovana::installer
