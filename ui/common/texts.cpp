/*
 * Picks the variant of a two-language text and turns Windows line ends into plain breaks, and it
 * holds the one long notice that is defined out of line. Text decodes the chosen variant's bytes
 * as UTF-8. PlainText decodes a std::string through fromStdString, which also reads UTF-8. Both
 * then replace each CRLF pair with a single newline.
 */
#include "ui/common/texts.h"

namespace lf::ui {

QString Text(const Bilingual& text, UiLanguage language) {
    // Any language other than German gets the English variant. The bytes must be UTF-8, as the
    // umlauts in this source are. For example, "a\r\n\r\nb" comes back as "a\n\nb".
    return QString::fromUtf8(language == UiLanguage::German ? text.german : text.english)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString PlainText(const std::string& text) {
    // Only CRLF pairs change; a lone \r stays as it is.
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

namespace texts {

// Each variant has four \r\n\r\n breaks, so Text shows five paragraphs separated by blank lines;
// the two variants keep the same paragraph count.
const Bilingual kImportantNotice{
    "Currently, this program is configured to serve the virtual root folder of the system, this "
    "includes all the data on all the drives of this computer and possibly more. This may include "
    "confidential files and folders. Before you press the Start button, it is recommended that "
    "you choose a different folder to serve and/or configure client access restrictions.\r\n\r\n"
    "If before pressing the Start button, you do not choose a different folder or configure "
    "client access restrictions, persons on your local network and possibly the Internet may be "
    "able to access confidential files and folders on this computer and possibly on other "
    "computers.\r\n\r\n"
    "See the left side of the dialog if you wish for a different folder to be served. See the "
    "right side of the dialog to configure client access restrictions.\r\n\r\n"
    "After you close this program, this message should not be displayed again.\r\n\r\n"
    "Use at your own risk.",
    "Zur Zeit ist dieses Programm eingestellt, den virtuellen Wurzelordner des Systems zu "
    "dienen; das schließt alle Daten auf allen Laufwerken dieses Computers und möglicherweise "
    "mehr ein. Dazu können vertrauliche Dateien und Ordner gehören. Bevor Sie die Start-Taste "
    "betätigen, wird empfohlen, dass Sie ein anderes Heft zum Dienen wählen und/oder Klient "
    "Zugang Beschränkungen einstellen.\r\n\r\n"
    "Wenn Sie vor dem Betätigen der Start-Taste kein anderes Heft wählen oder keine Klient "
    "Zugang Beschränkungen einstellen, können Personen in Ihrem lokalen Netz und möglicherweise "
    "im Internet auf vertrauliche Dateien und Ordner auf diesem Computer und möglicherweise auf "
    "anderen Computern zugreifen.\r\n\r\n"
    "Siehe die linke Seite des Dialogs, wenn Sie ein anderes Heft dienen möchten. Siehe die "
    "rechte Seite des Dialogs, um Klient Zugang Beschränkungen einzustellen.\r\n\r\n"
    "Nachdem Sie dieses Programm geschlossen haben, sollte diese Nachricht nicht wieder "
    "angezeigt werden.\r\n\r\n"
    "Benutzung auf eigene Gefahr."};

}  // namespace texts
}  // namespace lf::ui
