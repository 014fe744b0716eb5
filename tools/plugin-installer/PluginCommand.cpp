/*
 * Turns command-line arguments into one run over the games found and an exit status.
 * RunPluginCommand parses them, answers help and version itself and hands the rest to a Command,
 * which finds the games and then goes on to status, install, update or remove. The three that
 * change files hold a game's lock while they call InstallPlugins or RemovePlugins, print the
 * result and collect a GameOutcome, from which Summary derives the exit status. FindGames has to
 * come first, as it also fills notFound_, which Summary reads.
 */
#include "PluginCommand.h"

#include <algorithm>
#include <optional>

#include "FileAccess.h"
#include "Paths.h"

namespace drovana::installer {

namespace {

constexpr std::string_view kProgram = "drovana-plugin";

// A raw string, so its line breaks and quotes go out as written. The options, file names, folders
// and exit numbers in it are typed by hand: a change to ParseArguments, to the table of plugin
// files or to the kExit constants has to be made here too.
constexpr std::string_view kUsage =
    R"(Usage: drovana-plugin status|install|update|remove [--game ets2|ats|all]
                      [--path GAME_FOLDER]

Puts Drovana's telemetry plugin into Euro Truck Simulator 2 and American Truck
Simulator, so that the game tells Drovana its clock and speed.

Commands:
  status    list each game found, its folder, and which of Drovana's plugin
            files it has, in which version
  install   copy libdrovana-telemetry.so into bin/linux_x64/plugins (unless only
            the Windows game is there) and drovana-telemetry.dll into
            bin/win_x64/plugins of each game (the Windows game, also under
            Proton, loads the .dll); an older copy is replaced, every other file
            is left alone; ends with a summary of what each game got
  update    replace older copies of Drovana's plugin where they are installed;
            installs nothing new
  remove    remove those two files, and nothing else

Options:
  --game ets2|ats|all   which game (default: all)
  --path GAME_FOLDER    a game folder outside Steam (or one Steam does not list)
  -h, --help            show this help and exit
  -V, --version         show the version and exit

The games are found through Steam: its libraries in steamapps/libraryfolders.vdf
and each game's steamapps/appmanifest_227300.acf (Euro Truck Simulator 2) or
appmanifest_270880.acf (American Truck Simulator). Looked for on Linux in
~/.local/share/Steam, ~/.steam/steam and the Flatpak and Snap Steam folders; on
Windows in the folder Steam has registered. One drovana-plugin at a time changes
a game; another one waits until it has finished.

Exit status: 0 done; 1 failed (the summary says for which game, and how to fix
it); 2 wrong usage; 3 (status) a game found lacks this version's plugin.
)";

// What ParseArguments found. An empty command means none was given yet, which is how a second one
// is noticed. path is optional so that no --path (search Steam) differs from an empty one
// (refused).
struct Options {
    std::string command;
    std::string game = "all";
    std::optional<std::string> path;
    bool help = false;
    bool version = false;
};

// Holds the bare message: RunPluginCommand puts the program's name before it and the hint about
// --help after it.
struct UsageError {
    std::string message;
};

// Reads the value in either form and leaves i on the last argument it used, so that the caller's
// ++i goes on to the next one. For "--game" "ets2" with i = 0 it returns with i = 1; for
// "--game=ets2" i stays 0. A value that starts with a dash is taken as it stands.
std::optional<UsageError> TakeValue(const std::vector<std::string>& args, std::size_t& i,
                                    std::string_view option, std::string& value) {
    const std::string& arg = args[i];
    if (arg.size() > option.size() && arg.starts_with(option) && arg[option.size()] == '=') {
        value = arg.substr(option.size() + 1);
        return std::nullopt;
    }
    // The option is the last argument, so reading the one after it would go past the end.
    if (i + 1 >= args.size()) {
        return UsageError{"option " + std::string(option) + " needs a value"};
    }
    value = args[++i];
    return std::nullopt;
}

// Asks for the "=" right after the name, so "--gamer" does not pass for "--game" and ends up among
// the unknown options. TakeValue relies on this check: it treats whatever is not the "=" form as
// the bare option.
bool IsOption(const std::string& arg, std::string_view option) {
    return arg == option ||
           (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=');
}

std::optional<UsageError> ParseArguments(const std::vector<std::string>& args, Options& options) {
    // Help and version get a pass of their own, so they win wherever they stand, even beside
    // arguments that are wrong usage: "frob --help" shows the help instead of an error.
    for (const std::string& arg : args) {
        options.help = options.help || arg == "-h" || arg == "--help";
        options.version = options.version || arg == "-V" || arg == "--version";
    }
    if (options.help || options.version) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<UsageError> error;
        if (IsOption(arg, "--game")) {
            error = TakeValue(args, i, "--game", options.game);
        } else if (IsOption(arg, "--path")) {
            // Read into a local first, because options.path must still tell whether an earlier
            // --path was there. A second --path is refused, while a second --game replaces the
            // first.
            std::string path;
            error = TakeValue(args, i, "--path", path);
            if (!error && options.path) {
                error = UsageError{"one --path only"};
            }
            options.path = path;
        } else if (arg.starts_with("-")) {
            error = UsageError{"unknown option: " + arg};
        } else if (!options.command.empty()) {
            error = UsageError{"one command only (got " + options.command + " and " + arg + ")"};
        } else {
            options.command = arg;
        }
        if (error) {
            return error;
        }
    }
    // The checks from here on need the whole line, so they come after the loop; an unknown option
    // is therefore reported before a missing or unknown command.
    if (options.command.empty()) {
        return UsageError{"which command: status, install, update or remove?"};
    }
    if (options.command != "status" && options.command != "install" &&
        options.command != "update" && options.command != "remove") {
        return UsageError{"unknown command: " + options.command};
    }
    if (options.game != "all" && FindGame(options.game) == nullptr) {
        return UsageError{"unknown game: " + options.game + " (ets2, ats or all)"};
    }
    if (options.path && options.path->empty()) {
        return UsageError{"--path needs a folder"};
    }
    return std::nullopt;
}

// Gives pointers to the entries of KnownGames, not copies, because FindGames later matches a found
// game to a wanted one by address.
std::vector<const Game*> WantedGames(const Options& options) {
    std::vector<const Game*> games;
    for (const Game& game : KnownGames()) {
        if (options.game == "all" || options.game == game.id) {
            games.push_back(&game);
        }
    }
    return games;
}

// The paths with ", " between them: "/a" and "/b" give "/a, /b", an empty list gives "none", so a
// message never ends in nothing.
std::string Joined(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        text += (text.empty() ? "" : ", ") + path;
    }
    return text.empty() ? "none" : text;
}

