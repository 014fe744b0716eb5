#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WebServer.h"

namespace drovana {

struct AllowedTime;
struct StatusLines;
struct TachoAccounts;
struct TachoRuntime;
struct TachoSettings;
struct TelemetrySnapshot;

// The page for a second screen: /?token=... (the page) and /status.json?token=... (the figures).

// What the tick hands to the page, as the window shows it.
struct WebFigures {
    std::string gameTime;  // Label7 without its caption; empty before the first read
    bool telemetryMissing = false;
    std::string problem;  // the window's SaveProblem note
    const StatusLines* lines = nullptr;
    const TachoSettings* settings = nullptr;
    const TachoAccounts* accounts = nullptr;
    const AllowedTime* allowed = nullptr;
    const TelemetrySnapshot* snapshot = nullptr;
    const TachoRuntime* runtime = nullptr;
};

// The figures as the JSON document of /status.json (its fields are in the user guide).
std::string WebStatusJson(const WebFigures& figures);

// Lower-case hexadecimal of the bytes.
std::string HexText(const std::vector<std::uint8_t>& bytes);

// The value of `name` in a query ("a=1&token=x"); nullopt when it is not there. No decoding:
// a token is hexadecimal.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name);

// Compares in a time that depends only on the expected token's length.
bool SameToken(std::string_view given, std::string_view expected);

// A Host header that names this machine: an IP literal, "localhost", or one of its names (also
// with ".local"), with an optional port. Any other name may be a DNS rebinding.
bool HostAllowed(std::string_view host, const std::vector<std::string>& machineNames);

// Who may read the page: the token, and the names this machine answers to.
struct WebAccess {
    std::string token;
    std::vector<std::string> machineNames;
};

// The answer to one request: GET and HEAD only (else 405), the right Host and token (else
// 403), then the page or the figures (else 404). Nothing is read from a file.
WebAnswer AnswerWebRequest(const WebRequest& request, const WebAccess& access,
                           const std::string& statusJson);

// The HTML page with its style and script.
std::string_view WebPageText();

// What the tick publishes and the server's threads read: the latest figures and who may read
// them, behind one lock held only to copy.
class WebStatusBoard {
public:
    void Publish(std::string statusJson);
    void SetAccess(WebAccess access);
    WebAnswer Answer(const WebRequest& request) const;

private:
    mutable std::mutex mutex_;
    std::string statusJson_;
    WebAccess access_;
};

}  // namespace drovana
