// Any request through the page's own handling: method, target and Host header from the input,
// split at NUL bytes. Only GET or HEAD of the page or the figures, with exactly the token as the
// value of a "token" parameter and a Host of an address or this machine's name, is answered
// with 200; a refusal says nothing but "Forbidden"; no answer carries a CORS header.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "app/WebView.h"

namespace drovana::fuzz {
namespace {

constexpr std::string_view kToken = "00112233445566778899aabbccddeeff";

std::vector<std::string> SplitAtNul(std::string_view input, std::size_t parts) {
    std::vector<std::string> out;
    while (out.size() + 1 < parts) {
        const std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos) {
            break;
        }
        out.emplace_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    out.emplace_back(input);
    out.resize(parts);
    return out;
}

// Whether one of the query's "&"-separated parameters is exactly token=<the token>.
bool CarriesTheToken(std::string_view query) {
    const std::string wanted = "token=" + std::string(kToken);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = query.find('&', start);
        const std::string_view pair =
            query.substr(start, end == std::string_view::npos ? end : end - start);
        if (pair.substr(0, 6) == "token=") {
            return pair == wanted;  // the first "token" parameter counts
        }
        if (pair == "token") {
            return false;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
}

}  // namespace
}  // namespace drovana::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drovana;
    using drovana::fuzz::Require;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = drovana::fuzz::SplitAtNul(input, 3);
    const WebRequest request{parts[0], parts[1], parts[2]};
    const WebAccess access{std::string(drovana::fuzz::kToken), {"gamingpc"}};
    const WebAnswer answer = AnswerWebRequest(request, access, "{}");

    Require(answer.status == 200 || answer.status == 403 || answer.status == 404 ||
                answer.status == 405,
            "one of the four answers");
    for (const auto& [name, value] : answer.headers) {
        Require(name != "Access-Control-Allow-Origin", "no CORS header");
    }
    const bool readOnly = request.method == "GET" || request.method == "HEAD";
    Require(readOnly || answer.status == 405, "anything but GET and HEAD is 405");
    if (answer.status == 403) {
        Require(answer.body == "Forbidden\n", "a refusal says nothing else");
    }
    if (answer.status == 200 || answer.status == 404) {
        const std::size_t question = request.target.find('?');
        const std::string_view query = question == std::string::npos
                                           ? std::string_view()
                                           : std::string_view(request.target).substr(question + 1);
        Require(drovana::fuzz::CarriesTheToken(query), "only the token opens the page");
        Require(HostAllowed(request.host, access.machineNames), "only this machine's names");
        Require(request.host.find_first_of("/@ ") == std::string::npos, "a Host of one name");
    }
    if (answer.status == 200) {
        const std::string path = request.target.substr(0, request.target.find('?'));
        Require(path == "/" || path == "/index.html" || path == "/status.json",
                "only the page and the figures");
    }
    return 0;
}
