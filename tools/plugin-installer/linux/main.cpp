/*
 * Gathers what the plugin command needs to know about a Linux machine into one InstallerSetup: the
 * Steam roots worked out from HOME and XDG_DATA_HOME, the folders that may hold the plugin files,
 * and the functions for locking and ownership. RunPluginCommand then does the work with it, and
 * its result becomes the exit status.
 */
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "GameFolderAccess.h"
#include "Paths.h"
#include "PluginCommand.h"

namespace fs = std::filesystem;
using namespace drovana::installer;

namespace {

// An unset variable and an empty one both come back as an empty string; a std::string must not be
// built from a null pointer.
std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The package keeps the plugin files in /usr/lib/drovana/plugins; a build tree or an unpacked
// archive has them beside the program. DROVANA_PLUGIN_DIR names another folder.
std::vector<std::string> PluginFolders() {
    std::vector<std::string> folders;
    if (std::string chosen = FromEnvironment("DROVANA_PLUGIN_DIR"); !chosen.empty()) {
        folders.push_back(chosen);
        return folders;
    }
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::string here = ParentPath(program.string());
        // For a program at /usr/bin/x the list is /usr/lib/drovana/plugins, /usr/bin/plugins,
        // /usr/bin, in that order.
        folders.push_back(
            JoinPath(JoinPath(JoinPath(ParentPath(here), "lib"), "drovana"), "plugins"));
        folders.push_back(JoinPath(here, "plugins"));
        folders.push_back(here);
    }
    return folders;
}

}  // namespace

int main(int argc, char** argv) {
    InstallerSetup setup;
    setup.steamRoots = LinuxSteamRoots(FromEnvironment("HOME"), FromEnvironment("XDG_DATA_HOME"));
    setup.pluginFolders = PluginFolders();
    for (const PluginFile& file : OurPluginFiles()) {
        // Only the address is kept, so the list behind OurPluginFiles must outlive setup.
        setup.neededFiles.push_back(&file);
    }
    setup.version = DROVANA_VERSION;
    setup.lockGameFolder = LockGameFolder;
    setup.ownerOf = OwnerOf;
    setup.user = CurrentUser();
    setup.linuxHost = true;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = RunPluginCommand(arguments, setup, StandardOutput(), StandardError());
    StandardOutput().Flush();
    return status;
}
