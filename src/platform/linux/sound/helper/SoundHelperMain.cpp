// drovana-sound: plays one sound for the program and exits (see SoundHelperProtocol.h). The
// program never loads the audio stack itself; each sound's process takes it along when it ends.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/sound/SoundHelperProtocol.h"
#include "platform/linux/sound/helper/SdlSoundPlayer.h"

namespace {

using namespace drovana;
namespace protocol = drovana::sound_helper;

// Larger files are not played (the player's own limit); one byte more is read to tell.
constexpr std::size_t kMostFileBytes = 256U * 1024U * 1024U + 1U;

struct Request {
    pid_t parent = 0;
    bool tone = false;
};

std::optional<Request> ParseRequest(int argc, char** argv) {
    if (argc != 4 || std::string_view(argv[1]) != protocol::kParentOption) {
        return std::nullopt;
    }
    Request request;
    const std::string_view pid(argv[2]);
    const auto parsed = std::from_chars(pid.data(), pid.data() + pid.size(), request.parent);
    const std::string_view what(argv[3]);
    if (parsed.ec != std::errc() || parsed.ptr != pid.data() + pid.size() || request.parent <= 1 ||
        (what != protocol::kFileOption && what != protocol::kToneOption)) {
        return std::nullopt;
    }
    request.tone = what == protocol::kToneOption;
    return request;
}

// Ends with the parent; false when the parent has gone already (this process was handed on).
bool EndWithParent(pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

std::string ReadStandardInput() {
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() < kMostFileBytes) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

void Report(const std::string& text) {
    const std::string line = text + "\n";
    // The program may have gone meanwhile: the sound plays on regardless.
    [[maybe_unused]] const ssize_t written = ::write(protocol::kStatusFd, line.data(), line.size());
}

}  // namespace

int main(int argc, char** argv) {
    const auto request = ParseRequest(argc, argv);
    if (!request) {
        std::cerr << "usage: " << protocol::kProgramName << " " << protocol::kParentOption
                  << " PID " << protocol::kFileOption << "|" << protocol::kToneOption
                  << "\n(started by drovana, one process per sound)\n";
        return protocol::kExitUsage;
    }
    if (!EndWithParent(request->parent)) {
        return protocol::kExitOrphan;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Whatever the audio stack starts must not hold the program's status pipe open.
    ::fcntl(protocol::kStatusFd, F_SETFD, FD_CLOEXEC);
    ::fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC);

    const std::optional<std::string> wav =
        request->tone ? std::nullopt : std::optional<std::string>(ReadStandardInput());
    SdlSoundPlayer player;
    if (!player.usable()) {
        std::cerr << protocol::kProgramName << ": no audio output (" << SdlSoundPlayer::kLibraryName
                  << " missing, or not even its dummy driver starts): sounds stay silent\n";
        return protocol::kExitNoAudio;
    }
    if (const auto length = player.start(wav)) {
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*length).count();
        Report(std::to_string(milliseconds) +
               (player.onFallbackDriver() ? std::string(" ") + protocol::kFallbackWord : ""));
        player.waitForEnd();
        Report(protocol::kEndedLine);
    }
    return protocol::kExitPlayed;
}
