#pragma once
// What a row keeps of a text the client sent (its user agent, referrer, target, or the name its
// address resolves to). Any thread; pure.

#include <cstddef>
#include <string>
#include <string_view>

namespace lf {

// A row cell's most bytes of client text: rows are kept, so each must stay small.
inline constexpr size_t kMaxClientCellBytes = 1024;

// The text cut to kMaxClientCellBytes where a UTF-8 character begins, every control shown as
// one "?": the bytes below 0x20 and 0x7F, the UTF-8 characters U+0080 to U+009F, and the bytes
// 0x80 to 0x9F that are no part of a UTF-8 character. The window, the log file and a terminal
// then read it as text, never as a command.
std::string ClientCellText(std::string_view sent);

}  // namespace lf
