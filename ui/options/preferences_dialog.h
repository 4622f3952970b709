#pragma once
// Preferences: the date/time format, the theme's colours, auto start, client sorting, the
// options of our own file (byte ranges, the receive folder, phone pages, folder archives, HTTPS
// with an optional certificate and key) and the
// connect sound; the way to the minimisation options and
// the logging configuration, whose Apply it passes on as its own.

#include "app/own_options.h"
#include "ui/options/option_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace lf::ui {

class ConnectSound;

class PreferencesDialog : public OptionDialog {
    Q_OBJECT
public:
    // `sound` plays "Play sound"; it outlives the dialog, as do `ownOptions`, which Apply
    // changes in memory (nullptr: a copy of the defaults that lives with the dialog).
    PreferencesDialog(SettingsRecord& settings, ConnectSound& sound, QWidget* parent,
                      OwnOptions* ownOptions = nullptr);

    // Modal over this dialog; their Apply reaches settingsChanged.
    void OpenMinimisationOptions();
    void OpenLoggingConfiguration();

protected:
    // A receive folder typed anew must be able to take files before it is applied.
    bool ReadyToApply() override;
    void Store() override;

private:
    void CreateControls();
    void BuildLayout();
    void SetTexts();
    void LoadFromSettings();
    void ConnectControls();
    void ApplyColours();
    void LocateSoundFile();
    void ChooseReceiveFolder();
    // The typed folder with "~" made the home folder; false after saying why it cannot take
    // files (a missing one is offered to be made).
    bool ReceiveFolderAcceptable();
    // Says `text` and keeps the field for correcting.
    void RefuseReceiveFolder(const std::string& text);
    void ChoosePemFile(QLineEdit* field, const QLabel* label);
    // The receive folder's free space and what uploads leave free, read away from the UI
    // thread.
    void ShowReceiveSpace();
    void RunChild(OptionDialog& child);

    ConnectSound& sound_;
    OwnOptions defaultOwnOptions_;
    OwnOptions& ownOptions_;
    QGroupBox* dateGroup_;
    QLabel* parametersLabel_;
    QPushButton* default_;
    QLineEdit* dateFormat_;
    QLabel* parameters_;
    QCheckBox* useWindowsColors_;
    QCheckBox* autoStart_;
    QCheckBox* noClientSorting_;
    QCheckBox* byteRanges_;
    QCheckBox* phonePages_;
    QCheckBox* folderArchives_;
    QCheckBox* systemFileTypes_;
    QLabel* receiveLabel_;
    QLineEdit* receiveFolder_;
    QPushButton* browseReceiveFolder_;
    QLabel* receiveSpace_;
    QCheckBox* useHttps_;
    QLabel* certificateLabel_;
    QLineEdit* certificateFile_;
    QPushButton* browseCertificate_;
    QLabel* keyLabel_;
    QLineEdit* keyFile_;
    QPushButton* browseKey_;
    QGroupBox* soundGroup_;
    QLabel* soundLabel_;
    QLineEdit* soundFile_;
    QPushButton* locateSound_;
    QPushButton* playSound_;
    QLabel* soundNotice_;
    QPushButton* minimisationOptions_;
    QPushButton* loggingConfiguration_;
};

}  // namespace lf::ui
