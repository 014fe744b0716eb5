// drovana-plugin.exe under Wine: the games found through the Steam folder in the registry, the
// .dll put into bin\win_x64\plugins, replaced and removed.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Win32TestSupport.h"

namespace drovana::testing {
namespace {

namespace fs = std::filesystem;

// The program's paths and output are UTF-8.
fs::path PathFromUtf8(const std::string& text) {
    // A path made from a plain std::string would be read in the ANSI code page on Windows; char8_t
    // text is read as UTF-8.
    return fs::path(std::u8string(text.begin(), text.end()));
}

// The way back from PathFromUtf8, for comparing paths with the program's output.
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Replaces the file, making its folders first. The stream is a temporary, closed at the end of the
// statement, so the bytes are there before the caller goes on. Binary mode keeps \r\n and zero
// bytes as given.
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, which lets WaitForOutput poll a log that
// does not exist yet.
std::string Read(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

std::string Plugin(const std::string& version) {
    return "MZ" + std::string(64, '\0') + "drovana-telemetry-version: " + version + '\0';
}

// What Steam writes for a path: backslashes doubled.
std::string Escaped(const fs::path& path) {
    std::string text;
    // Going byte by byte works for UTF-8: no byte of a multi-byte character equals a backslash.
    // C:\Steam becomes C:\\Steam.
    for (const char c : Utf8(path)) {
        text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return text;
}

// HKCU\Software\Valve\Steam SteamPath for the test's time; the value before comes back after.
class SteamPathValue {
public:
    explicit SteamPathValue(const fs::path& steam) {
        DWORD bytes = 0;
        // Without a buffer the call only reports the size in bytes. When it fails, had_ stays
        // false and the destructor deletes the value instead of restoring one.
        had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, nullptr,
                            &bytes) == ERROR_SUCCESS;
        if (had_) {
            old_.resize(bytes / sizeof(wchar_t));
            RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, old_.data(),
                         &bytes);
            // The size counts the terminating zero: C:\S takes 10 bytes, so old_ gets 5 characters
            // and is cut back to 4 here. Otherwise Set would write the value back with an extra
            // zero.
            old_.resize(wcsnlen(old_.c_str(), old_.size()));
        }
        // Steam writes it with forward slashes.
        Set(fs::path(steam).generic_wstring());
    }
    // Not copyable: each copy's destructor would write to the registry again, perhaps while
    // another still needs its value.
    SteamPathValue(const SteamPathValue&) = delete;
    SteamPathValue& operator=(const SteamPathValue&) = delete;
    ~SteamPathValue() {
        if (had_) {
            Set(old_);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
        }
    }

private:
    // REG_SZ data includes the terminating zero, hence size() + 1: 4 characters are written as 10
    // bytes. RegSetKeyValueW creates the key if it is not there.
    static void Set(const std::wstring& value) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    static constexpr const wchar_t* kKey = L"Software\\Valve\\Steam";
    static constexpr const wchar_t* kValue = L"SteamPath";
    bool had_ = false;
    std::wstring old_;
};

struct ProgramRun {
    // Stays -1 when the program could not be started, which no test expects as an exit code.
    long exit = -1;
    std::string out;
};

// The program with its standard output and error in one file.
ProgramRun RunProgram(const fs::path& program, const std::wstring& arguments, const fs::path& log) {
    // The program's path is quoted because the test folders have spaces in their names.
    const UniqueHandle process =
        StartProcessWithOutput(L"\"" + program.wstring() + L"\" " + arguments, {}, log.wstring());
    ProgramRun run;
    if (process) {
        run.exit = WaitForExit(process, std::chrono::seconds(60));
        // Read after the wait, so that it holds all the output of a program that has ended.
        run.out = Read(log);
    }
    return run;
}

// The program with this Drovana's .dll beside it, as in the Windows archive.
fs::path ProgramWithItsPlugin(const fs::path& folder) {
    const fs::path program = folder / "drovana-plugin.exe";
    fs::create_directories(folder);
    // DROVANA_PLUGIN_PROGRAM is a Unix path, which Wine shows under drive Z:. copy_file throws if
    // the target exists, so folder must be a fresh one.
    fs::copy_file(std::string("Z:") + DROVANA_PLUGIN_PROGRAM, program);
    // The installer's source copy: after an install the tests expect these same bytes in the
    // game's plugins folder.
    Write(folder / "drovana-telemetry.dll", Plugin(DROVANA_VERSION));
    return program;
}

// The program's standard input: a pipe whose writing end the test keeps, as a player's keys.
class InputPipe {
public:
    InputPipe() {
        // Makes both ends inheritable, as the child needs the reading end for its standard input.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (CreatePipe(&read, &write, &inherit, 0)) {
            read_ = UniqueHandle(read);
            write_ = UniqueHandle(write);
            // The writing end is kept from the child: if the child held one too, it would never
            // see the end of its input when the test closes this one.
            SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
        }
    }
    HANDLE readEnd() const { return read_.get(); }
    // Sends the bytes as they are, without adding a line end. The few bytes of an answer fit into
    // the pipe's buffer, so the call need not wait for the program to read.
    void Send(const std::string& bytes) const {
        DWORD written = 0;
        WriteFile(write_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

private:
    UniqueHandle read_;
    UniqueHandle write_;
};

// Polls the log every 50 ms while the program is still running, and gives up after 60 seconds. The
// text is looked for before the time is checked, so output already there is found at once.
bool WaitForOutput(const fs::path& log, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Read(log).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Sleep(50);
    }
    return true;
}

TEST(PluginInstallerExe, FindsTheGamesThroughTheRegisteredSteamFolder) {
    // The bytes C3 A9 are é in UTF-8: the folder name takes the program's paths beyond ASCII, and
    // its spaces test the quoting.
    const fs::path root =
        fs::temp_directory_path() / PathFromUtf8(UniqueName("drovana plugin \xC3\xA9"));
    const fs::path steam = root / "Steam";
    const fs::path library = root / "Second Library";
    // One game lies in Steam's own library and the other in a second one, which can be found only
    // through libraryfolders.vdf.
    const fs::path ets2 = steam / "steamapps/common/Euro Truck Simulator 2";
    const fs::path ats = library / "steamapps/common/American Truck Simulator";
    Write(steam / "steamapps/libraryfolders.vdf",
          "\"libraryfolders\"\r\n{\r\n\t\"0\"\r\n\t{\r\n\t\t\"path\"\t\t\"" + Escaped(steam) +
              "\"\r\n\t}\r\n\t\"1\"\r\n\t{\r\n\t\t\"path\"\t\t\"" + Escaped(library) +
              "\"\r\n\t}\r\n}\r\n");
    Write(steam / "steamapps/appmanifest_227300.acf",
          "\"AppState\"\r\n{\r\n\t\"installdir\"\t\t\"Euro Truck Simulator 2\"\r\n}\r\n");
    // The same format on one line with spaces, where the other manifest has tabs and CRLF line
    // ends: both must be read.
    Write(library / "steamapps/appmanifest_270880.acf",
          "\"AppState\" { \"installdir\" \"American Truck Simulator\" }");
    Write(ets2 / "bin/win_x64/eurotrucks2.exe", "game");
    Write(ats / "bin/win_x64/amtrucks.exe", "game");
    // ATS starts with an old plugin and ETS2 with none, so one install has to do both a
    // replacement and a first copy.
    Write(ats / "bin/win_x64/plugins/drovana-telemetry.dll", Plugin("1.0.0"));
    Write(ats / "bin/win_x64/plugins/other.dll", "other");

    const fs::path program = ProgramWithItsPlugin(root / "drovana");
    const fs::path log = root / "out.txt";

    // Must live until the last run, since the program finds Steam through this value; the old one
    // comes back at the end of the test.
    const SteamPathValue registered(steam);
    ProgramRun run = RunProgram(program, L"status", log);
    // 3 while a game lacks this Drovana's plugin; the same command gives 0 after the install.
    EXPECT_EQ(run.exit, 3) << run.out;
    // ets2 was built with forward slashes; lexically_normal makes them the backslashes expected in
    // the output.
    EXPECT_NE(run.out.find("Euro Truck Simulator 2: " + Utf8(ets2.lexically_normal())),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("drovana-telemetry.dll: version 1.0.0, not this Drovana's"),
              std::string::npos)
        << run.out;

    run = RunProgram(program, L"install", log);
    EXPECT_EQ(run.exit, 0) << run.out;
    EXPECT_NE(
        run.out.find("drovana-telemetry.dll: replaced version 1.0.0 with version " DROVANA_VERSION),
        std::string::npos)
        << run.out;
    EXPECT_EQ(Read(ets2 / "bin/win_x64/plugins/drovana-telemetry.dll"), Plugin(DROVANA_VERSION));
    EXPECT_EQ(Read(ats / "bin/win_x64/plugins/drovana-telemetry.dll"), Plugin(DROVANA_VERSION));
    // The Windows games load no .so: none is put there.
    EXPECT_FALSE(fs::exists(ets2 / "bin/linux_x64"));

    run = RunProgram(program, L"status", log);
    EXPECT_EQ(run.exit, 0) << run.out;

    run = RunProgram(program, L"remove --game ats", log);
    EXPECT_EQ(run.exit, 0) << run.out;
    EXPECT_FALSE(fs::exists(ats / "bin/win_x64/plugins/drovana-telemetry.dll"));
    // Another plugin in the same folder must outlive both the install and the removal.
    EXPECT_EQ(Read(ats / "bin/win_x64/plugins/other.dll"), "other");
    EXPECT_TRUE(fs::exists(ets2 / "bin/win_x64/plugins/drovana-telemetry.dll"));

    run = RunProgram(program, L"--version", log);
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out, "drovana-plugin " DROVANA_VERSION "\r\n");  // a text stream on Windows

