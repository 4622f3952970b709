/*
 * Parses a multipart/form-data body that arrives in pieces of any size, and hands each part's
 * field name, file name and data to a MultipartParts object. Feed appends bytes to pending_ and
 * runs Step until a phase needs more bytes or an outcome is set; Step moves through phase_ from
 * the preamble to the end of a delimiter, then a part's head, then its body. pending_ keeps only
 * bytes that may still belong to an unfinished delimiter or head. Any callback that returns false
 * stops the reader, and once an outcome is set every later Feed returns it unchanged.
 */
#include "server/http/multipart_reader.h"

#include "platform/ascii.h"

namespace lf {
namespace {

// MultipartBoundary rejects an empty boundary and any boundary longer than this.
constexpr size_t kMaxBoundary = 70;
// A part's head that passes this many bytes without its blank line makes the body Malformed.
constexpr size_t kMaxPartHead = 8 * 1024;
// Blanks a sender may put after a delimiter before its line ends.
constexpr size_t kMaxDelimiterPadding = 64;

// Splits "a; b=1; c=\"x;y\"" at the semicolons outside quotes.
template <typename Visit>
void ForEachParameter(std::string_view text, Visit visit) {
    // Each round visits one parameter, then drops it along with its semicolon; "a; b=1; c=\"x;y\""
    // visits "a", "b=1" and "c=\"x;y\"". Inside quotes a backslash skips the next character, so an
    // escaped quote does not close the quoting.
    while (!text.empty()) {
        size_t end = 0;
        bool quoted = false;
        for (; end < text.size(); ++end) {
            char c = text[end];
            if (quoted && c == '\\' && end + 1 < text.size()) {
                ++end;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ';' && !quoted) {
                break;
            }
        }
        visit(TrimmedBlanks(text.substr(0, end)));
        // Without a semicolon, end equals the size, so the rest is consumed and the loop ends.
        text.remove_prefix(end < text.size() ? end + 1 : end);
    }
}

// A parameter's value, unquoted: "\"a\\\"b\"" is a"b.
std::string ParameterValue(std::string_view value) {
    value = TrimmedBlanks(value);
    // An unquoted value is only trimmed. A quoted one loses its quotes, and each backslash is
    // replaced by the character after it.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::string(value);
    }
    value = value.substr(1, value.size() - 2);
    std::string unquoted;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that is the last character is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        unquoted += value[i];
    }
    return unquoted;
}

struct PartHead {
    std::string fieldName;
    std::optional<std::string> fileName;
};

PartHead ReadHeadLines(std::string_view head) {
    PartHead part;
    while (!head.empty()) {
        size_t lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        // A final line without its line end is still read.
        head.remove_prefix(lineEnd == std::string_view::npos ? head.size() : lineEnd + 2);
        size_t colon = line.find(':');
        // Only Content-Disposition lines count, and a later one overwrites name or filename set by
        // an earlier one.
        if (colon == std::string_view::npos ||
            !EqualsIgnoringCase(TrimmedBlanks(line.substr(0, colon)), "Content-Disposition")) {
            continue;
        }
        ForEachParameter(line.substr(colon + 1), [&](std::string_view parameter) {
            size_t equals = parameter.find('=');
            if (equals == std::string_view::npos) {
                return;
            }
            std::string_view key = TrimmedBlanks(parameter.substr(0, equals));
            if (EqualsIgnoringCase(key, "name")) {
                part.fieldName = ParameterValue(parameter.substr(equals + 1));
            } else if (EqualsIgnoringCase(key, "filename")) {
                // fileName is set whenever filename is present, even when it is empty, so
                // PartBegins can tell such a part from one without filename.
                part.fileName = ParameterValue(parameter.substr(equals + 1));
            }
        });
    }
    return part;
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
    std::optional<std::string> boundary;
    bool formData = false;
    bool first = true;
    ForEachParameter(contentType, [&](std::string_view parameter) {
        // The first parameter is the media type itself; the boundary can only come after it.
        if (first) {
            formData = EqualsIgnoringCase(parameter, "multipart/form-data");
            first = false;
            return;
        }
        size_t equals = parameter.find('=');
        if (equals != std::string_view::npos &&
            EqualsIgnoringCase(TrimmedBlanks(parameter.substr(0, equals)), "boundary")) {
            boundary = ParameterValue(parameter.substr(equals + 1));
        }
    });
    // Only form data with a boundary of 1 to kMaxBoundary characters, counted after unquoting, is
    // accepted.
    if (!formData || !boundary || boundary->empty() || boundary->size() > kMaxBoundary) {
        return std::nullopt;
    }
    return boundary;
}

// The body is read as if it began with "\r\n", so that its first delimiter looks like every
// other one.
MultipartReader::MultipartReader(std::string boundary)
    : delimiter_("\r\n--" + boundary), pending_("\r\n") {}

MultipartReader::Outcome MultipartReader::Feed(std::string_view bytes, MultipartParts& parts) {
    if (outcome_ != Outcome::NeedMore) {
        return outcome_;
    }
    pending_.append(bytes);
    // Step returns false when it needs more bytes or has set an outcome, so the loop runs only
    // while progress is made.
    while (outcome_ == Outcome::NeedMore && Step(parts)) {
    }
    if (outcome_ != Outcome::NeedMore) {
        // A finished reader never reads pending_ again, so its memory is given back.
        pending_.clear();
        pending_.shrink_to_fit();
    }
    return outcome_;
}