// How one game came out of install, update or remove, for the summary at the end.
struct GameOutcome {
    const Game* game = nullptr;
    std::string text;
    // Empty when there is nothing to do; Summary leaves out the "to fix" line then. A game that
    // was not found has a fix and still counts as ok.
    std::string fix;
    bool ok = true;
};

// One run of one command. It keeps references to the options, the setup and both sinks, so these
// have to outlive it. Run is meant to be called once, since FindGames adds to notFound_ without
// emptying it first.
class Command {
public:
    Command(const Options& options, const InstallerSetup& setup, TextSink& out, TextSink& err)
        : options_(options), setup_(setup), out_(out), err_(err) {}

    // Without a single game each command ends in kExitFailed, status included. Install is what is
    // left after the other three, so a new command accepted by ParseArguments would install unless
    // it gets its own branch here.
    int Run() {
        std::vector<FoundGame> games;
        if (!FindGames(games)) {
            return kExitFailed;
        }
        if (options_.command == "status") {
            return Status(games);
        }
        if (options_.command == "remove") {
            return Remove(games);
        }
        if (options_.command == "update") {
            return Update(games);
        }
        return Install(games);
    }

private:
    void Error(const std::string& message) { err_ << kProgram << ": " << message << '\n'; }

    // update reports just what it changes. This drops the lines about a game not found beside
    // others and about a file this Drovana lacks, and sends the note about waiting for a lock to
    // err_.
    bool Quiet() const { return options_.command == "update"; }

