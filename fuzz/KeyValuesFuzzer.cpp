// Steam's key-value files are outside input: any bytes must give entries or an error with its
// line, never a crash; and what was read, written back, reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "KeyValues.h"

namespace {

using drovana::installer::KeyValue;

// Only the quote and the backslash get a backslash in front, and every other byte, line breaks
// included, is copied raw. The three characters a"b become "a\"b" with the outer quotes.
std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Recurses into sections, so nesting is kept as braces. A section's own value is not written, yet
// Same compares it, so the round trip holds only if the parser leaves that value the same for
// every section.
std::string Write(const std::vector<KeyValue>& entries) {
    std::string text;
    for (const KeyValue& entry : entries) {
        text += Quote(entry.key);
        text += entry.section ? " {\n" + Write(entry.children) + "}\n"
                              : " " + Quote(entry.value) + "\n";
    }
    return text;
}

// Order and duplicates count, since entries are compared by position. The size check comes first
// because the loop indexes both lists by the length of `a`.
bool Same(const std::vector<KeyValue>& a, const std::vector<KeyValue>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].section != b[i].section || a[i].value != b[i].value ||
            !Same(a[i].children, b[i].children)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using drovana::fuzz::Require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const drovana::installer::KeyValueDocument document = drovana::installer::ParseKeyValues(text);
    if (!document.error.empty()) {
        Require(document.error.starts_with("line "), "an error names its line");
        Require(document.entries.empty(), "a malformed text gives no entries");
        return 0;
    }
    // The written text may differ from the input in spacing or quoting, so the entries are
    // compared and not the bytes.
    const drovana::installer::KeyValueDocument again =
        drovana::installer::ParseKeyValues(Write(document.entries));
    Require(again.error.empty(), "what was read is written back readable");
    Require(Same(document.entries, again.entries), "what was read reads back the same");
    return 0;
}
