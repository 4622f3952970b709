#pragma once
// The responses to a body sent to us: the file's stored name (201), the page after a form (200),
// and the refusals of a body. Any thread.

#include <string_view>
#include <vector>

#include "platform/ui_language.h"
#include "server/http/http_response.h"
#include "server/receive/upload_sinks.h"

namespace lf {

enum class UploadRefusal {
    BadBody,     // 400: no usable length or framing, or not the form it says
    TooLarge,    // 413: the announced length would not leave the reserve free
    NoRoomLeft,  // 507: the body ran into the reserve while it was written
    NotStored,   // 500: the inbox cannot be written
};

Response UploadRefusalResponse(UploadRefusal refusal, UiLanguage language);
// 201 with the name the file was stored under, as plain text.
Response FileStoredResponse(std::string_view storedName, UiLanguage language);
// 200 with a page naming each file and its stored name, and a link back to `backTo` (a path
// as the client sent it); phonePages: the page fits a phone's screen.
Response FormStoredResponse(const std::vector<StoredFile>& stored, std::string_view backTo,
                            UiLanguage language, bool phonePages);

}  // namespace lf
