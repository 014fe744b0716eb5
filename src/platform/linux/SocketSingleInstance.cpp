/*
 * Detects a second copy run by the same user in the same working folder. acquire binds and listens
 * on an abstract Unix socket; when the name is in use, it connects to the holder and compares
 * uids. A holder with this uid makes acquire return false, while another user's sends it to the
 * next name in a fixed series. Failures go to stderr and return true with no guard held.
 */
#include "platform/linux/SocketSingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace drovana {
namespace {

constexpr int kNamesInTheSeries = 8;
// A holder that has bound but not yet listened refuses connections for a moment.
constexpr int kLooksAtABusyName = 20;
// 20 looks 10 ms apart give a silent name about 0.2 s, and all 8 names about 1.6 s.
constexpr long kPauseNanoseconds = 10'000'000;
// Nothing here accepts the connections, so probes pile up in the queue; AskHolder copes with a
// full one.
constexpr int kQueuedSecondCopies = 128;

enum class Holder { ThisUser, AnotherUser, NotListening };

void SayGuardNotUsed(const char* reason) {
    std::fprintf(stderr, "drovana: not using the instance guard: %s\n", reason);
}

void Pause() {
    const timespec pause{0, kPauseNanoseconds};
    ::nanosleep(&pause, nullptr);
}

struct Address {
    sockaddr_un raw{};
    socklen_t length = 0;
};

// An abstract address: a NUL, then the name (cut to fit; ours are far shorter).
Address AbstractAddress(const std::string& name) {
    Address address;
    address.raw.sun_family = AF_UNIX;
    const std::size_t length = std::min(name.size(), sizeof(address.raw.sun_path) - 1);
    std::memcpy(address.raw.sun_path + 1, name.data(), length);
    // The kernel counts every byte within the length as part of an abstract name, so unused zeros
    // must stay out: a 27-byte name gives the family field plus 1 + 27.
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    return address;
}

const sockaddr* AsSocketAddress(const Address& address) {
    return reinterpret_cast<const sockaddr*>(&address.raw);
}

Holder AskHolder(const Address& address) {
    // Non-blocking, so a full queue yields EAGAIN instead of stalling the start.
    const UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!probe) {
        return Holder::NotListening;
    }
    if (::connect(probe.get(), AsSocketAddress(address), address.length) != 0) {
        // A full queue means a listening holder that cannot be asked: take it for a copy of
        // ours rather than risk two copies on one config.cfg.
        return errno == EAGAIN ? Holder::ThisUser : Holder::NotListening;
    }
    // The kernel supplies these credentials, so the answer does not depend on anything the holder
    // sends.
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(probe.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return Holder::AnotherUser;
    }
    return peer.uid == ::geteuid() ? Holder::ThisUser : Holder::AnotherUser;
}

}  // namespace

// Works byte by byte: "My App" becomes "My_App", and a two-byte UTF-8 letter becomes "__".
// Replacing "/" keeps it free as the separator in socketName.
std::string GuardNameStem(std::string_view name) {
    std::string stem;
    for (const char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        stem.push_back(keep ? c : '_');
    }
    return stem.empty() ? std::string("instance") : stem;
}

std::string SocketSingleInstance::socketName(std::string_view name, int attempt) {
    struct stat folder {};
    if (::stat(".", &folder) != 0) {
        return {};
    }
    // Device and inode identify the folder however its path is spelled. "My App" for uid 1000 in
    // folder 2050:77 gives "drovana/My_App/1000/2050:77"; attempt 2 appends "/2".
    std::string socket = "drovana/" + GuardNameStem(name) + "/" + std::to_string(::geteuid()) +
                         "/" + std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino);
    if (attempt > 0) {
        socket += "/" + std::to_string(attempt);
    }
    return socket;
}

bool SocketSingleInstance::acquire(std::string_view name) {
    // A socket still held from an earlier call would answer the probe as this user's and make
    // acquire return false.
    release();
    int looks = 0;
    for (int attempt = 0; attempt < kNamesInTheSeries;) {
        const std::string socketName = SocketSingleInstance::socketName(name, attempt);
        if (socketName.empty()) {
            SayGuardNotUsed(std::strerror(errno));
            return true;  // a guard that cannot be made counts as taken
        }
        const Address address = AbstractAddress(socketName);
        UniqueFd candidate(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!candidate) {
            SayGuardNotUsed(std::strerror(errno));
            return true;
        }
        if (::bind(candidate.get(), AsSocketAddress(address), address.length) == 0) {
            if (::listen(candidate.get(), kQueuedSecondCopies) != 0) {
                SayGuardNotUsed(std::strerror(errno));
                return true;
            }
            // The open descriptor is the guard: the kernel frees the name once it is closed, even
            // after a crash, leaving no file behind.
            socket_ = std::move(candidate);
            return true;
        }
        if (errno != EADDRINUSE) {
            SayGuardNotUsed(std::strerror(errno));
            return true;
        }
        switch (AskHolder(address)) {
            case Holder::ThisUser:
                return false;
            case Holder::AnotherUser:
                ++attempt;
                looks = 0;
                break;
            case Holder::NotListening:
                // Bound an instant ago, gone since, or held without listening by someone else.
                if (++looks >= kLooksAtABusyName) {
                    ++attempt;
                    looks = 0;
                }
                Pause();
                break;
        }
    }
    SayGuardNotUsed("every guard name is held by another user");
    return true;
}

void SocketSingleInstance::release() {
    socket_.reset();
}

}  // namespace drovana