bool MultipartReader::Step(MultipartParts& parts) {
    switch (phase_) {
        case Phase::Preamble:
            return SkipPreamble();
        case Phase::AfterDelimiter:
            return ReadDelimiterEnd(parts);
        case Phase::PartHead:
            return ReadPartHead(parts);
        case Phase::PartBody:
            return ReadPartBody(parts);
    }
    return false;
}

bool MultipartReader::SkipPreamble() {
    size_t found = pending_.find(delimiter_);
    if (found == std::string::npos) {
        // No delimiter yet, so only the last delimiter size minus one bytes are kept, because they
        // may start a delimiter that is split across Feed calls. For boundary "xyz" the delimiter
        // "\r\n--xyz" has 7 bytes, so 6 are kept.
        size_t keep = std::min(pending_.size(), delimiter_.size() - 1);
        pending_.erase(0, pending_.size() - keep);
        return false;
    }
    // The preamble and the delimiter are both dropped; nothing before the first delimiter is
    // handed on.
    pending_.erase(0, found + delimiter_.size());
    phase_ = Phase::AfterDelimiter;
    return true;
}

// After a delimiter: "--" closes the body; otherwise blanks and a line end open a part.
// A part ends only here, once the delimiter after it has arrived whole: a body cut off in its
// delimiter leaves its last part unfinished.
bool MultipartReader::ReadDelimiterEnd(MultipartParts& parts) {
    // "--" right after the delimiter closes the body. The open part ends, and the reader finishes
    // as Done, or as Stopped if PartEnds refuses.
    if (pending_.size() >= 2 && pending_.compare(0, 2, "--") == 0) {
        outcome_ = EndPart(parts) ? Outcome::Done : Outcome::Stopped;
        return false;
    }
    size_t blanks = 0;
    while (blanks < pending_.size() && IsBlankChar(pending_[blanks])) {
        ++blanks;
    }
    if (blanks > kMaxDelimiterPadding) {
        outcome_ = Outcome::Malformed;
        return false;
    }
    // The line end has not arrived yet, so the reader waits for more bytes.
    if (pending_.size() < blanks + 2) {
        return false;
    }
    if (pending_.compare(blanks, 2, "\r\n") != 0) {
        outcome_ = Outcome::Malformed;
        return false;
    }
    pending_.erase(0, blanks + 2);
    // The part before this delimiter ends only now that the delimiter is known to be followed by a
    // proper line end.
    if (!EndPart(parts)) {
        outcome_ = Outcome::Stopped;
        return false;
    }
    phase_ = Phase::PartHead;
    return true;
}

bool MultipartReader::EndPart(MultipartParts& parts) {
    if (!partOpen_) {
        return true;
    }
    partOpen_ = false;
    return parts.PartEnds();
}

bool MultipartReader::ReadPartHead(MultipartParts& parts) {
    // A head with no lines is the empty line alone.
    size_t headEnd = pending_.compare(0, 2, "\r\n") == 0 ? 0 : pending_.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        if (pending_.size() > kMaxPartHead) {
            outcome_ = Outcome::Malformed;
        }
        return false;
    }
    if (headEnd > kMaxPartHead) {
        outcome_ = Outcome::Malformed;
        return false;
    }
    PartHead head = ReadHeadLines(std::string_view(pending_).substr(0, headEnd));
    // Drops 2 bytes for a head with no lines, or the lines plus "\r\n\r\n".
    pending_.erase(0, headEnd == 0 ? 2 : headEnd + 4);
    // The view points into head.fileName, which lives until the end of this call, long enough for
    // PartBegins.
    std::optional<std::string_view> fileName;
    if (head.fileName) {
        fileName = *head.fileName;
    }
    if (!parts.PartBegins(head.fieldName, fileName)) {
        outcome_ = Outcome::Stopped;
        return false;
    }
    phase_ = Phase::PartBody;
    return true;
}

bool MultipartReader::ReadPartBody(MultipartParts& parts) {
    size_t found = pending_.find(delimiter_);
    size_t handOn = found;
    if (found == std::string::npos) {
        // What could still be the start of a delimiter waits for the next bytes.
        handOn = pending_.size() - std::min(pending_.size(), delimiter_.size() - 1);
    }
    // Hands on the data up to a found delimiter, or everything except a possible delimiter start.
    // The "\r\n" before a delimiter belongs to the delimiter, so a part's data never includes that
    // line break.
    if (handOn > 0 && !parts.PartData(std::string_view(pending_).substr(0, handOn))) {
        outcome_ = Outcome::Stopped;
        return false;
    }
    if (found == std::string::npos) {
        pending_.erase(0, handOn);
        return false;
    }
    pending_.erase(0, found + delimiter_.size());
    // The part is marked open only now, so ReadDelimiterEnd ends it once it has checked what
    // follows the delimiter.
    partOpen_ = true;
    phase_ = Phase::AfterDelimiter;
    return true;
}

}  // namespace lf
