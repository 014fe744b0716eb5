/*
 * Builds a text in one pass over a format: the stretch before each placeholder is copied, then the
 * next value if one is left, and finally whatever follows the last placeholder.
 */
#include "sound/LineFormat.h"

namespace drovana {

std::string FillFormat(std::string_view format, std::initializer_list<std::string_view> values) {
    constexpr std::string_view kPlaceholder = "%s";
    std::string out;
    auto value = values.begin();
    std::size_t start = 0;
    for (std::size_t at = format.find(kPlaceholder); at != std::string_view::npos;
         at = format.find(kPlaceholder, start)) {
        out.append(format.substr(start, at - start));
        if (value != values.end()) {
            out.append(*value++);
        }
        start = at + kPlaceholder.size();
    }
    out.append(format.substr(start));
    return out;
}

}  // namespace drovana
