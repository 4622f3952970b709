#pragma once
// The connection log's texts in both interface languages, picked with In(language).

#include "platform/ui_language.h"

namespace lf::connlog_texts {

// The reverse-resolved cell of a client whose name is not known.
inline constexpr Bilingual kUnknownClientName{"_Unknown_", "_Unbekannt_"};

}  // namespace lf::connlog_texts
