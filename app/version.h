#pragma once
// The program's name and version, as every file, page and header shows them.

#include <string_view>

namespace lf {

inline constexpr std::string_view kProgramName = "Lanternfield Web Server";
inline constexpr std::string_view kVersionText = "1.0";

}  // namespace lf
