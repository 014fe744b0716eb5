#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace drovana {

// Puts the values, in order, in place of the format's "%s" placeholders from left to right.
// Inserted values are not searched again; placeholders without a value are left out.
std::string FillFormat(std::string_view format, std::initializer_list<std::string_view> values);

}  // namespace drovana
