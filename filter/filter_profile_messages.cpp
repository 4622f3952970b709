/*
 * Turns the result of reading or writing a filter profile into a Notice for the caller to show.
 * Read refusals take their text from engine_texts in the requested language. An open failure
 * becomes an error with a title and the program name before its text; format refusals carry no
 * title and an information icon. Write refusals have English texts under one shared title. Loaded
 * and Written give an empty notice.
 */
#include "filter/filter_profile_messages.h"

#include "platform/engine_texts.h"
#include "platform/program_identity.h"

namespace lf {
namespace {

// Null for Loaded and CannotOpen, and for values outside the enumerators.
const Bilingual* RefusalText(ProfileReadResult result) {
    namespace texts = engine_texts;
    switch (result) {
        case ProfileReadResult::Loaded:
        case ProfileReadResult::CannotOpen:
            return nullptr;
        case ProfileReadResult::NotValid:
            return &texts::kProfileNotValid;
        case ProfileReadResult::NotSavedFile:
            return &texts::kProfileNotSavedFile;
        case ProfileReadResult::Misformatted:
            return &texts::kProfileMisformatted;
        case ProfileReadResult::AllocationFailed:
            return &texts::kProfileAllocationFailed;
        case ProfileReadResult::NotAProfile:
            return &texts::kProfileNotAProfile;
        case ProfileReadResult::CorruptProfile:
            return &texts::kProfileCorrupt;
        case ProfileReadResult::UnsupportedVersion:
            return &texts::kProfileUnsupportedVersion;
    }
    return nullptr;
}

}  // namespace

Notice ReadRefusalMessage(ProfileReadResult result, UiLanguage language) {
    if (result == ProfileReadResult::CannotOpen) {
        Notice notice = NoticeIn(language, engine_texts::kErrorTitle,
                                 engine_texts::kProfileCannotOpen, NoticeIcon::Error);
        notice.text.insert(0, kProgramName);
        return notice;
    }
    const Bilingual* text = RefusalText(result);
    if (text == nullptr) {
        return {};
    }
    return Notice{{}, std::string(text->In(language)), NoticeIcon::Information};
}

Notice WriteRefusalMessage(ProfileWriteResult result) {
    namespace texts = engine_texts;
    // CannotCreate and any unlisted value fall through to the creation text.
    switch (result) {
        case ProfileWriteResult::Written:
            return {};
        case ProfileWriteResult::AlreadyExists:
            return Notice{std::string(texts::kProfileWriteErrorTitle),
                          std::string(texts::kProfileAlreadyExists)};
        case ProfileWriteResult::CannotCreate:
            break;
    }
    return Notice{std::string(texts::kProfileWriteErrorTitle),
                  std::string(texts::kProfileCannotCreate)};
}

}  // namespace lf
