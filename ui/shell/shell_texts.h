/*
 * Builds the program's displayed name and version from the identity constants and defines every
 * installer, uninstaller, about-box, version-check and agreement text as a Bilingual pair, English
 * first and German second. Callers pick one side with Text(pair, language) and fill any
 * placeholders with QString::arg.
 */
#pragma once
// Texts of the installer, the uninstaller, the about box and the agreement, in both languages.
// "%1", "%2" stand for the program name and the version unless a comment says otherwise.

#include "platform/program_identity.h"
#include "ui/common/texts.h"

namespace lf::ui {

// The program's name and version as titles and messages show them.
inline QString ProgramName() {
    // Passes the length explicitly, so the constant needs no terminating null character.
    return QString::fromUtf8(kProgramName.data(), static_cast<qsizetype>(kProgramName.size()));
}
// Converted the same way as the name, so a version text with non-ASCII characters survives intact.
inline QString ProgramVersion() {
    return QString::fromUtf8(kVersionText.data(), static_cast<qsizetype>(kVersionText.size()));
}

}  // namespace lf::ui

namespace lf::ui::texts {

// Installer.
inline constexpr Bilingual kInstallerTitle{"Lanternfield Installer v1.3",
                                           "Lanternfield Installateur v1.3"};
// The installer also uses this label as the accessible name of the folder field.
inline constexpr Bilingual kInstallDirectory{"Directory to install to:",
                                             "Verzeichnis für die Installation:"};
// The installer starts this box and the next two checked.
inline constexpr Bilingual kStartMenuShortcut{"Create Start Menu Shortcut",
                                              "Startmenü-Verknüpfung erstellen"};
inline constexpr Bilingual kDesktopShortcut{"Create Desktop Shortcut",
                                            "Desktop-Verknüpfung erstellen"};
// When checked, the installer starts the installed copy after the success box has been closed.
inline constexpr Bilingual kRunWhenComplete{"Run program when installation is complete",
                                            "Programm nach der Installation starten"};
// This box starts unchecked and is disabled when the shared applications folder cannot be created.
inline constexpr Bilingual kAllUsersShortcuts{
    "Create shortcuts (if any) for all users of computer.",
    "Verknüpfungen (falls gewählt) für alle Benutzer des Computers erstellen."};
// Filled with ProgramName() and ProgramVersion() on the installer's default button.
inline constexpr Bilingual kInstallButton{"Install %1 %2", "Jetzt %1 %2 installieren"};
// Asked whenever the installer is closed or escaped; only Yes closes it.
inline constexpr Bilingual kQuitInstallation{
    "Are you sure you want to quit the installation?",
    "Sind Sie sicher, dass Sie die Installation beenden wollen?"};
// Shown when Install reports that the copy failed, after which the folder field switches to the
// fallback folder.
inline constexpr Bilingual kCopyFailed{
    "There was an error copying a file, make sure the destination disk is not full and is not "
    "write protected.",
    "Beim Kopieren einer Datei ist ein Fehler aufgetreten. Stellen Sie sicher, dass das Ziel "
    "nicht voll und nicht schreibgeschützt ist."};
// Serves both as the tooltip of the disabled box and as the note shown after an install whose
// all-users entries were refused.
inline constexpr Bilingual kAllUsersRefused{
    "Shortcuts for all users need administrator rights; they were created for you only.",
    "Verknüpfungen für alle Benutzer benötigen Administratorrechte; sie wurden nur für Sie "
    "erstellt."};
// Shown when Install refuses the typed folder; the installer then puts the focus back on the
// field.
inline constexpr Bilingual kFolderNotAbsolute{
    "Please type the folder as a full path, beginning with / or ~/.",
    "Bitte geben Sie den Ordner als vollständigen Pfad an, beginnend mit / oder ~/."};
// Filled with the name and version in the success box, whose title is the next text.
inline constexpr Bilingual kInstallationComplete{"Installation of %1 %2 is now complete.",
                                                 "Die Installation von %1 %2 ist jetzt komplett."};
inline constexpr Bilingual kInstallationSuccessful{"Installation Successful",
                                                   "Installation erfolgreich"};
// %1: percent done.
inline constexpr Bilingual kRendering{"Rendering...\n%1 percent complete.",
                                      "Rendering...\n%1 percent complete."};
// Drawn large by the splash once the percentage has reached 100.
inline constexpr Bilingual kInstallation{"Installation", "Installation"};

// Uninstaller.
inline constexpr Bilingual kUninstallerTitle{"Lanternfield Un-Installer v1.0.1",
                                             "Lanternfield Un-Installateur v1.0.1"};
// %1: program name.
inline constexpr Bilingual kClickToRemove{"Click the button below to remove %1",
                                          "Klicken Sie unten, um %1 zu entfernen"};
// Filled with the name and version on the uninstaller's double-height button.
inline constexpr Bilingual kCompletelyRemove{"Completely remove %1 %2 from this machine",
                                             "%1 %2 vollständig von diesem Computer entfernen"};
// Shown when the uninstall script could not be written; the dialog closes afterwards anyway.
inline constexpr Bilingual kScriptUnwritable{"Un-able to remove executable file",
                                             "Nicht imstande, vollziehbare Datei zu entfernen"};

// About box and version check.
inline constexpr Bilingual kAboutTitle{"About %1 %2", "Über %1 %2"};
// Two lines in each language, separated by a newline.
inline constexpr Bilingual kSlogan{
    "Your folders on the web, served from your own desktop.\nMade with care by Lanternfield "
    "Software.",
    "Ihre Ordner im Netz, vom eigenen Desktop aus bedient.\nMit Sorgfalt gemacht von "
    "Lanternfield Software."};
// Both this text and the next one are plain labels with no placeholders.
inline constexpr Bilingual kCheckNewerVersion{"Check for a newer version",
                                              "Überprüfen Sie auf eine neuere Version"};
inline constexpr Bilingual kClose{"Close", "Ende"};
// Separates its lines with carriage-return and newline pairs and numbers two steps.
inline constexpr Bilingual kConnectError{
    "There was an error connecting to the server:\r\n\r\n1. Make sure you are connected to the "
    "internet.\r\n2. If you have a software based firewall make sure this program is permitted "
    "to access the internet.",
    "Es gab eine Störung, die an den Bediener anschließt:\r\n\r\n1. Überprüfen Sie werden "
    "angeschlossen an das internet.\r\n2. Wenn Sie eine Software gegründete Brandmauer "
    "überprüfen lassen, wird dieses Programm die Erlaubnis gehabt, um das Internet zugänglich "
    "zu machen."};
// %1: program name.
inline constexpr Bilingual kLatestVersion{
    "You have the latest version of %1 available at this time.",
    "Sie haben die neueste Version von %1, das diesmal vorhanden ist."};
// Used as a title; it takes no placeholders.
inline constexpr Bilingual kVersionNotification{"Version Notification", "Version Mitteilung"};
// %1: program name.
inline constexpr Bilingual kNewerVersion{
    "There is a newer version of %1 available.\n       Would you like to go to the description "
    "page?",
    "Es gibt eine neuere Version von vorhandenem %1.\n       wurde Sie mögen zur Beschreibung "
    "Seite gehen?"};

// Agreement (%1: program name).
inline constexpr Bilingual kAgreementTitle{"%1 END USER Legal Agreement",
                                           "%1 ENDBENUTZER Zugelassene Vereinbarung"};
// Both this text and the two that follow take no placeholders.
inline constexpr Bilingual kScrollToContinue{
    "You must read and scroll to the bottom to continue.",
    "Sie müssen zur Unterseite lesen und scroll, um fortzufahren."};
// The refusal text; the acceptance text follows.
inline constexpr Bilingual kDecline{
    "I do NOT Understand and / or do not Agree to the above Legal Statement",
    "Ich verstehe und/oder stimme NICHT nicht der oben genannten zugelassenen Aussage zu"};
// The acceptance text, the counterpart of the refusal above.
inline constexpr Bilingual kAccept{
    "I Understand and Agree to the entire above Legal Statement",
    "Ich verstehe und stimme dem gesamten über zugelassener Aussage zu"};

}  // namespace lf::ui::texts
