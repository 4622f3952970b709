/*
 * Builds and recognises the hidden names of files being received: prefix, run number, dash,
 * counter and suffix, as in ".lanternfield-412-7.part". ReceivingNameRun takes such a name apart
 * and returns its run number.
 */
#include "server/common/receiving_names.h"

#include <charconv>

namespace lf {
namespace {

constexpr std::string_view kTemporaryPrefix = ".lanternfield-";
constexpr std::string_view kTemporarySuffix = ".part";

}  // namespace

std::string ReceivingName(pid_t run, uint64_t number) {
    return std::string(kTemporaryPrefix) + std::to_string(run) + "-" + std::to_string(number) +
           std::string(kTemporarySuffix);
}

std::optional<pid_t> ReceivingNameRun(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return std::nullopt;
    }
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    // Between prefix and suffix only digits and exactly one dash are allowed, and the dash may be
    // neither first nor last.
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size() ||
        name.find_first_not_of("0123456789-") != std::string_view::npos ||
        name.find('-', dash + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    pid_t run = 0;
    // The digits before the dash must be read in full as the run number.
    if (std::from_chars(name.data(), name.data() + dash, run).ptr != name.data() + dash) {
        return std::nullopt;
    }
    return run;
}

bool IsReceivingName(std::string_view name) {
    return ReceivingNameRun(name).has_value();
}

}  // namespace lf
