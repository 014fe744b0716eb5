#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace drovana::fuzz {

// Stops the run on a broken property, so that libFuzzer keeps the input that broke it.
inline void Require(bool holds, std::string_view property) {
    if (!holds) {
        std::fprintf(stderr, "broken property: %.*s\n", static_cast<int>(property.size()),
                     property.data());
        std::abort();
    }
}

}  // namespace drovana::fuzz
