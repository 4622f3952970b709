#pragma once
// Every page the server generates itself: error pages, the 401 and 301 pages, and the folder
// listing's templates. Their bytes are what clients have always been sent. Pages with "%s" (and
// "%ld") places are filled in order with FillTemplate, after their values are escaped.

#include <string_view>

#include "platform/ui_language.h"

namespace lf::generated_pages {

// Generated error responses: the status (after "HTTP/1.1 ", also the Response code cell) and the
// page. 500 and 501 have one variant.
inline constexpr Bilingual kPathRefusedStatus{"403 Forbidden", "403 Verboten"};
inline constexpr Bilingual kPathRefusedPage{
    "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY BGCOLOR=\"FF0000\">You are not "
    "authorized to access above or out of the root serve directory.</BODY></HTML>",
    "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY BGCOLOR=\"FF0000\">Sie werden nicht "
    "autorisiert, über oder aus das Wurzel Serveverzeichnis heraus zugänglich zu "
    "machen.</BODY></HTML>"};
inline constexpr Bilingual kContentsRefusedPage{
    "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY>You are not authorized to view "
    "folder contents.</BODY></HTML>",
    "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY>Sie werden nicht autorisiert, "
    "Heftinhalt zu sehen.</BODY></HTML>"};
inline constexpr Bilingual kNotFoundStatus{"404 Not Found", "404 Nicht gefunden"};
inline constexpr Bilingual kNotFoundPage{
    "<HTML><HEAD><TITLE>404 - Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>The path "
    "requested was not found by the server.</BODY></HTML>",
    "<HTML><HEAD><TITLE>404 - Nicht gefunden</TITLE></HEAD><BODY><H1>404 Nicht gefunden</H1>Die "
    "erbetene Akte wurde nicht durch den Bediener gefunden.</BODY></HTML>"};
inline constexpr const char* kInternalErrorStatusText = "500 Internal Server Error";
inline constexpr const char* kInternalErrorPageText =
    "<HTML><HEAD><TITLE>500 - Internal Server Error</TITLE></HEAD><BODY>The server was unable to "
    "determine the size of the requested file and therefore was unable to complete the "
    "request.</BODY></HTML>";
inline constexpr Bilingual kInternalErrorStatus{kInternalErrorStatusText, kInternalErrorStatusText};
inline constexpr Bilingual kInternalErrorPage{kInternalErrorPageText, kInternalErrorPageText};
inline constexpr const char* kNotImplementedStatusText = "501 Not Implemented";
inline constexpr const char* kNotImplementedPageText =
    "<HTML><HEAD><TITLE>501 Not Implemented</TITLE></HEAD><BODY>The request sent by your browser "
    "was not understood. The method is not implemented.</BODY></HTML>";
inline constexpr Bilingual kNotImplementedStatus{kNotImplementedStatusText,
                                                 kNotImplementedStatusText};
inline constexpr Bilingual kNotImplementedPage{kNotImplementedPageText, kNotImplementedPageText};

// The 401 page of a Digest challenge; one variant.
inline constexpr std::string_view kUnauthorizedPage =
    "<HTML><HEAD><TITLE>401 Unauthorized</TITLE></HEAD><BODY BGCOLOR=\"#BB0000\"><H1>401 "
    "Unauthorized</H1>This server could not verify that you are authorized to access. Either you "
    "supplied the wrong credentials (e.g., bad password), or your browser knows not how to "
    "supply the credentials required.</BODY></HTML>";

// The 301 page; "%s" is the location as an attribute value. One variant.
inline constexpr std::string_view kMovedPermanentlyStatus = "301 Moved Permanently";
inline constexpr std::string_view kMovedPermanentlyPage =
    "<HTML><HEAD><TITLE>301 Moved Permanently</TITLE></HEAD><BODY><H1>Moved "
    "Permanently</H1>The document has moved <A HREF=\"%s\">here</A>.<P></BODY></HTML>";

// Folder listing pages. Head: path, generator, server name, path, then the three column labels.
inline constexpr Bilingual kListingHead{
    R"html(<HTML><HEAD><TITLE>Listing of /%s</TITLE><META GENERATOR="%s"></HEAD><BODY BGCOLOR="#DDDDFF" TEXT="#000000"><CENTER><TABLE BORDER=0 CELLPADDING=2><TR><TD COLSPAN=3><FONT SIZE=5 COLOR="#AA0000"><CENTER>%s<BR></CENTER></FONT><CENTER><FONT SIZE=4>Welcome to the directory listing of<BR>/%s</FONT></CENTER></TD></TR></TABLE><TABLE BORDER=0 BGCOLOR="#DDFFDD"><TR><TD BGCOLOR="#DDDDDD">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD></TR>)html",
    R"html(<HTML><HEAD><TITLE>Verzeichnisauflistung von /%s</TITLE><META GENERATOR="%s"></HEAD><BODY BGCOLOR="#DDDDFF" TEXT="#000000"><CENTER><TABLE BORDER=0 CELLPADDING=2><TR><TD COLSPAN=3><FONT SIZE=5 COLOR="#AA0000"><CENTER>%s<BR></CENTER></FONT><CENTER><FONT SIZE=4>Willkommen zur Verzeichnisauflistung von<BR>/%s</FONT></CENTER></TD></TR></TABLE><TABLE BORDER=0 BGCOLOR="#DDFFDD"><TR><TD BGCOLOR="#DDDDDD">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Center">%s</TD></TR>)html"};
inline constexpr Bilingual kListingNameLabel{
    R"html(<FONT COLOR="#0033FF" SIZE=3>File/Directory name:</FONT>)html",
    R"html(<FONT COLOR="#0033FF" SIZE=3>Akte/Verzeichnisname:</FONT>)html"};
inline constexpr Bilingual kListingSizeLabel{
    R"html(<FONT COLOR="#0033FF" SIZE=3>Size:</FONT>)html",
    R"html(<FONT COLOR="#0033FF" SIZE=3>Größe:</FONT>)html"};
inline constexpr Bilingual kListingTypeLabel{R"html(<FONT COLOR="#0033FF" SIZE=3>Type:</FONT>)html",
                                             R"html(<FONT COLOR="#0033FF" SIZE=3>Art:</FONT>)html"};

// Footers: item count, plural ending, total size, [milliseconds,] product page, server.
inline constexpr Bilingual kListingFooter{
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld item%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>List created in %ld milliseconds.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html",
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld Einzelteil%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>Erstellte die Liste in %ld Millisekunden.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html"};
inline constexpr Bilingual kListingQuickFooter{
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld item%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>List created in &lt;10 milliseconds.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html",
    R"html(<TR><TD BGCOLOR="#DDDDDD">%ld Einzelteil%s</TD><TD BGCOLOR="#DDDDDD" ALIGN="Right">%s</TD><TD BGCOLOR="#DDDDDD"></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><FONT SIZE=3>Erstellte die Liste in &lt;10 Millisekunden.</FONT></CENTER></TD></TR><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html"};

// The ending after an item count other than one.
inline constexpr Bilingual kListingPluralEnding{"s", "e"};

// An empty or missing folder: product page, server.
inline constexpr Bilingual kListingEmpty{
    R"html(<TR><TD COLSPAN=3><FONT SIZE=3>The specified path is either empty or does not exist.</FONT></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html",
    R"html(<TR><TD COLSPAN=3><FONT SIZE=3>Der spezifizierte Weg ist entweder sich leeren oder bestehen nicht.</FONT></TD></TR></TABLE><TABLE BORDER=0><TR><TD><CENTER><A HREF=%s><FONT SIZE=3 COLOR="#000000"><I>%s</I></FONT></A></CENTER></TD></TR></TABLE></CENTER></BODY></HTML>)html"};

// Receiving files (only while a receive folder is set). Statuses after "HTTP/1.1 ", also the
// Response code cell; one variant each, like the other status lines.
inline constexpr std::string_view kCreatedStatus = "201 Created";
inline constexpr std::string_view kFormReceivedStatus = "200 OK";
inline constexpr std::string_view kBadRequestStatus = "400 Bad Request";
inline constexpr std::string_view kTooLargeStatus = "413 Request Entity Too Large";
inline constexpr std::string_view kInsufficientStorageStatus = "507 Insufficient Storage";
inline constexpr std::string_view kNotStoredStatus = "500 Internal Server Error";
inline constexpr std::string_view kInboxUnusableStatus = "503 Service Unavailable";
inline constexpr std::string_view kLengthRequiredStatus = "411 Length Required";
inline constexpr std::string_view kHeadTooLargeStatus = "431 Request Header Fields Too Large";
// The plain-text answer to a PUT: the name the file was stored under, then a line end.
inline constexpr Bilingual kStoredAs{"Stored as: %s\n", "Gespeichert als: %s\n"};
// Refusals of a body, as plain text with a line end.
inline constexpr Bilingual kBadBodyText{
    "The request's body could not be read: its length or framing is missing or broken.\n",
    "Der Inhalt der Anfrage war nicht lesbar: Seine Länge oder Gliederung fehlt oder ist "
    "fehlerhaft.\n"};
inline constexpr Bilingual kLengthRequiredText{
    "A file must be sent with its length (Content-Length) or in chunks "
    "(Transfer-Encoding: chunked).\n",
    "Eine Datei muss mit ihrer Länge (Content-Length) oder in Stücken "
    "(Transfer-Encoding: chunked) gesendet werden.\n"};
inline constexpr Bilingual kBadHeadText{
    "The request's head could not be read: it holds a 0 byte, ends early or has a malformed "
    "header line.\n",
    "Der Kopf der Anfrage war nicht lesbar: Er enthält ein 0-Byte, endet zu früh oder hat eine "
    "fehlerhafte Kopfzeile.\n"};
inline constexpr Bilingual kHeadTooLargeText{
    "The request's head is longer than the 64 KiB this server reads.\n",
    "Der Kopf der Anfrage ist länger als die 64 KiB, die dieser Server liest.\n"};
// A refusal for room: the file system's free space, then the reserve it keeps, as byte sizes.
// Without the figures (the file system could not be read), kNoRoomRuleText.
inline constexpr Bilingual kNoRoomText{
    "There is not enough free space. The receive folder's file system has %s free; this "
    "computer always keeps min(1 GiB, 5 % of the file system's size) of it free, here %s, with "
    "every file being received counted together.\n",
    "Es ist nicht genug freier Platz da. Das Dateisystem des Empfangsordners hat %s frei; "
    "dieser Computer hält davon immer min(1 GiB, 5 % der Größe des Dateisystems) frei, hier %s, "
    "alle Dateien im Empfang zusammengerechnet.\n"};
inline constexpr Bilingual kNoRoomRuleText{
    "There is not enough free space. This computer always keeps min(1 GiB, 5 % of the file "
    "system's size) of the receive folder's file system free, with every file being received "
    "counted together.\n",
    "Es ist nicht genug freier Platz da. Dieser Computer hält vom Dateisystem des "
    "Empfangsordners immer min(1 GiB, 5 % der Größe des Dateisystems) frei, alle Dateien im "
    "Empfang zusammengerechnet.\n"};
inline constexpr Bilingual kNotStoredText{
    "The file could not be stored: the receive folder cannot be written.\n",
    "Die Datei konnte nicht gespeichert werden: In den Empfangsordner kann nicht geschrieben "
    "werden.\n"};
// The receive folder cannot take files at this moment; the client is not told where it is.
inline constexpr Bilingual kInboxMissingText{
    "The folder for received files does not exist on this computer "
    "(any more).\n",
    "Der Ordner für empfangene Dateien existiert auf diesem "
    "Computer nicht (mehr).\n"};
inline constexpr Bilingual kInboxNotAFolderText{
    "What is set as the folder for received files is not a folder.\n",
    "Was als Ordner für empfangene Dateien eingestellt ist, "
    "ist kein Ordner.\n"};
inline constexpr Bilingual kInboxNotWritableText{
    "This server may not write into the folder for received files.\n",
    "Dieser Server darf nicht in den Ordner für empfangene "
    "Dateien schreiben.\n"};
// The first line of a refused PUT's plain text: the file's name.
inline constexpr Bilingual kPutNotStored{"Not stored: %s\n", "Nicht gespeichert: %s\n"};
// The pages after a form was sent. A list rather than a table: on a narrow screen each line
// wraps as a whole, and a long name breaks anywhere instead of widening the page.
// The page when every file was stored (or when some were not): the list items, then the link
// back (an attribute).
inline constexpr Bilingual kFormReceivedPage{
    R"html(<!DOCTYPE html><HTML><HEAD><META CHARSET="utf-8"><TITLE>Files received</TITLE></HEAD><BODY><H1>Files received</H1><UL STYLE="overflow-wrap:anywhere;word-break:break-word">%s</UL><P><A HREF="%s">Back to the folder</A></P></BODY></HTML>)html",
    R"html(<!DOCTYPE html><HTML><HEAD><META CHARSET="utf-8"><TITLE>Dateien empfangen</TITLE></HEAD><BODY><H1>Dateien empfangen</H1><UL STYLE="overflow-wrap:anywhere;word-break:break-word">%s</UL><P><A HREF="%s">Zurück zum Ordner</A></P></BODY></HTML>)html"};
inline constexpr Bilingual kFormPartlyReceivedPage{
    R"html(<!DOCTYPE html><HTML><HEAD><META CHARSET="utf-8"><TITLE>Not every file was stored</TITLE></HEAD><BODY><H1>Not every file was stored</H1><UL STYLE="overflow-wrap:anywhere;word-break:break-word">%s</UL><P><A HREF="%s">Back to the folder</A></P></BODY></HTML>)html",
    R"html(<!DOCTYPE html><HTML><HEAD><META CHARSET="utf-8"><TITLE>Nicht jede Datei wurde gespeichert</TITLE></HEAD><BODY><H1>Nicht jede Datei wurde gespeichert</H1><UL STYLE="overflow-wrap:anywhere;word-break:break-word">%s</UL><P><A HREF="%s">Zurück zum Ordner</A></P></BODY></HTML>)html"};
// A file stored: the name the client gave, the name it was stored under.
inline constexpr Bilingual kFormReceivedRow{"<LI>%s &rarr; stored as <B>%s</B></LI>",
                                            "<LI>%s &rarr; gespeichert als <B>%s</B></LI>"};
// A file of the form that was not stored: the name the client gave, why not.
inline constexpr Bilingual kFormNotStoredRow{"<LI>%s &rarr; <B>not stored</B>: %s</LI>",
                                             "<LI>%s &rarr; <B>nicht gespeichert</B>: %s</LI>"};
inline constexpr Bilingual kFormMoreNotStored{"<LI>%ld more files not stored.</LI>",
                                              "<LI>%ld weitere Dateien nicht gespeichert.</LI>"};
// A form refused before any of its files was begun.
inline constexpr Bilingual kFormNoneStored{"<LI>No file was stored.</LI>",
                                           "<LI>Es wurde keine Datei gespeichert.</LI>"};
inline constexpr Bilingual kNotStoredCutShort{"it did not arrive whole",
                                              "Sie kam nicht vollständig an"};
inline constexpr Bilingual kNotStoredOverBound{"a form brings at most 1000 files",
                                               "Ein Formular bringt höchstens 1000 Dateien"};
inline constexpr Bilingual kNotStoredNoRoom{"not enough free space", "Zu wenig freier Platz"};
inline constexpr Bilingual kNotStoredNotWritten{
    "the receive folder cannot be written", "In den Empfangsordner kann nicht geschrieben werden"};
// The page after a form that was refused or broke off: why (a paragraph), the list of the files
// stored and not stored before that, then the link back (an attribute).
inline constexpr Bilingual kFormRefusedPage{
    R"html(<!DOCTYPE html><HTML><HEAD><META CHARSET="utf-8"><TITLE>Sending stopped</TITLE></HEAD><BODY><H1>Sending stopped</H1><P>%s</P><UL STYLE="overflow-wrap:anywhere;word-break:break-word">%s</UL><P><A HREF="%s">Back to the folder</A></P></BODY></HTML>)html",
    R"html(<!DOCTYPE html><HTML><HEAD><META CHARSET="utf-8"><TITLE>Senden abgebrochen</TITLE></HEAD><BODY><H1>Senden abgebrochen</H1><P>%s</P><UL STYLE="overflow-wrap:anywhere;word-break:break-word">%s</UL><P><A HREF="%s">Zurück zum Ordner</A></P></BODY></HTML>)html"};
// A form sent without a file: the link back (an attribute).
inline constexpr Bilingual kFormNothingChosenPage{
    R"html(<!DOCTYPE html><HTML><HEAD><META CHARSET="utf-8"><TITLE>No file chosen</TITLE></HEAD><BODY><H1>No file chosen</H1><P>Choose one or more files, then press Send.</P><P><A HREF="%s">Back to the folder</A></P></BODY></HTML>)html",
    R"html(<!DOCTYPE html><HTML><HEAD><META CHARSET="utf-8"><TITLE>Keine Datei gewählt</TITLE></HEAD><BODY><H1>Keine Datei gewählt</H1><P>Wählen Sie eine oder mehrere Dateien und drücken Sie dann Senden.</P><P><A HREF="%s">Zurück zum Ordner</A></P></BODY></HTML>)html"};

// The listing's form for sending files, placed at the end of its body; "%s" is the form's
// action (an attribute). It works without scripts; where they run, kSendFilesScript sends it
// itself, keeps its button disabled meanwhile and shows the progress in the form's bar and
// beside it.
inline constexpr Bilingual kSendFilesForm{
    R"html(<FORM ID="lf-send" METHOD="POST" ACTION="%s" ENCTYPE="multipart/form-data"><B>Send files to this computer</B><BR><INPUT TYPE="file" NAME="file" MULTIPLE> <INPUT TYPE="submit" VALUE="Send"> <PROGRESS ID="lf-progress" MAX="100" VALUE="0" HIDDEN></PROGRESS> <SPAN ID="lf-sent"></SPAN></FORM>)html",
    R"html(<FORM ID="lf-send" METHOD="POST" ACTION="%s" ENCTYPE="multipart/form-data"><B>Dateien an diesen Computer senden</B><BR><INPUT TYPE="file" NAME="file" MULTIPLE> <INPUT TYPE="submit" VALUE="Senden"> <PROGRESS ID="lf-progress" MAX="100" VALUE="0" HIDDEN></PROGRESS> <SPAN ID="lf-sent"></SPAN></FORM>)html"};
// Sizes as the listing writes them ("1023 Bytes", "3.10 MB", "42.0 MB", "420 MB"); the progress
// reads "42 % · 3.10 MB of 7.40 MB", "%s" being kSendFilesProgressOf.
inline constexpr std::string_view kSendFilesScript =
    R"html(<SCRIPT>(function(){var f=document.getElementById("lf-send"),p=document.getElementById("lf-progress"),t=document.getElementById("lf-sent"),b=f.querySelector("input[type=submit]");if(!window.XMLHttpRequest||!window.FormData)return;function z(n){var u=["KB","MB","GB","TB","PB"],i=-1;if(n<1024)return n+" Bytes";do{n/=1024;i++;}while(n>=1024&&i<4);return(n<10?n.toFixed(2):n<100?n.toFixed(1):n.toFixed(0))+" "+u[i];}f.addEventListener("submit",function(e){e.preventDefault();if(b.disabled)return;b.disabled=true;var x=new XMLHttpRequest();x.open("POST",f.action);p.hidden=false;x.upload.onprogress=function(ev){if(ev.lengthComputable){var c=Math.floor(ev.loaded*100/ev.total);p.value=c;t.textContent=c+" % \u00B7 "+z(ev.loaded)+" %s "+z(ev.total);}};x.onload=function(){document.open();document.write(x.responseText);document.close();};x.onerror=function(){f.submit();};x.send(new FormData(f));});})();</SCRIPT>)html";
inline constexpr Bilingual kSendFilesProgressOf{"of", "von"};
// With phone pages, above the rows of a long listing while the form is offered: a link down to
// the form.
inline constexpr Bilingual kListingSendJumpRow{
    R"html(<TR><TD COLSPAN=3><A HREF="#lf-send">Send files to this computer &darr;</A></TD></TR>)html",
    R"html(<TR><TD COLSPAN=3><A HREF="#lf-send">Dateien an diesen Computer senden &darr;</A></TD></TR>)html"};

// While folder archives are offered: the row under the column headers that downloads the folder
// with its subfolders as one .zip file.
inline constexpr Bilingual kListingArchiveRow{
    R"html(<TR><TD COLSPAN=3><A HREF="?zip" DOWNLOAD>Download this folder as one .zip file</A></TD></TR>)html",
    R"html(<TR><TD COLSPAN=3><A HREF="?zip" DOWNLOAD>Diesen Ordner als eine .zip-Datei herunterladen</A></TD></TR>)html"};

// Refusals of a folder's archive, with the 403 status: a tree too large to walk for one download
// (too many entries, or too slow to read), and a folder whose files the system makes up as they
// are read.
inline constexpr Bilingual kArchiveTooLargePage{
    "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY>This folder is too large to be sent "
    "as one .zip file: it holds too many files and folders, or reading them takes too long. "
    "Download its subfolders one at a time.</BODY></HTML>",
    "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY>Dieser Ordner ist zu groß, um als "
    "eine .zip-Datei gesendet zu werden: Er enthält zu viele Dateien und Ordner, oder sie zu "
    "lesen dauert zu lange. Laden Sie seine Unterordner einzeln herunter.</BODY></HTML>"};
inline constexpr Bilingual kArchiveOfSystemFolderPage{
    "<HTML><HEAD><TITLE>403 - Forbidden</TITLE></HEAD><BODY>This folder belongs to the system: "
    "its files are made as they are read, and it cannot be sent as one .zip file.</BODY></HTML>",
    "<HTML><HEAD><TITLE>403 - Verboten</TITLE></HEAD><BODY>Dieser Ordner gehört zum System: "
    "Seine Dateien entstehen erst beim Lesen, und er kann nicht als eine .zip-Datei gesendet "
    "werden.</BODY></HTML>"};

}  // namespace lf::generated_pages
