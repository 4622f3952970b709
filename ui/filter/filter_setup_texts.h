#pragma once
// The filter setup dialog's texts in both interface languages. Where a message exists in English
// only, both variants are the English one.

#include "ui/common/texts.h"

namespace lf::ui::texts {

inline constexpr Bilingual kFilterSetupTitle{"%1 Filter Setup", "%1 Filtereinstellung"};
inline constexpr Bilingual kResolve{"Resolve", "Auflösen"};
// What a screen reader calls the field the two resolve buttons work on.
inline constexpr Bilingual kResolverField{"Host name or IP address", "Hostname oder IP-Adresse"};
inline constexpr Bilingual kReverseResolve{"Reverse resolve", "Rückwärts auflösen"};
inline constexpr Bilingual kCopyToFilters{"Copy to filters", "In Filter kopieren"};
inline constexpr Bilingual kClearAllFields{"Clear all fields", "Alle Felder löschen"};
inline constexpr Bilingual kLoadFilterProfile{"Load filter profile", "Filterprofil laden"};
inline constexpr Bilingual kSaveFilterProfile{"Save filter profile", "Filterprofil speichern"};
inline constexpr Bilingual kRangeFrom{"From:", "Von:"};
inline constexpr Bilingual kRangeTo{"To:", "Bis:"};
inline constexpr Bilingual kAddThisRange{"Add this IP range", "Diesen IP-Bereich hinzufügen"};
inline constexpr Bilingual kRemoveSelected{"Remove selected", "Auswahl entfernen"};
inline constexpr Bilingual kIpAddressColumn{"IP address", "IP address"};

// The category radios; %1 is the number of items in the category's list.
inline constexpr Bilingual kCategoryLabels[] = {
    {"&1. (%1) Source IP must be in range", "&1. (%1) Quell-IP muß sein"},
    {"&2. (%1) Source IP must NOT be in range", "&2. (%1) Quell-IP darf NICHT sein"},
    {"&3. (%1) Destination IP must be in range", "&3. (%1) Bestimmungsort IP muß sein"},
    {"&4. (%1) Destination IP must NOT be in range", "&4. (%1) Bestimmungsort IP darf NICHT sein"},
    {"&5. (%1) Source or Destination IP must be in range",
     "&5. (%1) Quell- oder Bestimmungsort IP muß sein"},
};

// Refusals of the dialog.
inline constexpr Bilingual kNoFilterSelectedTitle{"No filter selected", "No filter selected"};
inline constexpr Bilingual kNoFilterSelected{"There does not seem to be a filter type selected.",
                                             "There does not seem to be a filter type selected."};
inline constexpr Bilingual kNullAddressTitle{"Nope", "Nope"};
inline constexpr Bilingual kNullAddress{"The IP address range must not contain a NULL IP.",
                                        "The IP address range must not contain a NULL IP."};
inline constexpr Bilingual kNoItemSelectedTitle{"None", "None"};
inline constexpr Bilingual kNoItemSelected{"No item selected.", "No item selected."};
inline constexpr Bilingual kUnableToResolve{"Unable to resolve host name",
                                            "Unable to resolve host name"};
inline constexpr Bilingual kUnableToReverseResolve{"Unable to reverse resolve address.",
                                                   "Unable to reverse resolve address."};
// The reverse look-up's failure box is titled "Error" in every language.
inline constexpr Bilingual kReverseResolveErrorTitle{"Error", "Error"};
inline constexpr Bilingual kNotAnAddressTitle{"Not an IP address", "Keine IP-Adresse"};
// %1 is the box's label ("From:" or "To:").
inline constexpr Bilingual kNotAnAddress{
    "The %1 box does not hold an IP address. Enter four numbers from 0 to 255 separated by "
    "dots, for example 192.168.0.1.",
    "Das Feld %1 enthält keine IP-Adresse. Geben Sie vier Zahlen von 0 bis 255 ein, getrennt "
    "durch Punkte, zum Beispiel 192.168.0.1."};
inline constexpr Bilingual kNotAnAddressYet{"Not an IP address yet: four numbers from 0 to 255",
                                            "Noch keine IP-Adresse: vier Zahlen von 0 bis 255"};

// Load and Save.
inline constexpr Bilingual kProfileFileFilter{"LFFP Files (*.LFFP);;All Files (*)",
                                              "LFFP Dateien (*.LFFP);;Alle Dateien (*)"};

// Asked when the dialog closes after an Apply while filtering is off.
inline constexpr Bilingual kEnableFilteringTitle{"Enable filtering?",
                                                 "Ermöglichen Sie der Entstörung?"};
inline constexpr Bilingual kEnableFiltering{
    "You may have changed one or more filter settings.\r\n\r\nFiltering is not currently enabled, "
    "would you like me to enable it for you?",
    "Sie können eine oder mehr Filtereinstellungen geändert haben.\r\n\r\nEntstörung werden nicht "
    "z.Z., Sie möchten für mich ihm ermöglichen ermöglicht?"};

}  // namespace lf::ui::texts
