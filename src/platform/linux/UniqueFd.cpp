#include "platform/linux/UniqueFd.h"

#include <unistd.h>

#include <cerrno>

namespace drovana {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);  // after close() the descriptor is gone even on EINTR: never retry
    }
    fd_ = fd;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace drovana
