/*
 * Edits the automatic logging settings: the on/off switch, the log file path, the interval in
 * seconds and the line format. The constructor makes the controls, lays them out, sets their
 * texts, loads the values from settings_ and only then connects the handlers. Each user edit
 * compares the control's value with the stored setting and hands the result to EnableApplyIf.
 * Store copies all four values back into settings_. Unchecking logging disables the dependent
 * controls but leaves their contents as they are.
 */
#include "ui/options/logging_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/common/accessible_name.h"
#include "ui/common/colours.h"
#include "ui/common/file_chooser.h"
#include "ui/common/named.h"
#include "ui/options/option_texts.h"

namespace lf::ui {

namespace {

// Ten digits cover 4294967295, the largest 32-bit unsigned number.
constexpr int kIntervalDigits = 10;  // every 32-bit number fits

}  // namespace

LoggingDialog::LoggingDialog(SettingsRecord& settings, QWidget* parent)
    : OptionDialog(settings, parent) {
    setObjectName(QStringLiteral("loggingDialog"));
    CreateControls();
    BuildLayout();
    SetTexts();
    LoadFromSettings();
    ConnectControls();
}

void LoggingDialog::CreateControls() {
    logging_ = Named(new QCheckBox(this), "automaticLogging");
    pathLabel_ = Named(new QLabel(this), "logPathLabel");
    path_ = Named(new QLineEdit(this), "logFilePath");
    chooseFile_ = Named(new QPushButton(this), "chooseFile");
    everyLabel_ = Named(new QLabel(this), "logEveryLabel");
    interval_ = Named(new QLineEdit(this), "logInterval");
    interval_->setMaxLength(kIntervalDigits);
    interval_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), interval_));
    // Wide enough for ten zeros, plus 14 px for the frame.
    interval_->setFixedWidth(
        interval_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 14);
    secondsLabel_ = Named(new QLabel(this), "secondsLabel");
    formatGroup_ = Named(new QGroupBox(this), "logFormatGroup");
    parametersLabel_ = Named(new QLabel(formatGroup_), "parametersLabel");
    default_ = Named(new QPushButton(formatGroup_), "defaultFormat");
    format_ = Named(new QLineEdit(formatGroup_), "logLineFormat");
    tokens_ = Named(new QLabel(formatGroup_), "tokenList");
    for (QPushButton* button : {chooseFile_, default_}) {
        // With autoDefault off, focusing these buttons does not make them the Enter target; OK
        // stays the default.
        button->setAutoDefault(false);
    }
    for (QLineEdit* field : {path_, interval_, format_}) {
        // Dark field colours unless the settings ask for the theme's.
        ApplyFieldColours(field, !UseThemeColours(settings_));
    }
}

void LoggingDialog::BuildLayout() {
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(chooseFile_);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(everyLabel_);
    intervalRow->addWidget(interval_);
    intervalRow->addWidget(secondsLabel_);
    intervalRow->addStretch(1);
    auto* parametersRow = new QHBoxLayout;
    parametersRow->addWidget(parametersLabel_);
    parametersRow->addStretch(1);
    parametersRow->addWidget(default_);
    auto* group = new QVBoxLayout(formatGroup_);
    group->addWidget(format_);
    group->addLayout(parametersRow);
    group->addWidget(tokens_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logging_);
    layout->addWidget(pathLabel_);
    layout->addLayout(pathRow);
    layout->addLayout(intervalRow);
    layout->addWidget(formatGroup_);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(qMax(sizeHint().width(), 520), sizeHint().height());
}

void LoggingDialog::SetTexts() {
    const UiLanguage language = Language();
    setWindowTitle(Text(texts::kLoggingConfiguration, language));
    logging_->setText(Text(texts::kAutomaticLogging, language));
    pathLabel_->setText(Text(texts::kLogPathLabel, language));
    chooseFile_->setText(Text(texts::kChooseFile, language));
    everyLabel_->setText(Text(texts::kLogEvery, language));
    secondsLabel_->setText(Text(texts::kSeconds, language));
    formatGroup_->setTitle(Text(texts::kLogFormatGroup, language));
    parametersLabel_->setText(Text(texts::kParameters, language));
    default_->setText(Text(texts::kDefault, language));
    tokens_->setText(Text(texts::kLogTokens, language));
    // Accessible names are taken from the labels' texts, so this must come after those texts are
    // set.
    NameByLabel(path_, pathLabel_);
    NameByLabel(interval_, everyLabel_);
    format_->setAccessibleName(NameFromLabel(formatGroup_->title()));
}

void LoggingDialog::LoadFromSettings() {
    logging_->setChecked(settings_.automaticLogging != 0);
    path_->setText(QString::fromStdString(settings_.logFilePath));
    interval_->setText(QString::number(settings_.logInterval));
    format_->setText(QString::fromStdString(settings_.logLineFormat));
    // The dependent controls follow the checkbox state that was just loaded.
    EnableDependents();
}

void LoggingDialog::ConnectControls() {
    // clicked fires only on the user's clicks. Any toggle turns Apply on, even one back to the
    // stored state.
    connect(logging_, &QCheckBox::clicked, this, [this] {
        EnableDependents();
        EnableApplyIf(true);
    });
    connect(path_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Apply follows whether the typed path differs from the stored one.
        EnableApplyIf(text.toStdString() != settings_.logFilePath);
    });
    connect(interval_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The interval is compared as the number UnsignedFieldValue makes of the text, not as
        // text.
        EnableApplyIf(UnsignedFieldValue(text) != settings_.logInterval);
    });
    connect(format_, &QLineEdit::textEdited, this, [this](const QString& text) {
        EnableApplyIf(text.toStdString() != settings_.logLineFormat);
    });
    connect(default_, &QPushButton::clicked, this, [this] {
        // setText does not emit textEdited, so the comparison with the stored format is made here.
        format_->setText(QString::fromLatin1(kDefaultLogLineFormat));
        EnableApplyIf(kDefaultLogLineFormat != settings_.logLineFormat);
    });
    connect(chooseFile_, &QPushButton::clicked, this, &LoggingDialog::ChooseLogFile);
}

void LoggingDialog::EnableDependents() {
    const bool on = logging_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             pathLabel_, path_, chooseFile_, everyLabel_, interval_, secondsLabel_, formatGroup_}) {
        control->setEnabled(on);
    }
}

void LoggingDialog::ChooseLogFile() {
    FileChoice choice{FileChoice::Kind::Save,
                      Text(texts::kChooseFile, Language()),
                      {},
                      {},
                      Text(texts::kLogFileFilter, Language()),
                      QStringLiteral("txt"),
                      false};  // entries are appended: nothing is replaced
    // The chooser starts from the path currently in the field.
    SetStart(choice, path_->text());
    const QString chosen = ChooseFile(this, choice);
    if (chosen.isEmpty()) {
        return;
    }
    path_->setText(chosen);
    // Picking the stored path again leaves Apply off.
    EnableApplyIf(chosen.toStdString() != settings_.logFilePath);
}

void LoggingDialog::Store() {
    // All four values are written, whether or not each one was changed.
    settings_.automaticLogging = logging_->isChecked() ? 1 : 0;
    settings_.logFilePath = path_->text().toStdString();
    settings_.logInterval = UnsignedFieldValue(interval_->text());
    settings_.logLineFormat = format_->text().toStdString();
}

}  // namespace lf::ui
