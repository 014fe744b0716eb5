#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLinkObjects.h"
#include "LineIntake.h"

namespace drovana::plugin {

// Under Wine (a Windows game run by Proton): the Linux game link's four objects as files in the
// host's /dev/shm, reached through Wine's drive Z:, so that Drovana for Linux reads the game as it
// reads the native one. Every access is a read or a write at an offset (Wine does pread and
// pwrite), never a mapping: any process of the user may truncate such a file, and a fault in a
// mapped file would be an exception in the game. Used by the worker thread only, between create
// and destroy on the game's thread.
class LinuxGameLink {
public:
    enum class File { Telemetry, Messages, Ready, Complete };
    static constexpr int kFileCount = 4;

    // Whether this process runs under Wine: its ntdll exports wine_get_version.
    static bool RunningUnderWine();
    // Whether a Flatpak sandbox's /.flatpak-info (`info`) grants the system's /dev/shm.
    static bool FlatpakSharesHostShm(const char* info);

    LinuxGameLink() = default;
    LinuxGameLink(const LinuxGameLink&) = delete;
    LinuxGameLink& operator=(const LinuxGameLink&) = delete;

    // Makes the four files, zero-filled, the signals with the bytes of a glibc process-shared
    // semaphore at count 0. A leftover of this user is removed first; a file of another user,
    // or anything but a regular file, is never used. On failure nothing stays made and `why`
    // says what was wrong.
    bool create(ErrorText& why);
    // Removes the files that are still the ones made (another game may have made new ones).
    void destroy();
    bool active() const { return files_[0] != nullptr; }

    // Writes the telemetry block's bytes when they differ from those written last.
    void publishTelemetry(const unsigned char (&block)[kTelemetryBlockBytes]);
    // Takes a post of "SCSMemoryReady": true when the count was not 0; it is then 0 again.
    bool takeReady();
    // Copies the message block's kMessageBlockBytes; false when the file is not whole.
    bool readMessages(unsigned char* block);

private:
    struct Identity {
        unsigned long volume = 0;
        unsigned long indexHigh = 0;
        unsigned long indexLow = 0;
    };

    void* files_[kFileCount] = {};
    Identity identities_[kFileCount] = {};
    unsigned char published_[kTelemetryBlockBytes] = {};
    bool publishedOnce_ = false;
};

}  // namespace drovana::plugin
