// Feeds arbitrary bytes to the filter profile reader, then checks that what it loaded writes
// out as a profile that reads back to the same bytes, and that applying it is harmless.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "filter/filter_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lf::UiLanguage language = size % 2 == 0 ? lf::UiLanguage::English : lf::UiLanguage::German;

    lf::FilterProfileData loaded;
    lf::ProfileReadOutcome outcome = lf::ReadFilterProfileBytes(loaded, bytes, false, language);
    if (outcome.result != lf::ProfileReadResult::Loaded && outcome.message.text.empty()) {
        std::abort();  // every refusal has its message
    }

    std::string written = lf::FilterProfileBytes(loaded);
    lf::FilterProfileData reread;
    if (lf::ReadFilterProfileBytes(reread, written, true, language).result !=
            lf::ProfileReadResult::Loaded ||
        lf::FilterProfileBytes(reread) != written) {
        std::abort();
    }

    lf::FilterRuleSet rules;
    lf::ApplyFilterProfile(loaded, rules);
    rules.IsClientAllowed(0x7F000001);
    return 0;
}