    std::string WhereSearched(const SteamSearch& search) const {
        std::string where = search.libraries.empty()
                                ? "no Steam library found"
                                : "Steam libraries searched: " + Joined(search.libraries);
        if (!search.missingLibraries.empty()) {
            where += "; listed by Steam but missing (a disk not mounted?): " +
                     Joined(search.missingLibraries);
        }
        return where;
    }

    // Returns false, with the errors printed, when there is nothing to work on. One wanted game
    // missing beside another is no failure: with ets2 found and ats not, games holds one entry,
    // notFound_ gets the other with ok set to true, and the run can still end in kExitOk.
    bool FindGames(std::vector<FoundGame>& games) {
        if (options_.path) {
            return FindGameAtPath(games);
        }
        const std::vector<const Game*> wanted = WantedGames(options_);
        SteamSearch search = FindGamesInSteam(setup_.steamRoots, wanted);
        for (const std::string& warning : search.warnings) {
            Error("warning: " + warning);
        }
        // Only the games are moved out of search; its library lists stay whole and are read below
        // for the message and the fix.
        games = std::move(search.games);
        const std::string where = WhereSearched(search);
        for (const Game* game : wanted) {
            const bool found = std::any_of(games.begin(), games.end(),
                                           [&](const FoundGame& f) { return f.game == game; });
            if (found) {
                continue;
            }
            const std::string line = std::string(game->name) + " was not found (" + where + ")";
            // With no game at all the line is an error; with at least one it is part of the report
            // on out_.
            if (games.empty()) {
                Error(line);
            } else if (!Quiet()) {
                out_ << line << "\n\n";
            }
            notFound_.push_back(
                {game, "not found, nothing done",
                 search.missingLibraries.empty()
                     ? "if it is installed, give its folder: drovana-plugin " + options_.command +
                           " --path GAME_FOLDER"
                     : "mount the missing Steam library and run this again, or give the game's "
                       "folder: drovana-plugin " +
                           options_.command + " --path GAME_FOLDER",
                 true});
        }
        if (games.empty()) {
            Error("give the game's folder with --path GAME_FOLDER");
            return false;
        }
        return true;
    }

    // Takes the folder without asking Steam. A --game given along with it serves as a check:
    // --game ats with a folder of Euro Truck Simulator 2 is refused, not overruled. notFound_
    // stays empty on this way, so Summary lists this one game alone.
    bool FindGameAtPath(std::vector<FoundGame>& games) {
        const std::string& folder = *options_.path;
        const Game* game = IdentifyGameFolder(folder);
        if (game == nullptr) {
            // The installer:: is needed: inside this class plain Status means the member function
            // that prints the report.
            const std::string why =
                installer::Status(folder).kind == EntryKind::Folder
                    ? "it has neither bin/linux_x64/eurotrucks2 or amtrucks nor "
                      "bin/win_x64/eurotrucks2.exe or amtrucks.exe"
                    : "there is no such folder";
            Error(folder +
                  " is not a game folder of Euro Truck Simulator 2 or American "
                  "Truck Simulator: " +
                  why);
            return false;
        }
        if (options_.game != "all" && options_.game != game->id) {
            Error(folder + " holds " + std::string(game->name) + ", not the game --game " +
                  options_.game + " names");
            return false;
        }
        games.push_back(DescribeGameFolder(*game, folder, SteamKind::Native));
        return true;
    }

    void GameHeading(const FoundGame& game) {
        out_ << game.game->name << ": " << game.folder << '\n';
    }

    // Only the Windows game is in the folder: it has no use for the .so.
    bool WindowsOnly(const FoundGame& game) const {
        // False on a Windows host whatever the folder holds; there the choice of files is left to
        // setup_.neededFiles.
        return setup_.linuxHost && game.windowsBuild && !game.nativeBuild;
    }

    // Drops a file just when it is for the native game and the folder has only the Windows one.
    // Status asks this directly and Install through SourcesFor, so status does not miss a file
    // that install leaves out on purpose.
    bool NeededIn(const FoundGame& game, const PluginFile& file) const {
        return !(file.forNativeGame && WindowsOnly(game));
    }

