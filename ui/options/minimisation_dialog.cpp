/*
 * Builds six check boxes from one table. Each box is bound through a member pointer to a byte
 * field of the settings record. The first three go in the tray group and the rest below it. A
 * click on any box rechecks whether the two tray sub-options are enabled and turns Apply on, even
 * if the box is back at its stored value. Store writes each box back as 1 or 0, in table order.
 */
#include "ui/options/minimisation_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "ui/common/named.h"
#include "ui/options/option_texts.h"

namespace lf::ui {

namespace {

// setting points at a one-byte field of SettingsRecord, so one loop can read and write every box.
struct BoxSpec {
    const char* name;
    const Bilingual* text;
    uint8_t SettingsRecord::*setting;
};

// Entry i here is box i in boxes_, so this order must match the header's and the use of indices 0,
// 1 and 2 by EnableTrayDependents.
constexpr BoxSpec kBoxes[] = {
    {"trayIcon", &texts::kShowTrayIcon, &SettingsRecord::trayIcon},
    {"trayOnlyWhenMinimized", &texts::kTrayOnlyWhenMinimized,
     &SettingsRecord::trayOnlyWhenMinimized},
    {"hideWhenMinimized", &texts::kHideWhenMinimized, &SettingsRecord::hideWhenMinimized},
    {"startMinimized", &texts::kStartMinimized, &SettingsRecord::startMinimized},
    {"minimizeOnClose", &texts::kMinimizeOnClose, &SettingsRecord::minimizeOnClose},
    {"minimizeOnEscape", &texts::kMinimizeOnEscape, &SettingsRecord::minimizeOnEscape},
};
constexpr size_t kTrayBoxes = 3;  // the first three sit in the tray group

}  // namespace

MinimisationDialog::MinimisationDialog(SettingsRecord& settings, QWidget* parent)
    : OptionDialog(settings, parent), trayGroup_(Named(new QGroupBox(this), "systemTraySettings")) {
    setObjectName(QStringLiteral("minimisationDialog"));
    setWindowTitle(Text(texts::kMinimizationOptions, Language()));
    trayGroup_->setTitle(Text(texts::kSystemTraySettings, Language()));
    auto* group = new QVBoxLayout(trayGroup_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(trayGroup_);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        // Owner and layout both follow kTrayBoxes: i = 2 lands in the group, i = 3 in the dialog.
        QWidget* owner = i < kTrayBoxes ? static_cast<QWidget*>(trayGroup_) : this;
        boxes_[i] = Named(new QCheckBox(Text(*kBoxes[i].text, Language()), owner), kBoxes[i].name);
        boxes_[i]->setChecked(settings_.*kBoxes[i].setting != 0);
        (i < kTrayBoxes ? group : layout)->addWidget(boxes_[i]);
        // There is no comparison with the stored values: any click enables Apply.
        connect(boxes_[i], &QCheckBox::clicked, this, [this] {
            EnableTrayDependents();
            EnableApplyIf(true);
        });
    }
    // The two dependent boxes are indented under the one they depend on.
    group->itemAt(1)->widget()->setContentsMargins(20, 0, 0, 0);
    group->itemAt(2)->widget()->setContentsMargins(20, 0, 0, 0);
    layout->addStretch(1);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // Run once after loading, so an unticked tray box starts with its two dependents disabled.
    EnableTrayDependents();
}

void MinimisationDialog::EnableTrayDependents() {
    const bool tray = boxes_[0]->isChecked();
    boxes_[1]->setEnabled(tray);
    boxes_[2]->setEnabled(tray);
}

void MinimisationDialog::Store() {
    for (size_t i = 0; i < boxes_.size(); ++i) {
        settings_.*kBoxes[i].setting = boxes_[i]->isChecked() ? 1 : 0;
    }
}

}  // namespace lf::ui
