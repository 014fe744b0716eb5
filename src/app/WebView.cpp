/*
 * Turns the tick's figures into JSON and decides what each web request gets back. On the tick's
 * side TakeAccountFigures fills a WebFigures, and Publish stores it in the board. On the server's
 * side Answer copies figures and access out under the same mutex, WebStatusJson formats them, and
 * AnswerWebRequest lets Route check method, host, token and path in that order before adding the
 * common headers. Until SetAccess has stored a token that is not empty, GET and HEAD are answered
 * with 403.
 */
#include "app/WebView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/StatusLines.h"
#include "gamelink/TelemetrySnapshot.h"
#include "gamelink/Windows1252.h"
#include "tacho/AllowedTime.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"
#include "tacho/TimeFormat.h"

namespace drovana {
namespace {

constexpr std::string_view kJsonType = "application/json; charset=utf-8";
constexpr std::string_view kTextType = "text/plain; charset=utf-8";

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length of the sequence: 0xC3 >> 5 is 0x6, so two
        // bytes. A continuation byte such as 0x80 matches no case and gives 0.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // This also catches most 8-bit text: "caf" followed by 0xE9 asks for three bytes at index
        // 3, but 3 + 3 is past the size of 4, so ToUtf8 converts it from Windows-1252.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The program's own texts are 8-bit; the system's reasons in a note may already be UTF-8.
std::string ToUtf8(std::string_view text) {
    return IsUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : ToUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Builds one JSON object through chained calls, members in call order. Only Text escapes its
// value: keys are written as given, and Raw needs text that is already valid JSON. Close moves the
// buffer out, so it must be the last call.
class JsonObject {
public:
    JsonObject& Text(std::string_view key, std::string_view value) {
        Key(key);
        AppendJsonString(out_, value);
        return *this;
    }
    JsonObject& Number(std::string_view key, std::int32_t value) {
        Key(key);
        out_ += std::to_string(value);
        return *this;
    }
    JsonObject& Flag(std::string_view key, bool value) {
        Key(key);
        out_ += value ? "true" : "false";
        return *this;
    }
    JsonObject& Raw(std::string_view key, std::string_view json) {
        Key(key);
        out_ += json;
        return *this;
    }
    std::string Close() {
        out_ += '}';
        return std::move(out_);
    }

private:
    void Key(std::string_view key) {
        // The buffer starts as "{", so a size above 1 means a member is already there and a comma
        // is due.
        out_ += out_.size() > 1 ? ",\"" : "\"";
        out_ += key;
        out_ += "\":";
    }
    std::string out_ = "{";
};

// A figure against its limit, as the status line shows them.
std::string Account(std::int32_t minutes, std::int32_t limit) {
    return JsonObject()
        .Number("minutes", minutes)
        .Text("text", FormatMinutes(minutes))
        .Number("limit", limit)
        .Text("limit_text", FormatMinutes(limit))
        .Close();
}

// Speeds are outside input: anything not finite or out of all reason shows as 0.
std::int32_t WholeKmh(float kmh) {
    if (!std::isfinite(kmh) || std::fabs(kmh) > 10000.0F) {
        return 0;
    }
    // lround takes halves away from zero: 82.5 gives 83 and -3.5 gives -4. The bound above keeps
    // the result well inside int32_t.
    return static_cast<std::int32_t>(std::lround(kmh));
}

// The lines the window shows: the break's only while it is on.
std::string StatusLinesJson(const StatusLines& lines) {
    std::string out = "[";
    const auto append = [&out](const std::string& line) {
        if (out.size() > 1) {
            out += ',';
        }
        AppendJsonString(out, line);
    };
    for (const std::string* line :
         {&lines.label10, &lines.label11, &lines.label12, &lines.label13}) {
        append(*line);
    }
    if (lines.label15Visible) {
        append(lines.label15);
    }
    return out + "]";
}

bool IsIpv4Literal(std::string_view host) {
    int parts = 0;
    std::size_t i = 0;
    // The <= gives one more pass when the text ends in a dot, so "1.2.3.4." meets an empty part
    // and is refused, as is an empty host.
    while (i <= host.size()) {
        const std::size_t end = std::min(host.find('.', i), host.size());
        const std::string_view part = host.substr(i, end - i);
        // The order matters: std::stoi runs only on one to three digits, so it can neither throw
        // nor overflow.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string_view::npos ||
            std::stoi(std::string(part)) > 255) {
            return false;
        }
        ++parts;
        i = end + 1;
    }
    return parts == 4;
}

bool IsIpv6Literal(std::string_view inside) {
    return !inside.empty() && inside.find(':') != std::string_view::npos &&
           inside.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

bool IsPort(std::string_view text) {
    return !text.empty() && text.size() <= 5 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

WebAnswer Refused(int status, std::string_view text) {
    WebAnswer answer;
    answer.status = status;
    answer.contentType = kTextType;
    answer.body = text;
    return answer;
}

}  // namespace

// Fills only the figures that come from these sources. gameTime, telemetryMissing, problem and
// lines keep what they held, so the caller has to set them itself.
void TakeAccountFigures(const TachoSettings& s, const TachoAccounts& a, const AllowedTime& allowed,
                        const TelemetrySnapshot& snapshot, const TachoRuntime& runtime,
                        WebFigures& f) {
    f.rest = TruncateMinutes(a.tacho_pause_time);
    f.restLimit = s.sleeping_time;
    f.day = TruncateMinutes(a.tacho_driving_time);
    f.dayLimit = s.max_driving_time;
    f.week = TruncateMinutes(a.tacho_week_driving_time);
    f.weekLimit = s.max_week_driving_time;
    f.twoWeeks = RoundMinutesHalfEven(a.tacho_twoweek_driving_time);
    f.twoWeeksLimit = s.max_twoweek_driving_time;
    f.breakShown = IsSwitchOn(s.use_break_time);
    f.breakDriving = TruncateMinutes(a.tacho_break_driving_time);
    f.breakLimit = s.max_break_driving_time;
    f.marks = a.ext_driving_hours_per_week;
    f.allowed = TruncateMinutes(allowed.allowed_minutes);
    f.limitReason = allowed.limit_reason;
    f.speedKmh = WholeKmh(snapshot.speed_kmh);
    f.speedLimitKmh = WholeKmh(snapshot.speed_limit_kmh);
    // Taken from the runtime's tick counter, not from comparing the two speeds above, so the page
    // can show a speed over the limit without the mark.
    f.speeding = runtime.overspeed_ticks > 0;
}

// "break" is present even when the break account is off, but then as null, which the page's script
// takes as the sign to hide that row.
std::string WebStatusJson(const WebFigures& f) {
    return JsonObject()
        .Number("version", 1)
        .Text("game_time", f.gameTime)
        .Flag("telemetry_missing", f.telemetryMissing)
        .Text("telemetry_note", f.telemetryMissing ? "Telemetry is not working!" : "")
        .Number("allowed_minutes", f.allowed)
        .Text("allowed_text", FormatMinutes(f.allowed))
        .Text("limit_reason", f.limitReason)
        .Raw("rest", Account(f.rest, f.restLimit))
        .Raw("day", Account(f.day, f.dayLimit))
        .Raw("week", Account(f.week, f.weekLimit))
        .Raw("two_weeks", Account(f.twoWeeks, f.twoWeeksLimit))
        .Raw("break", f.breakShown ? Account(f.breakDriving, f.breakLimit) : "null")
        .Text("extension_marks", f.marks)
        .Number("speed_kmh", f.speedKmh)
        .Number("speed_limit_kmh", f.speedLimitKmh)
        .Flag("speeding", f.speeding)
        .Text("problem", f.problem)
        .Raw("status_lines", StatusLinesJson(f.lines))
        .Close();
}

std::string HexText(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

// Walks the pairs from the left, and the first match wins. For "a=1&token=x" the first pair is
// "a=1"; four characters are dropped and "token=x" gives "x". The result is a view into the query,
// so the query's text must outlive it.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            // A bare name without '=' counts as present with an empty value, unlike an absent one,
            // which gives nullopt.
            return equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        }
        // The last pair has no '&' behind it, so end + 1 would pass the end; the min stops there
        // and the loop finishes.
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return std::nullopt;
}

bool SameToken(std::string_view given, std::string_view expected) {
    // An empty expected token means none has been set; without this test an empty given token
    // would match it.
    if (expected.empty()) {
        return false;
    }
    // The length has to count from the start: for "abcd" against "abc" the loop sees three equal
    // characters, and only this 1 makes the result false.
    unsigned difference = given.size() == expected.size() ? 0U : 1U;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned>(static_cast<unsigned char>(g) ^
                                            static_cast<unsigned char>(expected[i]));
    }
    return difference == 0;
}

bool HostAllowed(std::string_view host, const std::vector<std::string>& machineNames) {
    // Brackets come first because an IPv6 address has colons of its own, which the port search
    // below would cut at. In "[::1]:8080" the inside is "::1" and the rest is ":8080".
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        const std::string_view rest = host.substr(close + 1);
        return IsIpv6Literal(host.substr(1, close - 1)) &&
               (rest.empty() || (rest.front() == ':' && IsPort(rest.substr(1))));
    }
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
        if (!IsPort(host.substr(colon + 1))) {
            return false;
        }
        host = host.substr(0, colon);
    }
    if (host.empty()) {
        return false;
    }
    if (IsIpv4Literal(host) || SameName(host, "localhost")) {
        return true;
    }
    return std::any_of(machineNames.begin(), machineNames.end(), [host](const std::string& name) {
        // An empty machine name is skipped, or a host of just ".local" would match it.
        return !name.empty() && (SameName(host, name) || SameName(host, name + ".local"));
    });
}

