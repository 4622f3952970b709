/*
 * Checks and parses dotted IPv4 text for an address box. One part check, PartsCanBecomeAddress,
 * serves two callers. AddressOfEntry uses it and also needs exactly four non-empty parts. The
 * validator uses it to reject text that can no longer become an address, and marks the rest
 * Acceptable or Intermediate by calling AddressOfEntry. On every text change, and whenever the
 * language or colours change, the edit reapplies its field colours and lays a warning text colour
 * and tooltip over them while the text is not an address.
 */
#include "ui/filter/ip_address_edit.h"

#include <QPalette>
#include <QStringList>

#include "ui/common/colours.h"
#include "ui/filter/filter_setup_texts.h"

namespace lf::ui {

namespace {

// Applies to the trimmed text; the edit's own maximum length allows two more characters for
// surrounding blanks.
constexpr int kMaxEntryLength = 15;  // "255.255.255.255"

// Each part is at most three digits of at most 255; an empty part is allowed only while typing.
bool PartsCanBecomeAddress(const QStringList& parts) {
    // Typing a fifth dot, as in "1.2.3.4.", gives five parts and is refused at once.
    if (parts.size() > 4) {
        return false;
    }
    for (const QString& part : parts) {
        if (part.size() > 3) {
            return false;
        }
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        // Empty parts are skipped here, so "192.168." (parts "192", "168", "") still counts as on
        // its way; "256" is refused.
        if (!part.isEmpty() && part.toInt() > 255) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<uint32_t> AddressOfEntry(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Blank or whitespace-only text stands for 0.0.0.0.
        return 0;
    }
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    if (parts.size() != 4 || !PartsCanBecomeAddress(parts)) {
        return std::nullopt;
    }
    uint32_t address = 0;
    for (const QString& part : parts) {
        // "1..2.3" splits into four parts and passes the part check, but its empty part means it
        // is not an address yet.
        if (part.isEmpty()) {
            return std::nullopt;
        }
        address = (address << 8) | static_cast<uint32_t>(part.toUInt());
    }
    return address;
}

QValidator::State AddressValidator::validate(QString& input, int& /*position*/) const {
    const QString trimmed = input.trimmed();
    // Too long or unable to become an address is Invalid, so the keystroke is refused; a partial
    // text such as "10.0." returns Intermediate below.
    if (trimmed.size() > kMaxEntryLength || !PartsCanBecomeAddress(trimmed.split('.'))) {
        return Invalid;
    }
    return AddressOfEntry(input) ? Acceptable : Intermediate;
}

IpAddressEdit::IpAddressEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new AddressValidator(this));
    setMaxLength(kMaxEntryLength + 2);
    // Room for the longest address at the default font.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 24);
    connect(this, &QLineEdit::textChanged, this, &IpAddressEdit::UpdateCue);
}

void IpAddressEdit::SetAddress(uint32_t address) {
    setText(QStringLiteral("%1.%2.%3.%4")
                .arg(address >> 24)
                .arg((address >> 16) & 0xFF)
                .arg((address >> 8) & 0xFF)
                .arg(address & 0xFF));
}

void IpAddressEdit::SetLanguage(UiLanguage language) {
    language_ = language;
    UpdateCue();
}

void IpAddressEdit::SetDarkColours(bool dark) {
    dark_ = dark;
    UpdateCue();
}

void IpAddressEdit::UpdateCue() {
    // The normal field colours are set first on every call, and the warning colour goes on top
    // only while the text is not an address.
    ApplyFieldColours(this, dark_);
    const bool address = Address().has_value();
    setToolTip(address ? QString() : Text(texts::kNotAnAddressYet, language_));
    if (!address) {
        QPalette warning = palette();
        // A light orange on the dark field, a dark red on the light one.
        const QColor colour = dark_ ? QColor(255, 170, 120) : QColor(190, 0, 0);
        warning.setColor(QPalette::Active, QPalette::Text, colour);
        warning.setColor(QPalette::Inactive, QPalette::Text, colour);
        setPalette(warning);
    }
}

}  // namespace lf::ui
