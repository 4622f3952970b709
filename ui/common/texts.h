/*
 * Holds the window's fixed texts as Bilingual pairs of English and German, turned into a QString
 * only when shown through Text. Most are inline constexpr, so every including file shares one
 * definition; kImportantNotice is only declared here and defined in texts.cpp. An ampersand marks
 * a mnemonic letter, "%s" marks where a caller puts further text, and \r\n pairs become line
 * breaks when shown. Labels that name a neighbouring control end in a colon, which NameFromLabel
 * drops.
 */
#pragma once
// The window's texts in both interface languages. Every text with two variants is picked by the
// language at the moment it is shown.

#include <QString>

#include "platform/ui_language.h"

namespace lf::ui {

// The variant for the language; Windows line ends become plain line breaks.
QString Text(const Bilingual& text, UiLanguage language);
// The same for a text that exists in one variant only.
QString PlainText(const std::string& text);

namespace texts {

// Main window controls.
inline constexpr Bilingual kClientConnectionLog{"Client connection log:",
                                                "Klient Anschlußmaschinenbordbuch:"};
// kServerStopped asks the user to press this button using the same words, "Start" and "Starten",
// so change both together.
inline constexpr Bilingual kStart{"Start", "Starten"};
inline constexpr Bilingual kStop{"Stop", "Stoppen"};
// The ampersand makes C (L in German) the mnemonic letter and is not drawn; NameFromLabel removes
// it from accessible names.
inline constexpr Bilingual kClearTheFinished{"&Clear the finished", "&Löschen Sie beendet"};
// NameFromLabel turns this into "Location of the folder you wish to serve", without the colon.
inline constexpr Bilingual kFolderLabel{"Location of the folder you wish to serve:",
                                        "Position des Heftes, das Sie dienen möchten:"};
inline constexpr Bilingual kChooseFolder{"Choose folder", "Wählen Heft"};
// "(optional)" stays in the accessible name; only the colon goes, giving "Server name (optional)".
inline constexpr Bilingual kServerNameLabel{"Server name (optional):",
                                            "Bedienername (nicht notwendig):"};
// The German text is the same word as kSetPassword's; only the English texts tell the two buttons
// apart.
inline constexpr Bilingual kSetName{"Set name", "Änderung"};
inline constexpr Bilingual kInterfaceLabel{"Local interface IP address (optional):",
                                           "Lokales Schnittstelle IP address (nicht notwendig):"};
inline constexpr Bilingual kRefreshList{"Refresh list", "Erneuern Liste"};
// Traced through NameFromLabel, ":" loses its only character and yields no words at all.
inline constexpr Bilingual kPortSeparator{":", ":"};
// What a screen reader calls the port field, which has only the separator beside it.
inline constexpr Bilingual kPortName{"Port", "Port"};
// kHttpsProblem and kReceiveFolderProblem name this button as "Preferences" and "Präferenzen", so
// keep them in step.
inline constexpr Bilingual kPreferences{"Preferences", "Präferenzen"};
inline constexpr Bilingual kAbout{"About", "Über"};
inline constexpr Bilingual kHelp{"Help", "Hilfe"};
inline constexpr Bilingual kAccessRestrictions{"Access restrictions", "Zugang Beschränkungen"};
// Check box texts here end with a full stop. NameFromLabel strips only closing colons, so a name
// made from one of these would keep the full stop.
inline constexpr Bilingual kNoFolderContents{"Do not allow client to view folder contents.",
                                             "Erlauben Sie nicht Klienten, Heftinhalt anzusehen."};
inline constexpr Bilingual kNoPathHacking{"Do not allow path hacking (recommended).",
                                          "Erlauben Sie nicht das Zerhacken der Wege."};
inline constexpr Bilingual kRestrictByFiltering{
    "Restrict client access by filtering.", "Schränken Sie Klient Zugang ein, indem Sie filtern."};
inline constexpr Bilingual kSetFilters{"Set filters", "Stellen Sie Filter ein"};
// Through NameFromLabel this becomes "Access password (optional)".
inline constexpr Bilingual kPasswordLabel{"Access password (optional):",
                                          "Zugang Kennwort (nicht notwendig):"};
inline constexpr Bilingual kSetPassword{"Set password", "Änderung"};
inline constexpr Bilingual kNoReverseResolve{"Do not reverse resolve client IP addresses.",
                                             "Keine Rückseite behob Adressen."};
inline constexpr Bilingual kAutoClearFinished{"Automatically clear the finished.",
                                              "Automatisch freies beendet."};
inline constexpr Bilingual kConnectSound{"Make a sound when a client connects.",
                                         "Spielen Sie einen Ton, wenn ein Klient anschließt."};
inline constexpr Bilingual kChooseAFolder{"Choose a folder:", "Choose a folder:"};

// Connection list headers, in column order.
inline constexpr Bilingual kColumnHeaders[] = {
    {"IP address", "IP address"},
    {"Reverse resolved", "Rückseite behob"},
    {"Status", "Status"},
    {"Response code", "Wartecode"},
    {"File requested", "Akte erbeten"},
    {"User-Agent", "User-Agent"},
    {"Referrer", "Referrer"},
    {"Date / Time", "Datum / Zeit"},
    {"Elapsed", "Abgelaufen"},
    {"Transferred", "Geübertragen"},
};

// Connection list context menu.
inline constexpr Bilingual kTerminate{"&Terminate", "&Beenden Sie"};
// Each item of this menu marks a different letter: T, I, R, U, e, F and D in English.
inline constexpr Bilingual kCopyAddress{"Copy &IP address to Clipboard",
                                        "Copy &IP address zum Klemmbrett"};
inline constexpr Bilingual kCopyReverseResolved{"Copy &Reverse Resolved to Clipboard",
                                                "Copy &Rückseite behoben zum Klemmbrett"};
inline constexpr Bilingual kCopyUserAgent{"Copy &User Agent to Clipboard",
                                          "Copy &User Agent zum Klemmbrett"};
// e is marked rather than R, because Copy &Reverse Resolved already uses R in the same menu.
inline constexpr Bilingual kCopyReferrer{"Copy R&eferrer to Clipboard",
                                         "Copy R&eferrer zum Klemmbrett"};
inline constexpr Bilingual kCopyFileRequested{"Copy &File Requested to Clipboard",
                                              "Copy &Akte erbeten zum Klemmbrett"};
// The German menu keeps its letters distinct as well: B, I, R, U, e, A and D.
inline constexpr Bilingual kCopyDateTime{"Copy &Date/Time to Clipboard",
                                         "Copy &Datum/Zeit zum Klemmbrett"};

// Boxes of the main window.
inline constexpr Bilingual kImportantNoticeTitle{"Important notice", "Wichtige Nachricht"};
// Not constexpr: declared here and defined once in texts.cpp, so it can be read at run time but
// not used in constant expressions.
extern const Bilingual kImportantNotice;
// No %s and no line breaks, so Text only picks the variant.
inline constexpr Bilingual kInsertFailed{
    "Error, unable to insert an item into the Log.",
    "Störung, nicht imstande, ein Einzelteil in das Maschinenbordbuch einzusetzen."};
// Start with a port that cannot be listened on as typed.
inline constexpr Bilingual kReceiveFolderTitle{"Cannot receive files",
                                               "Dateien können nicht empfangen werden"};
inline constexpr Bilingual kHttpsTitle{"Cannot serve over HTTPS", "HTTPS ist nicht möglich"};
// Why the certificate or key cannot be served, then what to do.
inline constexpr Bilingual kHttpsProblem{
    "%s\r\n\r\nName a certificate and its key in Preferences, clear both boxes to use the "
    "program's own certificate, or untick Use HTTPS, and press Start again.",
    "%s\r\n\r\nWählen Sie in den Präferenzen ein Zertifikat und seinen Schlüssel, leeren Sie "
    "beide Felder für das eigene Zertifikat des Programms, oder schalten Sie HTTPS verwenden ab, "
    "und drücken Sie erneut Start."};
// Why the folder chosen in Preferences cannot take files, then what to do.
inline constexpr Bilingual kReceiveFolderProblem{
    "%s\r\n\r\nChoose an existing folder you may write to in Preferences, or clear the box to "
    "receive nothing, and press Start again.",
    "%s\r\n\r\nWählen Sie in den Präferenzen einen vorhandenen Ordner, in den Sie schreiben "
    "dürfen, oder leeren Sie das Feld, und drücken Sie erneut auf Start."};
inline constexpr Bilingual kBadPortTitle{"Invalid port", "Ungültiger Port"};
// Two paragraphs joined by \r\n\r\n. The range 1 to 65535 is only words here; nothing in these
// texts checks a port.
inline constexpr Bilingual kBadPort{
    "The port must be a number from 1 to 65535.\r\n\r\nPlease correct it and press Start "
    "again.",
    "Der Port muss eine Zahl von 1 bis 65535 sein.\r\n\r\nBitte korrigieren Sie ihn und "
    "drücken Sie erneut auf Start."};
// Start with no folder chosen, which serves the whole machine. "%s": kNoPasswordSet or nothing.
inline constexpr Bilingual kWholeMachineTitle{"Serve the whole machine?",
                                              "Den ganzen Rechner freigeben?"};
inline constexpr Bilingual kWholeMachine{
    "No folder to serve is chosen, so Start serves the whole machine: every file this user can "
    "read, to everyone on the network.%s\r\n\r\nServe the whole machine?",
    "Es ist kein Ordner zum Freigeben gewählt, daher gibt Start den ganzen Rechner frei: jede "
    "Datei, die dieser Benutzer lesen kann, für jeden im Netzwerk.%s\r\n\r\nDen ganzen Rechner "
    "freigeben?"};
inline constexpr Bilingual kWholeMachineOnAutoStart{"Also when starting automatically",
                                                    "Auch beim automatischen Start"};
// ShowBox puts these on the Yes and No buttons of the boxes it shows, choosing by the request's
// language, so J and N become the German mnemonic letters.
inline constexpr Bilingual kYesButton{"&Yes", "&Ja"};
inline constexpr Bilingual kNoButton{"&No", "&Nein"};
// The leading space separates it from the full stop before the %s. When the %s takes nothing, no
// stray space is left.
inline constexpr Bilingual kNoPasswordSet{" No access password is set.",
                                          " Es ist kein Zugangskennwort gesetzt."};

// Set password, Set name and the value prompt.
inline constexpr Bilingual kEnterPassword{"Enter the access password:",
                                          "Schreiben Sie das Zugang Kennwort:"};
inline constexpr Bilingual kEnterServerName{"Enter the server name:",
                                            "Schreiben Sie den Bedienernamen:"};
// Two paragraphs split by \r\n\r\n, which Text shows with a blank line between them.
inline constexpr Bilingual kPasswordWillBeAsked{
    "You currently have an access password.\r\n\r\nIf you change the server name, I will ask "
    "you for the access password.",
    "Sie haben z.Z. ein Zugang Kennwort.\r\n\r\nWenn Sie den Bedienernamen ändern, bitte ich Sie "
    "um das Zugang Kennwort."};
// NameFromLabel gives "Old value"; kNewValue gives "New value" in the same way.
inline constexpr Bilingual kOldValue{"Old value:", "Alter Wert:"};
inline constexpr Bilingual kNewValue{"New value:", "Neuer Wert:"};
// OK, Cancel and Apply have no ampersand, so they carry no mnemonic letter.
inline constexpr Bilingual kOk{"OK", "OK"};
inline constexpr Bilingual kCancel{"Cancel", "Abbrechen"};
inline constexpr Bilingual kApply{"Apply", "Übernehmen"};

// Help and the text window.
inline constexpr Bilingual kHelpTitle{"Help is available online", "Hilfe sein vorhandenes online"};
// Starts with a line break and three spaces and ends in three spaces, so text shown right after it
// continues on that indented line.
inline constexpr Bilingual kHelpIntro{
    "\r\n   You may obtain help online via the URL below:\r\n\r\n   ",
    "\r\n   Sie können on-line-Hilfe über das URL unten erreichen:\r\n\r\n   "};
inline constexpr Bilingual kContinue{"Continue", "Fahren Sie fort"};
inline constexpr Bilingual kSaveToTextFile{"Save to text file", "Außer zu Textdatei"};
// Qt filter form: entries split by ";;", with patterns in parentheses. The patterns "*.txt" and
// "*" stay the same in German because Qt reads them; only the names are translated.
inline constexpr Bilingual kTextFileFilter{"Text Files (*.txt);;All Files (*)",
                                           "Text-Dateien (*.txt);;Alle Dateien (*)"};

// Share: the main window's button and the window it opens.
inline constexpr Bilingual kShare{"Share", "Teilen"};
// Through NameFromLabel this becomes "Addresses a client can open".
inline constexpr Bilingual kShareAddresses{"Addresses a client can open:",
                                           "Adressen, die ein Client öffnen kann:"};
inline constexpr Bilingual kCopy{"Copy", "Kopieren"};
inline constexpr Bilingual kScanWithPhone{"Scan with a phone's camera to open the first address.",
                                          "Mit der Kamera eines Telefons scannen, um die erste "
                                          "Adresse zu öffnen."};
// The colon closes the whole sentence, so a name made by NameFromLabel ends at "...what the
// browser shows".
inline constexpr Bilingual kCertificateFingerprint{
    "Certificate fingerprint (SHA-256); compare it with what the browser shows:",
    "Fingerabdruck des Zertifikats (SHA-256); vergleichen Sie ihn mit der Anzeige im Browser:"};
// The main window while clients may send files; "%s": the folder they go into.
inline constexpr Bilingual kReceivingInto{"Receiving into %s", "Empfange in %s"};
inline constexpr Bilingual kThisComputerOnly{"this computer only", "nur dieser Computer"};
inline constexpr Bilingual kNoAddressForPhone{
    "These addresses open only on this computer. To share with a phone, choose one of its "
    "network addresses, or none, as the interface.",
    "Diese Adressen öffnen sich nur auf diesem Computer. Um mit einem Telefon zu teilen, wählen "
    "Sie eine seiner Netzwerkadressen oder keine als Schnittstelle."};
// Two sentences and no line break, so Text returns the chosen variant unchanged apart from
// decoding it.
inline constexpr Bilingual kServerStopped{
    "The server is stopped. Press Start to serve, then share its address.",
    "Der Server ist angehalten. Drücken Sie Starten und teilen Sie dann seine Adresse."};
inline constexpr Bilingual kCloseShare{"Close", "Schließen"};

// Start-up.
inline constexpr Bilingual kLanguagePrompt{"Please choose your language below (if available)",
                                           "Wählen Sie bitte Ihre Sprache unter (wenn vorhanden)"};

}  // namespace texts
}  // namespace lf::ui
