#include "settings/SettingsTextList.h"

#include <algorithm>

namespace drovana {
namespace {

// Works on unsigned char so that bytes from 0x80 up sort after ASCII instead of as negative
// values; those bytes are returned unchanged.
unsigned char LowerAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// Whole lines by lower-cased bytes, except that lines of one name compare equal: their first "="
// stands at the same place within their common start.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = LowerAscii(a[i]);
        const unsigned char y = LowerAscii(b[i]);
        if (x != y) {
            return x < y;
        }
        // Both lines match up to and including their first "=", so their names are equal.
        // Returning false whichever way round they are compared makes them equivalent, and the
        // stable sort then leaves "a=2" before "a=1" if it stood there.
        if (x == '=') {
            return false;
        }
    }
    return a.size() < b.size();
}

// Whether the line's name (its text before the first "=") is `key`. Keys hold no "=", so a
// matching prefix followed by "=" is the name.
bool HasName(std::string_view line, std::string_view key) {
    return line.size() > key.size() && line[key.size()] == '=' &&
           EqualsIgnoringCase(line.substr(0, key.size()), key);
}

}  // namespace

void SettingsTextList::Assign(std::string_view text) {
    lines_.clear();
    sorted_ = false;
    text = text.substr(0, text.find('\0'));
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(text.substr(start));
            break;
        }
        lines_.emplace_back(text.substr(start, end - start));
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        start = end + (crLf ? 2 : 1);
    }
}

std::size_t SettingsTextList::Find(std::string_view key, std::size_t from) const {
    const auto begin = lines_.begin() + static_cast<std::ptrdiff_t>(from);
    if (sorted_) {
        // The lines of one name stand together, in their order, where "key=" would go.
        std::string probe(key);
        probe += '=';
        const auto it = std::lower_bound(begin, lines_.end(), probe, LessIgnoringCase);
        const bool found = it != lines_.end() && HasName(*it, key);
        return found ? static_cast<std::size_t>(it - lines_.begin()) : lines_.size();
    }
    const auto it = std::find_if(begin, lines_.end(),
                                 [key](const std::string& line) { return HasName(line, key); });
    return static_cast<std::size_t>(it - lines_.begin());
}

std::string_view SettingsTextList::Lookup(std::string_view key) const {
    const std::size_t index = Find(key);
    if (index == lines_.size()) {
        return {};
    }
    // The view points into the stored line, so it holds only until the list is next changed.
    return std::string_view(lines_[index]).substr(key.size() + 1);
}

void SettingsTextList::Set(std::string_view key, std::string_view value) {
    const std::size_t index = Find(key);
    if (value.empty()) {
        if (index == lines_.size()) {
            return;
        }
        if (Find(key, index + 1) == lines_.size()) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            lines_[index] = std::string(key) + "=";  // keeps the later line of the name unread
        }
        return;
    }
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append("=").append(value);
    if (index == lines_.size()) {
        lines_.push_back(std::move(line));
        sorted_ = false;
    } else {
        lines_[index] = std::move(line);
    }
}

// Lines compare no further than their name, so a new value never moves a line: once sorted,
// only the lines appended since stand out of place. They are sorted and merged in, which keeps
// a save linear in the file's size.
void SettingsTextList::Sort() {
    if (sorted_) {
        return;
    }
    const auto sortedEnd = std::is_sorted_until(lines_.begin(), lines_.end(), LessIgnoringCase);
    std::stable_sort(sortedEnd, lines_.end(), LessIgnoringCase);
    std::inplace_merge(lines_.begin(), sortedEnd, lines_.end(), LessIgnoringCase);
    sorted_ = true;
}

std::string SettingsTextList::Serialise() const {
    std::size_t size = 0;
    for (const auto& line : lines_) {
        size += line.size() + 2;
    }
    std::string out;
    out.reserve(size);
    for (const auto& line : lines_) {
        out.append(line).append("\r\n");
    }
    return out;
}

}  // namespace drovana
