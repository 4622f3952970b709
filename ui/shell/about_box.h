#pragma once
// The about box: the program's name, version and slogan, the maker's home page, and the check
// for a newer version, which waits on a worker thread so that the window never freezes.

#include <QDialog>
#include <chrono>

#include "app/version_check.h"
#include "platform/ui_language.h"

class QPushButton;

namespace lf::ui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(UiLanguage language, QWidget* parent = nullptr);

    // Starts the version check; its outcome is shown when the host has answered, or failed to
    // within the time-out.
    void CheckForNewerVersion();
    static constexpr std::chrono::seconds kVersionCheckTimeout{10};

signals:
    // The version check's outcome has been shown (and its box closed).
    void versionCheckDone();

private:
    void ShowVerdict(VersionVerdict verdict);

    UiLanguage language_;
    QPushButton* check_;
};

}  // namespace lf::ui
