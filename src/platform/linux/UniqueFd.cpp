#include "platform/linux/UniqueFd.h"

#include <unistd.h>

namespace drovana {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);  // after close() the descriptor is gone even on EINTR: never retry
    }
    fd_ = fd;
}

}  // namespace drovana
