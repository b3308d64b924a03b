#pragma once

// Text the program writes is UTF-8 (an antenna identifier such as "Tromsø-2"); older files
// and NOAA's carry 8-bit Latin-1. Reading either: valid UTF-8 stays as it is, any other
// byte is taken as Latin-1.

#include <string>
#include <string_view>

namespace qlr {

std::string Utf8Text(std::string_view bytes);

} // namespace qlr
