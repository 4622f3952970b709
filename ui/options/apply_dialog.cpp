/*
 * Makes the OK, Cancel and Apply buttons of a derived dialog and wires them. OK and Apply call
 * Apply only when ReadyToApply agrees, and OK then accepts. MakeButtons must run before ButtonRow,
 * which lays out the stored row_ right-aligned.
 */
#include "ui/options/apply_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "ui/common/named.h"
#include "ui/common/texts.h"

namespace lf::ui {

void ApplyDialog::MakeButtons(UiLanguage language, ButtonOrder order) {
    const auto make = [this, language](const Bilingual& text, const char* name) {
        return Named(new QPushButton(Text(text, language), this), name);
    };
    QPushButton* ok = make(texts::kOk, "ok");
    // The buttons are made in their display order, since the order in which they are made is also
    // their Tab order.
    if (order == ButtonOrder::OkApplyCancel) {
        apply_ = make(texts::kApply, "apply");
        cancel_ = make(texts::kCancel, "cancel");
        row_ = {ok, apply_, cancel_};
    } else {
        cancel_ = make(texts::kCancel, "cancel");
        apply_ = make(texts::kApply, "apply");
        row_ = {ok, cancel_, apply_};
    }
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // When ReadyToApply refuses, nothing is applied and the dialog stays open.
        if (ReadyToApply()) {
            Apply();
            accept();
        }
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (ReadyToApply()) {
            Apply();
        }
    });
}

QLayout* ApplyDialog::ButtonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : row_) {
        row->addWidget(button);
    }
    return row;
}

}  // namespace lf::ui
