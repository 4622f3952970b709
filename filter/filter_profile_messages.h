#pragma once
// The texts filter profile operations give their callers to show. Any thread; pure.

#include "filter/filter_profile.h"

namespace lf {

// Why a profile was not (wholly) read, in the interface language; empty text when loaded.
Notice ReadRefusalMessage(ProfileReadResult result, UiLanguage language);

// Why a profile was not written; these exist in English only. Empty text when written.
Notice WriteRefusalMessage(ProfileWriteResult result);

}  // namespace lf
