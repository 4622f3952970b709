#pragma once
// The texts of start-up, installation and the settings file in both interface languages, picked
// with In(language) where they are used. Templates are filled in order with FillTemplate.

#include "platform/ui_language.h"

namespace lf::app_texts {

// Reading the settings file.
inline constexpr Bilingual kSettingsNoSignature{
    "The saved settings file is not of this program, default settings will be used.",
    "Die gespeicherten Einstellungen, die Datei nicht von diesem Programm, Standardannahmen ist, "
    "werden benutzt."};
inline constexpr Bilingual kSettingsForeignSignature{
    "The saved settings file is not of Lanternfield Software, default settings will be used.",
    kSettingsNoSignature.german};
inline constexpr Bilingual kSettingsOtherProgram{
    "The saved settings file is either not of this program, or is not a saved settings file, "
    "default settings will be used.",
    "Die Datei, welche die gespeicherten Einstellungen enthält, ist entweder von einem anderen "
    "Lanternfield Programm oder wird nicht gebildet, um Programmeinstellungen zu speichern, die "
    "Default-Werte wird verwendet."};
inline constexpr Bilingual kSettingsOtherVersion{
    "The saved settings file is not of this version, load anyway?",
    "Die gespeicherte Einstellungen Datei ist nicht von dieser Version, Last irgendwie?"};
inline constexpr Bilingual kSettingsOtherVersionTitle{"Load anyway?", "Last irgendwie?"};

// Default settings.
inline constexpr Bilingual kDefaultLogFileName{
    "Lanternfield Web Server Connection Log.txt",
    "Lanternfield Web Server Anschluß-Maschinenbordbuch.txt"};
inline constexpr Bilingual kDefaultServerName{"My Web Server", "Mein Web Server"};

// The headless program's first line: what it serves, then the port; the addresses follow.
inline constexpr Bilingual kHeadlessServing{"lanternfield-headless: serving %s on port %s; open",
                                            "lanternfield-headless: %s wird auf Port %s "
                                            "angeboten; öffnen Sie"};
inline constexpr Bilingual kHeadlessWholeMachine{"the whole machine", "der ganze Rechner"};

// Said once when this computer's list of file types is asked for but missing; its path fills
// the "%s".
inline constexpr Bilingual kNoMachineFileTypes{
    "this computer has no list of file types (%s); the built-in list is used",
    "dieser Computer hat keine Dateitypen-Liste (%s); die eingebaute Liste wird verwendet"};

// Start-up and installation: program name and version fill the "%s" places.
inline constexpr Bilingual kAskToInstall{
    "Would you like to install %s %s?\r\n\r\nYes - Continue to installation.\r\n\r\n"
    "No - Run self contained program without installing.\r\n\r\n"
    "Cancel - Obvious.\r\n",
    "Möchten Sie %s %s installieren?\r\n\r\nJa - Weiter zur Installation.\r\n\r\n"
    "Nein - Das Programm ohne Installation ausführen.\r\n\r\n"
    "Abbrechen - Nichts tun.\r\n"};
inline constexpr Bilingual kAskToReinstall{"Would you like to re-install %s %s?",
                                           "Möchten Sie %s %s erneut installieren?"};

// Version first, then the program name.
inline constexpr Bilingual kAskToInstallVersion{"Would you like to install version %s of %s?",
                                                "Möchten Sie die Version %s von %s installieren?"};
inline constexpr Bilingual kInstalledCopyFailed{
    "Unable to execute installed program, will now execute self contained program.",
    "Das installierte Programm kann nicht gestartet werden, das Programm läuft jetzt ohne "
    "Installation."};
inline constexpr Bilingual kFatalInitialization{"Fatal-initialization error #6",
                                                "Tödlich-Initialisierung Störung #6"};
inline constexpr Bilingual kCommandLineHelp{
    "Current available command line options:\r\n\r\n"
    "-uninstall  Runs the un-installation system.\r\n"
    "-noinstall  Runs the program without asking to install (does not require the program to be "
    "installed).\r\n"
    "-help / -?  Displays this message.\r\n"
    "-english  English program interface.\r\n"
    "-deutsch  German program interface.\r\n"
    "-start_minimized  Begin program minimized.\r\n"
    "-auto_start  Begin serving after program loads.",
    "Vorhandene Wahlen Linie Befehl des Stromes:\r\n\r\n"
    "-uninstall  Führt das Deinstallationssystem aus.\r\n"
    "-noinstall  Führt das Programm aus, ohne nach der Installation zu fragen (das Programm muss "
    "nicht installiert sein).\r\n"
    "-help / -?  Zeigt diese Meldung an.\r\n"
    "-english  Englische Programmoberfläche.\r\n"
    "-deutsch  Deutsche Programmoberfläche.\r\n"
    "-start_minimized  Programm minimiert beginnen.\r\n"
    "-auto_start  Nach dem Laden des Programms mit dem Dienen beginnen."};
inline constexpr Bilingual kCommandLineHint{
    "To see available command options, use -help",
    "zum der vorhandenen Befehl Wahlen zu sehen, verwenden -help"};

// Beyond the help text, on standard output only: where the port comes from.
inline constexpr Bilingual kDefaultPortHelp{
    "The port to serve on is set in the window: a first start offers 80, or 8080 where this user "
    "may not listen on port 80.",
    "Der Port wird im Fenster eingestellt: Der erste Start schlägt 80 vor, oder 8080, wo dieser "
    "Benutzer nicht auf Port 80 lauschen darf."};
// The desktop program started where there is no display.
inline constexpr Bilingual kNoDisplay{
    "lanternfield: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set or "
    "cannot be reached); to serve without a window, run lanternfield-headless (see "
    "lanternfield-headless --help)",
    "lanternfield: keine Anzeige, um das Fenster zu öffnen (DISPLAY und WAYLAND_DISPLAY sind "
    "nicht gesetzt oder nicht erreichbar); um ohne Fenster zu dienen, starten Sie "
    "lanternfield-headless (siehe lanternfield-headless --help)"};

// The uninstall script: a comment line (the program follows) and the closing message.
inline constexpr Bilingual kUninstallScriptComment{"# File created by ",
                                                   "# Datei hergestellt durch "};
inline constexpr Bilingual kUninstallComplete{
    "##                  The UnInstallation is complete                   ##",
    "##               <$ Die UnInstallation ist komplett $>               ##"};

}  // namespace lf::app_texts
