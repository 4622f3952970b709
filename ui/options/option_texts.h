/*
 * Holds every user-visible string of the option dialogs and the tray menu as Bilingual constants,
 * English first and German second. The dialogs pick one side by the interface language in the
 * settings record, so the two sides of a pair should say the same thing. Line breaks inside texts
 * are written \r\n. Placeholders come in two kinds: %1 and %2 are for QString::arg, and %s is for
 * FillTemplate, which fills them in order. Each text must keep the kind and count of placeholders
 * that its caller supplies.
 */
#pragma once
// The texts of the option dialogs (Preferences, Minimization options, the logging configuration)
// and of the tray menu, in both interface languages.

#include "ui/common/texts.h"

namespace lf::ui::texts {

// Caption of the button that puts the default date and time format back into its field.
inline constexpr Bilingual kDefault{"Default", "Rückstellung"};
// Heading above the list of format tokens in the date group.
inline constexpr Bilingual kParameters{"Parameters:", "Parameter:"};

// Preferences.
inline constexpr Bilingual kPreferencesTitle{"Preferences", "Präferenzen"};
// Title of the date group and, through NameFromLabel, the accessible name of the format field,
// which has no label of its own.
inline constexpr Bilingual kDateTimeGroup{"Date and Time display format",
                                          "Datum- und Zeitanzeigeformat"};
// Shown verbatim in a label under the format field, one token per line.
inline constexpr Bilingual kDateTimeParameters{
    "%Y = Year\r\n%MY = Month (number 1-12)\r\n%D = Day of month\r\n%AP = AM or PM\r\n"
    "%H12 = Hour (12 hour time)\r\n%H24 = Hour (24 hour time)\r\n%MN = Minute\r\n%S = Second\r\n"
    "%MS = Millisecond\r\n\r\nNotice: Parameters are Case Sensitive.",
    "%Y = Jahr\r\n%MY = Monat (Zahl 1-12)\r\n%D = Tag des Monats\r\n%AP = AM oder PM\r\n"
    "%H12 = Stunde (12-Stunden-Zeit)\r\n%H24 = Stunde (24-Stunden-Zeit)\r\n%MN = Minute\r\n"
    "%S = Sekunde\r\n%MS = Millisekunde\r\n\r\nNachricht: Parameter unterscheiden Groß- und "
    "Kleinschreibung."};
// Shown on the one check box that wraps its text, since this text is long in both languages.
inline constexpr Bilingual kUseWindowsColors{
    "Use Windows colors (requires restart of the program for all the changes to take effect.)",
    "Verwenden Sie Windows Farben (erfordert Wiederanlauf des Programms für alle Änderungen am "
    "Nehmeneffekt.)"};
inline constexpr Bilingual kAutoStart{
    "Automatically start serving shortly after the program begins.",
    "Fangen Sie automatisch an, kurz nach Programm zu dienen anfängt."};
inline constexpr Bilingual kNoClientSorting{
    "Do not allow client to sort folder contents (saves processor power).",
    "Erlauben Sie nicht Klienten, Heftinhalt zu sortieren."};
inline constexpr Bilingual kByteRanges{
    "Allow resuming downloads and seeking in media (byte ranges)",
    "Fortsetzen von Downloads und Springen in Medien erlauben (Byte-Bereiche)"};
// Also the title of the folder chooser and, through NameByLabel, the accessible name of the folder
// field.
inline constexpr Bilingual kReceiveFolder{"Let clients send files into:",
                                          "Clients dürfen Dateien senden in:"};
// %1: the free space, %2: what uploads leave free.
inline constexpr Bilingual kReceiveSpace{
    "%1 free there. Uploads leave %2 free: 1 GiB or 5 % of the disk, whichever is less.",
    "Dort frei: %1. Uploads lassen %2 frei: 1 GiB oder 5 % des Datenträgers, was kleiner ist."};
// Shown until the free space of the typed folder has been read, and left in place when the field
// is empty or the read yields nothing.
inline constexpr Bilingual kReceiveReserve{
    "Uploads leave 1 GiB or 5 % of the disk free, whichever is less.",
    "Uploads lassen 1 GiB oder 5 % des Datenträgers frei, was kleiner ist."};
// The receive folder typed in Preferences, checked before it is applied.
inline constexpr Bilingual kReceiveFolderCheckTitle{"Folder for received files",
                                                    "Ordner für empfangene Dateien"};
// The folder's path.
inline constexpr Bilingual kCreateReceiveFolder{
    "The folder for received files does not exist:\r\n%s\r\n\r\nCreate it?",
    "Der Ordner für empfangene Dateien existiert nicht:\r\n%s\r\n\r\nAnlegen?"};
// The folder's path, the system's reason.
inline constexpr Bilingual kReceiveFolderNotCreated{
    "The folder for received files could not be created:\r\n%s\r\n\r\n%s",
    "Der Ordner für empfangene Dateien konnte nicht angelegt werden:\r\n%s\r\n\r\n%s"};
// Why the folder cannot take files (naming it), then what to do.
inline constexpr Bilingual kReceiveFolderRefused{
    "%s\r\n\r\nChoose an existing folder you may write to, or clear the box to receive "
    "nothing.",
    "%s\r\n\r\nWählen Sie einen vorhandenen Ordner, in den Sie schreiben dürfen, oder leeren "
    "Sie das Feld, um nichts zu empfangen."};
// Shared by the three Browse buttons: the receive folder, the certificate and the key.
inline constexpr Bilingual kBrowse{"Browse...", "Durchsuchen..."};
inline constexpr Bilingual kPhonePages{"Pages that fit phone screens",
                                       "Seiten für Telefonbildschirme"};
inline constexpr Bilingual kFolderArchives{"Download a folder as one .zip file",
                                           "Einen Ordner als eine .zip-Datei herunterladen"};
inline constexpr Bilingual kSystemFileTypes{"Use this computer's list of file types",
                                            "Die Dateitypen-Liste dieses Computers verwenden"};
// Ticking this box checks neither file; the two paths are only stored.
inline constexpr Bilingual kUseHttps{"Use HTTPS (encrypted)", "HTTPS verwenden (verschlüsselt)"};
// Like kKeyFile, this label text also serves as the file chooser's title and as the field's
// accessible name.
inline constexpr Bilingual kCertificateFile{"Certificate file (optional):",
                                            "Zertifikatsdatei (optional):"};
inline constexpr Bilingual kKeyFile{"Key file (optional):", "Schlüsseldatei (optional):"};
// Qt filter syntax, with ";;" between choices; both sides keep the same patterns.
inline constexpr Bilingual kPemFileFilter{"PEM files (*.pem *.crt *.key);;All files (*)",
                                          "PEM-Dateien (*.pem *.crt *.key);;Alle Dateien (*)"};
// Title of the group that holds the sound path, its two buttons and the notice.
inline constexpr Bilingual kSoundGroup{"Sound to play when a client connects",
                                       "Klingen Sie zu spielen, wenn ein Klient anschließt"};
// Label of the sound field, set to wrap.
inline constexpr Bilingual kSoundPathLabel{
    "Path of the chosen sound file (blank for PC-Speaker sound):",
    "Gewählter stichhaltiger Akte Weg (freier Raum für PC-Sprecher Ton):"};
// Both the button caption and the title of the file chooser the button opens.
inline constexpr Bilingual kLocateSoundFile{"Locate sound file", "Lokalisieren Sie Akte"};
inline constexpr Bilingual kPlaySound{"Play sound", "Spielen Sie den Ton"};
// Word-wrapped label at the bottom of the sound group.
inline constexpr Bilingual kSoundNotice{
    "Notice: This sound is ignored if connection event sound is not enabled on the main dialog.",
    "Nachricht: Dieser Ton wird ignoriert, wenn Anschlußfallton nicht auf dem Hauptdialog "
    "ermöglicht wird."};
// Caption of the Preferences button and window title of the dialog that button opens.
inline constexpr Bilingual kMinimizationOptions{"Minimization options", "Minimiertewahlen"};
inline constexpr Bilingual kLoggingConfiguration{"Configuration for automatic logging",
                                                 "Automatische loggenkonfiguration"};
// Qt's filter syntax; "*" rather than "*.*" so that names without a dot are listed too.
inline constexpr Bilingual kWaveFileFilter{"Wave Files (*.wav);;All Files (*)",
                                           "Wave Akten (*.wav);;Alle Akten (*)"};

// Minimization options.
inline constexpr Bilingual kSystemTraySettings{"System Tray settings",
                                               "Icons in der Taskleiste anzeigen"};
// The six minimisation texts follow the order of kBoxes; the first three sit in the tray group.
inline constexpr Bilingual kShowTrayIcon{"Show icon in System Tray.",
                                         "Icons in der Taskleiste anzeigen."};
// This box and kHideWhenMinimized are indented under the tray box and disabled while it is
// unticked.
inline constexpr Bilingual kTrayOnlyWhenMinimized{"Only when minimized.", "Nur wenn minimiert."};
inline constexpr Bilingual kHideWhenMinimized{
    "Hide taskbar button when minimized.",
    "Taskbar ausblenden wenn minimiert, nur wenn minimiert."};
inline constexpr Bilingual kStartMinimized{"Minimize program shortly after it begins.",
                                           "Starten Sie das minimierte Programm."};
inline constexpr Bilingual kMinimizeOnClose{
    "Minimize on \"Close\" / \"X\", only exit when \"Exit\" is chosen.",
    "Wenn \"X\" Taste betätigt wird, minimiert das Fenster, anstatt zu schließen."};
inline constexpr Bilingual kMinimizeOnEscape{
    "Minimize when Esc key is pressed.",
    "Minimiert das Fenster, wenn ESC Schlüssel betätigt wird."};

// Configuration for automatic logging.
inline constexpr Bilingual kAutomaticLogging{
    "Automatically log the list items to a text file.",
    "Protokollieren Sie automatisch die Liste Einzelteile in einer Textakte."};
inline constexpr Bilingual kLogPathLabel{
    "Path to the file you wish to hold the log entries:",
    "Weg zur Akte für das Halten der Maschinenbordbucheintragungen:"};
inline constexpr Bilingual kChooseFile{"Choose file", "Wählen Akte"};
inline constexpr Bilingual kLogEvery{"Add new items (if any) to log every",
                                     "Aktualisieren Sie das Maschinenbordbuch alle"};
inline constexpr Bilingual kSeconds{"second(s).", "Sekunde(n)."};
inline constexpr Bilingual kLogFormatGroup{"Format of log entries",
                                           "Maschinenbordbucheintragung Format"};
// The escaped backslashes show the literal characters \r\n in the label, the token for a line
// break in an entry, while the plain \r\n sequences break the label's own lines.
inline constexpr Bilingual kLogTokens{
    "%DAT = Date and Time\r\n%CIP = Client's IP address\r\n%CIPR = Reverse resolved CIP\r\n"
    "%RC = Response code\r\n%FR = File requested\r\n%UA = User-Agent\r\n%R = Referrer\r\n"
    "%E = Elapsed time\r\n%T = Data transferred\r\n\\r\\n = Compatible line break\r\n\r\n"
    "Notice: Parameters are Case Sensitive.",
    "%DAT = Datum und Zeit\r\n%CIP = IP-Adresse des Klienten\r\n%CIPR = Rückseite behob CIP\r\n"
    "%RC = Wartecode\r\n%FR = Akte erbeten\r\n%UA = User-Agent\r\n%R = Referrer\r\n"
    "%E = Abgelaufene Zeit\r\n%T = Geübertragene Daten\r\n\\r\\n = Kompatibler Zeilenumbruch\r\n"
    "\r\nNachricht: Parameter unterscheiden Groß- und Kleinschreibung."};
inline constexpr Bilingual kLogFileFilter{"Text Files (*.txt);;All Files (*)",
                                          "Text Akten (*.txt);;Alle Akten (*)"};

// The tray menu.
inline constexpr Bilingual kTrayAbout{"&About", "&Über"};
// In these menu texts the ampersand marks the next letter as the item's keyboard mnemonic in Qt.
inline constexpr Bilingual kTrayShare{"&Share", "&Teilen"};
inline constexpr Bilingual kTrayRestore{"&Restore", "&Wiederherstellung"};
inline constexpr Bilingual kTrayMinimize{"&Minimize", "&Minimier"};
inline constexpr Bilingual kTrayExit{"&Exit", "&Ende"};

}  // namespace lf::ui::texts
