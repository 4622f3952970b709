#include "ui/options/option_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "ui/options/option_texts.h"

namespace lf::ui {

OptionDialog::OptionDialog(SettingsRecord& settings, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      ok_(new QPushButton(this)),
      cancel_(new QPushButton(this)),
      apply_(new QPushButton(this)) {
    ok_->setObjectName(QStringLiteral("ok"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    apply_->setObjectName(QStringLiteral("apply"));
    ok_->setText(Text(texts::kOk, Language()));
    cancel_->setText(Text(texts::kCancel, Language()));
    apply_->setText(Text(texts::kApply, Language()));
    ok_->setDefault(true);
    apply_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &OptionDialog::Apply);
}

void OptionDialog::Apply() {
    Store();
    emit settingsChanged();
    apply_->setEnabled(false);
}

QLayout* OptionDialog::ButtonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok_);
    row->addWidget(cancel_);
    row->addWidget(apply_);
    return row;
}

void OptionDialog::EnableApplyIf(bool differs) {
    if (differs) {
        apply_->setEnabled(true);
    }
}

uint32_t UnsignedFieldValue(const QString& text) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok) {
        return 0;
    }
    return static_cast<uint32_t>(std::min<qulonglong>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace lf::ui
