// drovana-sim.exe: the game's side of the game link on Windows, for tests, demos and players
// without the game. The same options, commands and output as the Linux drovana-sim.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "SimProgram.h"
#include "WinSimWindow.h"

namespace {

using drovana::sim::SimScript;

constexpr std::string_view kUsageStart =
    "Usage: drovana-sim [options]\n"
    "Creates the game link's objects (the file mappings SCSTelemetryExample and\n"
    "SCSTelemetryLogInput, the events SCSMemoryComplete and SCSMemoryReady), takes every line\n"
    "handed to the game and prints it, and runs commands from a script file or standard input.\n"
    "Windows removes the objects when the simulator ends, however it ends.\n"
    "\n"
    "Options:\n"
    "  --script FILE   read the commands from FILE instead of standard input\n"
    "  --stay          keep running at the end of the input until ended (Ctrl-C)\n"
    "  --replace       use objects of the same names that already exist\n";
// Opens in the middle of a sentence, so the text printed before it has to lead into it.
constexpr std::string_view kUsageEnd =
    "\"[SECONDS] echo: TEXT\", and \"[SECONDS] stopped\" at the end. SECONDS count from the\n"
    "start. Errors go to standard error.\n"
    "\n";

// Runs the commands of `input` until its end or a quit: 0, 2 after a bad command in a script
// file, or -1 at the end of the input.
int RunInput(std::istream& input, bool isScript, SimScript& commands) {
    std::string line;
    // getline also delivers a last line that has no newline, so no extra step is needed for it.
    // Blank lines are counted, which keeps the numbers in step with the script file.
    for (int lineNumber = 1; std::getline(input, line); ++lineNumber) {
        if (const auto end = drovana::sim::RunInputLine(commands, line, lineNumber, isScript)) {
            return *end;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto parsed = drovana::sim::ParseSimOptions(argc, argv, kUsageStart, kUsageEnd, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const drovana::sim::SimOptions& options = *parsed;
    std::ifstream script;
    if (!options.scriptPath.empty()) {
        // Binary mode leaves line ends untouched, so lines of a CRLF file reach RunInputLine with
        // a trailing '\r'.
        script.open(options.scriptPath, std::ios::binary);
        if (!script) {
            std::fprintf(stderr, "drovana-sim: cannot read %s\n", options.scriptPath.c_str());
            return 1;
        }
    }

    drovana::sim::StampedOutput output;
    {
        // The block ends the commands and then the simulator before "stopped" is printed; output
        // stays outside because the print hook refers to it.
        const auto simulator = drovana::sim::StartPrintingSimulator(options.replace, output);
        if (!simulator) {
            return 1;
        }
        SimScript commands(
            simulator->controls(),
            drovana::sim::ScriptHooks{[](std::chrono::duration<double> pause) {
                                          ::Sleep(static_cast<DWORD>(pause.count() * 1000.0));
                                          // A pause here is a plain sleep that nothing cuts short,
                                          // so the hook reports that the full time has passed.
                                          // Seconds become whole milliseconds: 1.25 gives 1250.
                                          return true;
                                      },
                                      [&output](std::string_view text) { output.print(text); },
                                      [](std::string_view title, std::string& windowError) {
                                          return std::unique_ptr<drovana::sim::SimWindowControls>(
                                              drovana::sim::WinSimWindow::Open(title, windowError));
                                      }});
        if (!drovana::sim::RunStartCommands(commands, options.startCommands)) {
            return 2;
        }
        const int result = options.scriptPath.empty() ? RunInput(std::cin, false, commands)
                                                      : RunInput(script, true, commands);
        // Only -1, the end of the input, leads to the endless sleep; a quit or a bad script
        // command goes on to the exit even with --stay. The sleep does not return, so the process
        // has to be ended from outside, and Windows then removes the objects.
        if (result < 0 && options.stay) {
            ::Sleep(INFINITE);
        }
        // -1 only marks the end of the input and is no exit code, so it becomes 0, while 2 from a
        // bad script command is passed on.
        exitCode = result < 0 ? 0 : result;
    }
    output.print("stopped");
    return exitCode;
}
