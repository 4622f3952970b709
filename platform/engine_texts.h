/*
 * Holds fixed English and German text pairs and the declaration of FillTemplate, which fills their
 * slots. Every constant is a Bilingual except the English-only profile-write texts and the plain
 * const char* strings that the 500 and 501 pairs reuse for both languages. FillTemplate fills "%s"
 * and "%ld" strictly from left to right, so each caller must pass its values in the slot order
 * written above a template. The German side of each template keeps the same slots in the same
 * order as the English side.
 */
#pragma once
// The texts the engine and the headless program give the user or a client, in both interface
// languages, picked with In(language) where they are used. Long pages are templates: each "%s"
// (and "%ld") is filled in order with FillTemplate.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ui_language.h"

namespace lf {

// Puts the values into the template's "%s" and "%ld" places, in order; values are not rescanned.
// Places without a value stay as they are.
std::string FillTemplate(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace lf

namespace lf::engine_texts {

// Listening socket failures (title, text).
inline constexpr Bilingual kCreateSocketTitle{"Unable to create listening socket",
                                              "Nicht imstande, Socket zu verursachen"};
// The "\r\n\r\n" leaves a blank line between the error and its likely cause; the text has no slots
// and pairs with kCreateSocketTitle.
inline constexpr Bilingual kCreateSocket{
    "Error, unable to create listening socket.\r\n\r\nThe system may be out of sockets.",
    "Störung, nicht imstande, Socket zu verursachen. \r\n\r\n das System kann vorhandenes Sockets "
    "ermangeln."};
inline constexpr Bilingual kBindSocketTitle{"Unable to bind socket",
                                            "Nicht imstande, Socket zu binden"};
// The text has no slots, so it names neither the port nor the interface that failed to bind.
inline constexpr Bilingual kBindSocket{
    "Error, unable to bind socket.\r\n\r\nYou may already have a program listening on the "
    "specified port on the chosen local interface.",
    "Störung, nicht imstande, socket zu binden.\r\n\r\nkönnen Sie ein Programm bereits haben "
    "hörend auf dem spezifizierten Port auf der gewählten lokalen Schnittstelle."};
// Title and text for the step after binding, when the bound socket cannot be put into listening
// mode.
inline constexpr Bilingual kListenTitle{"Unable to listen", "Nicht imstande zu hören"};
inline constexpr Bilingual kListen{"Error, unable to set socket in listening mode.",
                                   "Störung, nicht imstande, Socket hören zu lassen"};

// Generated error responses: the status (after "HTTP/1.1 ", also the Response code cell) and the
// page. 500 and 501 have one variant.
inline constexpr Bilingual kPathRefusedStatus{"403 Forbidden", "403 Verboten"};
// A whole page with no slots, sent unchanged after a status line built from kPathRefusedStatus.
inline constexpr Bilingual kPathRefusedPage{
    "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY BGCOLOR=\"FF0000\">You are not "
    "authorized to access above or out of the root serve directory.</BODY></HTML>",
    "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY BGCOLOR=\"FF0000\">Sie werden nicht "
    "autorisiert, über oder aus das Wurzel Serveverzeichnis heraus zugänglich zu "
    "machen.</BODY></HTML>"};
// This page has no status pair of its own; the only 403 status text here is kPathRefusedStatus.
inline constexpr Bilingual kContentsRefusedPage{
    "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY>You are not authorized to view "
    "folder contents.</BODY></HTML>",
    "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY>Sie werden nicht autorisiert, "
    "Heftinhalt zu sehen.</BODY></HTML>"};
// The numeric code leads in both languages, so the status line and the Response code cell start
// with "404" either way.
inline constexpr Bilingual kNotFoundStatus{"404 Not Found", "404 Nicht gefunden"};
inline constexpr Bilingual kNotFoundPage{
    "<HTML><HEAD><TITLE>404 - Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>The path "
    "requested was not found by the server.</BODY></HTML>",
    "<HTML><HEAD><TITLE>404 - Nicht gefunden</TITLE></HEAD><BODY><H1>404 Nicht gefunden</H1>Die "
    "erbetene Akte wurde nicht durch den Bediener gefunden.</BODY></HTML>"};
// It is declared as a plain pointer first so that both fields of kInternalErrorStatus can name it
// in a constant expression.
inline constexpr const char* kInternalErrorStatusText = "500 Internal Server Error";
// The page speaks only of a file size that could not be determined, so it fits that one failure.
inline constexpr const char* kInternalErrorPageText =
    "<HTML><HEAD><TITLE>500 - Internal Server Error</TITLE></HEAD><BODY>The server was unable to "
    "determine the size of the requested file and therefore was unable to complete the "
    "request.</BODY></HTML>";
// Both fields hold the same text, so In(language) works on it as on any other pair and gives the
// same result.
inline constexpr Bilingual kInternalErrorStatus{kInternalErrorStatusText, kInternalErrorStatusText};
inline constexpr Bilingual kInternalErrorPage{kInternalErrorPageText, kInternalErrorPageText};
inline constexpr const char* kNotImplementedStatusText = "501 Not Implemented";
// A whole page with no slots, for a request method that is not understood.
inline constexpr const char* kNotImplementedPageText =
    "<HTML><HEAD><TITLE>501 Not Implemented</TITLE></HEAD><BODY>The request sent by your browser "
    "was not understood. The method is not implemented.</BODY></HTML>";
inline constexpr Bilingual kNotImplementedStatus{kNotImplementedStatusText,
                                                 kNotImplementedStatusText};
inline constexpr Bilingual kNotImplementedPage{kNotImplementedPageText, kNotImplementedPageText};

// Folder listing pages. Head: path, generator, server name, path, then the three column labels.
inline constexpr Bilingual kListingHead{
    R"html(<HTML><HEAD><TITLE>Listing of /%s</TITLE><META GENERATOR="%s"></HEAD><BODY BGCOLOR="#DDDDFF" TEXT="#000000"><CENTER><TABLE BORDER=0 CELLPADDING=2><TR><TD COLSPAN=3><FONT SIZE=5 COLOR="#AA0000"><CENTER>%s<BR></CENTER></FONT><CENTER><FONT SIZE=4>Welcome to the directory listing of<BR>/%s</FONT></CENTER></TD></TR></TABLE><TABLE BORDER=0 BGCOLOR="#DDFFDD"><TR><TD BGCOLOR="#DDDDDD">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD></TR>)html",
    R"html(<HTML><HEAD><TITLE>Verzeichnisauflistung von /%s</TITLE><META GENERATOR="%s"></HEAD><BODY BGCOLOR="#DDDDFF" TEXT="#000000"><CENTER><TABLE BORDER=0 CELLPADDING=2><TR><TD COLSPAN=3><FONT SIZE=5 COLOR="#AA0000"><CENTER>%s<BR></CENTER></FONT><CENTER><FONT SIZE=4>Willkommen zur Verzeichnisauflistung von<BR>/%s</FONT></CENTER></TD></TR></TABLE><TABLE BORDER=0 BGCOLOR="#DDFFDD"><TR><TD BGCOLOR="#DDDDDD">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD></TR>)html"};
// The label is already HTML and fills the first of kListingHead's three label slots. Values are
// not rescanned, so its markup is copied as it is. The head writes the leading slash itself, so
// for the path "docs" its title reads "Listing of /docs".
inline constexpr Bilingual kListingNameLabel{
    R"html(<FONT COLOR="#0033FF" SIZE=3>File/Directory name:</FONT>)html",
    R"html(<FONT COLOR="#0033FF" SIZE=3>Akte/Verzeichnisname:</FONT>)html"};
// Fills the second label slot; the column it heads ends in the footer's total-size cell, which is
// aligned right.
inline constexpr Bilingual kListingSizeLabel{
    R"html(<FONT COLOR="#0033FF" SIZE=3>Size:</FONT>)html",
    R"html(<FONT COLOR="#0033FF" SIZE=3>Größe:</FONT>)html"};
// Fills the third and last label slot of kListingHead.
inline constexpr Bilingual kListingTypeLabel{R"html(<FONT COLOR="#0033FF" SIZE=3>Type:</FONT>)html",
                                             R"html(<FONT COLOR="#0033FF" SIZE=3>Art:</FONT>)html"};
// Footers: item count, plural ending, total size, [milliseconds,] product page, server.
inline constexpr Bilingual kListingFooter{
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld item%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>List created in %ld milliseconds.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html",
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld Einzelteil%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>Erstellte die Liste in %ld Millisekunden.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html"};
// This footer takes one value fewer than kListingFooter: count, ending, total size, product page
// and server. The time is written as "&lt;10", which shows as "<10". A millisecond value passed
// here would land in the product-page slot. With a count of 1 the ending is empty ("1 item"); with
// 3 it is kListingPluralEnding ("3 items", "3 Einzelteile").
inline constexpr Bilingual kListingQuickFooter{
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld item%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>List created in &lt;10 milliseconds.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html",
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld Einzelteil%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>Erstellte die Liste in &lt;10 Millisekunden.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html"};
// The ending after an item count other than one.
inline constexpr Bilingual kListingPluralEnding{"s", "e"};
// An empty or missing folder: product page, server.
inline constexpr Bilingual kListingEmpty{
    R"html(<TR><TD COLSPAN=3><FONT SIZE=3>The specified path is either empty or does not exist.</FONT></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html",
    R"html(<TR><TD COLSPAN=3><FONT SIZE=3>Der spezifizierte Weg ist entweder sich leeren oder bestehen nicht.</FONT></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html"};
// A plain sentence rather than a page, with no slots; its status text is kListingAllocationStatus.
inline constexpr Bilingual kListingAllocation{
    "Error, unable to allocate the memory necessary to serve folder content information.",
    "Störung, nicht imstande, das Gedächtnis zuzuteilen notwendig, Heftinhalt Informationen zu "
    "dienen."};
// Unlike the other status texts, this one carries no three-digit code at its front.
inline constexpr Bilingual kListingAllocationStatus{"Allocation Error", "Verteilung Störung"};

// A general title with no slots.
inline constexpr Bilingual kErrorTitle{"Error", "Störung"};

// The reverse-resolved cell of a client whose name is not known.
inline constexpr Bilingual kUnknownClientName{"_Unknown_", "_Unbekannt_"};

// Reading a filter profile: the program name comes first in the cannot-open text.
inline constexpr Bilingual kProfileCannotOpen{" was unable to open the file.",
                                              " konnte die Datei nicht öffnen."};
// Like the profile texts after it, it carries no slots and no program name, unlike
// kProfileCannotOpen.
inline constexpr Bilingual kProfileNotValid{"The chosen file is not valid, or is corrupt.",
                                            "Die gewählte Datei ist ungültig oder verdorben."};
inline constexpr Bilingual kProfileNotSavedFile{
    "The chosen file is not a Lanternfield saved file.",
    "Die gewählte Datei ist keine gespeicherte Lanternfield Datei."};
inline constexpr Bilingual kProfileMisformatted{
    "The file may be corrupt or misformatted.",
    "Die Datei kann verdorben oder falsch formatiert sein."};
// This text reports an allocation failure during reading but still points to the file's format as
// the likely cause.
inline constexpr Bilingual kProfileAllocationFailed{
    "There was an allocation error, the file may be corrupt or misformatted.",
    "Es gab einen Zuteilungsfehler, die Datei kann verdorben oder falsch formatiert sein."};
inline constexpr Bilingual kProfileNotAProfile{
    "The chosen file is not a Lanternfield Filter Profile.",
    "Die gewählte Datei ist kein Lanternfield Filter-Profil."};
// This text covers a file recognised as a profile but damaged; kProfileNotAProfile covers a file
// not recognised as a profile at all.
inline constexpr Bilingual kProfileCorrupt{
    "The chosen file is a corrupt Lanternfield Filter Profile.",
    "Die gewählte Datei ist ein verdorbenes Lanternfield Filter-Profil."};
// The text first calls the file a profile and then gives its version as the reason it cannot be
// used.
inline constexpr Bilingual kProfileUnsupportedVersion{
    "The chosen file is a Lanternfield Filter Profile. This profile can not be used because it "
    "is of an unsupported version.",
    "Die gewählte Datei ist ein Lanternfield Filter-Profil. Dieses Profil kann nicht benutzt "
    "werden, weil es von einer nicht unterstützten Version ist."};
// Writing a filter profile; these exist in English only.
inline constexpr std::string_view kProfileWriteErrorTitle = "Error";
// English only, shown under kProfileWriteErrorTitle whichever interface language is chosen.
inline constexpr std::string_view kProfileAlreadyExists =
    "Unable to save filter profile, the specified path already exists.";
// The program is named inside the text itself, so no name is put in front as it is for
// kProfileCannotOpen.
inline constexpr std::string_view kProfileCannotCreate =
    "Lanternfield VELDRA was unable to create/open the file.";

// Reading the settings file.
inline constexpr Bilingual kSettingsNoSignature{
    "The saved settings file is not of this program, default settings will be used.",
    "Die gespeicherten Einstellungen, die Datei nicht von diesem Programm, Standardannahmen ist, "
    "werden benutzt."};
// Its German side reuses kSettingsNoSignature's, so kSettingsNoSignature must stay declared above
// it; only the English text tells the two cases apart.
inline constexpr Bilingual kSettingsForeignSignature{
    "The saved settings file is not of Lanternfield Software, default settings will be used.",
    kSettingsNoSignature.german};
// This text covers a file that is either of another program or not a settings file at all; in both
// cases defaults follow.
inline constexpr Bilingual kSettingsOtherProgram{
    "The saved settings file is either not of this program, or is not a saved settings file, "
    "default settings will be used.",
    "Die Datei, welche die gespeicherten Einstellungen enthält, ist entweder von einem anderen "
    "Lanternfield Programm oder wird nicht gebildet, um Programmeinstellungen zu speichern, die "
    "Default-Werte wird verwendet."};
// This is the only settings text that asks a question and does not announce defaults; its title is
// kSettingsOtherVersionTitle.
inline constexpr Bilingual kSettingsOtherVersion{
    "The saved settings file is not of this version, load anyway?",
    "Die gespeicherte Einstellungen Datei ist nicht von dieser Version, Last irgendwie?"};
inline constexpr Bilingual kSettingsOtherVersionTitle{"Load anyway?", "Last irgendwie?"};

// Default settings.
inline constexpr Bilingual kDefaultLogFileName{
    "Lanternfield Web Server Connection Log.txt",
    "Lanternfield Web Server Anschluß-Maschinenbordbuch.txt"};
// A default value with no slots.
inline constexpr Bilingual kDefaultServerName{"My Web Server", "Mein Web Server"};

// Start-up and installation: program name and version fill the "%s" places.
inline constexpr Bilingual kAskToInstall{
    "Would you like to install %s %s?\r\n\r\nYes - Continue to installation.\r\n\r\n"
    "No - Run self contained program without installing.\r\n\r\n"
    "Cancel - Obvious.\r\n",
    "Möchten Sie %s %s installieren?\r\n\r\nJa - Weiter zur Installation.\r\n\r\n"
    "Nein - Das Programm ohne Installation ausführen.\r\n\r\n"
    "Abbrechen - Nichts tun.\r\n"};
// With program name N and version V, FillTemplate gives "Would you like to re-install N V?".
inline constexpr Bilingual kAskToReinstall{"Would you like to re-install %s %s?",
                                           "Möchten Sie %s %s erneut installieren?"};
// Version first, then the program name.
inline constexpr Bilingual kAskToInstallVersion{"Would you like to install version %s of %s?",
                                                "Möchten Sie die Version %s von %s installieren?"};
// No slots; this text tells the user that the program keeps running without installing.
inline constexpr Bilingual kInstalledCopyFailed{
    "Unable to execute installed program, will now execute self contained program.",
    "Das installierte Programm kann nicht gestartet werden, das Programm läuft jetzt ohne "
    "Installation."};
inline constexpr Bilingual kFatalInitialization{"Fatal-initialization error #6",
                                                "Tödlich-Initialisierung Störung #6"};
// The option names, such as -uninstall and -deutsch, are the same in both texts; only their
// descriptions are translated, with one "\r\n" after each option except the last.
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
// "-help" is left untranslated in both languages, so it matches the option listed in
// kCommandLineHelp.
inline constexpr Bilingual kCommandLineHint{
    "To see available command options, use -help",
    "zum der vorhandenen Befehl Wahlen zu sehen, verwenden -help"};

// The uninstall script: a comment line (the program follows) and the closing message.
inline constexpr Bilingual kUninstallScriptComment{"# File created by ",
                                                   "# Datei hergestellt durch "};
// Both variants open and close with "##" and carry no slots.
inline constexpr Bilingual kUninstallComplete{
    "##                  The UnInstallation is complete                   ##",
    "##               <$ Die UnInstallation ist komplett $>               ##"};

}  // namespace lf::engine_texts
