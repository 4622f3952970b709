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

struct RefusalText {
    std::string_view status;
    std::string_view text;
};

RefusalText TextOf(UploadRefusal refusal, UiLanguage language) {
    namespace pages = generated_pages;
    switch (refusal) {
        case UploadRefusal::BadBody:
            return {pages::kBadRequestStatus, pages::kBadBodyText.In(language)};
        case UploadRefusal::TooLarge:
            return {pages::kTooLargeStatus, pages::kTooLargeText.In(language)};
        case UploadRefusal::NoRoomLeft:
            return {pages::kInsufficientStorageStatus, pages::kTooLargeText.In(language)};
        case UploadRefusal::LengthRequired:
            return {pages::kLengthRequiredStatus, pages::kLengthRequiredText.In(language)};
        case UploadRefusal::BadHead:
            return {pages::kBadRequestStatus, pages::kBadHeadText.In(language)};
        case UploadRefusal::HeadTooLarge:
            return {pages::kHeadTooLargeStatus, pages::kHeadTooLargeText.In(language)};
        // The server's own state, which its user can mend; the same request may succeed then.
        case UploadRefusal::InboxMissing:
            return {pages::kInboxUnusableStatus, pages::kInboxMissingText.In(language)};
        case UploadRefusal::InboxNotAFolder:
            return {pages::kInboxUnusableStatus, pages::kInboxNotAFolderText.In(language)};
        case UploadRefusal::InboxNotWritable:
            return {pages::kInboxUnusableStatus, pages::kInboxNotWritableText.In(language)};
        case UploadRefusal::NotStored:
            break;
    }
    return {pages::kNotStoredStatus, pages::kNotStoredText.In(language)};
}

std::string_view WhyNotStored(NotStoredFile::Why why, UiLanguage language) {
    namespace pages = generated_pages;
    switch (why) {
        case NotStoredFile::Why::CutShort:
            return pages::kNotStoredCutShort.In(language);
        case NotStoredFile::Why::OverBound:
            return pages::kNotStoredOverBound.In(language);
        case NotStoredFile::Why::NoRoom:
            return pages::kNotStoredNoRoom.In(language);
        case NotStoredFile::Why::NotWritten:
            break;
    }
    return pages::kNotStoredNotWritten.In(language);
}

// A row per file stored, then per file not stored, then the count of those not named.
std::string FileRows(const FormOutcome& files, UiLanguage language) {
    namespace pages = generated_pages;
    std::string rows;
    for (const StoredFile& file : files.stored) {
        rows += FillTemplate(pages::kFormReceivedRow.In(language),
                             {EscapeHtmlText(file.clientName), EscapeHtmlText(file.storedName)});
    }
    for (const NotStoredFile& file : files.notStored) {
        rows += FillTemplate(pages::kFormNotStoredRow.In(language),
                             {EscapeHtmlText(file.clientName), WhyNotStored(file.why, language)});
    }
    if (files.unnamedNotStored > 0) {
        rows += FillTemplate(pages::kFormMoreNotStored.In(language),
                             {std::to_string(files.unnamedNotStored)});
    }
    return rows;
}

Response FormPage(std::string_view status, std::string page, bool phonePages) {
    return Answer(status, kHtmlContentType, phonePages ? PageForPhones(page) : std::move(page));
}

}  // namespace

Response UploadRefusalResponse(UploadRefusal refusal, UiLanguage language) {
    const RefusalText refused = TextOf(refusal, language);
    return Answer(refused.status, kPlainText, std::string(refused.text));
}

Response FormRefusalResponse(UploadRefusal refusal, const FormOutcome& files,
                             std::string_view backTo, UiLanguage language, bool phonePages) {
    const RefusalText refused = TextOf(refusal, language);
    std::string_view why = refused.text;
    while (why.ends_with('\n')) {
        why.remove_suffix(1);
    }
    return FormPage(
        refused.status,
        FillTemplate(generated_pages::kFormRefusedPage.In(language),
                     {EscapeHtmlText(why), FileRows(files, language), EscapeHtmlAttribute(backTo)}),
        phonePages);
}

Response FileStoredResponse(std::string_view storedName, UiLanguage language) {
    return Answer(
        generated_pages::kCreatedStatus, kPlainText,
        FillTemplate(generated_pages::kStoredAs.In(language), {PrintableName(storedName)}));
}

Response FormStoredResponse(const FormOutcome& files, std::string_view backTo, UiLanguage language,
                            bool phonePages) {
    namespace pages = generated_pages;
    std::string rows = FileRows(files, language);
    if (rows.empty()) {
        rows = pages::kFormReceivedNone.In(language);
    }
    return FormPage(
        pages::kFormReceivedStatus,
        FillTemplate(pages::kFormReceivedPage.In(language), {rows, EscapeHtmlAttribute(backTo)}),
        phonePages);
}

}  // namespace lf
