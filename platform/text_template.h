#pragma once
// Filling the "%s" and "%ld" places of a text template (generated pages, start-up questions).

#include <initializer_list>
#include <string>
#include <string_view>

namespace lf {

// Puts the values into the template's "%s" and "%ld" places, in order; values are not rescanned.
// Places without a value stay as they are. Any thread.
std::string FillTemplate(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace lf