    void FlatpakNote(const FoundGame& game) {
        if (game.kind != SteamKind::Flatpak) {
            return;
        }
        out_ << "  note: this game runs in Flatpak Steam, whose sandbox may keep the game's shared "
                "memory from Drovana. If Drovana shows \"Telemetry is not working!\" while you "
                "drive, allow it with: flatpak override --user --device=shm "
                "com.valvesoftware.Steam\n";
    }

    // The prefix is asked for first, so a Windows-only game that has one gets the note that names
    // it. A native game without a prefix gets no note.
    void ProtonNote(const FoundGame& game) {
        if (!setup_.linuxHost) {
            return;
        }
        if (!game.protonPrefix.empty()) {
            out_ << "  Proton: this game has a Proton prefix (" << game.protonPrefix
                 << "). Run under Proton, the Windows game loads drovana-telemetry.dll, which "
                    "publishes to this Drovana as well: start Drovana from the menu and play.\n";
        } else if (WindowsOnly(game)) {
            out_ << "  Proton: only the Windows game is in this folder. It loads "
                    "drovana-telemetry.dll, which under Proton publishes to this Drovana as "
                    "well; the native Linux plugin is not needed here.\n";
        }
    }

    // The files this Drovana has to install: a game is complete without the others.
    std::vector<const PluginFile*> ShippedFiles() const {
        // Goes by the first folder that holds a needed file, as FindSources does, so status and
        // install judge by the same one. If the first folder has only the .dll and the second has
        // both files, the result is the .dll alone.
        for (const std::string& folder : setup_.pluginFolders) {
            std::vector<const PluginFile*> shipped;
            for (const PluginFile* file : setup_.neededFiles) {
                if (installer::Status(JoinPath(folder, file->name)).kind == EntryKind::File) {
                    shipped.push_back(file);
                }
            }
            if (!shipped.empty()) {
                return shipped;
            }
        }
        // Nothing is shipped anywhere, so all needed files count. An empty list would make Status
        // call a game without any plugin complete.
        return setup_.neededFiles;
    }

    // Takes no lock, since it changes nothing, and so does not wait for another drovana-plugin.
    int Status(const std::vector<FoundGame>& games) {
        const std::vector<const PluginFile*> shipped = ShippedFiles();
        bool complete = true;
        for (const FoundGame& game : games) {
            GameHeading(game);
            for (const PluginFile* file : setup_.neededFiles) {
                if (!NeededIn(game, *file)) {
                    continue;
                }
                // Kept out of the && below because the call prints: there it would be skipped, and
                // its line lost, as soon as complete is false.
                const bool current = StatusLine(InspectPlugin(game.folder, *file));
                // A needed file that this Drovana does not ship is listed all the same but cannot
                // make the game incomplete: with only the .dll shipped and current, a missing .so
                // still ends in kExitOk.
                const bool counts =
                    std::find(shipped.begin(), shipped.end(), file) != shipped.end();
                complete = complete && (current || !counts);
            }
            ProtonNote(game);
            FlatpakNote(game);
            out_ << '\n';
        }
        if (!complete) {
            out_ << "drovana-plugin install puts this Drovana's plugin (version " << setup_.version
                 << ") in place.\n";
            return kExitNotInstalled;
        }
        return kExitOk;
    }

    // True only for a copy of exactly this Drovana's version; a newer one counts as not current
    // too. The order of the tests matters: InspectPlugin stops before it sets present when it
    // cannot look, and leaves the version empty when it cannot read, so a later test would give
    // the wrong reason.
    bool StatusLine(const InstalledPlugin& plugin) {
        out_ << "  " << plugin.file->folder << '/' << plugin.file->name << ": ";
        if (!plugin.unknownBecause.empty()) {
            out_ << "cannot be looked at: " << plugin.unknownBecause << '\n';
            return false;
        }
        if (!plugin.present) {
            out_ << "not installed\n";
            return false;
        }
        if (!plugin.readable) {
            out_ << "present, but cannot be read\n";
            return false;
        }
        if (plugin.version.empty()) {
            out_ << "present, but without Drovana's version mark\n";
            return false;
        }
        if (plugin.version != setup_.version) {
            out_ << "version " << plugin.version << ", not this Drovana's " << setup_.version
                 << '\n';
            return false;
        }
        out_ << "version " << plugin.version << ", this Drovana's\n";
        return true;
    }

