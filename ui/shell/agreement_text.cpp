/*
 * Holds the agreement as ten two-language sections, English first and German second, and joins one
 * language's text of each, in order, into the string the agreement dialog shows. An opening and a
 * closing banner frame the eight numbered sections. The closing banner is therefore the last line
 * the reader reaches at the scroll bar's end, which the dialog requires before Accept is enabled.
 */
#include "ui/shell/agreement_text.h"

#include <QStringList>

#include "ui/common/texts.h"

namespace lf::ui {
namespace {

// The array order is the display order, and AgreementText walks the whole array, so an entry added
// here is shown with no other change. Inside a section, a single newline puts the heading on its
// own line directly above the body. Section 7 says the maker's site is contacted only on request,
// which matches the about box: its version check runs only when its button is clicked.
const Bilingual kSections[] = {
    {"*** BEGINNING OF THE END USER LEGAL AGREEMENT OF LANTERNFIELD WEB SERVER ***",
     "*** BEGINN DER ENDBENUTZER-VEREINBARUNG VON LANTERNFIELD WEB SERVER ***"},
    {"1. SCOPE\nThis agreement is made between you, the user, and Lanternfield Software, the "
     "maker of Lanternfield Web Server (\"the program\"). By accepting it you may install and "
     "use the program on computers that you own or are allowed to manage.",
     "1. GELTUNGSBEREICH\nDiese Vereinbarung wird zwischen Ihnen, dem Benutzer, und Lanternfield "
     "Software, dem Hersteller von Lanternfield Web Server (\"das Programm\"), geschlossen. Mit "
     "der Annahme dürfen Sie das Programm auf Computern installieren und benutzen, die Ihnen "
     "gehören oder die Sie verwalten dürfen."},
    {"2. WHAT THE PROGRAM DOES\nThe program makes folders of this computer readable by other "
     "computers over the network. You alone choose what is served and to whom. Files you serve "
     "may be read, copied and kept by anyone who can reach this computer.",
     "2. WAS DAS PROGRAMM TUT\nDas Programm macht Ordner dieses Computers für andere Computer im "
     "Netz lesbar. Sie allein wählen, was bereitgestellt wird und für wen. Bereitgestellte "
     "Dateien können von jedem gelesen, kopiert und behalten werden, der diesen Computer "
     "erreichen kann."},
    {"3. YOUR RESPONSIBILITY\nYou are responsible for the content you serve, for the access "
     "restrictions and passwords you set, and for obeying the laws and the rules of the networks "
     "you use. Do not serve confidential data without restricting access to it.",
     "3. IHRE VERANTWORTUNG\nSie sind verantwortlich für die bereitgestellten Inhalte, für die "
     "gesetzten Zugangsbeschränkungen und Kennwörter und für die Einhaltung der Gesetze und der "
     "Regeln der benutzten Netze. Stellen Sie vertrauliche Daten nicht ohne "
     "Zugangsbeschränkung bereit."},
    {"4. COPIES\nYou may make copies of the program and give them away unchanged and free of "
     "charge. You may not sell the program or present it as your own work.",
     "4. KOPIEN\nSie dürfen Kopien des Programms anfertigen und sie unverändert und kostenlos "
     "weitergeben. Sie dürfen das Programm nicht verkaufen oder als eigenes Werk ausgeben."},
    {"5. NO WARRANTY\nThe program is provided \"as is\", without warranty of any kind, express "
     "or implied, including fitness for a particular purpose. The whole risk of using it is "
     "yours.",
     "5. KEINE GEWÄHRLEISTUNG\nDas Programm wird \"wie besehen\" bereitgestellt, ohne "
     "ausdrückliche oder stillschweigende Gewährleistung jeder Art, auch nicht für die Eignung "
     "zu einem bestimmten Zweck. Das gesamte Risiko der Benutzung tragen Sie."},
    {"6. LIMITATION OF LIABILITY\nAs far as the law allows, Lanternfield Software is not liable "
     "for any damage arising from the use of the program or from being unable to use it, "
     "including lost data, lost profits and the disclosure of served files.",
     "6. HAFTUNGSBESCHRÄNKUNG\nSoweit das Gesetz es zulässt, haftet Lanternfield Software nicht "
     "für Schäden aus der Benutzung des Programms oder aus der Unmöglichkeit, es zu benutzen, "
     "einschließlich verlorener Daten, entgangener Gewinne und der Offenlegung bereitgestellter "
     "Dateien."},
    {"7. THE NETWORK\nWhen you ask it to, the program contacts the maker's web site to learn "
     "whether a newer version exists. It sends nothing but the name and version of the program.",
     "7. DAS NETZ\nWenn Sie es verlangen, fragt das Programm die Website des Herstellers, ob es "
     "eine neuere Version gibt. Es sendet dabei nur den Namen und die Version des Programms."},
    {"8. END OF THE AGREEMENT\nThis agreement ends when you remove the program and all its "
     "copies. If any part of it is found invalid, the rest stays in force.",
     "8. ENDE DER VEREINBARUNG\nDiese Vereinbarung endet, wenn Sie das Programm und alle seine "
     "Kopien entfernen. Ist ein Teil unwirksam, bleibt der Rest in Kraft."},
    {"*** END OF THE END USER LEGAL AGREEMENT OF LANTERNFIELD WEB SERVER ***",
     "*** ENDE DER ENDBENUTZER-VEREINBARUNG VON LANTERNFIELD WEB SERVER ***"},
};

}  // namespace

QString AgreementText(UiLanguage language) {
    // One entry per section, in the order of kSections.
    QStringList sections;
    for (const Bilingual& section : kSections) {
        // Each pair goes through Text with the requested language, giving one list entry per
        // section, so both languages keep the same sections and order.
        sections << Text(section, language);
    }
    // Ten sections give nine separators of two newlines each. Every section except the last is
    // followed by one blank line, and the text ends right after the closing banner with no
    // trailing newline.
    return sections.join(QStringLiteral("\n\n"));
}

}  // namespace lf::ui
