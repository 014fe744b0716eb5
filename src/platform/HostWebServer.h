#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/AddressTexts.h"
#include "platform/NetworkHost.h"
#include "platform/WebServer.h"

namespace drovana {

// A WebServer whose machine names, addresses and random bytes are the system's
// (platform/NetworkHost.h): the base of the servers, which differ only in how they serve.
class HostWebServer : public WebServer {
public:
    std::vector<std::string> machineNames() const override {
        std::string name = HostName();
        if (name.empty()) {
            return {};
        }
        return {std::move(name)};
    }
    std::vector<std::string> localAddresses() const override {
        return AddressTexts(LocalIpv4Addresses());
    }
    bool randomBytes(std::size_t count, std::vector<std::uint8_t>& out) const override {
        return SystemRandomBytes(count, out);
    }
};

}  // namespace drovana