    // The lock lasts as long as the returned pointer, so callers keep it in a local for the whole
    // of a game's turn. Null is a valid answer, with no lock function set up or no lock to take,
    // and the work then goes on without one.
    std::unique_ptr<FolderLock> LockGame(const FoundGame& game) {
        if (!setup_.lockGameFolder) {
            return nullptr;
        }
        // update prints only what it changed: its note goes with the warnings.
        TextSink& note = Quiet() ? err_ : out_;
        return setup_.lockGameFolder(game.folder, [&] {
            note << "  another drovana-plugin is changing " << game.game->name
                 << "; waiting until it has finished\n";
            // The wait starts right after this; text still in a buffer would show up only when it
            // is over.
            note.Flush();
        });
    }

    // How to get past a folder that refused the change.
    std::string FixFor(const FoundGame& game, const FolderResult& result) const {
        // Naming the folder with --path keeps the second run to this one game, even when the first
        // covered several.
        const std::string again =
            "drovana-plugin " + options_.command + " --path '" + game.folder + "'";
        // ownerOf may be unset, and failedIn is empty when no folder refused; either way the owner
        // is empty and the general advice follows.
        const std::string owner =
            setup_.ownerOf && !result.failedIn.empty() ? setup_.ownerOf(result.failedIn) : "";
        if (owner.empty()) {
            return "mend the cause above, then run: " + again;
        }
        const std::string folder = "'" + result.failedIn + "'";
        if (owner == setup_.user) {
            return folder + " is yours: make it writable (chmod u+w " + folder +
                   ") or free some space, then run: " + again;
        }
        // Owner "root" gives "sudo drovana-plugin install --path '/g'", owner "games" gives "sudo
        // -u games drovana-plugin install --path '/g'".
        const std::string asOwner = owner == "root" ? "sudo " : "sudo -u " + owner + " ";
        return folder + " belongs to the user " + owner + ": run it as that user: " + asOwner +
               again;
    }

    // The lines of a success stand under the game's heading on out_. Those of a failure go to
    // err_, where no heading was printed, so each one names the game and its folder. One failed
    // file sends all lines there, also the one about a file that was removed.
    void PrintResult(const FoundGame& game, const FolderResult& result) {
        for (const std::string& line : result.lines) {
            if (result.ok) {
                out_ << "  " << line << '\n';
            } else {
                Error(std::string(game.game->name) + " in " + game.folder + ": " + line);
            }
        }
        out_ << '\n';
    }

    GameOutcome Failure(const FoundGame& game, const FolderResult& result,
                        const std::string& what) const {
        std::string why;
        for (const std::string& line : result.lines) {
            // The first line follows a colon and the others a semicolon: `what` as "x" with the
            // lines "a" and "b" gives "FAILED, x: a; b".
            why += (why.empty() ? ": " : "; ") + line;
        }
        return {game.game, "FAILED, " + what + why, FixFor(game, result), false};
    }

    // Takes the outcomes by value, because it appends the games not found to its own copy. One
    // outcome that is not ok makes the whole run kExitFailed, even when the other games were done.
    int Summary(std::vector<GameOutcome> outcomes) {
        outcomes.insert(outcomes.end(), notFound_.begin(), notFound_.end());
        out_ << "Summary:\n";
        bool ok = true;
        for (const GameOutcome& outcome : outcomes) {
            out_ << "  " << outcome.game->name << ": " << outcome.text << '\n';
            if (!outcome.fix.empty()) {
                out_ << "    to fix: " << outcome.fix << '\n';
            }
            ok = ok && outcome.ok;
        }
        return ok ? kExitOk : kExitFailed;
    }

