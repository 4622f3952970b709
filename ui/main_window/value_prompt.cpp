/*
 * Asks for a new value beside the read-only old one, with both fields masked in password mode.
 * PromptForValue runs the dialog modally and either copies the new text back into value or, in
 * secret mode, collects it through TakeSecret. TakeSecret copies the field into a std::string,
 * then blanks the field and zeroes its temporary copies. The secret is taken even after Cancel, so
 * the typed text is overwritten either way. WipeString zeroes a string's buffer with
 * explicit_bzero before clearing it.
 */
#include "ui/main_window/value_prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "ui/common/accessible_name.h"
#include "ui/common/colours.h"
#include "ui/common/texts.h"

namespace lf::ui {

namespace {

// The most characters a secret field accepts.
constexpr int kSecretLimit = 4095;

}  // namespace

ValuePrompt::ValuePrompt(const PromptRequest& request, const QString& oldValue, bool takeSecret,
                         QWidget* parent)
    : QDialog(parent), oldValue_(new QLineEdit(this)), newValue_(new QLineEdit(this)) {
    setWindowTitle(request.prompt);
    setSizeGripEnabled(true);

    oldValue_->setObjectName(QStringLiteral("oldValue"));
    newValue_->setObjectName(QStringLiteral("newValue"));
    oldValue_->setReadOnly(true);
    oldValue_->setText(oldValue);
    // ClickFocus keeps Tab from stopping on the read-only old value.
    oldValue_->setFocusPolicy(Qt::ClickFocus);
    if (request.passwordMode) {
        oldValue_->setEchoMode(QLineEdit::Password);
        newValue_->setEchoMode(QLineEdit::Password);
    }
    if (takeSecret) {
        newValue_->setMaxLength(kSecretLimit);
    } else {
        // In plain mode the field starts with the old value fully selected, so typing replaces it.
        newValue_->setText(oldValue);
        newValue_->selectAll();
    }
    ApplyFieldColours(oldValue_, request.darkFields);
    ApplyFieldColours(newValue_, request.darkFields);

    auto* ok = new QPushButton(Text(texts::kOk, request.language), this);
    auto* cancel = new QPushButton(Text(texts::kCancel, request.language), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The fields stretch with the dialog; OK keeps its left edge, Cancel its distance to the
    // right, both their distance to the bottom.
    auto* grid = new QGridLayout(this);
    auto* oldLabel = new QLabel(Text(texts::kOldValue, request.language), this);
    auto* newLabel = new QLabel(Text(texts::kNewValue, request.language), this);
    NameByLabel(oldValue_, oldLabel);
    NameByLabel(newValue_, newLabel);
    grid->addWidget(oldLabel, 0, 0);
    grid->addWidget(oldValue_, 0, 1);
    grid->addWidget(newLabel, 1, 0);
    grid->addWidget(newValue_, 1, 1);
    grid->setColumnStretch(1, 1);
    // The empty row 2 takes the extra height, which keeps the buttons at the bottom when the
    // dialog grows.
    grid->setRowStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 1);

    newValue_->setFocus();
    resize(qMax(sizeHint().width(), 380), sizeHint().height());
    // The first size becomes the minimum, so the dialog can grow but never shrink below it.
    setMinimumSize(size());
}

std::string ValuePrompt::TakeSecret() {
    QString typed = newValue_->text();
    QByteArray bytes = typed.toUtf8();
    std::string secret(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The byte copy is zeroed once its contents are in the string.
    explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    // The field gets as many spaces as there were characters, overwriting what was typed.
    newValue_->setText(QString(typed.size(), QLatin1Char(' ')));
    WipeString(typed);
    return secret;
}

bool PromptForValue(QWidget* owner, const PromptRequest& request, QString& value,
                    std::string* secret) {
    ValuePrompt prompt(request, value, secret != nullptr, owner);
    if (prompt.exec() != QDialog::Accepted) {
        if (secret != nullptr) {
            // On Cancel the secret is still taken out of the field, and the copy is wiped.
            std::string discarded = prompt.TakeSecret();
            WipeString(discarded);
        }
        return false;
    }
    if (secret != nullptr) {
        *secret = prompt.TakeSecret();
    } else {
        value = prompt.NewValueField()->text();
    }
    return true;
}

void WipeString(std::string& text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

void WipeString(QString& text) {
    // data() detaches first, so a buffer that another string shares is never written.
    explicit_bzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

}  // namespace lf::ui
