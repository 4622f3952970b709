#include "filter/filter_profile_messages.h"

#include "platform/program_identity.h"

namespace lf {

ProfileMessage ReadRefusalMessage(ProfileReadResult result, UiLanguage language) {
    auto pick = [language](const char* english, const char* german) {
        return std::string(ByLanguage<const char*>(language, english, german));
    };
    ProfileMessage message;
    switch (result) {
        case ProfileReadResult::Loaded:
            return message;
        case ProfileReadResult::CannotOpen: {
            std::string name(kProgramName);
            message.text =
                name + pick(" was unable to open the file.", " konnte die Datei nicht öffnen.");
            message.title = pick("Error", "Störung");
            message.icon = ProfileMessage::Icon::Error;
            return message;
        }
        case ProfileReadResult::NotValid:
            message.text = pick("The chosen file is not valid, or is corrupt.",
                                "Die gewählte Datei ist ungültig oder verdorben.");
            break;
        case ProfileReadResult::NotSavedFile:
            message.text = pick("The chosen file is not a Lanternfield saved file.",
                                "Die gewählte Datei ist keine gespeicherte Lanternfield Datei.");
            break;
        case ProfileReadResult::Misformatted:
            message.text = pick("The file may be corrupt or misformatted.",
                                "Die Datei kann verdorben oder falsch formatiert sein.");
            break;
        case ProfileReadResult::AllocationFailed:
            message.text = pick(
                "There was an allocation error, the file may be corrupt or misformatted.",
                "Es gab einen Zuteilungsfehler, die Datei kann verdorben oder falsch formatiert "
                "sein.");
            break;
        case ProfileReadResult::NotAProfile:
            message.text = pick("The chosen file is not a Lanternfield Filter Profile.",
                                "Die gewählte Datei ist kein Lanternfield Filter-Profil.");
            break;
        case ProfileReadResult::CorruptProfile:
            message.text =
                pick("The chosen file is a corrupt Lanternfield Filter Profile.",
                     "Die gewählte Datei ist ein verdorbenes Lanternfield Filter-Profil.");
            break;
        case ProfileReadResult::UnsupportedVersion:
            message.text = pick(
                "The chosen file is a Lanternfield Filter Profile. This profile can not be used "
                "because it is of an unsupported version.",
                "Die gewählte Datei ist ein Lanternfield Filter-Profil. Dieses Profil kann nicht "
                "benutzt werden, weil es von einer nicht unterstützten Version ist.");
            break;
    }
    message.icon = ProfileMessage::Icon::Information;
    return message;
}

ProfileMessage WriteRefusalMessage(ProfileWriteResult result) {
    ProfileMessage message;
    switch (result) {
        case ProfileWriteResult::Written:
            return message;
        case ProfileWriteResult::AlreadyExists:
            message.text = "Unable to save filter profile, the specified path already exists.";
            break;
        case ProfileWriteResult::CannotCreate:
            message.text = "Lanternfield VELDRA was unable to create/open the file.";
            break;
    }
    message.title = "Error";
    message.icon = ProfileMessage::Icon::Error;
    return message;
}

}  // namespace lf
