#pragma once
// The server's notices and cells in both interface languages, picked with In(language). The
// pages it sends are in generated_pages.h.

#include "platform/ui_language.h"

namespace lf::server_texts {

// Listening socket failures (title, text).
inline constexpr Bilingual kCreateSocketTitle{"Unable to create listening socket",
                                              "Nicht imstande, Socket zu verursachen"};
inline constexpr Bilingual kCreateSocket{
    "Error, unable to create listening socket.\r\n\r\nThe system may be out of sockets.",
    "Störung, nicht imstande, Socket zu verursachen. \r\n\r\n das System kann vorhandenes Sockets "
    "ermangeln."};
inline constexpr Bilingual kBindSocketTitle{"Unable to bind socket",
                                            "Nicht imstande, Socket zu binden"};
inline constexpr Bilingual kBindSocket{
    "Error, unable to bind socket.\r\n\r\nYou may already have a program listening on the "
    "specified port on the chosen local interface.",
    "Störung, nicht imstande, socket zu binden.\r\n\r\nkönnen Sie ein Programm bereits haben "
    "hörend auf dem spezifizierten Port auf der gewählten lokalen Schnittstelle."};
inline constexpr Bilingual kListenTitle{"Unable to listen", "Nicht imstande zu hören"};
inline constexpr Bilingual kListen{"Error, unable to set socket in listening mode.",
                                   "Störung, nicht imstande, Socket hören zu lassen"};

// No thread to be had when serving starts (title, text).
inline constexpr Bilingual kThreadsTitle{"Unable to start threads",
                                         "Nicht imstande, Threads zu starten"};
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
inline constexpr Bilingual kListingAllocationStatus{"Allocation Error", "Verteilung Störung"};

}  // namespace lf::server_texts
