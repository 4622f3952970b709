/*
 * Keeps each text the server shows as a Bilingual pair, English first and German second, picked
 * with In(language). Titles and texts for one failure sit side by side as separate constants.
 * Entries with "%s" are format strings: both languages of one entry must keep the same count and
 * order of places, because a single argument list fills whichever text is picked.
 */
#pragma once
// The server's notices and cells in both interface languages, picked with In(language). The
// pages it sends are in generated_pages.h.

#include "platform/ui_language.h"

namespace lf::server_texts {

// Listening socket failures (title, text).
inline constexpr Bilingual kCreateSocketTitle{"Unable to create listening socket",
                                              "Nicht imstande, Socket zu verursachen"};
// "\r\n\r\n" sets the failure apart from its likely cause by a blank line; the German keeps the
// same break.
inline constexpr Bilingual kCreateSocket{
    "Error, unable to create listening socket.\r\n\r\nThe system may be out of sockets.",
    "Störung, nicht imstande, Socket zu verursachen. \r\n\r\n das System kann vorhandenes Sockets "
    "ermangeln."};
inline constexpr Bilingual kBindSocketTitle{"Unable to bind socket",
                                            "Nicht imstande, Socket zu binden"};
// The same layout: first the failure, then after a blank line the likely cause, here another
// program on that port and interface.
inline constexpr Bilingual kBindSocket{
    "Error, unable to bind socket.\r\n\r\nYou may already have a program listening on the "
    "specified port on the chosen local interface.",
    "Störung, nicht imstande, socket zu binden.\r\n\r\nkönnen Sie ein Programm bereits haben "
    "hörend auf dem spezifizierten Port auf der gewählten lokalen Schnittstelle."};
// A title and text pair, like the socket and bind notices above, but with no second paragraph.
inline constexpr Bilingual kListenTitle{"Unable to listen", "Nicht imstande zu hören"};
inline constexpr Bilingual kListen{"Error, unable to set socket in listening mode.",
                                   "Störung, nicht imstande, Socket hören zu lassen"};

// No thread to be had when serving starts (title, text).
inline constexpr Bilingual kThreadsTitle{"Unable to start threads",
                                         "Nicht imstande, Threads zu starten"};
// Names the per-user limit on processes and threads (ulimit -u) in both languages, so the user
// knows which setting to look at.
inline constexpr Bilingual kThreads{
    "Error, unable to start the threads needed to serve.\r\n\r\nThe system gives this program "
    "no more threads: the limit on processes and threads of this user (ulimit -u) is reached, "
    "or memory is short.",
    "Störung, nicht imstande, die zum Dienen nötigen Threads zu starten.\r\n\r\nDas System gibt "
    "diesem Programm keine Threads mehr: die Grenze für Prozesse und Threads dieses Benutzers "
    "(ulimit -u) ist erreicht, oder der Speicher ist knapp."};

// A listing that ran out of memory: its notice text and its Response code cell.
inline constexpr Bilingual kListingAllocation{
    "Error, unable to allocate the memory necessary to serve folder content information.",
    "Störung, nicht imstande, das Gedächtnis zuzuteilen notwendig, Heftinhalt Informationen zu "
    "dienen."};
// A short label for a listing's Response code cell, while kListingAllocation above is the full
// notice.
inline constexpr Bilingual kListingAllocationStatus{"Allocation Error", "Verteilung Störung"};

// Why the listening socket could not be made, shown under the failure's text. "%s" places are
// filled in order (see listen_failure_reason.cpp for which values).
namespace listen_reasons {
// Three "%s" places in each language, filled in order; "8080" is fixed text, not a place.
inline constexpr Bilingual kPrivilegedPort{
    "Port %s is below %s: only a program with privileges may listen there. Choose a port from %s "
    "up, such as 8080.",
    "Port %s liegt unter %s: Dort darf nur ein Programm mit Sonderrechten lauschen. Wählen Sie "
    "einen Port ab %s, zum Beispiel 8080."};
// One place, the port, with no second paragraph.
inline constexpr Bilingual kRefusedByPolicy{
    "The system does not allow this program to listen on port %s (a security policy refuses "
    "it). Choose another port.",
    "Das System erlaubt diesem Programm nicht, auf Port %s zu lauschen (eine "
    "Sicherheitsrichtlinie verweigert es). Wählen Sie einen anderen Port."};
// Two places, the port first; the German keeps the same order.
inline constexpr Bilingual kPortInUse{
    "Port %s is already in use on %s: another program listens on it. Choose another port, or end "
    "that program.",
    "Port %s wird auf %s bereits benutzt: Ein anderes Programm lauscht dort. Wählen Sie einen "
    "anderen Port, oder beenden Sie jenes Programm."};
// A phrase with no place, not a full notice.
inline constexpr Bilingual kThisMachine{"this machine", "diesem Rechner"};
// Its one place opens the sentence in both languages, so what fills it stands as the subject.
inline constexpr Bilingual kNotThisMachine{
    "%s is not an address of this machine. Choose one of its own addresses, or none to listen on "
    "every interface.",
    "%s ist keine Adresse dieses Rechners. Wählen Sie eine seiner eigenen Adressen oder keine, um "
    "auf allen Schnittstellen zu lauschen."};
// Like kOutOfMemory below, it asks the user to press Start again without changing any setting.
inline constexpr Bilingual kTooManyFiles{
    "Too many files and connections are open to make another socket. Close some programs or "
    "connections and press Start again.",
    "Es sind zu viele Dateien und Verbindungen offen, um ein weiteres Socket anzulegen. Schließen "
    "Sie einige Programme oder Verbindungen, und drücken Sie erneut auf Start."};
inline constexpr Bilingual kOutOfMemory{
    "The system has no memory left for another network connection. Close some programs and "
    "press Start again.",
    "Dem System fehlt der Speicher für eine weitere Netzwerkverbindung. Schließen Sie einige "
    "Programme, und drücken Sie erneut auf Start."};
// No place: the cause lies with the system, not with a chosen port or address.
inline constexpr Bilingual kNoIpv4{
    "This system offers no IPv4 networking, which the server needs.",
    "Dieses System bietet kein IPv4-Netzwerk, das der Server braucht."};
// Two places, the port first and the address second, in both languages.
inline constexpr Bilingual kAddressUnusable{
    "Port %s on %s cannot be used for listening. Choose another interface or port.",
    "Port %s auf %s kann nicht zum Lauschen benutzt werden. Wählen Sie eine andere Schnittstelle "
    "oder einen anderen Port."};
// Its place takes the system's own message, and the text tells the user the settings are not at
// fault.
inline constexpr Bilingual kProgramFault{
    "This is a fault of the program, not of your settings; the system said: %s.",
    "Dies ist ein Fehler des Programms, nicht Ihrer Einstellungen; das System meldete: %s."};
}  // namespace listen_reasons

// Why a folder cannot take received files; "%s" is the folder.
namespace inbox_problems {
// Each inbox notice takes the folder as its one place, at the end of the sentence in both
// languages.
inline constexpr Bilingual kNotFullPath{
    "The folder for received files must be given as a full path: %s",
    "Der Ordner für empfangene Dateien muss als vollständiger Pfad angegeben werden: %s"};
inline constexpr Bilingual kMissing{"The folder for received files does not exist: %s",
                                    "Der Ordner für empfangene Dateien existiert nicht: %s"};
inline constexpr Bilingual kNotAFolder{
    "Files cannot be received into this, as it is not a folder: %s",
    "Hierhin können keine Dateien empfangen werden, da es kein Ordner ist: %s"};
// The last of the four, for a folder that exists and is a folder but may not be written to.
inline constexpr Bilingual kNotWritable{
    "The folder for received files may not be written to: %s",
    "In den Ordner für empfangene Dateien darf nicht geschrieben werden: %s"};
}  // namespace inbox_problems

}  // namespace lf::server_texts
