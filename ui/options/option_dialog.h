#pragma once
// What the option dialogs share: OK, Cancel and Apply; Apply enabled by the dialog when a control
// differs from its setting; Apply stores into the settings record in memory and says so; OK is
// Apply and close; Cancel closes and keeps what was applied before.

#include <QDialog>

#include "app/settings_record.h"

class QPushButton;
class QLayout;

namespace lf::ui {

class OptionDialog : public QDialog {
    Q_OBJECT
public:
    OptionDialog(SettingsRecord& settings, QWidget* parent);

    QPushButton* ApplyButton() const { return apply_; }
    // Stores the controls, says so and disables Apply.
    void Apply();

signals:
    // The settings record changed; the main window applies it at once.
    void settingsChanged();

protected:
    // Copies every control into the settings record.
    virtual void Store() = 0;
    // The OK, Cancel and Apply row, in the interface language.
    QLayout* ButtonRow();
    // Enables Apply when a control now differs; never disables it.
    void EnableApplyIf(bool differs);
    UiLanguage Language() const { return settings_.interfaceLanguage; }

    SettingsRecord& settings_;

private:
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

// The field's text read as an unsigned number, as the interval edits hold it: an empty text is 0,
// a number too large for 32 bits the largest one.
uint32_t UnsignedFieldValue(const QString& text);

}  // namespace lf::ui
