#pragma once
// The client's name for a log entry, looked up afresh when the connection finishes rather than
// taken from the list, whose cell the reverse resolver may not have filled yet.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui_language.h"

namespace lf {

using NameLookUp = std::function<std::optional<std::string>(uint32_t address)>;

// What a cache knows of an address: nothing yet, or its name or that it has none.
using KnownName = std::optional<std::optional<std::string>>;

// The log's text for a looked-up name: the name, or "_Unknown_" ("_Unbekannt_"). Any thread.
std::string LogClientNameOf(const std::optional<std::string>& name, UiLanguage language);

// Worker threads (Finish row), and only when automatic logging is on. clientAddress is host
// byte order. Empty when reverse resolution is switched off; "_Unknown_" ("_Unbekannt_") when the
// address has no name. May wait as long as the system resolver does.
std::string LogClientName(uint32_t clientAddress, bool doNotReverseResolve, UiLanguage language);
// The same with another resolver (the engine's cached one, or a test's).
std::string LogClientName(uint32_t clientAddress, bool doNotReverseResolve, UiLanguage language,
                          const NameLookUp& lookUp);

}  // namespace lf
