#pragma once
// What reading and writing a filter profile has to say, picked with In(language) where there are
// two variants.

#include <string_view>

#include "platform/ui_language.h"

namespace lf::filter_texts {

// Reading a filter profile: the program name comes first in the cannot-open text.
inline constexpr Bilingual kProfileCannotOpen{" was unable to open the file.",
                                              " konnte die Datei nicht öffnen."};
inline constexpr Bilingual kProfileNotValid{"The chosen file is not valid, or is corrupt.",
                                            "Die gewählte Datei ist ungültig oder verdorben."};
inline constexpr Bilingual kProfileNotSavedFile{
    "The chosen file is not a Lanternfield saved file.",
    "Die gewählte Datei ist keine gespeicherte Lanternfield Datei."};
inline constexpr Bilingual kProfileMisformatted{
    "The file may be corrupt or misformatted.",
    "Die Datei kann verdorben oder falsch formatiert sein."};
inline constexpr Bilingual kProfileAllocationFailed{
    "There was an allocation error, the file may be corrupt or misformatted.",
    "Es gab einen Zuteilungsfehler, die Datei kann verdorben oder falsch formatiert sein."};
inline constexpr Bilingual kProfileNotAProfile{
    "The chosen file is not a Lanternfield Filter Profile.",
    "Die gewählte Datei ist kein Lanternfield Filter-Profil."};
inline constexpr Bilingual kProfileCorrupt{
    "The chosen file is a corrupt Lanternfield Filter Profile.",
    "Die gewählte Datei ist ein verdorbenes Lanternfield Filter-Profil."};
inline constexpr Bilingual kProfileUnsupportedVersion{
    "The chosen file is a Lanternfield Filter Profile. This profile can not be used because it "
    "is of an unsupported version.",
    "Die gewählte Datei ist ein Lanternfield Filter-Profil. Dieses Profil kann nicht benutzt "
    "werden, weil es von einer nicht unterstützten Version ist."};

// Writing a filter profile; these exist in English only.
inline constexpr std::string_view kProfileWriteErrorTitle = "Error";
inline constexpr std::string_view kProfileAlreadyExists =
    "Unable to save filter profile, the specified path already exists.";
inline constexpr std::string_view kProfileCannotCreate =
    "Lanternfield VELDRA was unable to create/open the file.";

}  // namespace lf::filter_texts
