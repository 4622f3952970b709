#pragma once
// A small IPv4 address entry: four dotted numbers of 0 to 255, or nothing (0.0.0.0, as an empty
// address box means). Typing is limited to what can still become an address, and a text that is
// not one yet is shown in a warning colour with a tooltip that says so.

#include <QLineEdit>
#include <QString>
#include <QValidator>
#include <cstdint>
#include <optional>

#include "platform/ui_language.h"

namespace lf::ui {

// The address a box's text stands for (host order): four numbers of at most three digits, each
// 0 to 255, joined by dots, blanks around the whole ignored; an empty text is 0.0.0.0.
// Nothing when the text is not an address.
std::optional<uint32_t> AddressOfEntry(const QString& text);

// Accepts what AddressOfEntry accepts, lets through what can still become it.
class AddressValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

class IpAddressEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // Nothing while the text is not an address.
    std::optional<uint32_t> Address() const { return AddressOfEntry(text()); }
    void SetAddress(uint32_t address);
    // The tooltip that names a text that is not an address follows the language.
    void SetLanguage(UiLanguage language);
    // White on dark green unless the theme's colours are asked for.
    void SetDarkColours(bool dark);

private:
    void UpdateCue();

    UiLanguage language_ = UiLanguage::English;
    bool dark_ = true;
};

}  // namespace lf::ui
