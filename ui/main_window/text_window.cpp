/*
 * Shows a text read-only in a dialog with a Save button at the left and a centred default Continue
 * button. Continue accepts the dialog. Save asks for a path and writes the stored text_, not the
 * view's contents, as UTF-8. CreateHelpWindow builds one from the help introduction followed by
 * the help page address, 20 px wider for German.
 */
#include "ui/main_window/text_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/endpoints.h"
#include "ui/common/colours.h"
#include "ui/common/file_chooser.h"
#include "ui/common/texts.h"

namespace lf::ui {

TextWindow::TextWindow(const QString& title, const QString& text, int width, int height,
                       UiLanguage language, bool darkFields, QWidget* parent)
    : QDialog(parent), text_(text), language_(language), view_(new QPlainTextEdit(this)) {
    setWindowTitle(title);
    view_->setObjectName(QStringLiteral("text"));
    view_->setAccessibleName(title);
    view_->setReadOnly(true);
    view_->setPlainText(text);
    ApplyFieldColours(view_, darkFields);

    auto* save = new QPushButton(Text(texts::kSaveToTextFile, language), this);
    auto* proceed = new QPushButton(Text(texts::kContinue, language), this);
    save->setObjectName(QStringLiteral("save"));
    proceed->setObjectName(QStringLiteral("continue"));
    proceed->setDefault(true);
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(save, &QPushButton::clicked, this, &TextWindow::Save);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(proceed);
    buttons->addStretch(1);
    // Spacing as wide as Save balances the row, so Continue, between two equal stretches, sits in
    // the middle.
    buttons->addSpacing(save->sizeHint().width());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    // The text needs more room here than the given size in a larger font.
    resize(qMax(width, sizeHint().width()) + 120, height + 90);
}

bool TextWindow::SaveTo(const QString& path) const {
    QFile file(path);
    // Truncate drops an existing file's old contents before writing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray bytes = text_.toUtf8();
    // True only when every byte was written; a short write counts as failure.
    return file.write(bytes) == bytes.size();
}

void TextWindow::Save() {
    // A save chooser with the text-file filter and txt as the default suffix; the fields in
    // between keep their defaults.
    const FileChoice choice{
        FileChoice::Kind::Save, {}, {}, {}, Text(texts::kTextFileFilter, language_),
        QStringLiteral("txt")};
    const QString path = ChooseFile(this, choice);
    // An empty path means the chooser was cancelled, and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    // The wait cursor is restored whatever SaveTo returns, because its result is not looked at.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SaveTo(path);  // a file that cannot be written is skipped silently
    QGuiApplication::restoreOverrideCursor();
}

TextWindow* CreateHelpWindow(QWidget* owner, UiLanguage language, bool darkFields) {
    return new TextWindow(Text(texts::kHelpTitle, language),
                          Text(texts::kHelpIntro, language) + QString::fromStdString(HelpPageUrl()),
                          language == UiLanguage::German ? 320 : 300, 112, language, darkFields,
                          owner);
}

}  // namespace lf::ui
