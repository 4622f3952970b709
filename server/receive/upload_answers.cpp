#include "server/receive/upload_answers.h"

#include "platform/text_template.h"
#include "server/http/generated_pages.h"
#include "server/http/html_encoding.h"
#include "server/http/phone_page.h"

namespace lf {
namespace {

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

Response Answer(std::string_view status, std::string_view contentType, std::string body) {
    Response response;
    response.text =
        ResponseHead(status, {.contentLength = body.size(), .contentType = contentType});
    response.headLength = static_cast<int64_t>(response.text.size());
    response.text.append(body);
    response.responseCode = status;
    return response;
}

// A name as it may stand in a header-free plain text: control bytes would break its line.
std::string PrintableName(std::string_view name) {
    std::string printable;
    for (char c : name) {
        printable += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    return printable;
}

}  // namespace

Response UploadRefusalResponse(UploadRefusal refusal, UiLanguage language) {
    namespace pages = generated_pages;
    switch (refusal) {
        case UploadRefusal::BadBody:
            return Answer(pages::kBadRequestStatus, kPlainText,
                          std::string(pages::kBadBodyText.In(language)));
        case UploadRefusal::TooLarge:
            return Answer(pages::kTooLargeStatus, kPlainText,
                          std::string(pages::kTooLargeText.In(language)));
        case UploadRefusal::NoRoomLeft:
            return Answer(pages::kInsufficientStorageStatus, kPlainText,
                          std::string(pages::kTooLargeText.In(language)));
        case UploadRefusal::NotStored:
            break;
    }
    return Answer(pages::kNotStoredStatus, kPlainText,
                  std::string(pages::kNotStoredText.In(language)));
}

Response FileStoredResponse(std::string_view storedName, UiLanguage language) {
    return Answer(
        generated_pages::kCreatedStatus, kPlainText,
        FillTemplate(generated_pages::kStoredAs.In(language), {PrintableName(storedName)}));
}

Response FormStoredResponse(const std::vector<StoredFile>& stored, std::string_view backTo,
                            UiLanguage language, bool phonePages) {
    namespace pages = generated_pages;
    std::string rows;
    for (const StoredFile& file : stored) {
        rows += FillTemplate(pages::kFormReceivedRow.In(language),
                             {EscapeHtmlText(file.clientName), EscapeHtmlText(file.storedName)});
    }
    if (stored.empty()) {
        rows = pages::kFormReceivedNone.In(language);
    }
    std::string page =
        FillTemplate(pages::kFormReceivedPage.In(language), {rows, EscapeHtmlAttribute(backTo)});
    return Answer(pages::kFormReceivedStatus, kHtmlContentType,
                  phonePages ? PageForPhones(page) : std::move(page));
}

}  // namespace lf
