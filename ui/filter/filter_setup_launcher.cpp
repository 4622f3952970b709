/*
 * Keeps at most one filter setup dialog open. It is created when the main window emits
 * setFiltersRequested and is owned by that window. The QPointer dialog_ clears itself once the
 * dialog deletes itself on close. When the dialog finishes, Closed runs. If Apply or OK ran and
 * filtering is off, it asks whether to switch filtering on. It then emits closed.
 */
#include "ui/filter/filter_setup_launcher.h"

#include "ui/common/message_box.h"
#include "ui/filter/filter_setup_texts.h"
#include "ui/main_window/main_window.h"

namespace lf::ui {

FilterSetupLauncher::FilterSetupLauncher(MainWindow& window, SettingsRecord& settings,
                                         FilterRuleSet& rules,
                                         std::optional<std::string> currentProfilePath)
    : QObject(&window),
      window_(window),
      settings_(settings),
      rules_(rules),
      currentProfilePath_(std::move(currentProfilePath)) {
    connect(&window_, &MainWindow::setFiltersRequested, this, &FilterSetupLauncher::Open);
}

void FilterSetupLauncher::Open() {
    if (dialog_ != nullptr) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // Not modal: the main window stays usable while the rules are edited.
    dialog_ = new FilterSetupDialog({settings_, rules_, currentProfilePath_}, &window_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    if (chooser_) {
        dialog_->SetPathChooser(chooser_);
    }
    FilterSetupDialog* dialog = dialog_;
    connect(dialog, &QDialog::finished, this, [this, dialog] { Closed(dialog->Applied()); });
    dialog_->show();
}

void FilterSetupLauncher::Closed(bool applied) {
    // dialog_ is cleared before the question, so a Set filters request made while the question is
    // open creates a new dialog.
    dialog_ = nullptr;
    if (applied && !window_.FilteringEnabled()) {
        const UiLanguage language = settings_.interfaceLanguage;
        QMessageBox::StandardButton answer = ShowBox(
            &window_, {QMessageBox::Question, Text(texts::kEnableFilteringTitle, language),
                       Text(texts::kEnableFiltering, language), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::NoButton, language});
        if (answer == QMessageBox::Yes) {
            window_.EnableFiltering();
        }
    }
    emit closed();
}

}  // namespace lf::ui