    // Does not call FindSources, so it works even when this Drovana's own plugin files are gone. A
    // game without the plugin is a success, and a failure in one game does not keep the next from
    // its turn.
    int Remove(const std::vector<FoundGame>& games) {
        std::vector<GameOutcome> outcomes;
        for (const FoundGame& game : games) {
            GameHeading(game);
            // Declared inside the loop, so it is released before the next game's lock is asked for
            // and one run holds at most one at a time.
            const std::unique_ptr<FolderLock> lock = LockGame(game);
            const FolderResult result = RemovePlugins(game.folder);
            PrintResult(game, result);
            outcomes.push_back(
                result.ok ? GameOutcome{game.game, "Drovana's plugin is not in it", "", true}
                          : Failure(game, result, "Drovana's plugin may be left"));
        }
        return Summary(outcomes);
    }

    // Does not mix folders: the first one with a needed file settles it, and if a file there fails
    // CheckSources, the later folders are not tried. The version stays empty until CheckSources
    // reads it.
    bool FindSources(std::vector<PluginSource>& sources) {
        for (const std::string& folder : setup_.pluginFolders) {
            for (const PluginFile* file : setup_.neededFiles) {
                const std::string path = JoinPath(folder, file->name);
                if (installer::Status(path).kind == EntryKind::File) {
                    sources.push_back({file, path, {}});
                }
            }
            if (!sources.empty()) {
                return CheckSources(sources, folder);
            }
        }
        Error("this Drovana's plugin files are missing (looked in " + Joined(setup_.pluginFolders) +
              "); reinstall Drovana");
        return false;
    }

    // Runs before any game is touched. A file that cannot be read or has no version mark ends the
    // command, while one that is simply not shipped costs a warning, and the games get the rest.
    bool CheckSources(std::vector<PluginSource>& sources, const std::string& folder) {
        for (PluginSource& source : sources) {
            std::string bytes;
            std::string error;
            // 64 << 20 is 67,108,864 bytes, the same limit as kMaxPluginBytes in PluginFiles.cpp,
            // with which the install reads the file again. Keep the two alike, or a file could
            // pass here and fail there.
            if (!ReadWholeFile(source.path, std::size_t{64} << 20, bytes, error)) {
                Error(source.path + ": " + error);
                return false;
            }
            source.version = FindVersionMark(bytes);
            if (source.version.empty()) {
                Error(source.path + " is not Drovana's plugin (no version mark)");
                return false;
            }
        }
        for (const PluginFile* file : setup_.neededFiles) {
            const bool have = std::any_of(sources.begin(), sources.end(),
                                          [&](const PluginSource& s) { return s.file == file; });
            if (!have && !Quiet()) {
                Error("warning: this Drovana has no " + std::string(file->name) + " (in " + folder +
                      "), so " + std::string(file->loadedBy) + " gets no plugin");
            }
        }
        return true;
    }

    // Copies the sources this game needs: from both files, a Windows-only folder on Linux gets the
    // .dll alone. The caller keeps the list in a local, since the installation refers to it while
    // it runs.
    std::vector<PluginSource> SourcesFor(const FoundGame& game,
                                         const std::vector<PluginSource>& sources) const {
        std::vector<PluginSource> wanted;
        for (const PluginSource& source : sources) {
            if (NeededIn(game, *source.file)) {
                wanted.push_back(source);
            }
        }
        return wanted;
    }

    std::string DoneText(const FoundGame& game, const std::vector<PluginSource>& sources) const {
        std::string text = "done, it has this Drovana's plugin (version " + setup_.version + ")";
        if (WindowsOnly(game) || !game.protonPrefix.empty()) {
            text += "; under Proton its drovana-telemetry.dll publishes to this Drovana as well";
        }
        // `sources` is this game's own list, so a Windows-only folder has no .so in it by choice
        // and is left out below. What remains is a Drovana that ships no .so, which the user of a
        // native game has to be told.
        const bool dllOnly = std::none_of(sources.begin(), sources.end(),
                                          [](const auto& s) { return s.file->forNativeGame; });
        if (dllOnly && !WindowsOnly(game) && setup_.linuxHost) {
            text += "; the native Linux game gets no plugin from this Drovana";
        }
        return text +
               ". At its next start the game shows a notice about its SDK and the plugin: "
               "confirm it, and the plugin loads.";
    }

