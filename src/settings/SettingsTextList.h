#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace drovana {

// The lines of config.cfg as 8-bit texts. A line's name is its text before the first "=";
// names compare without regard to ASCII letter case, and only the first line bearing a name
// is ever read or replaced. Lines without "=" have no name and are kept as they are.
class SettingsTextList {
public:
    // Replaces the lines with those of `text`, split at CR LF, lone CR and lone LF; a last line
    // without a line end is a line, and a NUL byte ends the text.
    void Assign(std::string_view text);

    // The value of the first line named `key`; empty when there is none.
    std::string_view Lookup(std::string_view key) const;

    // Replaces the first line named `key` by "key=value", or appends it when there is none.
    // An empty value removes that line instead and adds nothing; where a later line bears the
    // same name, the line stays as "key=" instead, so that the later line is not read in its
    // place.
    void Set(std::string_view key, std::string_view value);

    // Sorts ascending by whole lines compared byte by byte after ASCII lower-casing (so "="
    // sorts before "_", and "_" before letters). Lines of one name keep their order, so the
    // line that was read and written stays the one read; equal lines keep theirs too.
    void Sort();

    // Every line followed by CR LF.
    std::string Serialise() const;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    // Index of the first line named `key` from `from` on, or the line count when there is none;
    // a binary search while the lines are sorted.
    std::size_t Find(std::string_view key, std::size_t from = 0) const;

    std::vector<std::string> lines_;
    // In Sort's order: a line's new value keeps it in place, and removing a line keeps the
    // order, so only Assign and an appended line end it.
    bool sorted_ = false;
};

}  // namespace drovana
