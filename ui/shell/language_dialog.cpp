/*
 * Asks for the interface language with a prompt written in both languages and two buttons. Each
 * button records its language in chosen_ and accepts. The overrides of keyPressEvent, closeEvent
 * and reject leave those buttons as the only way to end the dialog. ChooseLanguage runs the dialog
 * modally and returns what was recorded.
 */
#include "ui/shell/language_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/program_identity.h"
#include "ui/common/application_icon.h"
#include "ui/common/texts.h"

namespace lf::ui {

LanguageDialog::LanguageDialog(QWidget* parent) : QDialog(parent) {
    // CustomizeWindowHint with only a title hint shows a title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString::fromUtf8(kProgramName.data(), kProgramName.size()));
    setWindowIcon(ApplicationIcon());

    auto* prompt = new QLabel(Text(texts::kLanguagePrompt, UiLanguage::English) + u'\n' +
                                  Text(texts::kLanguagePrompt, UiLanguage::German),
                              this);
    prompt->setAlignment(Qt::AlignCenter);
    auto* english = new QPushButton(QStringLiteral("English"), this);
    auto* german = new QPushButton(QStringLiteral("Deutsch"), this);
    english->setObjectName(QStringLiteral("english"));
    german->setObjectName(QStringLiteral("deutsch"));
    // Enter presses English.
    english->setDefault(true);
    connect(english, &QPushButton::clicked, this, [this] {
        chosen_ = UiLanguage::English;
        accept();
    });
    connect(german, &QPushButton::clicked, this, [this] {
        chosen_ = UiLanguage::German;
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(english);
    buttons->addWidget(german);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

void LanguageDialog::keyPressEvent(QKeyEvent* event) {
    // Swallowing these keys stops the base class from rejecting the dialog on Escape or handling
    // F1.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LanguageDialog::closeEvent(QCloseEvent* event) {
    // Only the two buttons end the dialog.
    if (result() != QDialog::Accepted) {
        event->ignore();
    }
}

UiLanguage ChooseLanguage() {
    LanguageDialog dialog;
    dialog.exec();
    // chosen_ starts as English, so that is returned unless German was pressed.
    return dialog.Chosen();
}

}  // namespace lf::ui
