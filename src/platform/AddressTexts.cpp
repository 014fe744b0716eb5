/*
 * Formats IPv4 numbers after a stable partition, so the private and the other addresses each keep
 * the caller's order, and a repeated text stays at its first place.
 */
#include "platform/AddressTexts.h"

#include <algorithm>

namespace drovana {
namespace {

bool IsPrivate(std::uint32_t address) {
    return (address >> 24) == 10 || (address >> 20) == 0xAC1 || (address >> 16) == 0xC0A8;
}

std::string DottedQuad(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace

std::vector<std::string> AddressTexts(const std::vector<std::uint32_t>& addresses) {
    std::vector<std::uint32_t> ordered = addresses;
    std::stable_partition(ordered.begin(), ordered.end(), IsPrivate);
    std::vector<std::string> texts;
    for (const std::uint32_t address : ordered) {
        std::string text = DottedQuad(address);
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) {
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

}  // namespace drovana