    // The sources are checked once for all games. A game that fails gets its outcome and the loop
    // goes on.
    int Install(const std::vector<FoundGame>& games) {
        std::vector<PluginSource> sources;
        if (!FindSources(sources)) {
            return kExitFailed;
        }
        std::vector<GameOutcome> outcomes;
        for (const FoundGame& game : games) {
            GameHeading(game);
            const std::unique_ptr<FolderLock> lock = LockGame(game);
            const std::vector<PluginSource> wanted = SourcesFor(game, sources);
            const FolderResult result = InstallPlugins(game.folder, wanted);
            PrintResult(game, result);
            if (result.ok) {
                ProtonNote(game);
                FlatpakNote(game);
                outcomes.push_back({game.game, DoneText(game, wanted), "", true});
            } else {
                outcomes.push_back(Failure(game, result, "it did not get this Drovana's plugin"));
            }
        }
        return Summary(outcomes);
    }

    // Our copies of another, older version in this game.
    std::vector<PluginSource> OlderCopies(const FoundGame& game,
                                          const std::vector<PluginSource>& sources) const {
        std::vector<PluginSource> older;
        for (const PluginSource& source : sources) {
            const InstalledPlugin installed = InspectPlugin(game.folder, *source.file);
            // The version is empty for a file that is missing, unreadable or unmarked, so update
            // leaves those alone and adds nothing new. With 1.2 shipped, a copy of 1.1 is
            // replaced, while 1.2 and 1.3 stay.
            if (!installed.version.empty() && IsOlderVersion(installed.version, source.version)) {
                older.push_back(source);
            }
        }
        return older;
    }

    // Prints only what it replaced or could not replace: nothing when every game is current.
    int Update(const std::vector<FoundGame>& games) {
        std::vector<PluginSource> sources;
        if (!FindSources(sources)) {
            return kExitFailed;
        }
        std::vector<GameOutcome> outcomes;
        for (const FoundGame& game : games) {
            // The lock comes before the look at the copies: another drovana-plugin may have
            // replaced them while this one waited, and then nothing is left to do here.
            const std::unique_ptr<FolderLock> lock = LockGame(game);
            const std::vector<PluginSource> older = OlderCopies(game, sources);
            if (older.empty()) {
                continue;
            }
            GameHeading(game);
            const FolderResult result = InstallPlugins(game.folder, older);
            PrintResult(game, result);
            outcomes.push_back(result.ok
                                   ? GameOutcome{game.game,
                                                 "updated to this Drovana's plugin (version " +
                                                     setup_.version + ")",
                                                 "", true}
                                   : Failure(game, result, "it keeps its older plugin"));
        }
        // Without this, Summary would list the games not found whenever another one was updated.
        notFound_.clear();
        return outcomes.empty() ? kExitOk : Summary(outcomes);
    }

    const Options& options_;
    const InstallerSetup& setup_;
    TextSink& out_;
    TextSink& err_;
    // Filled by FindGames, added to the end by Summary, emptied by Update.
    std::vector<GameOutcome> notFound_;
};

}  // namespace

// Wrong usage is told apart from a failed run by kExitUsage, and no game is looked for before the
// arguments have passed. The options live here until Run returns, as Command only refers to them.
int RunPluginCommand(const std::vector<std::string>& arguments, const InstallerSetup& setup,
                     TextSink& out, TextSink& err) {
    Options options;
    if (std::optional<UsageError> error = ParseArguments(arguments, options)) {
        err << kProgram << ": " << error->message << "\nTry 'drovana-plugin --help'.\n";
        return kExitUsage;
    }
    // Asked before the version, so "--version --help" shows the help.
    if (options.help) {
        out << kUsage;
        return kExitOk;
    }
    if (options.version) {
        out << kProgram << ' ' << setup.version << '\n';
        return kExitOk;
    }
    return Command(options, setup, out, err).Run();
}

}  // namespace drovana::installer
