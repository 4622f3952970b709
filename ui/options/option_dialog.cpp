/*
 * Apply runs the subclass's Store before emitting settingsChanged, so receivers of the signal read
 * the record already updated.
 */
#include "ui/options/option_dialog.h"

#include <QPushButton>
#include <algorithm>
#include <limits>

namespace lf::ui {

OptionDialog::OptionDialog(SettingsRecord& settings, QWidget* parent)
    : ApplyDialog(parent), settings_(settings) {
    MakeButtons(Language(), ButtonOrder::OkCancelApply);
    ApplyButton()->setEnabled(false);
}

void OptionDialog::Apply() {
    Store();
    emit settingsChanged();
    ApplyButton()->setEnabled(false);
}

void OptionDialog::EnableApplyIf(bool differs) {
    if (differs) {
        ApplyButton()->setEnabled(true);
    }
}

uint32_t UnsignedFieldValue(const QString& text) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok) {
        return 0;
    }
    // The value is clamped rather than truncated: "5000000000" gives 4294967295, not its low 32
    // bits, and text that fails to parse gives 0.
    return static_cast<uint32_t>(std::min<qulonglong>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace lf::ui
