#pragma once
// The responses to a body sent to us: the file's stored name (201), the page after a form (200),
// and the refusals of a body. Any thread.

#include <cstdint>
#include <string_view>
#include <vector>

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

// The refusal as plain text.
Response UploadRefusalResponse(UploadRefusal refusal, UiLanguage language);
// The files a form brought: stored, and not stored with why.
struct FormOutcome {
    const std::vector<StoredFile>& stored;
    const std::vector<NotStoredFile>& notStored;
    uint64_t unnamedNotStored = 0;
};
// The refusal of a form once its parts were being read: an HTML page with the refusal's status
// that says why and names each file stored and not stored; phonePages as below.
Response FormRefusalResponse(UploadRefusal refusal, const FormOutcome& files,
                             std::string_view backTo, UiLanguage language, bool phonePages);
// 201 with the name the file was stored under, as plain text.
Response FileStoredResponse(std::string_view storedName, UiLanguage language);
// 200 with a page naming each file and its stored name, then each file not stored and why, and a
// link back to `backTo` (a path as the client sent it); phonePages: the page fits a phone's screen.
Response FormStoredResponse(const FormOutcome& files, std::string_view backTo, UiLanguage language,
                            bool phonePages);

}  // namespace lf
