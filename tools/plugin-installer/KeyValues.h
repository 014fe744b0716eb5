#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drovana::installer {

// One entry of Steam's text key-value format: a key with either a text value or a section of
// entries. Keys keep their case; lookups ignore it, as Steam does.
struct KeyValue {
    std::string key;
    std::string value;
    std::vector<KeyValue> children;
    bool section = false;
};

struct KeyValueDocument {
    std::vector<KeyValue> entries;
    // Empty when the text was read whole; otherwise "line N: what is wrong".
    std::string error;
};

// Reads `"key" "value"` and `"key" { ... }` entries: quoted or bare tokens, // comments, the
// escapes \\ \" \n \t, conditions such as [$WIN32], CR LF line ends and a UTF-8 byte order
// mark. Never throws; a malformed text gives an error and no entries.
KeyValueDocument ParseKeyValues(std::string_view text);

// The first entry named `key` (any case) among `entries`, or null.
const KeyValue* FindKey(const std::vector<KeyValue>& entries, std::string_view key);

}  // namespace drovana::installer
