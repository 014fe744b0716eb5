#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/StatusLines.h"
#include "platform/WebServer.h"

namespace drovana {

struct AllowedTime;
struct TachoAccounts;
struct TachoRuntime;
struct TachoSettings;
struct TelemetrySnapshot;

// The page for a second screen: /?token=... (the page) and /status.json?token=... (the figures).

// What the tick hands to the page, as the window shows it. Plain values: the tick copies them
// (into strings that keep their capacity), the server's threads make the JSON.
struct WebFigures {
    std::string gameTime;  // Label7 without its caption; empty before the first read
    bool telemetryMissing = false;
    std::string problem;  // the window's SaveProblem note
    StatusLines lines;
    std::int32_t rest = 0;
    std::int32_t restLimit = 0;
    std::int32_t day = 0;
    std::int32_t dayLimit = 0;
    std::int32_t week = 0;
    std::int32_t weekLimit = 0;
    std::int32_t twoWeeks = 0;
    std::int32_t twoWeeksLimit = 0;
    bool breakShown = false;  // use_break_time is on
    std::int32_t breakDriving = 0;
    std::int32_t breakLimit = 0;
    std::string marks;
    std::int32_t allowed = 0;
    std::string limitReason;
    std::int32_t speedKmh = 0;
    std::int32_t speedLimitKmh = 0;
    bool speeding = false;
    bool operator==(const WebFigures&) const = default;
};

// The figures of the accounts, limits and speeds, as the status lines and the status report
// show them (rest, day and week cut to whole minutes, two weeks rounded half to even); speeds
// that are not finite or out of all reason give 0.
void TakeAccountFigures(const TachoSettings& settings, const TachoAccounts& accounts,
                        const AllowedTime& allowed, const TelemetrySnapshot& snapshot,
                        const TachoRuntime& runtime, WebFigures& figures);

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
    void Publish(const WebFigures& figures);
    void SetAccess(WebAccess access);
    WebAnswer Answer(const WebRequest& request) const;

private:
    mutable std::mutex mutex_;
    WebFigures figures_;
    WebAccess access_;
};

}  // namespace drovana
