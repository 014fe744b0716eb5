/*
 * Runs the plugin command on Windows, either with the arguments of a command prompt or, after a
 * double click, as a short dialogue. Both ways share one InstallerSetup, filled from the registry
 * and the program's own folder. The dialogue calls RunPluginCommand for the status first, lets
 * that result decide whether to offer an install, and then holds the window open until a key is
 * pressed.
 */
#include <windows.h>

#include <shellapi.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "GameFolderAccess.h"
#include "Paths.h"
#include "PluginCommand.h"
#include "platform/win32/WideText.h"

using namespace drovana::installer;
using drovana::WideToUtf8;

namespace {

// HKCU\Software\Valve\Steam, SteamPath: where the Steam client is installed (written with '/').
std::vector<SteamRoot> RegisteredSteamRoots() {
    std::vector<SteamRoot> roots;
    DWORD bytes = 0;
    constexpr const wchar_t* key = L"Software\\Valve\\Steam";
    constexpr const wchar_t* value = L"SteamPath";
    // The first call asks only for the size in bytes, the second fetches the text. If the value is
    // missing or either call fails, the list stays empty.
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return roots;
    }
    std::wstring path(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, path.data(), &bytes) !=
        ERROR_SUCCESS) {
        return roots;
    }
    // The size counted the terminating zero, which must not become part of the path.
    path.resize(wcsnlen(path.c_str(), path.size()));
    if (!path.empty()) {
        for (wchar_t& c : path) {
            c = c == L'/' ? L'\\' : c;
        }
        roots.push_back({WideToUtf8(path), SteamKind::Native});
    }
    return roots;
}

// GetModuleFileNameW does not tell the size it needs: a cut-off name gives a length equal to the
// buffer's size. The buffer therefore doubles, from 260 to 520 and so on, until the length is
// smaller.
std::string ProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return ParentPath(WideToUtf8(name));
        }
        name.resize(name.size() * 2);
    }
}

// Reads the wide command line because main's argv would be in the ANSI code page, which cannot
// hold every folder name. The program's own name at index 0 is left out.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (list == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(WideToUtf8(list[i]));
    }
    // CommandLineToArgvW puts the array and its strings in one block, so one LocalFree after the
    // last conversion releases both.
    LocalFree(list);
    return arguments;
}

// Started by a double click, the program has a console of its own, which closes as soon as the
// program ends; from a command prompt it shares the prompt's.
bool OwnsItsConsole() {
    std::array<DWORD, 2> processes{};
    // The count covers the processes attached to the console: 1 is this program alone, 2 or more
    // includes a command prompt. On failure it is 0, which counts as not owning the console.
    return GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1;
}

// An empty answer means yes, matching the capital Y in the prompt. Blanks and the '\r' that
// ReadLine leaves in are dropped and case is ignored, so " Yes\r" counts as "yes".
bool SaysYes(const std::string& answer) {
    std::string word;
    for (const char c : answer) {
        if (c != ' ' && c != '\t' && c != '\r') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return word.empty() || word == "y" || word == "yes";
}

// The player's answer, up to the end of the line (without it); empty at the input's end.
std::string ReadLine() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    std::string line;
    if (GetConsoleMode(input, &mode)) {
        std::wstring wide;
        wchar_t c = 0;
        DWORD read = 0;
        // Reading single characters leaves whatever follows the line for the next reader. They are
        // converted together at the end, since a character outside the basic plane arrives as two
        // wchar_t units.
        while (ReadConsoleW(input, &c, 1, &read, nullptr) && read == 1 && c != L'\n') {
            wide += c;
        }
        return WideToUtf8(wide);
    }
    char c = 0;
    DWORD read = 0;
    while (ReadFile(input, &c, 1, &read, nullptr) && read == 1 && c != '\n') {
        line += c;
    }
    return line;
}

void WaitForKey() {
    TextSink& out = StandardOutput();
    out << "\nPress a key to close this window.";
    out.Flush();
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        // Switches off line input and echo, so that any key will do without Enter; the old mode is
        // put back afterwards because it belongs to the console and not to this program.
        SetConsoleMode(input, 0);
        INPUT_RECORD record{};
        DWORD read = 0;
        while (ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
            // Releasing a key is an event too, such as letting go of the Enter that ended the
            // answer; only a press counts.
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
                break;
            }
        }
        SetConsoleMode(input, mode);
    } else {
        char key = 0;
        DWORD read = 0;
        ReadFile(input, &key, 1, &read, nullptr);
    }
    out << '\n';
}

// The double-click flow: what is installed, an offer to install where it is missing, and the
// window stays until the player has read it.
int RunByDoubleClick(const InstallerSetup& setup) {
    TextSink& out = StandardOutput();
    TextSink& err = StandardError();
    out << "Drovana's game plugin, version " << setup.version << "\n\n";
    int status = RunPluginCommand({"status"}, setup, out, err);
    if (status == kExitNotInstalled) {
        out << "\nInstall the plugin into these games? [Y/n] ";
        out.Flush();
        if (SaysYes(ReadLine())) {
            out << '\n';
            status = RunPluginCommand({"install"}, setup, out, err);
        } else {
            out << "Nothing installed.\n";
        }
    } else if (status == kExitOk) {
        out << "Every game found has this Drovana's plugin.\n";
    }
    // Not an else branch, because status may by now be the result of the install above.
    if (status == kExitFailed) {
        out << "\nFor a game outside Steam, open a command prompt in this folder and run\n"
               "  drovana-plugin install --path \"D:\\Games\\Euro Truck Simulator 2\"\n"
               "(drovana-plugin --help lists the commands).\n";
    }
    WaitForKey();
    return status;
}

}  // namespace

int main() {
    // Paths and messages are UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    InstallerSetup setup;
    setup.steamRoots = RegisteredSteamRoots();
    const std::string here = ProgramFolder();
    setup.pluginFolders = {here, JoinPath(here, "plugins")};
    // The Windows games load only the .dll.
    setup.neededFiles.push_back(&OurPluginFiles()[1]);
    setup.version = DROVANA_VERSION;
    setup.lockGameFolder = LockGameFolder;
    const std::vector<std::string> arguments = Utf8Arguments();
    // Without arguments in a shared console, the command runs with an empty list and does not wait
    // for a key.
    if (arguments.empty() && OwnsItsConsole()) {
        return RunByDoubleClick(setup);
    }
    return RunPluginCommand(arguments, setup, StandardOutput(), StandardError());
}
