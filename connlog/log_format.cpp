/*
 * Turns a finished connection into one log line. LogFieldsOf formats its values as texts,
 * ExpandLogEscapes resolves the format's backslash sequences, and FormatLogEntry scans the
 * expanded format once, putting each recognised %-token's field in its place. The expanded format
 * is kept per thread, so entries with an unchanged format skip the escape pass.
 */
#include "connlog/log_format.h"

#include <array>
#include <utility>

#include "connlog/value_format.h"
#include "platform/socket.h"

namespace lf {
namespace {

// Stands in for an escaped backslash while the other sequences are replaced.
constexpr char kBackslashMarker = '\x01';

// Matches are found left to right and never overlap, and the search resumes after each one, so
// inserted text is never rescanned: "aXXXb" with "XX" to "Y" gives "aYXb".
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    size_t pos = 0;
    for (size_t found; (found = text.find(from, pos)) != std::string::npos;
         pos = found + from.size()) {
        result.append(text, pos, found - pos);
        result.append(to);
    }
    result.append(text, pos, std::string::npos);
    return result;
}

}  // namespace

// Text fields are copied as they are; only the address, the elapsed milliseconds and the byte
// count are formatted here.
LogFields LogFieldsOf(const FinishedConnection& finished) {
    LogFields fields;
    fields.dateTime = finished.dateTime;
    fields.clientAddress = platform::FormatDottedIPv4(finished.clientAddress);
    fields.clientName = finished.clientName;
    fields.responseCode = finished.responseCode;
    fields.fileRequested = finished.fileRequested;
    fields.userAgent = finished.userAgent;
    fields.referrer = finished.referrer;
    fields.elapsed = FormatDuration(finished.elapsedMillis);
    fields.transferred = FormatByteSize(finished.transferred);
    return fields;
}

std::string ExpandLogEscapes(std::string_view format) {
    std::string text(format);
    // The escaped backslash is parked as a marker first so that its second character cannot begin
    // a "\r" or "\n": typed \\n ends as a backslash and an n, not a line feed.
    text = ReplaceAll(std::move(text), "\\\\", std::string_view(&kBackslashMarker, 1));
    text = ReplaceAll(std::move(text), "\\r", "\r");
    text = ReplaceAll(std::move(text), "\\n", "\n");
    return ReplaceAll(std::move(text), std::string_view(&kBackslashMarker, 1), "\\");
}

namespace {

// Every finished connection formats its entry with the same format: its escapes are expanded
// once per thread and format, not once per entry.
const std::string& ExpandedLogFormat(std::string_view format) {
    struct Cached {
        bool filled = false;
        std::string format;
        std::string expanded;
    };
    thread_local Cached cached;
    if (!cached.filled || cached.format != format) {
        cached.filled = false;  // a failed allocation below leaves nothing half made
        cached.expanded = ExpandLogEscapes(format);
        cached.format.assign(format);
        cached.filled = true;
    }
    return cached.expanded;
}

}  // namespace

std::string FormatLogEntry(std::string_view format, const LogFields& fields) {
    // In replacement order: a longer token comes before the shorter one it begins with.
    const std::array<std::pair<std::string_view, const std::string*>, 9> tokens = {{
        {"%DAT", &fields.dateTime},
        {"%CIPR", &fields.clientName},
        {"%CIP", &fields.clientAddress},
        {"%RC", &fields.responseCode},
        {"%FR", &fields.fileRequested},
        {"%UA", &fields.userAgent},
        {"%R", &fields.referrer},
        {"%E", &fields.elapsed},
        {"%T", &fields.transferred},
    }};
    // The reference stays valid until this thread next asks for a different format, which cannot
    // happen before this entry is built.
    const std::string& text = ExpandedLogFormat(format);
    std::string entry;
    entry.reserve(text.size() + 256);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t percent = text.find('%', pos);
        if (percent == std::string::npos) {
            entry.append(text, pos, std::string::npos);
            break;
        }
        entry.append(text, pos, percent - pos);
        std::string_view rest = std::string_view(text).substr(percent);
        // The default advance is one character, so an unknown "%X" keeps its percent and the X is
        // copied on the next pass; "%%" stays "%%". Table order decides overlaps: "%RC" is tried
        // before "%R".
        pos = percent + 1;
        bool replaced = false;
        for (const auto& [token, value] : tokens) {
            if (rest.starts_with(token)) {
                entry.append(*value);
                pos = percent + token.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            entry.push_back('%');
        }
    }
    return entry;
}

}  // namespace lf
