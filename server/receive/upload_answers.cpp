/*
 * Turns the outcome of a received body into a Response: plain text for a PUT's stored name or its
 * refusal, and an HTML page for a form. Every builder goes through Answer, which puts a head
 * carrying the body's length before the body. StatusOf maps a refusal to its status, and TextOf
 * maps it to words. Form pages list files through FileItems, which escapes the names before they
 * go into the row templates. All words come from the generated pages in the caller's UiLanguage.
 */
#include "server/receive/upload_answers.h"

#include "connlog/value_format.h"
#include "platform/text_template.h"
#include "server/http/generated_pages.h"
#include "server/http/html_encoding.h"
#include "server/http/phone_page.h"

namespace lf {
namespace {

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

// headLength is the head's size alone, taken before the body is appended, so it marks where the
// body begins in text.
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
        // Bytes of 0x80 and above pass unchanged, so UTF-8 names stay whole; only C0 controls and
        // DEL become '?', so "a\nb.txt" gives "a?b.txt".
        printable += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    return printable;
}

// Refusals with one status share a case. NotStored, and any value outside the enumeration, leaves
// the switch and gets the not-stored status.
std::string_view StatusOf(UploadRefusal refusal) {
    namespace pages = generated_pages;
    switch (refusal) {
        case UploadRefusal::BadBody:
        case UploadRefusal::BadHead:
            return pages::kBadRequestStatus;
        case UploadRefusal::TooLarge:
            return pages::kTooLargeStatus;
        case UploadRefusal::NoRoomLeft:
            return pages::kInsufficientStorageStatus;
        case UploadRefusal::LengthRequired:
            return pages::kLengthRequiredStatus;
        case UploadRefusal::HeadTooLarge:
            return pages::kHeadTooLargeStatus;
        // The server's own state, which its user can mend; the same request may succeed then.
        case UploadRefusal::InboxMissing:
        case UploadRefusal::InboxNotAFolder:
        case UploadRefusal::InboxNotWritable:
            return pages::kInboxUnusableStatus;
        case UploadRefusal::NotStored:
            break;
    }
    return pages::kNotStoredStatus;
}

// Why, as plain text ending in a line end.
std::string TextOf(const RefusalReason& reason, UiLanguage language) {
    namespace pages = generated_pages;
    switch (reason.refusal) {
        case UploadRefusal::BadBody:
            return std::string(pages::kBadBodyText.In(language));
        case UploadRefusal::TooLarge:
        case UploadRefusal::NoRoomLeft:
            // With no reading of the folder's space, only the rule is stated. With a reading, the
            // template is filled with the free bytes and with the reserve that ReservedBytes
            // derives from the folder's total, both as FormatByteSize text.
            if (!reason.room) {
                return std::string(pages::kNoRoomRuleText.In(language));
            }
            return FillTemplate(pages::kNoRoomText.In(language),
                                {FormatByteSize(reason.room->available),
                                 FormatByteSize(ReservedBytes(reason.room->total))});
        case UploadRefusal::LengthRequired:
            return std::string(pages::kLengthRequiredText.In(language));
        case UploadRefusal::BadHead:
            return std::string(pages::kBadHeadText.In(language));
        case UploadRefusal::HeadTooLarge:
            return std::string(pages::kHeadTooLargeText.In(language));
        case UploadRefusal::InboxMissing:
            return std::string(pages::kInboxMissingText.In(language));
        case UploadRefusal::InboxNotAFolder:
            return std::string(pages::kInboxNotAFolderText.In(language));
        case UploadRefusal::InboxNotWritable:
            return std::string(pages::kInboxNotWritableText.In(language));
        case UploadRefusal::NotStored:
            break;
    }
    return std::string(pages::kNotStoredText.In(language));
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

// An item per file stored, then per file not stored, then the count of those not named.
std::string FileItems(const FormOutcome& files, UiLanguage language) {
    namespace pages = generated_pages;
    std::string items;
    // Client and stored names are escaped here. The reason words from WhyNotStored come from the
    // generated pages and are inserted as they are.
    for (const StoredFile& file : files.stored) {
        items += FillTemplate(pages::kFormReceivedRow.In(language),
                              {EscapeHtmlText(file.clientName), EscapeHtmlText(file.storedName)});
    }
    for (const NotStoredFile& file : files.notStored) {
        items += FillTemplate(pages::kFormNotStoredRow.In(language),
                              {EscapeHtmlText(file.clientName), WhyNotStored(file.why, language)});
    }
    // The sink keeps names only up to kMaxNamedNotStored, so 150 failed files give 100 named rows
    // and one row counting 50.
    if (files.unnamedNotStored > 0) {
        items += FillTemplate(pages::kFormMoreNotStored.In(language),
                              {std::to_string(files.unnamedNotStored)});
    }
    return items;
}

Response FormPage(std::string_view status, std::string page, bool phonePages) {
    return Answer(status, kHtmlContentType, phonePages ? PageForPhones(page) : std::move(page));
}

}  // namespace

Response UploadRefusalResponse(const RefusalReason& reason, std::string_view fileName,
                               UiLanguage language) {
    std::string text;
    // An empty fileName leaves out the naming line, and the text is the reason alone.
    if (!fileName.empty()) {
        text = FillTemplate(generated_pages::kPutNotStored.In(language), {PrintableName(fileName)});
    }
    text += TextOf(reason, language);
    return Answer(StatusOf(reason.refusal), kPlainText, std::move(text));
}

Response FormRefusalResponse(const RefusalReason& reason, const FormOutcome& files,
                             std::string_view backTo, UiLanguage language, bool phonePages) {
    std::string why = TextOf(reason, language);
    // TextOf ends in a line end for plain text; inside the HTML sentence that would be stray
    // whitespace, so every trailing newline is dropped.
    while (why.ends_with('\n')) {
        why.pop_back();
    }
    std::string items = FileItems(files, language);
    // FileItems is empty only when nothing was stored, named or counted, and the page then says
    // that no file was stored rather than showing an empty list.
    if (items.empty()) {
        items = generated_pages::kFormNoneStored.In(language);
    }
    return FormPage(StatusOf(reason.refusal),
                    FillTemplate(generated_pages::kFormRefusedPage.In(language),
                                 {EscapeHtmlText(why), items, EscapeHtmlAttribute(backTo)}),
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
    const std::string back = EscapeHtmlAttribute(backTo);
    std::string page;
    // A form with no file part, or with only empty file inputs, records nothing and gets its own
    // short page.
    if (files.stored.empty() && files.notStored.empty() && files.unnamedNotStored == 0) {
        page = FillTemplate(pages::kFormNothingChosenPage.In(language), {back});
    } else {
        // Any file named or counted as not stored picks the partly-received page; both pages, and
        // the empty form's page, use the same status.
        const bool allStored = files.notStored.empty() && files.unnamedNotStored == 0;
        page = FillTemplate(
            (allStored ? pages::kFormReceivedPage : pages::kFormPartlyReceivedPage).In(language),
            {FileItems(files, language), back});
    }
    return FormPage(pages::kFormReceivedStatus, std::move(page), phonePages);
}

}  // namespace lf
