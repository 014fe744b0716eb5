#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drovana {

// What the page's server asks of the system; each platform folder defines these.

// This machine's host name; empty when it has none.
std::string HostName();

// The IPv4 addresses (host byte order) of the network interfaces that are up, loopback left
// out, in the system's order.
std::vector<std::uint32_t> LocalIpv4Addresses();

// Options for the page's listening socket, set before it binds: one process alone may listen
// on the port (a second Drovana on the same port fails instead of sharing its clients), and the
// port can be taken again at once after a stop.
void MakePortExclusive(std::uintptr_t socket);

// `count` bytes from the operating system's random generator; false when it gave none.
bool SystemRandomBytes(std::size_t count, std::vector<std::uint8_t>& out);

}  // namespace drovana
