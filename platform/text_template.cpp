/*
 * Copies the pattern into one string reserved for the pattern plus all values, putting each value
 * in turn where "%s" or "%ld" stands.
 */
#include "platform/text_template.h"

namespace lf {

std::string FillTemplate(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    size_t size = pattern.size();
    for (std::string_view value : values) {
        size += value.size();
    }
    text.reserve(size);
    const std::string_view* next = values.begin();
    size_t from = 0;
    for (size_t at = pattern.find('%'); at != std::string_view::npos;
         at = pattern.find('%', from)) {
        size_t placeLength = pattern.substr(at, 2) == "%s"    ? 2
                             : pattern.substr(at, 3) == "%ld" ? 3
                                                              : 0;
        // A '%' that begins no place, or one met after the values ran out, is copied as it is, and
        // the scan goes on after it.
        if (placeLength == 0 || next == values.end()) {
            text.append(pattern.substr(from, at + 1 - from));
            from = at + 1;
            continue;
        }
        text.append(pattern.substr(from, at - from)).append(*next++);
        from = at + placeLength;
    }
    text.append(pattern.substr(from));
    return text;
}

}  // namespace lf
