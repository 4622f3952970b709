/*
 * Edits two records at once: display and behaviour fields of the shared settings record, and
 * serving options held in an OwnOptions struct, which is the caller's when one is passed and
 * otherwise the dialog's own. The constructor creates, lays out, labels and loads every control,
 * then connects them, so loading raises no change reports. Each edit compares the control with the
 * stored value read at that moment and may turn Apply on. Before storing, ReadyToApply checks a
 * newly typed receive folder and offers to create it when missing. Two buttons open child option
 * dialogs on the same settings record and pass on their settingsChanged.
 */
#include "ui/options/preferences_dialog.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <system_error>

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "connlog/value_format.h"
#include "platform/text_template.h"
#include "server/receive/inbox.h"
#include "server/receive/receive_room.h"
#include "ui/common/accessible_name.h"
#include "ui/common/background_task.h"
#include "ui/common/colours.h"
#include "ui/common/connect_sound.h"
#include "ui/common/file_chooser.h"
#include "ui/common/message_box.h"
#include "ui/common/named.h"
#include "ui/common/wrapping_check_box.h"
#include "ui/options/logging_dialog.h"
#include "ui/options/minimisation_dialog.h"
#include "ui/options/option_texts.h"

namespace lf::ui {

namespace {

// The longest path the system accepts: a chosen sound file is never cut.
constexpr int kSoundPathLimit = PATH_MAX;

bool Ticked(const QCheckBox* box) {
    return box->isChecked();
}

// "~" and "~/..." as a shell reads them; any other text as it stands.
QString WithHomeFolder(const QString& typed) {
    // Only the bare "~" and the "~/..." forms are expanded; "~user" and "a/~" are returned as
    // typed.
    if (typed == QLatin1String("~")) {
        return QDir::homePath();
    }
    if (typed.startsWith(QLatin1String("~/"))) {
        // mid(1) keeps the slash: "~/music" becomes the home path followed by "/music".
        return QDir::homePath() + typed.mid(1);
    }
    return typed;
}

}  // namespace

PreferencesDialog::PreferencesDialog(SettingsRecord& settings, ConnectSound& sound, QWidget* parent,
                                     OwnOptions* ownOptions)
    : OptionDialog(settings, parent),
      sound_(sound),
      ownOptions_(ownOptions != nullptr ? *ownOptions : defaultOwnOptions_) {
    setObjectName(QStringLiteral("preferencesDialog"));
    CreateControls();
    BuildLayout();
    SetTexts();
    LoadFromSettings();
    ApplyColours();
    // Connected last: the setText and setChecked calls in LoadFromSettings run before any handler
    // exists, so Apply stays disabled on opening.
    ConnectControls();
    // The minimum size leaves out the height that wrapped notices take at that width, so the
    // dialog opens at the height its layout asks for there.
    layout()->activate();
    const int width = minimumWidth();
    // Example: with a minimum height of 400 and wrapped notices needing 460 at the minimum width,
    // the dialog opens 460 high.
    resize(width, std::max(minimumHeight(), layout()->totalHeightForWidth(width)));
}

void PreferencesDialog::CreateControls() {
    dateGroup_ = Named(new QGroupBox(this), "dateTimeGroup");
    parametersLabel_ = Named(new QLabel(dateGroup_), "parametersLabel");
    default_ = Named(new QPushButton(dateGroup_), "defaultFormat");
    dateFormat_ = Named(new QLineEdit(dateGroup_), "dateTimeFormat");
    parameters_ = Named(new QLabel(dateGroup_), "parameterList");
    // Its German words alone are wider than a small screen.
    useWindowsColors_ = Named(new WrappingCheckBox(this), "useWindowsColors");
    autoStart_ = Named(new QCheckBox(this), "autoStart");
    noClientSorting_ = Named(new QCheckBox(this), "noClientSorting");
    byteRanges_ = Named(new QCheckBox(this), "byteRanges");
    phonePages_ = Named(new QCheckBox(this), "phonePages");
    folderArchives_ = Named(new QCheckBox(this), "folderArchives");
    systemFileTypes_ = Named(new QCheckBox(this), "systemFileTypes");
    receiveLabel_ = Named(new QLabel(this), "receiveFolderLabel");
    receiveFolder_ = Named(new QLineEdit(this), "receiveFolder");
    browseReceiveFolder_ = Named(new QPushButton(this), "browseReceiveFolder");
    receiveSpace_ = Named(new QLabel(this), "receiveFolderSpace");
    receiveSpace_->setWordWrap(true);
    useHttps_ = Named(new QCheckBox(this), "useHttps");
    certificateLabel_ = Named(new QLabel(this), "certificateFileLabel");
    certificateFile_ = Named(new QLineEdit(this), "certificateFile");
    browseCertificate_ = Named(new QPushButton(this), "browseCertificateFile");
    keyLabel_ = Named(new QLabel(this), "keyFileLabel");
    keyFile_ = Named(new QLineEdit(this), "keyFile");
    browseKey_ = Named(new QPushButton(this), "browseKeyFile");
    soundGroup_ = Named(new QGroupBox(this), "soundGroup");
    soundLabel_ = Named(new QLabel(soundGroup_), "soundPathLabel");
    soundLabel_->setWordWrap(true);
    soundFile_ = Named(new QLineEdit(soundGroup_), "soundFile");
    soundFile_->setMaxLength(kSoundPathLimit);
    locateSound_ = Named(new QPushButton(soundGroup_), "locateSoundFile");
    playSound_ = Named(new QPushButton(soundGroup_), "playSound");
    soundNotice_ = Named(new QLabel(soundGroup_), "soundNotice");
    soundNotice_->setWordWrap(true);
    minimisationOptions_ = Named(new QPushButton(this), "minimizationOptions");
    loggingConfiguration_ = Named(new QPushButton(this), "loggingConfiguration");
    for (QPushButton* button :
         {default_, locateSound_, playSound_, minimisationOptions_, loggingConfiguration_,
          browseReceiveFolder_, browseCertificate_, browseKey_}) {
        // Turned off so that Enter in a field does not press a button that became the default by
        // taking focus, such as Browse or Play sound.
        button->setAutoDefault(false);
    }
}

void PreferencesDialog::BuildLayout() {
    auto* parametersRow = new QHBoxLayout;
    parametersRow->addWidget(parametersLabel_);
    parametersRow->addStretch(1);
    parametersRow->addWidget(default_);
    auto* date = new QVBoxLayout(dateGroup_);
    date->addWidget(dateFormat_);
    date->addLayout(parametersRow);
    date->addWidget(parameters_);
    date->addStretch(1);

    auto* soundButtons = new QHBoxLayout;
    soundButtons->addWidget(locateSound_);
    soundButtons->addWidget(playSound_);
    soundButtons->addStretch(1);
    auto* sound = new QVBoxLayout(soundGroup_);
    sound->addWidget(soundLabel_);
    sound->addWidget(soundFile_);
    sound->addLayout(soundButtons);
    sound->addWidget(soundNotice_);

    auto* right = new QVBoxLayout;
    right->addWidget(useWindowsColors_);
    right->addWidget(autoStart_);
    right->addWidget(noClientSorting_);
    right->addWidget(byteRanges_);
    right->addWidget(phonePages_);
    right->addWidget(folderArchives_);
    right->addWidget(systemFileTypes_);
    auto* receiveRow = new QHBoxLayout;
    receiveRow->addWidget(receiveFolder_, 1);
    receiveRow->addWidget(browseReceiveFolder_);
    right->addWidget(receiveLabel_);
    right->addLayout(receiveRow);
    right->addWidget(receiveSpace_);
    right->addWidget(useHttps_);
    // The two files line up under the box they belong to.
    auto* httpsFiles = new QGridLayout;
    // The left margin is the width of a check box indicator, so the labels start in from the
    // indicator, near the box's text.
    httpsFiles->setContentsMargins(useHttps_->style()->pixelMetric(QStyle::PM_IndicatorWidth), 0, 0,
                                   0);
    httpsFiles->addWidget(certificateLabel_, 0, 0);
    httpsFiles->addWidget(certificateFile_, 0, 1);
    httpsFiles->addWidget(browseCertificate_, 0, 2);
    httpsFiles->addWidget(keyLabel_, 1, 0);
    httpsFiles->addWidget(keyFile_, 1, 1);
    httpsFiles->addWidget(browseKey_, 1, 2);
    // Only the field column stretches; the labels and Browse buttons keep their width.
    httpsFiles->setColumnStretch(1, 1);
    right->addLayout(httpsFiles);
    right->addWidget(soundGroup_);
    right->addStretch(1);
    auto* optionButtons = new QHBoxLayout;
    optionButtons->addWidget(minimisationOptions_);
    optionButtons->addWidget(loggingConfiguration_);
    optionButtons->addStretch(1);
    right->addLayout(optionButtons);

    auto* columns = new QHBoxLayout;
    columns->addWidget(dateGroup_, 0);
    // The date group keeps its natural width, and the right column takes any extra width.
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(ButtonRow());
    // The dialog cannot be made smaller than its layout's minimum.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

void PreferencesDialog::SetTexts() {
    const UiLanguage language = Language();
    setWindowTitle(Text(texts::kPreferencesTitle, language));
    dateGroup_->setTitle(Text(texts::kDateTimeGroup, language));
    parametersLabel_->setText(Text(texts::kParameters, language));
    default_->setText(Text(texts::kDefault, language));
    parameters_->setText(Text(texts::kDateTimeParameters, language));
    useWindowsColors_->setText(Text(texts::kUseWindowsColors, language));
    autoStart_->setText(Text(texts::kAutoStart, language));
    noClientSorting_->setText(Text(texts::kNoClientSorting, language));
    byteRanges_->setText(Text(texts::kByteRanges, language));
    phonePages_->setText(Text(texts::kPhonePages, language));
    folderArchives_->setText(Text(texts::kFolderArchives, language));
    systemFileTypes_->setText(Text(texts::kSystemFileTypes, language));
    receiveLabel_->setText(Text(texts::kReceiveFolder, language));
    browseReceiveFolder_->setText(Text(texts::kBrowse, language));
    useHttps_->setText(Text(texts::kUseHttps, language));
    certificateLabel_->setText(Text(texts::kCertificateFile, language));
    keyLabel_->setText(Text(texts::kKeyFile, language));
    browseCertificate_->setText(Text(texts::kBrowse, language));
    browseKey_->setText(Text(texts::kBrowse, language));
    soundGroup_->setTitle(Text(texts::kSoundGroup, language));
    soundLabel_->setText(Text(texts::kSoundPathLabel, language));
    locateSound_->setText(Text(texts::kLocateSoundFile, language));
    playSound_->setText(Text(texts::kPlaySound, language));
    soundNotice_->setText(Text(texts::kSoundNotice, language));
    minimisationOptions_->setText(Text(texts::kMinimizationOptions, language));
    loggingConfiguration_->setText(Text(texts::kLoggingConfiguration, language));
    // The format field has no label of its own, so its accessible name comes from the group title.
    dateFormat_->setAccessibleName(NameFromLabel(dateGroup_->title()));
    NameByLabel(soundFile_, soundLabel_);
    NameByLabel(receiveFolder_, receiveLabel_);
    NameByLabel(certificateFile_, certificateLabel_);
    NameByLabel(keyFile_, keyLabel_);
}

void PreferencesDialog::LoadFromSettings() {
    // The settings record keeps these flags as numbers, where any nonzero value means ticked;
    // OwnOptions keeps bools.
    useWindowsColors_->setChecked(settings_.useWindowsColors != 0);
    dateFormat_->setText(QString::fromStdString(settings_.dateTimeFormat));
    soundFile_->setText(QString::fromStdString(settings_.soundFile));
    autoStart_->setChecked(settings_.autoStart != 0);
    noClientSorting_->setChecked(settings_.noClientSorting != 0);
    byteRanges_->setChecked(ownOptions_.byteRanges);
    phonePages_->setChecked(ownOptions_.phonePages);
    folderArchives_->setChecked(ownOptions_.folderArchives);
    systemFileTypes_->setChecked(ownOptions_.systemFileTypes);
    receiveFolder_->setText(QString::fromStdString(ownOptions_.receiveFolder));
    useHttps_->setChecked(ownOptions_.useHttps);
    certificateFile_->setText(QString::fromStdString(ownOptions_.certificateFile));
    keyFile_->setText(QString::fromStdString(ownOptions_.keyFile));
    // Starts the free-space read for the loaded folder, if there is one.
    ShowReceiveSpace();
}

void PreferencesDialog::ApplyColours() {
    for (QLineEdit* field : {dateFormat_, soundFile_, receiveFolder_, certificateFile_, keyFile_}) {
        // The colour choice is read from settings_, so after Store the fields follow the newly
        // stored setting.
        ApplyFieldColours(field, !UseThemeColours(settings_));
    }
}

void PreferencesDialog::ConnectControls() {
    // Each control against what is stored, read when it changes.
    const std::pair<QLineEdit*, std::function<const std::string&()>> fields[] = {
        {dateFormat_, [this]() -> const std::string& { return settings_.dateTimeFormat; }},
        {soundFile_, [this]() -> const std::string& { return settings_.soundFile; }},
        {receiveFolder_, [this]() -> const std::string& { return ownOptions_.receiveFolder; }},
        {certificateFile_, [this]() -> const std::string& { return ownOptions_.certificateFile; }},
        {keyFile_, [this]() -> const std::string& { return ownOptions_.keyFile; }},
    };
    for (const auto& [field, stored] : fields) {
        connect(field, &QLineEdit::textChanged, this, [this, stored](const QString& text) {
            EnableApplyIf(text.toStdString() != stored());
        });
    }
    const std::pair<QCheckBox*, std::function<bool()>> boxes[] = {
        {useWindowsColors_, [this] { return settings_.useWindowsColors != 0; }},
        {autoStart_, [this] { return settings_.autoStart != 0; }},
        {noClientSorting_, [this] { return settings_.noClientSorting != 0; }},
        {byteRanges_, [this] { return ownOptions_.byteRanges; }},
        {phonePages_, [this] { return ownOptions_.phonePages; }},
        {folderArchives_, [this] { return ownOptions_.folderArchives; }},
        {systemFileTypes_, [this] { return ownOptions_.systemFileTypes; }},
        {useHttps_, [this] { return ownOptions_.useHttps; }},
    };
    // clicked is emitted for user actions but not for setChecked, so only the user's ticks are
    // compared.
    for (const auto& [box, stored] : boxes) {
        connect(box, &QCheckBox::clicked, this,
                [this, box, stored] { EnableApplyIf(Ticked(box) != stored()); });
    }
    connect(browseReceiveFolder_, &QPushButton::clicked, this,
            &PreferencesDialog::ChooseReceiveFolder);
    connect(browseCertificate_, &QPushButton::clicked, this,
            [this] { ChoosePemFile(certificateFile_, certificateLabel_); });
    connect(browseKey_, &QPushButton::clicked, this,
            [this] { ChoosePemFile(keyFile_, keyLabel_); });
    // editingFinished comes on Return or when the field loses focus, so the free space is read
    // once per edit rather than once per keystroke.
    connect(receiveFolder_, &QLineEdit::editingFinished, this,
            &PreferencesDialog::ShowReceiveSpace);
    // setText reports through textChanged, which compares.
    connect(default_, &QPushButton::clicked, this,
            [this] { dateFormat_->setText(QString::fromLatin1(kDefaultDateTimeFormat)); });
    connect(locateSound_, &QPushButton::clicked, this, &PreferencesDialog::LocateSoundFile);
    // Plays the path in the field as typed, whether or not it has been applied.
    connect(playSound_, &QPushButton::clicked, this, [this] { sound_.Play(soundFile_->text()); });
    connect(minimisationOptions_, &QPushButton::clicked, this,
            &PreferencesDialog::OpenMinimisationOptions);
    connect(loggingConfiguration_, &QPushButton::clicked, this,
            &PreferencesDialog::OpenLoggingConfiguration);
}

void PreferencesDialog::LocateSoundFile() {
    FileChoice choice{FileChoice::Kind::Open,
                      Text(texts::kLocateSoundFile, Language()),
                      {},
                      {},
                      Text(texts::kWaveFileFilter, Language()),
                      QStringLiteral("wav")};
    SetStart(choice, soundFile_->text());
    const QString chosen = ChooseFile(this, choice);
    // An empty result is taken as a cancelled chooser and leaves the field as it was.
    if (!chosen.isEmpty()) {
        soundFile_->setText(chosen);
    }
}

// The chooser starts at the folder currently typed in the field.
void PreferencesDialog::ChooseReceiveFolder() {
    FileChoice choice;
    choice.kind = FileChoice::Kind::Folder;
    choice.title = receiveLabel_->text();
    choice.startFolder = receiveFolder_->text();
    const QString chosen = ChooseFile(this, choice);
    if (!chosen.isEmpty()) {
        receiveFolder_->setText(chosen);
        // Called directly because setText does not emit editingFinished, the signal that otherwise
        // refreshes the space.
        ShowReceiveSpace();
    }
}

// Shared by the certificate and key buttons; the label's text serves as the chooser's title.
void PreferencesDialog::ChoosePemFile(QLineEdit* field, const QLabel* label) {
    FileChoice choice{
        FileChoice::Kind::Open, label->text(), {}, {}, Text(texts::kPemFileFilter, Language()), {}};
    SetStart(choice, field->text());
    const QString chosen = ChooseFile(this, choice);
    if (!chosen.isEmpty()) {
        field->setText(chosen);
    }
}

void PreferencesDialog::ShowReceiveSpace() {
    const UiLanguage language = Language();
    // The reserve text is shown first and stays when the field is empty or the read yields
    // nothing.
    receiveSpace_->setText(Text(texts::kReceiveReserve, language));
    const std::string folder = receiveFolder_->text().toStdString();
    if (folder.empty()) {
        return;
    }
    // The folder and language are captured by value, so the handler can compare the result with
    // the field as it is when the result arrives. Example: type /a, then /b before the read of /a
    // returns; the result for /a is dropped and only the one for /b is shown.
    RunInBackground<std::optional<FolderSpace>>(
        this, [folder] { return ReadFolderSpace(folder); },
        [this, folder, language](const std::optional<FolderSpace>& space) {
            // Only for the folder still shown.
            if (!space || receiveFolder_->text().toStdString() != folder) {
                return;
            }
            receiveSpace_->setText(
                Text(texts::kReceiveSpace, language)
                    .arg(QString::fromStdString(FormatByteSize(space->available)),
                         QString::fromStdString(FormatByteSize(ReservedBytes(space->total)))));
        });
}

void PreferencesDialog::OpenMinimisationOptions() {
    // A modal child built on the stack over the same settings record, so its Store writes straight
    // into settings_; it is destroyed when exec returns.
    MinimisationDialog child(settings_, this);
    RunChild(child);
}

void PreferencesDialog::OpenLoggingConfiguration() {
    LoggingDialog child(settings_, this);
    RunChild(child);
}

void PreferencesDialog::RunChild(OptionDialog& child) {
    // Connected before exec, so every settingsChanged the child emits while it runs is re-emitted
    // by this dialog.
    connect(&child, &OptionDialog::settingsChanged, this, &OptionDialog::settingsChanged);
    child.exec();
}

bool PreferencesDialog::ReadyToApply() {
    // ReadyToApply depends on the receive folder check alone.
    return ReceiveFolderAcceptable();
}

// The same check as Start's, so that a folder applied while serving takes files from the next
// upload on, and one that cannot is never offered to clients.
bool PreferencesDialog::ReceiveFolderAcceptable() {
    const QString typed = receiveFolder_->text();
    // An empty field means receiving nothing, and a folder equal to the stored one has passed this
    // check before, so neither is checked. The comparison uses the text as typed, before "~" is
    // expanded.
    if (typed.isEmpty() || typed.toStdString() == ownOptions_.receiveFolder) {
        return true;
    }
    const QString expanded = WithHomeFolder(typed);
    if (expanded != typed) {
        // The expanded path is written back so that the check, the stored value and the field
        // agree; this setText also goes through textChanged.
        receiveFolder_->setText(expanded);
    }
    const UiLanguage language = Language();
    const std::string folder = expanded.toStdString();
    // Only a missing folder leads to the create question; any other case goes on to
    // InboxFolderProblem below.
    if (FindInboxFolderFault(folder) == InboxFolderFault::Missing) {
        const BoxRequest question{
            QMessageBox::Question,
            Text(texts::kReceiveFolderCheckTitle, language),
            PlainText(FillTemplate(texts::kCreateReceiveFolder.In(language), {folder})),
            QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Yes,
            language};
        // Any answer other than Yes refuses Apply and puts focus back on the field.
        if (ShowBox(this, question) != QMessageBox::Yes) {
            receiveFolder_->setFocus();
            return false;
        }
        std::error_code error;
        // This error_code overload reports failure instead of throwing, and it also creates any
        // missing parent folders.
        std::filesystem::create_directories(folder, error);
        if (error) {
            RefuseReceiveFolder(FillTemplate(texts::kReceiveFolderNotCreated.In(language),
                                             {folder, error.message()}));
            return false;
        }
        // The folder now exists, so its free space can be read and shown.
        ShowReceiveSpace();
    }
    // Runs for new and existing folders alike; any problem text refuses the folder and is shown in
    // the message.
    if (const std::optional<std::string> problem = InboxFolderProblem(folder, language)) {
        RefuseReceiveFolder(FillTemplate(texts::kReceiveFolderRefused.In(language), {*problem}));
        return false;
    }
    return true;
}

void PreferencesDialog::RefuseReceiveFolder(const std::string& text) {
    ShowBox(this, {QMessageBox::Critical, Text(texts::kReceiveFolderCheckTitle, Language()),
                   PlainText(text), QMessageBox::Ok});
    // Focus goes back to the field so the user can correct it at once.
    receiveFolder_->setFocus();
}

// Flags go into settings_ as 1 or 0 and into ownOptions_ as bools.
void PreferencesDialog::Store() {
    settings_.useWindowsColors = Ticked(useWindowsColors_) ? 1 : 0;
    settings_.autoStart = Ticked(autoStart_) ? 1 : 0;
    settings_.noClientSorting = Ticked(noClientSorting_) ? 1 : 0;
    ownOptions_.byteRanges = Ticked(byteRanges_);
    ownOptions_.phonePages = Ticked(phonePages_);
    ownOptions_.folderArchives = Ticked(folderArchives_);
    ownOptions_.systemFileTypes = Ticked(systemFileTypes_);
    // Checked before (ReadyToApply) and again at Start, where a folder gone since is caught.
    ownOptions_.receiveFolder = receiveFolder_->text().toStdString();
    // The files, like the folder, are read at Start.
    ownOptions_.useHttps = Ticked(useHttps_);
    // The certificate and key paths are stored as typed, even while HTTPS is unticked.
    ownOptions_.certificateFile = certificateFile_->text().toStdString();
    ownOptions_.keyFile = keyFile_->text().toStdString();
    settings_.dateTimeFormat = dateFormat_->text().toStdString();
    settings_.soundFile = soundFile_->text().toStdString();
    // The fields take the colours just stored.
    ApplyColours();
    // Repaints the dialog so the recoloured fields show at once.
    update();
}

}  // namespace lf::ui
