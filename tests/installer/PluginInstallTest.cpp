/*
 * Runs the installer's install, update, remove and status commands against real files in a
 * FakeSteam tree and checks exit codes, report texts and what the game folders hold afterwards. A
 * command runs either in the test process or in a forked child, which sends its two outputs back
 * through a pipe; the child is needed to give up root's rights and to have two commands at work at
 * once. StartCommand and FinishCommand belong together as a pair, with HasEnded allowed in
 * between. The later tests cover a half-finished install, the lock on a game folder and the
 * comparison of versions.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FakeSteam.h"
#include "GameFolderAccess.h"

namespace drovana::installer {
namespace {

namespace fs = std::filesystem;
using testing::FakeSteam;
using testing::PluginBytes;
using testing::ReadFile;
using testing::WriteFile;

// Both paths are relative to a game's folder, so they serve for either game.
constexpr const char* kSo = "bin/linux_x64/plugins/libdrovana-telemetry.so";
constexpr const char* kDll = "bin/win_x64/plugins/drovana-telemetry.dll";

// Both games in the Steam folder; the test works on ETS2.
struct Games {
    fs::path ets2;
    fs::path ats;
};

// The install folders are called ETS2 and ATS, which is why the expected reports have these as
// headings while the summary uses the full game names.
Games AddBothGames(const FakeSteam& steam) {
    return {steam.AddGame(steam.nativeSteam(), "227300", "ETS2", "eurotrucks2"),
            steam.AddGame(steam.nativeSteam(), "270880", "ATS", "amtrucks")};
}

// The command in a child process, its report coming back through a pipe.
struct ChildCommand {
    pid_t pid = -1;
    // The read end of the pipe, owned by this struct's user until FinishCommand closes it.
    int report = -1;
};

constexpr uid_t kNobody = 65534;

// Forks a child that runs the command and writes its output, a \x01 byte and its error text into
// the pipe. The caller gets the child's pid and the read end at once, without waiting. Exit codes
// 98 and 99 are kept for the helper's own failures: a report not fully written, or the change of
// user refused.
ChildCommand StartCommand(const FakeSteam& steam, const std::string& arguments, bool asNobody) {
    int pipes[2];
    if (pipe(pipes) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (asNobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(99);
        }
        const FakeSteam::Run run = steam.Command(arguments);
        const std::string report = run.out + '\x01' + run.err;
        const ssize_t written = write(pipes[1], report.data(), report.size());
        // The child must end here and never return into the test. Its copy of the FakeSteam would
        // otherwise be destroyed on the way out and delete the tree that the parent still uses.
        _exit(written == static_cast<ssize_t>(report.size()) ? run.exit : 98);
    }
    // The parent must not keep a write end, or its read in FinishCommand would never see the end
    // of the data.
    close(pipes[1]);
    return {child, pipes[0]};
}

// Looks without waiting and, through WNOWAIT, leaves the child to be collected, so FinishCommand
// can still fetch its exit status. With WNOHANG waitid also returns 0 when the child is still
// running; si_pid then stays 0 from the initialisation, which is why it is compared too.
bool HasEnded(const ChildCommand& command) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(command.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == command.pid;
}

// Collects the report and the exit code of a started command; call it once for each, since it
// closes the pipe and reaps the child. It reads to the end before waiting: a child with more
// output than the pipe holds blocks in write until someone reads, so waiting first could hang
// both.
FakeSteam::Run FinishCommand(const ChildCommand& command) {
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(command.report, buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(command.report);
    int status = 0;
    waitpid(command.pid, &status, 0);
    FakeSteam::Run run;
    // A child killed by a signal has no exit code and shows as -1, which no expected code matches.
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Without the separator, as when the child stopped before writing, the whole report counts as
    // output and the error text is empty.
    const std::size_t split = report.find('\x01');
    run.out = report.substr(0, split);
    run.err = split == std::string::npos ? "" : report.substr(split + 1);
    return run;
}

// Root may write anywhere: a read-only folder is only read-only to another user. The command
// then runs in a child process as "nobody", with the tree handed over to that user.
FakeSteam::Run RunAsOrdinaryUser(const FakeSteam& steam, const std::string& arguments) {
    // A test run without root is already an ordinary user that owns the tree, so the command can
    // run in this process.
    if (geteuid() != 0) {
        return steam.Command(arguments);
    }
    for (const auto& entry : fs::recursive_directory_iterator(steam.root())) {
        // lchown changes a symbolic link itself and not its target. The mode bits of folders stay,
        // so those made read-only by a test remain so for the new owner.
        lchown(entry.path().c_str(), kNobody, kNobody);
    }
    // The iterator visits only what lies below the root, so the root folder needs its own call.
    chown(steam.root().c_str(), kNobody, kNobody);
    return FinishCommand(StartCommand(steam, arguments, true));
}

// Replaces the mode with read and search for everyone (0555): the folder can be listed and
// entered, but no entry can be added, renamed or deleted. Missing parents are created too and stay
// writable, so only the last folder of the path refuses.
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

// One run of the command: arrange changes the tree after both games exist, then the arguments run
// and the rest is compared. The texts in out, err and notInOut are searched for as parts of the
// output, so an empty out or err checks nothing about that stream.
struct InstallCase {
    const char* name;
    std::function<void(const FakeSteam&, const Games&)> arrange;
    const char* arguments;
    // Needed by rows that rely on permissions, because root would write through them.
    bool asOrdinaryUser;
    int exit;
    std::vector<std::string> out;
    std::vector<std::string> err;
    std::vector<FileAfter> files;
    std::vector<std::string> notInOut = {};
};

// The filler differs between old and new as well as the version, so a comparison of bytes tells a
// replaced file from one left alone.
const std::string kNewSo = PluginBytes("1.7.0", "ELF");
const std::string kNewDll = PluginBytes("1.7.0", "MZ");
const std::string kOldSo = PluginBytes("1.6.0", "old ELF");
const std::string kOldDll = PluginBytes("1.6.0", "old MZ");
// 1.10.0 is newer than 1.7.0 although it sorts before it as text, so a comparison of strings would
// wrongly replace this copy.
const std::string kNewerDll = PluginBytes("1.10.0", "newer MZ");
const std::string kOtherPlugin = "someone else's plugin";

class PluginInstall : public ::testing::TestWithParam<InstallCase> {};

TEST_P(PluginInstall, ChangesOnlyOurFiles) {
    const InstallCase& c = GetParam();
    FakeSteam steam;
    const Games games = AddBothGames(steam);
    // Must come before the run: RunAsOrdinaryUser hands over the tree as it is then, including the
    // files added here.
    c.arrange(steam, games);
    const FakeSteam::Run run =
        c.asOrdinaryUser ? RunAsOrdinaryUser(steam, c.arguments) : steam.Command(c.arguments);
    EXPECT_EQ(run.exit, c.exit) << run.out << run.err;
    for (const std::string& text : c.out) {
        EXPECT_NE(run.out.find(text), std::string::npos) << "missing: " << text << "\n" << run.out;
    }
    for (const std::string& text : c.err) {
        EXPECT_NE(run.err.find(text), std::string::npos) << "missing: " << text << "\n" << run.err;
    }
    for (const std::string& text : c.notInOut) {
        EXPECT_EQ(run.out.find(text), std::string::npos) << "unwanted: " << text << "\n" << run.out;
    }
    for (const FileAfter& file : c.files) {
        // The file rows look only into the ETS2 folder; what happened to ATS shows in the report
        // texts.
        const fs::path path = games.ets2 / file.path;
        if (file.bytes) {
            EXPECT_EQ(ReadFile(path), *file.bytes) << file.path;
        } else {
            // symlink_status does not follow links, so a dangling link left at the path also
            // counts as still there.
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << file.path;
        }
    }
    // No temporary is ever left behind.
    for (const auto& entry : fs::recursive_directory_iterator(games.ets2)) {
        // This also covers temporaries that a row planted itself, such as the one left by a killed
        // install.
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

// The failing rows fix an all-or-nothing rule within one game: if one of the two files cannot be
// prepared, the other one is not touched either and folders created on the way are removed again.
// Between games there is no such rule, so ETS2 can be done while ATS fails, and the exit code is
// then still kExitFailed.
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
             WriteFile(g.ets2 / kSo, kOldSo);
             WriteFile(g.ets2 / "bin/linux_x64/plugins/other.so", kOtherPlugin);
             // A temporary as an interrupted install would leave it. The next install is expected
             // to delete it, while other.so in the same folder stays.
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
             // The .so could be replaced, since its folder is writable. It must keep version 1.6.0
             // all the same, because the .dll beside it cannot be written.
             WriteFile(g.ets2 / kSo, kOldSo);
             MakeReadOnly(g.ets2 / "bin/win_x64/plugins");
         },
     .arguments = "install --game ets2",
     .asOrdinaryUser = true,
     .exit = kExitFailed,
     .out = {"Summary:\n  Euro Truck Simulator 2: FAILED, it did not get this Drovana's plugin: "
             "bin/win_x64/plugins/drovana-telemetry.dll: cannot write there",
             "/bin/win_x64/plugins' is yours: make it writable (chmod u+w ",
             "then run: drovana-plugin install --path '"},
     .err = {"Euro Truck Simulator 2 in ",
             "bin/win_x64/plugins/drovana-telemetry.dll: cannot write there: Permission denied",
             "; nothing changed"},
     .files = {{kSo, kOldSo}, {kDll, std::nullopt}},
     .notInOut = {"done"}},
    {.name = "a read-only game folder: the folders made so far are gone again",
     .arrange = [](const FakeSteam&, const Games& g) { MakeReadOnly(g.ets2 / "bin/win_x64"); },
     .arguments = "install --game ets2",
     .asOrdinaryUser = true,
     .exit = kExitFailed,
     .out = {"Euro Truck Simulator 2: FAILED", "/bin/win_x64' is yours"},
     .err = {"bin/win_x64/plugins: ", "nothing changed"},
     .files = {{kSo, std::nullopt}, {"bin/linux_x64/plugins", std::nullopt}}},
    {.name = "one game cannot take it: the summary tells the games apart",
     .arrange = [](const FakeSteam&, const Games& g) { MakeReadOnly(g.ats / "bin/linux_x64"); },
     .arguments = "install",
     .asOrdinaryUser = true,
     .exit = kExitFailed,
     .out = {"Summary:\n  Euro Truck Simulator 2: done, it has this Drovana's plugin (version "
             "1.7.0). At its next start the game shows a notice about its SDK",
             "\n  American Truck Simulator: FAILED, it did not get this Drovana's plugin: "
             "bin/linux_x64/plugins: Permission denied; nothing changed\n    to fix: '"},
     .err = {"American Truck Simulator in "},
     .files = {{kSo, kNewSo}, {kDll, kNewDll}}},
    {.name = "a Proton install gets the .dll only, and no Linux plugin folder",
     .arrange =
         [](const FakeSteam&, const Games& g) {
             // Without the Linux program and with the .exe, the game counts as the Windows build,
             // so the .so must not be installed and bin/linux_x64 must not come back.
             fs::remove_all(g.ets2 / "bin/linux_x64");
             WriteFile(g.ets2 / "bin/win_x64/eurotrucks2.exe", "game");
             // The game folder is steamapps/common/ETS2, so two levels up is steamapps, and the
             // prefix ends up in steamapps/compatdata/227300/pfx.
             fs::create_directories(g.ets2 / "../../compatdata/227300/pfx");
         },
     .arguments = "install --game ets2",
     .asOrdinaryUser = false,
     .exit = kExitOk,
     .out = {"bin/win_x64/plugins/drovana-telemetry.dll: installed version 1.7.0",
             "Proton: this game has a Proton prefix (",
             "compatdata/227300/pfx). Run under Proton, the Windows game loads "
             "drovana-telemetry.dll, which publishes to this Drovana as well",
             "done, it has this Drovana's plugin (version 1.7.0); under Proton its "
             "drovana-telemetry.dll publishes to this Drovana as well"},
     .err = {},
     .files = {{kDll, kNewDll}, {"bin/linux_x64", std::nullopt}},
     .notInOut = {"libdrovana-telemetry.so"}},
    {.name = "update replaces our older copies only",
     .arrange =
         [](const FakeSteam&, const Games& g) {
             // ETS2 has only the .so. Update replaces what is there and is older, so the missing
             // .dll must not appear.
             WriteFile(g.ets2 / kSo, kOldSo);
             // Neither copy in ATS may be replaced: this one is newer, and the other has no
             // version mark. That leaves nothing to do for ATS, so its name must not appear in the
             // output.
             WriteFile(g.ats / kDll, kNewerDll);
             WriteFile(g.ats / "bin/linux_x64/plugins/libdrovana-telemetry.so", kOtherPlugin);
         },
     .arguments = "update",
     .asOrdinaryUser = false,
     .exit = kExitOk,
     .out = {"libdrovana-telemetry.so: replaced version 1.6.0 with version 1.7.0",
             "Summary:\n  Euro Truck Simulator 2: updated to this Drovana's plugin (version "
             "1.7.0)\n"},
     .err = {},
     .files = {{kSo, kNewSo}, {kDll, std::nullopt}},
     .notInOut = {"American Truck Simulator", "drovana-telemetry.dll"}},
    {.name = "update with every copy current says nothing",
     .arrange =
         [](const FakeSteam&, const Games& g) {
             // Both copies already have this version, so the output names no game and has no
             // summary. This keeps a routine update silent.
             WriteFile(g.ets2 / kSo, kNewSo);
             WriteFile(g.ets2 / kDll, kNewDll);
         },
     .arguments = "update",
     .asOrdinaryUser = false,
     .exit = kExitOk,
     .out = {},
     .err = {},
     .files = {{kSo, kNewSo}, {kDll, kNewDll}},
     .notInOut = {"Euro", "American", "Summary"}},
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
             // Remove goes by file name and mark, not by version: an older copy and a current one
             // both go, and other.dll stays.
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
             WriteFile(g.ets2 / kSo, kNewSo);
             // Deleting a file needs write permission on its folder, not on the file, so it is the
             // folder that is made read-only.
             MakeReadOnly(g.ets2 / "bin/linux_x64/plugins");
         },
     .arguments = "remove --game ets2",
     .asOrdinaryUser = true,
     .exit = kExitFailed,
     .out = {},
     .err = {"libdrovana-telemetry.so: could not be removed: Permission denied"},
     .files = {{kSo, kNewSo}}},
    {.name = "remove from a plugins folder that cannot be searched fails and says so",
     .arrange =
         [](const FakeSteam&, const Games& g) {
             WriteFile(g.ets2 / kSo, kNewSo);
             // Read without search permission: the names in the folder can be listed, but no file
             // in it can be looked up. The command therefore cannot know whether the plugin is
             // there, and must report that instead of "not installed".
             fs::permissions(g.ets2 / "bin/linux_x64/plugins", fs::perms::owner_read |
                                                                   fs::perms::group_read |
                                                                   fs::perms::others_read);
         },
     .arguments = "remove --game ets2",
     .asOrdinaryUser = true,
     .exit = kExitFailed,
     .out = {"Euro Truck Simulator 2: FAILED, Drovana's plugin may be left: bin/linux_x64/plugins "
             "is there, but cannot be searched (Permission denied)"},
     .err = {"bin/linux_x64/plugins is there, but cannot be searched (Permission denied), so "
             "whether libdrovana-telemetry.so is in it cannot be told; left alone"},
     .files = {},
     .notInOut = {"libdrovana-telemetry.so: not installed"}},
};

INSTANTIATE_TEST_SUITE_P(Games, PluginInstall, ::testing::ValuesIn(kInstallCases),
                         [](const auto& row) {
                             // The row names hold spaces and punctuation, which gtest does not
                             // accept in test names.
                             return testing::RowName(row.index, row.param.name);
                         });

struct StatusCase {
    const char* name;
    // The bytes of the .so placed in the game, or nullopt for no file; dll works the same way.
    std::optional<std::string> so;
    std::optional<std::string> dll;
    // Whether this Drovana's own plugin folder has the .dll, which decides if its absence from the
    // game matters.
    bool dllShipped;
    int exit;
    std::vector<std::string> lines;
};

TEST(PluginStatus, TellsOurVersionFromOthers) {
    // Success means that the game has everything this Drovana could install. The last two rows
    // differ only in dllShipped: a missing .dll gives kExitOk when there is none to install and
    // kExitNotInstalled when there is. The "\x7f" literal is split from "ELF" because E is a
    // hexadecimal digit and would be read as part of the escape.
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
        // A new tree for each row, so no plugin file carries over from the row before.
        FakeSteam steam;
        const Games games = AddBothGames(steam);
        if (c.so) {
            WriteFile(games.ets2 / kSo, *c.so);
        }
        if (c.dll) {
            WriteFile(games.ets2 / kDll, *c.dll);
        }
        if (!c.dllShipped) {
            fs::remove(steam.pluginSource() / "drovana-telemetry.dll");
        }
        const FakeSteam::Run run = steam.Command("status --game ets2");
        EXPECT_EQ(run.exit, c.exit) << c.name << "\n" << run.out << run.err;
        for (const std::string& line : c.lines) {
            EXPECT_NE(run.out.find(line), std::string::npos) << c.name << ": " << line << "\n"
                                                             << run.out;
        }
    }
}

// A rename refused after another has already replaced an older copy: the report says what
// the game now holds instead of "nothing changed". A sticky folder with root's copy in it
// refuses the rename to another user, but lets that user write the temporary beside it.
TEST(PluginInstallReport, AFailedInstallNamesWhatItAlreadyReplaced) {
    // Only root can give files to another user and leave some of them as root's own, which the
    // refusal below depends on.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the tree to another user";
    }
    FakeSteam steam;
    const Games games = AddBothGames(steam);
    WriteFile(games.ets2 / kSo, kOldSo);
    WriteFile(games.ets2 / kDll, kOldDll);
    for (const auto& entry : fs::recursive_directory_iterator(steam.root())) {
        lchown(entry.path().c_str(), kNobody, kNobody);
    }
    chown(steam.root().c_str(), kNobody, kNobody);
    const fs::path dllFolder = games.ets2 / "bin/win_x64/plugins";
    // Both the folder and the .dll go back to root. In a sticky folder the owner of either may
    // still replace the file, so leaving one of them with the other user would let the rename
    // succeed.
    ASSERT_EQ(chown(dllFolder.c_str(), 0, 0), 0);
    ASSERT_EQ(chown((games.ets2 / kDll).c_str(), 0, 0), 0);
    // Everyone may write here, so the temporary can be created and the install gets as far as the
    // renames.
    fs::permissions(dllFolder, fs::perms::all | fs::perms::sticky_bit);

    const FakeSteam::Run run = FinishCommand(StartCommand(steam, "install --game ets2", true));
    EXPECT_EQ(run.exit, kExitFailed) << run.out << run.err;
    // The .so is put in place before the .dll, so it already has the new version when the second
    // rename is refused. The message has to name it, as the game now holds 1.7.0 of one file and
    // 1.6.0 of the other.
    EXPECT_NE(run.err.find("bin/win_x64/plugins/drovana-telemetry.dll: could not be put in place: "
                           "Operation not permitted; bin/linux_x64/plugins/"
                           "libdrovana-telemetry.so already has version 1.7.0, the rest is "
                           "unchanged"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("nothing changed"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(games.ets2 / kSo), kNewSo);
    EXPECT_EQ(ReadFile(games.ets2 / kDll), kOldDll);
}

// Another drovana-plugin holding the game: the install waits for it instead of taking the
// folder from under it.
TEST(PluginLock, InstallWaitsWhileAnotherHoldsTheGame) {
    FakeSteam steam;
    const Games games = AddBothGames(steam);
    // The holder is a process of its own: a lock inherited through fork would be the install's
    // own.
    int locked[2];
    // Two pipes make the order certain: through locked the holder tells that it has the lock, and
    // through release the test tells it to let go.
    int release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // The lock is kept while the child blocks in the read below. _exit runs no destructors, so
        // it is the end of the process that frees it.
        const std::unique_ptr<FolderLock> held = LockGameFolder(games.ets2.string(), {});
        const char byte = held ? 'y' : 'n';
        char ignored = 0;
        const bool told = write(locked[1], &byte, 1) == 1;
        const bool waited = read(release[0], &ignored, 1) == 1;
        _exit(told && waited ? 0 : 1);
    }
    // With its own write end closed, the read below returns 0 if the holder dies before answering,
    // instead of waiting for ever.
    close(locked[1]);
    close(release[0]);
    char answer = 0;
    ASSERT_EQ(read(locked[0], &answer, 1), 1);
    // The install may start only after this answer; otherwise it could take the lock before the
    // holder does.
    ASSERT_EQ(answer, 'y');
    const ChildCommand install = StartCommand(steam, "install --game ets2", false);
    // Time for the install to reach the lock. An install that did not wait would normally be
    // finished by then and show in both checks below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(HasEnded(install)) << "the install did not wait for the lock";
    EXPECT_FALSE(fs::exists(games.ets2 / kSo));
    // One byte wakes the holder, which ends and thereby lets the waiting install go on.
    ASSERT_EQ(write(release[1], "x", 1), 1);
    waitpid(holder, nullptr, 0);
    close(release[1]);
    close(locked[0]);
    // The install's output stayed in the pipe until now, so the message about waiting, printed
    // before the lock was free, is read here together with the rest.
    const FakeSteam::Run run = FinishCommand(install);
    EXPECT_EQ(run.exit, kExitOk) << run.out << run.err;
    EXPECT_NE(run.out.find("another drovana-plugin is changing Euro Truck Simulator 2; waiting"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(ReadFile(games.ets2 / kSo), kNewSo);
}

// Two installs at once (the first start's offer and a terminal): both succeed, and each says
// what happened.
TEST(PluginLock, TwoInstallsAtOnceBothSucceed) {
    FakeSteam steam;
    const Games games = AddBothGames(steam);
    // Whether the two installs collide depends on timing, so one pair would prove little; thirty
    // give different interleavings a chance.
    for (int pair = 0; pair < 30; ++pair) {
        // Each pair starts without the plugin folders, so both installs also compete in creating
        // them. Only the plugins folder is removed here, since bin/linux_x64 holds the game's
        // program.
        fs::remove_all(games.ets2 / "bin/linux_x64/plugins");
        fs::remove_all(games.ets2 / "bin/win_x64");
        const ChildCommand first = StartCommand(steam, "install --game ets2", false);
        const ChildCommand second = StartCommand(steam, "install --game ets2", false);
        // The list is built before the loop body runs, so both children have been read and reaped
        // by the first check, and a failing ASSERT leaves no process behind. The second may end
        // before the first; its report then waits in its pipe.
        for (const FakeSteam::Run& run : {FinishCommand(first), FinishCommand(second)}) {
            ASSERT_EQ(run.exit, kExitOk) << "pair " << pair << "\n" << run.out << run.err;
            // The install that comes second must not complain about finding the files already
            // there.
            EXPECT_EQ(run.err, "") << "pair " << pair;
        }
        ASSERT_EQ(ReadFile(games.ets2 / kSo), kNewSo) << "pair " << pair;
        ASSERT_EQ(ReadFile(games.ets2 / kDll), kNewDll) << "pair " << pair;
    }
}

TEST(PluginVersion, OlderComparesNumbersAsNumbers) {
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        bool older;
    };
    // Each part is compared as a number: 9 is below 10, so 1.9.0 is older than 1.10.0, though as
    // text it would sort after it. 07 equals 7, so neither version is older, and 1.7 is older than
    // 1.7.1, which has a further part. Equal versions are not older, which is what lets update
    // leave current copies alone.
    const Case cases[] = {
        {.name = "patch", .a = "1.7.0", .b = "1.7.1", .older = true},
        {.name = "same", .a = "1.7.0", .b = "1.7.0", .older = false},
        {.name = "newer", .a = "1.8.0", .b = "1.7.9", .older = false},
        {.name = "two digits", .a = "1.9.0", .b = "1.10.0", .older = true},
        {.name = "shorter", .a = "1.7", .b = "1.7.1", .older = true},
        {.name = "leading zeros", .a = "1.07.0", .b = "1.7.0", .older = false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOlderVersion(c.a, c.b), c.older) << c.name;
    }
}

}  // namespace
}  // namespace drovana::installer
