#pragma once
// The responses to a body sent to us: the file's stored name (201), the page after a form (200),
// and the refusals of a body. Each names what became of every file it knows of. Any thread.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/folder_space.h"
#include "platform/ui_language.h"
#include "server/http/http_response.h"
#include "server/receive/upload_sinks.h"

namespace lf {

enum class UploadRefusal {
    BadBody,           // 400: no usable length or framing, or not the form it says
    TooLarge,          // 413: the announced length would not leave the reserve free
    NoRoomLeft,        // 507: the body ran into the reserve while it was written
    NotStored,         // 500: the inbox cannot be written
    InboxMissing,      // 503: the receive folder is not there (or not given as a full path)
    InboxNotAFolder,   // 503: the receive folder's name is a file's
    InboxNotWritable,  // 503: the receive folder may not be written
    LengthRequired,    // 411: neither a length nor chunks: where the body ends is unknown
    BadHead,           // 400: a 0 byte in the head, a head cut off, a malformed header line
    HeadTooLarge,      // 431: no end of the head within the request buffer
};

// Why a send was refused, in words: for a refusal for room, the reserve rule with the receive
// folder's free space and reserve as `room` gives them (read once the refusal came).
struct RefusalReason {
    UploadRefusal refusal = UploadRefusal::BadBody;
    std::optional<FolderSpace> room{};
};

// The refusal as plain text: the file's name when there is one (a PUT's), then why.
Response UploadRefusalResponse(const RefusalReason& reason, std::string_view fileName,
                               UiLanguage language);
// The files a form brought: stored, and not stored with why.
struct FormOutcome {
    std::vector<StoredFile> stored;
    std::vector<NotStoredFile> notStored;
    uint64_t unnamedNotStored = 0;
};
// The refusal of a form: an HTML page with the refusal's status that says why and names each
// file stored and not stored (or that none was stored), with a link back to `backTo`;
// phonePages as below.
Response FormRefusalResponse(const RefusalReason& reason, const FormOutcome& files,
                             std::string_view backTo, UiLanguage language, bool phonePages);
// 201 with the name the file was stored under, as plain text.
Response FileStoredResponse(std::string_view storedName, UiLanguage language);
// 200 with a page naming each file and its stored name, then each file not stored and why, and a
// link back to `backTo` (a path as the client sent it); a form without a file has a short page
// of its own. phonePages: the page fits a phone's screen.
Response FormStoredResponse(const FormOutcome& files, std::string_view backTo, UiLanguage language,
                            bool phonePages);

}  // namespace lf
