/*
 * Wraps Linux calls in free functions that keep no state between calls, so they can be used in any
 * order. Failed queries come back as an empty string, an empty vector or false; a failed socket
 * option goes unreported.
 */
#include "platform/NetworkHost.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

namespace drovana {
namespace {

struct FreeAddresses {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte is held back and stays zero, so even a name cut short is terminated.
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return std::string(name);
}

std::vector<std::uint32_t> LocalIpv4Addresses() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return {};
    }
    const std::unique_ptr<ifaddrs, FreeAddresses> list(raw);
    std::vector<std::uint32_t> addresses;
    for (const ifaddrs* entry = raw; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must precede the
        // family check.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        sockaddr_in address{};
        std::copy_n(reinterpret_cast<const unsigned char*>(entry->ifa_addr), sizeof address,
                    reinterpret_cast<unsigned char*>(&address));
        // Host byte order: address bytes 1, 2, 3, 4 become 0x01020304.
        addresses.push_back(ntohl(address.sin_addr.s_addr));
    }
    return addresses;
}

void MakePortExclusive(std::uintptr_t socket) {
    // SO_REUSEADDR, not SO_REUSEPORT: the latter would let another process listen beside us.
    const int yes = 1;
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

bool SystemRandomBytes(std::size_t count, std::vector<std::uint8_t>& out) {
    out.assign(count, 0);
    std::size_t filled = 0;
    while (filled < count) {
        // May return fewer bytes than asked, so each round requests only the rest; a count of 0
        // never gets here and succeeds.
        const ssize_t got = getrandom(out.data() + filled, count - filled, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            out.clear();
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace drovana
