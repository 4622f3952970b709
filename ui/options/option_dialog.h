#pragma once
// What the option dialogs share: OK, Cancel and Apply in that order; Apply enabled by the dialog
// when a control differs from its setting; Apply stores into the settings record in memory and
// says so.

#include "app/settings_record.h"
#include "ui/options/apply_dialog.h"

namespace lf::ui {

class OptionDialog : public ApplyDialog {
    Q_OBJECT
public:
    OptionDialog(SettingsRecord& settings, QWidget* parent);

    // Stores the controls, says so and disables Apply.
    void Apply() override;

signals:
    // The settings record changed; the main window applies it at once.
    void settingsChanged();

protected:
    // Copies every control into the settings record.
    virtual void Store() = 0;
    // Enables Apply when a control now differs; never disables it.
    void EnableApplyIf(bool differs);
    UiLanguage Language() const { return settings_.interfaceLanguage; }

    SettingsRecord& settings_;
};

// The field's text read as an unsigned number, as the interval edits hold it: an empty text is 0,
// a number too large for 32 bits the largest one.
uint32_t UnsignedFieldValue(const QString& text);

}  // namespace lf::ui
