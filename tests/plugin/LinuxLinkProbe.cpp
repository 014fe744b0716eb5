// drovana-linux-link-probe.exe: the plugin's Linux side under Wine, driven line by line from
// standard input by the Linux tests, which set up /dev/shm with the real glibc and check it.
//   wine   -> "wine yes" | "wine no"
//   flatpak LINES -> "shm shared" | "shm not shared" (LINES the [Context] of /.flatpak-info)
//   create -> "created" | "refused: WHY"
//   publish CLOCK -> "published" (a telemetry block with that clock, flag 1)
//   take   -> "taken" | "none"
//   read   -> "line: TEXT" (the message block as the plugin takes it) | "not whole"
//   destroy -> "destroyed"
#include <cstdint>
#include <iostream>
#include <string>

#include "LineIntake.h"
#include "LinuxGameLink.h"

namespace {

using drovana::plugin::ErrorText;
using drovana::plugin::kMessageBlockBytes;
using drovana::plugin::kTelemetryBlockBytes;
using drovana::plugin::LineText;
using drovana::plugin::LinuxGameLink;

std::string Answer(LinuxGameLink& link, const std::string& command, const std::string& argument) {
    if (command == "wine") {
        return LinuxGameLink::RunningUnderWine() ? "wine yes" : "wine no";
    }
    if (command == "flatpak") {
        const std::string info =
            "[Application]\nname=com.valvesoftware.Steam\n\n[Context]\n" + argument + "\n";
        return LinuxGameLink::FlatpakSharesHostShm(info.c_str()) ? "shm shared" : "shm not shared";
    }
    if (command == "create") {
        ErrorText why;
        return link.create(why) ? "created" : std::string("refused: ") + why.text;
    }
    if (!link.active()) {
        return "not created";
    }
    if (command == "publish") {
        unsigned char block[kTelemetryBlockBytes] = {};
        drovana::gamelink::EncodeTelemetry(
            {.flag = 1, .clock = static_cast<std::uint32_t>(std::stoul(argument))}, block);
        link.publishTelemetry(block);
        return "published";
    }
    if (command == "take") {
        return link.takeReady() ? "taken" : "none";
    }
    if (command == "read") {
        static unsigned char block[kMessageBlockBytes];
        static LineText line;
        if (!link.readMessages(block)) {
            return "not whole";
        }
        drovana::plugin::TakeLine(block, line);
        return std::string("line: ") + line.text;
    }
    if (command == "destroy") {
        link.destroy();
        return "destroyed";
    }
    return "unknown command: " + command;
}

}  // namespace

int main() {
    static LinuxGameLink link;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        std::cout << Answer(link, command, argument) << std::endl;
    }
    link.destroy();
    return 0;
}