    // The error_code overload does not throw, so a file that cannot be deleted does not fail the
    // test.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// The game running holds its .dll open: install and remove leave that copy and say why, with a
// folder given on the command line whose name is not ASCII; after the game, install replaces it.
TEST(PluginInstallerExe, AGameHoldingItsPluginKeepsItAndTheReportSaysWhy) {
    const fs::path root =
        fs::temp_directory_path() / PathFromUtf8(UniqueName("drovana held \xC3\xBC"));
    const fs::path game = root / "Euro Truck Simulator 2";
    const fs::path plugins = game / "bin/win_x64/plugins";
    const fs::path dll = plugins / "drovana-telemetry.dll";
    Write(game / "bin/win_x64/eurotrucks2.exe", "game");
    Write(dll, Plugin("1.0.0"));
    const fs::path program = ProgramWithItsPlugin(root / "drovana");
    const fs::path log = root / "out.txt";
    // With the folder given by --path, this test needs no Steam folder and no registry value.
    const std::wstring atGame = L" --path \"" + game.wstring() + L"\"";
    {
        // Share mode 0: until held is closed at the end of the block, nobody else can open the
        // file for reading, writing or deleting.
        const UniqueHandle held(CreateFileW(dll.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        ProgramRun run = RunProgram(program, L"install" + atGame, log);
        EXPECT_EQ(run.exit, 1) << run.out;
        EXPECT_NE(run.out.find("Euro Truck Simulator 2 in " + Utf8(game) +
                               ": bin/win_x64/plugins/drovana-telemetry.dll: could not be put in "
                               "place: Permission denied (is the game running?); nothing changed"),
                  std::string::npos)
            << run.out;
        run = RunProgram(program, L"remove" + atGame, log);
        EXPECT_EQ(run.exit, 1) << run.out;
        // Checked only up to the colon, so the reason that follows may vary.
        EXPECT_NE(run.out.find("bin/win_x64/plugins/drovana-telemetry.dll: could not be removed: "),
                  std::string::npos)
            << run.out;
    }
    // Read only after the block: while held is open, Read could not open the file and would give
    // an empty string.
    EXPECT_EQ(Read(dll), Plugin("1.0.0"));
    // A failed install must not leave a temporary file beside the plugin.
    for (const auto& entry : fs::directory_iterator(plugins)) {
        EXPECT_EQ(entry.path().filename(), "drovana-telemetry.dll") << "left behind";
    }
    const ProgramRun run = RunProgram(program, L"install" + atGame, log);
    EXPECT_EQ(run.exit, 0) << run.out;
    EXPECT_EQ(Read(dll), Plugin(DROVANA_VERSION));

    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// Started by a double click (no arguments, a console of its own) the program shows the status,
// asks before installing, and keeps its window until a key is pressed.
TEST(PluginInstallerExe, ByDoubleClickShowsTheStatusOffersToInstallAndWaitsForAKey) {
    struct Case {
        const char* name;
        bool installedBefore;
        const char* answer;  // nullptr: no question expected
        // Declining gives 3, the code status gives while a game lacks the plugin.
        long exit;
        bool installedAfter;
    };
    // A bare Enter counts as yes, the capital letter in [Y/n]. With the plugin already installed
    // there is no question, so no answer is sent.
    const Case cases[] = {
        {.name = "EnterInstalls",
         .installedBefore = false,
         .answer = "\r\n",
         .exit = 0,
         .installedAfter = true},
        {.name = "NoLeavesTheGame",
         .installedBefore = false,
         .answer = "n\r\n",
         .exit = 3,
         .installedAfter = false},
        {.name = "NothingToAskWhenInstalled",
         .installedBefore = true,
         .answer = nullptr,
         .exit = 0,
         .installedAfter = true},
    };
    const fs::path root = fs::temp_directory_path() / PathFromUtf8(UniqueName("drovana click"));
    const fs::path steam = root / "Steam";
    const fs::path plugin =
        steam / "steamapps/common/Euro Truck Simulator 2/bin/win_x64/plugins/drovana-telemetry.dll";
    Write(steam / "steamapps/libraryfolders.vdf",
          "\"libraryfolders\" { \"0\" { \"path\" \"" + Escaped(steam) + "\" } }");
    Write(steam / "steamapps/appmanifest_227300.acf",
          "\"AppState\" { \"installdir\" \"Euro Truck Simulator 2\" }");
    // Two levels up from the .dll is bin/win_x64, where the game's program lies.
    Write(plugin.parent_path().parent_path() / "eurotrucks2.exe", "game");
    const fs::path program = ProgramWithItsPlugin(root / "drovana");
    const fs::path log = root / "out.txt";
    const SteamPathValue registered(steam);

    for (const Case& c : cases) {
        std::error_code ignored;
        // Each case starts without the plugin, whatever the one before left; a missing file is no
        // error here.
        fs::remove(plugin, ignored);
        if (c.installedBefore) {
            Write(plugin, Plugin(DROVANA_VERSION));
        }
        // A new pipe for each case, so no unread key from one run reaches the next.
        const InputPipe input;
        // The new console gives the program a window of its own, as a double click does, while its
        // input and output still go through the pipe and the log.
        const UniqueHandle process =
            StartProcessWithOutput(L"\"" + program.wstring() + L"\"", {}, log.wstring(),
                                   input.readEnd(), CREATE_NEW_CONSOLE);
        ASSERT_TRUE(process) << c.name;
        EXPECT_TRUE(WaitForOutput(log, "Euro Truck Simulator 2: ")) << c.name << Read(log);
        if (c.answer != nullptr) {
            EXPECT_TRUE(WaitForOutput(log, "Install the plugin into these games? [Y/n] "))
                << c.name << Read(log);
            input.Send(c.answer);
        }
        EXPECT_TRUE(WaitForOutput(log, "Press a key to close this window.")) << c.name << Read(log);
        // -1 means still running after the 500 ms: the program must be waiting for the key.
        EXPECT_EQ(WaitForExit(process, std::chrono::milliseconds(500)), -1)
            << c.name << ": the window closed before a key was pressed";
        // One character without Enter has to be enough to end the program.
        input.Send("x");
        EXPECT_EQ(WaitForExit(process, std::chrono::seconds(30)), c.exit) << c.name << Read(log);
        EXPECT_EQ(fs::exists(plugin), c.installedAfter) << c.name << Read(log);
        // The question must appear exactly when the case has an answer for it. This needs a log
        // that starts afresh with each run, or the second case's question would still be there in
        // the third.
        EXPECT_EQ(Read(log).find("[Y/n]") != std::string::npos, c.answer != nullptr)
            << c.name << Read(log);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace drovana::testing
