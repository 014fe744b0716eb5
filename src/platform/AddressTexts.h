#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovana {

// Dotted-quad texts of IPv4 addresses (host byte order), home-network ones first, each once.
std::vector<std::string> AddressTexts(const std::vector<std::uint32_t>& addresses);

}  // namespace drovana