namespace {

WebAnswer Route(const WebRequest& request, const WebAccess& access, const std::string& statusJson) {
    if (request.method != "GET" && request.method != "HEAD") {
        WebAnswer answer = Refused(405, "Only GET and HEAD\n");
        answer.headers.emplace_back("Allow", "GET, HEAD");
        return answer;
    }
    const std::size_t question = request.target.find('?');
    const std::string_view target(request.target);
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    const auto token = QueryValue(query, "token");
    // Host and token are checked before the path, so a request without the token gets 403 for an
    // unknown path too, not 404.
    if (!HostAllowed(request.host, access.machineNames) || !token ||
        !SameToken(*token, access.token)) {
        return Refused(403, "Forbidden\n");
    }
    WebAnswer answer;
    if (path == "/" || path == "/index.html") {
        answer.contentType = "text/html; charset=utf-8";
        answer.body = WebPageText();
    } else if (path == "/status.json") {
        answer.contentType = kJsonType;
        answer.body = statusJson.empty() ? std::string("{}") : statusJson;
    } else {
        return Refused(404, "Not found\n");
    }
    return answer;
}

}  // namespace

WebAnswer AnswerWebRequest(const WebRequest& request, const WebAccess& access,
                           const std::string& statusJson) {
    // The headers are added after Route returns, so refusals carry them as well as the page and
    // the figures.
    WebAnswer answer = Route(request, access, statusJson);
    // The link carries the token: no cache, no referrer; nothing from elsewhere, no framing.
    answer.headers.emplace_back("Cache-Control", "no-store");
    answer.headers.emplace_back("Referrer-Policy", "no-referrer");
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    answer.headers.emplace_back("Content-Security-Policy",
                                "default-src 'none'; style-src 'unsafe-inline'; script-src "
                                "'unsafe-inline'; connect-src 'self'; frame-ancestors 'none'");
    return answer;
}

void WebStatusBoard::Publish(const WebFigures& figures) {
    const std::lock_guard lock(mutex_);
    // Unchanged figures are not copied again, so a quiet tick costs only the comparison.
    if (!(figures == figures_)) {
        figures_ = figures;
    }
}

// Replaces token and names together. Requests that copy the access after this are checked against
// the new token; one that has already copied the old access finishes with it.
void WebStatusBoard::SetAccess(WebAccess access) {
    const std::lock_guard lock(mutex_);
    access_ = std::move(access);
}

WebAnswer WebStatusBoard::Answer(const WebRequest& request) const {
    WebFigures figures;
    WebAccess access;
    {
        // Figures and access are copied in one locked block, and the JSON is made after it ends,
        // so formatting never keeps Publish waiting.
        const std::lock_guard lock(mutex_);
        figures = figures_;
        access = access_;
    }
    return AnswerWebRequest(request, access, WebStatusJson(figures));
}

}  // namespace drovana
