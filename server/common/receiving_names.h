#pragma once
// The names files have while they are being received: written under a hidden name of their run,
// and given their own name only when whole. What is received and what is served both need to
// know them. Any thread.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lf {

// The hidden name of a file being received by run `run`, the `number`th of that run.
std::string ReceivingName(pid_t run, uint64_t number);

// The run that is receiving a file under this name; nothing when it is no such name.
std::optional<pid_t> ReceivingNameRun(std::string_view name);

// Whether a name in a receive folder is a file still being received (by this or another run):
// never listed or served.
bool IsReceivingName(std::string_view name);

}  // namespace lf
