#pragma once
// "Configuration for automatic logging": the log switch, the file, the interval at which queued
// entries are appended, and the entry format. Opened from Preferences.

#include "ui/options/option_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace lf::ui {

class LoggingDialog : public OptionDialog {
    Q_OBJECT
public:
    LoggingDialog(SettingsRecord& settings, QWidget* parent);

protected:
    void Store() override;

private:
    void CreateControls();
    void BuildLayout();
    void SetTexts();
    void LoadFromSettings();
    void ConnectControls();
    void EnableDependents();
    void ChooseLogFile();

    QCheckBox* logging_;
    QLabel* pathLabel_;
    QLineEdit* path_;
    QPushButton* chooseFile_;
    QLabel* everyLabel_;
    QLineEdit* interval_;
    QLabel* secondsLabel_;
    QGroupBox* formatGroup_;
    QLabel* parametersLabel_;
    QPushButton* default_;
    QLineEdit* format_;
    QLabel* tokens_;
};

}  // namespace lf::ui
