#pragma once
// The connection log's texts in both interface languages, picked with In(language).

#include "platform/ui_language.h"

namespace lf::connlog_texts {

// The reverse-resolved cell of a client whose name is not known.
inline constexpr Bilingual kUnknownClientName{"_Unknown_", "_Unbekannt_"};
// The Status cell of a connection whose body is arriving, before its percentage.
inline constexpr Bilingual kReceivingStatus{"Receiving", "Empfange"};

}  // namespace lf::connlog_texts
