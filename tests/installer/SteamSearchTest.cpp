/*
 * Runs the drovana-plugin command against made-up Steam folder trees and checks its exit status
 * and the text it writes. The table holds one case per row: a row arranges the tree, gives the
 * arguments and lists the text that must appear, and a single parameterised test runs it.
 * Arranging has to come before the command, which looks for the games in that tree. A separate
 * test at the end names folders with --path, where the program found inside decides which game it
 * is.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeSteam.h"

namespace drovana::installer {
namespace {

namespace fs = std::filesystem;
using testing::FakeSteam;
using testing::WriteFile;

// Steam app ids, kept as text because they turn up in file and folder names:
// appmanifest_270880.acf, compatdata/227300.
constexpr const char* kEts2 = "227300";
constexpr const char* kAts = "270880";

// Nothing is escaped, so a path passed here must hold no quote or backslash of its own.
std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// libraryfolders.vdf as the current Steam writes it, with CR LF, comments and extra keys.
std::string NewLibraryList(const std::vector<fs::path>& libraries) {
    std::string vdf = "\"libraryfolders\"\r\n{\r\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        // Keys count from "0". Each entry names app 227300 whatever the library holds, so a
        // library with only 270880 is found only if the search does not rely on this apps list.
        vdf += "\t\"" + std::to_string(i) + "\"\r\n\t{\r\n\t\t\"path\"\t\t" + Quoted(libraries[i]) +
               "\r\n\t\t\"label\"\t\t\"\"\r\n\t\t\"contentid\"\t\t\"-123\" // kept by Steam\r\n"
               "\t\t\"apps\"\r\n\t\t{\r\n\t\t\t\"227300\"\t\t\"100\"\r\n\t\t}\r\n\t}\r\n";
    }
    return vdf + "}\r\n";
}

// A row states just what differs from these defaults. Designated initialisers must follow the
// order of the fields, so a field's place here fixes its place in the rows.
struct SearchCase {
    const char* name;
    std::function<void(const FakeSteam&)> arrange = [](const FakeSteam&) {};
    const char* arguments = "status";
    int exit = kExitNotInstalled;
    std::vector<std::string> out = {};  // each must appear
    std::vector<std::string> err = {};
};

class SteamSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SteamSearch, FindsTheGamesSteamLists) {
    const SearchCase& c = GetParam();
    FakeSteam steam;
    c.arrange(steam);
    const FakeSteam::Run run = steam.Command(c.arguments);
    EXPECT_EQ(run.exit, c.exit) << run.out << run.err;
    for (const std::string& text : c.out) {
        EXPECT_NE(run.out.find(text), std::string::npos) << "missing: " << text << "\n" << run.out;
    }
    for (const std::string& text : c.err) {
        EXPECT_NE(run.err.find(text), std::string::npos) << "missing: " << text << "\n" << run.err;
    }
    // A row that lists no error text demands silence on err. One that lists some is checked for
    // those texts only, and further messages pass.
    if (c.err.empty()) {
        EXPECT_EQ(run.err, "");
    }
}

const SearchCase kSearchCases[] = {
    {.name = "several libraries, CR LF, spaces and non-ASCII",
     .arrange =
         [](const FakeSteam& s) {
             // C3 BD is one letter in UTF-8. The escape takes every hex digit that follows and
             // stops here because "l" is not one.
             const fs::path second = s.root() / "Sp\xC3\xBDle library";
             s.AddGame(s.nativeSteam(), kEts2, "Euro Truck Simulator 2", "eurotrucks2");
             s.AddGame(second, kAts, "American Truck Simulator", "amtrucks");
             s.ListLibraries(s.nativeSteam(), NewLibraryList({s.nativeSteam(), second}));
         },
     .out = {"Euro Truck Simulator 2: ", "Steam/steamapps/common/Euro Truck Simulator 2\n",
             "American Truck Simulator: ",
             "Sp\xC3\xBDle library/steamapps/common/American Truck Simulator\n",
             "bin/linux_x64/plugins/libdrovana-telemetry.so: not installed",
             "bin/win_x64/plugins/drovana-telemetry.dll: not installed"}},
    {.name = "the older libraryfolders form",
     .arrange =
         [](const FakeSteam& s) {
             // In this form a numbered key holds the path itself, with no section around it. The
             // other keys are no libraries and must be passed over without a word, as the row
             // expects an empty err.
             const fs::path second = s.root() / "old";
             s.AddLibrary(s.nativeSteam());
             s.AddGame(second, kAts, "ATS", "amtrucks");
             s.ListLibraries(s.nativeSteam(),
                             "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n"
                             "\t\"ContentStatsID\"\t\"-2\"\n\t\"1\"\t" +
                                 Quoted(second) + "\n}\n");
         },
     .arguments = "status --game ats",
     .out = {"old/steamapps/common/ATS\n"}},
    {.name = "no manifest of the game",
     .arrange =
         [](const FakeSteam& s) {
             s.AddLibrary(s.nativeSteam());
             // Plain "status" asks for both games and here finds neither, so the misses go to err
             // and the run fails. In the next row one game is found, and the miss is written to
             // out instead.
             s.ListLibraries(s.nativeSteam(), NewLibraryList({s.nativeSteam()}));
         },
     .exit = kExitFailed,
     .err = {"Euro Truck Simulator 2 was not found (Steam libraries searched: ",
             "American Truck Simulator was not found", "--path GAME_FOLDER"}},
    {.name = "one game found, the other not",
     .arrange = [](const FakeSteam& s) { s.AddGame(s.nativeSteam(), kAts, "ATS", "amtrucks"); },
     .out = {"Euro Truck Simulator 2 was not found", "ATS\n"}},
    {.name = "no Steam at all",
     .exit = kExitFailed,
     .err = {"Euro Truck Simulator 2 was not found (no Steam library found)"}},
    {.name = "a malformed libraryfolders.vdf: the Steam folder is still searched",
     .arrange =
         [](const FakeSteam& s) {
             s.AddGame(s.nativeSteam(), kEts2, "ETS2", "eurotrucks2");
             s.ListLibraries(s.nativeSteam(), "\"libraryfolders\"\n{\n\t\"0\" { \"path\" \"/x\n");
         },
     .arguments = "status --game ets2",
     .out = {"ETS2\n"},
     .err = {"libraryfolders.vdf: line 3: a quoted text has no closing quote"}},
    {.name = "a libraryfolders.vdf of another shape and a relative library",
     .arrange =
         [](const FakeSteam& s) {
             s.AddGame(s.nativeSteam(), kEts2, "ETS2", "eurotrucks2");
             // Well-formed, but "lib" does not say where it starts from. The entry is reported,
             // while the game in the Steam folder itself is still found.
             s.ListLibraries(s.nativeSteam(), "\"libraryfolders\" { \"1\" { \"path\" \"lib\" } }");
         },
     .arguments = "status --game ets2",
     .out = {"ETS2\n"},
     .err = {"library \"lib\" is not an absolute path"}},
    {.name = "a malformed manifest",
     .arrange =
         [](const FakeSteam& s) {
             s.AddLibrary(s.nativeSteam());
             WriteFile(s.nativeSteam() / "steamapps/appmanifest_270880.acf", "\"AppState\" {{");
         },
     .arguments = "status --game ats",
     .exit = kExitFailed,
     .err = {"appmanifest_270880.acf: line 1: a section has no name",
             "American Truck Simulator was not found"}},
    {.name = "a manifest that leads out of the library",
     .arrange =
         [](const FakeSteam& s) {
             // Counted from steamapps/common, four steps up end two folders above the Steam
             // folder. The row wants the name itself refused.
             s.AddGame(s.nativeSteam(), kAts, "../../../../outside", "amtrucks");
         },
     .arguments = "status --game ats",
     .exit = kExitFailed,
     .err = {"\"installdir\" \"../../../../outside\" is not a folder name"}},
    {.name = "a manifest whose game is not downloaded",
     .arrange =
         [](const FakeSteam& s) {
             s.AddGame(s.nativeSteam(), kAts, "ATS", "amtrucks");
             // Takes away the folder and leaves the manifest, so Steam still lists a game that is
             // not there.
             fs::remove_all(s.nativeSteam() / "steamapps/common/ATS");
         },
     .arguments = "status --game ats",
     .exit = kExitFailed,
     .err = {"Steam lists it in ", "the game is not there"}},
    {.name = "a library Steam lists that is not there is named as missing",
     .arrange =
         [](const FakeSteam& s) {
             s.AddGame(s.nativeSteam(), kEts2, "ETS2", "eurotrucks2");
             // The second path must not exist on the machine that runs the tests. Finding ETS2 is
             // enough for kExitOk, although the other game is only reported with advice.
             s.ListLibraries(s.nativeSteam(),
                             NewLibraryList({s.nativeSteam(), "/nonexistent/games disk"}));
         },
     .arguments = "install",
     .exit = kExitOk,
     .out = {"American Truck Simulator was not found (Steam libraries searched: ",
             "; listed by Steam but missing (a disk not mounted?): /nonexistent/games disk)",
             "  American Truck Simulator: not found, nothing done\n    to fix: mount the missing "
             "Steam library and run this again, or give the game's folder: drovana-plugin "
             "install --path GAME_FOLDER"}},
    {.name = "a Proton install: the .dll is what it needs",
     .arrange =
         [](const FakeSteam& s) {
             const fs::path game = s.AddGame(s.nativeSteam(), kAts, "ATS", "amtrucks");
             // With the Linux program folder gone, the .so is not asked for, and a current .dll
             // alone gives kExitOk.
             fs::remove_all(game / "bin/linux_x64");
             WriteFile(game / "bin/win_x64/amtrucks.exe", "game");
             // MZ is the mark that Windows program files begin with. The version equals the one
             // --version prints in the last row, so the plugin counts as this Drovana's.
             WriteFile(game / "bin/win_x64/plugins/drovana-telemetry.dll",
                       testing::PluginBytes("1.7.0", "MZ"));
             fs::create_directories(s.nativeSteam() / "steamapps/compatdata/270880/pfx");
         },
     .arguments = "status --game ats",
     .exit = kExitOk,
     .out = {"drovana-telemetry.dll: version 1.7.0, this Drovana's\n  Proton: this game has a "
             "Proton prefix (",
             "steamapps/compatdata/270880/pfx). Run under Proton, the Windows game loads "
             "drovana-telemetry.dll, which publishes to this Drovana as well"}},
    {.name = "a native game with a Proton prefix: both apply",
     .arrange =
         [](const FakeSteam& s) {
             s.AddGame(s.nativeSteam(), kEts2, "ETS2", "eurotrucks2");
             fs::create_directories(s.nativeSteam() / "steamapps/compatdata/227300/pfx");
         },
     .arguments = "status --game ets2",
     .out = {"libdrovana-telemetry.so: not installed",
             "drovana-telemetry.dll: not installed\n  Proton: this game has a Proton prefix"}},
    {.name = "Flatpak Steam, with the note on shared memory",
     .arrange =
         [](const FakeSteam& s) {
             // The row lists no libraries, so the folder has to be found by its place under the
             // home directory. Flatpak gives a sandbox its own /dev/shm unless the shm device is
             // granted, hence the command expected in out.
             s.AddGame(s.home() / ".var/app/com.valvesoftware.Steam/.local/share/Steam", kEts2,
                       "ETS2", "eurotrucks2");
         },
     .out = {"com.valvesoftware.Steam/.local/share/Steam/steamapps/common/ETS2\n",
             "flatpak override --user --device=shm com.valvesoftware.Steam"}},
    {.name = "Snap Steam",
     .arrange =
         [](const FakeSteam& s) {
             s.AddGame(s.home() / "snap/steam/common/.local/share/Steam", kAts, "ATS", "amtrucks");
         },
     .arguments = "status --game ats",
     .out = {"snap/steam/common/.local/share/Steam/steamapps/common/ATS\n"}},
    {.name = "~/.steam/steam linked to the Steam folder: each game once",
     .arrange =
         [](const FakeSteam& s) {
             s.AddGame(s.nativeSteam(), kEts2, "ETS2", "eurotrucks2");
             fs::create_directories(s.home() / ".steam");
             fs::create_directory_symlink(s.nativeSteam(), s.home() / ".steam/steam");
             // The list names the Steam folder by way of the link, so one folder is reached under
             // two paths.
             s.ListLibraries(s.nativeSteam(), NewLibraryList({s.home() / ".steam/steam"}));
         },
     .arguments = "status --game ets2",
     .out = {"ETS2\n  bin/linux_x64"}},
    {.name = "--path without a folder",
     .arguments = "status --path",
     .exit = kExitUsage,
     .err = {"option --path needs a value"}},
    {.name = "--path= to a folder that does not exist",
     .arguments = "install --path=/nonexistent/drovana",
     .exit = kExitFailed,
     .err = {"there is no such folder"}},
    {.name = "unknown game",
     .arguments = "status --game fs22",
     .exit = kExitUsage,
     .err = {"unknown game: fs22 (ets2, ats or all)", "Try 'drovana-plugin --help'."}},
    {.name = "no command",
     .arguments = "--game ats",
     .exit = kExitUsage,
     .err = {"which command: status, install, update or remove?"}},
    {.name = "two commands",
     .arguments = "install remove",
     .exit = kExitUsage,
     .err = {"one command only"}},
    {.name = "unknown option",
     .arguments = "status --force",
     .exit = kExitUsage,
     .err = {"unknown option: --force"}},
    {.name = "help wins over the rest",
     .arguments = "bogus --help",
     .exit = kExitOk,
     .out = {"Usage: drovana-plugin status|install|update|remove", "Exit status:"}},
    {.name = "version",
     .arguments = "--version",
     .exit = kExitOk,
     .out = {"drovana-plugin 1.7.0\n"}},
};

INSTANTIATE_TEST_SUITE_P(Trees, SteamSearch, ::testing::ValuesIn(kSearchCases),
                         [](const auto& row) {
                             // gtest wants test names that are unique and made of letters, digits
                             // and underscores, which the free text of a row is not.
                             return testing::RowName(row.index, row.param.name);
                         });

// --path takes any folder holding a game, and tells the games apart by their program.
TEST(GameFolder, PathIsCheckedForTheGame) {
    FakeSteam steam;
    const fs::path copy = steam.root() / "copy \xC3\xA9";
    WriteFile(copy / "bin/win_x64/amtrucks.exe", "game");
    // Has the folder layout of a game but the program of neither, so the refusal has to rest on
    // the program's name.
    WriteFile(steam.root() / "other/bin/linux_x64/some-game", "game");

    FakeSteam::Run run = steam.Command("status --path \"" + copy.string() + "\"");
    EXPECT_EQ(run.exit, kExitNotInstalled) << run.err;
    EXPECT_NE(run.out.find("American Truck Simulator: " + copy.string() + "\n"), std::string::npos);

    // --game does not override what the folder holds: a mismatch fails.
    run = steam.Command("status --path \"" + copy.string() + "\" --game ets2");
    EXPECT_EQ(run.exit, kExitFailed);
    EXPECT_NE(run.err.find("holds American Truck Simulator, not the game --game ets2 names"),
              std::string::npos);

    run = steam.Command("install --path \"" + (steam.root() / "other").string() + "\"");
    EXPECT_EQ(run.exit, kExitFailed);
    EXPECT_NE(run.err.find("is not a game folder of Euro Truck Simulator 2 or American Truck "
                           "Simulator: it has neither"),
              std::string::npos);
    // bin/linux_x64 exists, so only the refusal keeps a plugins folder from being made in it.
    EXPECT_FALSE(fs::exists(steam.root() / "other/bin/linux_x64/plugins"));
}

}  // namespace
}  // namespace drovana::installer
