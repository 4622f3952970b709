/*
 * Builds the filter setup dialog and wires its buttons to edits of data_, the working
 * FilterProfileData read from the current profile when the dialog is constructed. Range edits
 * change data_ and the matching tree list together, so each list's rows stay in the same order as
 * data_'s entries for that category. Look-ups go through RunInBackground, and their results arrive
 * in FinishLookUp. Apply copies the boxes and radios into the shared SettingsRecord and hands
 * data_ to ApplyFilterSetup with the rules in force.
 */
#include "ui/filter/filter_setup_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "filter/filter_profile.h"
#include "filter/filter_setup.h"
#include "platform/name_resolution.h"
#include "platform/program_identity.h"
#include "platform/socket.h"
#include "ui/common/accessible_name.h"
#include "ui/common/background_task.h"
#include "ui/common/colours.h"
#include "ui/common/message_box.h"
#include "ui/common/named.h"
#include "ui/filter/filter_setup_texts.h"
#include "ui/filter/ip_address_edit.h"

namespace lf::ui {

namespace {

// Caps both the resolver box's length and the host text that is passed to a look-up.
constexpr int kMaxHostNameLength = 1024;
// Only this many leading characters of a From or To box are parsed as an address.
constexpr int kMaxAddressTextLength = 100;

}  // namespace

// These are the default look-ups every dialog starts with, until SetNameLookUps replaces them.
NameLookUps SystemNameLookUps() {
    return {platform::LookUpAddress, platform::LookUpName};
}

// Each call opens a modal file dialog in the captured language and returns an empty string when
// the dialog is cancelled or nothing is selected. Saving allows any file name, while loading
// accepts only existing files.
ProfilePathChooser FileDialogChooser(UiLanguage language) {
    return [language](QWidget* owner, bool save, const QString& folder) {
        QFileDialog dialog(
            owner, Text(save ? texts::kSaveFilterProfile : texts::kLoadFilterProfile, language),
            folder, Text(texts::kProfileFileFilter, language));
        // A name typed without a suffix gets ".LFFP" added.
        dialog.setDefaultSuffix(QStringLiteral("LFFP"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        return dialog.selectedFiles().first();
    };
}

// Language() reads place_.settings, which works here because place_ is declared, and so
// initialised, before chooser_. The signals are connected last, so setting the radios during
// loading triggers none of the handlers.
FilterSetupDialog::FilterSetupDialog(FilterSetupPlace place, QWidget* parent)
    : ApplyDialog(parent), place_(std::move(place)), chooser_(FileDialogChooser(Language())) {
    setObjectName(QStringLiteral("filterSetupDialog"));
    CreateControls();
    BuildLayout();
    SetTexts();
    LoadFromSettings();
    data_ = ReadCurrentProfile(place_.currentProfilePath);
    RefreshLists();
    RefreshLabels();
    ConnectControls();
}

// The stack's page index equals the category: page i holds category i's list, and the extra page
// at kFilterCategoryCount is the blank one.
void FilterSetupDialog::CreateControls() {
    resolver_ = Named(new QLineEdit(this), "resolver");
    resolver_->setMaxLength(kMaxHostNameLength);
    resolve_ = Named(new QPushButton(this), "resolve");
    reverseResolve_ = Named(new QPushButton(this), "reverseResolve");
    copyToFilters_ = Named(new QPushButton(this), "copyToFilters");
    clearAll_ = Named(new QPushButton(this), "clearAllFields");
    load_ = Named(new QPushButton(this), "loadProfile");
    save_ = Named(new QPushButton(this), "saveProfile");
    listStack_ = Named(new QStackedWidget(this), "lists");
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        radios_[category] = new QRadioButton(this);
        // Object names count from one, so category 0 is "category1".
        radios_[category]->setObjectName(QStringLiteral("category%1").arg(category + 1));
        // Only the address mode's first two categories are shown; the others keep their data.
        radios_[category]->setVisible(category == kSourceMust || category == kSourceMustNot);
        auto* list = new QTreeWidget(listStack_);
        list->setObjectName(QStringLiteral("list%1").arg(category + 1));
        list->setColumnCount(1);
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->header()->setStretchLastSection(true);
        // The dialog watches each list for the Delete key (see eventFilter).
        list->installEventFilter(this);
        lists_[category] = list;
        listStack_->addWidget(list);
    }
    listStack_->addWidget(new QWidget(listStack_));  // shown while no category is checked
    fromLabel_ = new QLabel(this);
    toLabel_ = new QLabel(this);
    from_ = Named(new IpAddressEdit(this), "rangeFrom");
    to_ = Named(new IpAddressEdit(this), "rangeTo");
    fromLabel_->setBuddy(from_);
    toLabel_->setBuddy(to_);
    add_ = Named(new QPushButton(this), "addRange");
    remove_ = Named(new QPushButton(this), "removeSelected");
    MakeButtons(Language(), ButtonOrder::OkApplyCancel);
    // Auto-default is turned off on these buttons so that giving one of them focus does not make
    // it the button Enter presses. The OK button is not in the list.
    for (QPushButton* button : {resolve_, reverseResolve_, copyToFilters_, clearAll_, load_, save_,
                                add_, remove_, ApplyButton(), CancelButton()}) {
        button->setAutoDefault(false);
    }
}

void FilterSetupDialog::BuildLayout() {
    auto* resolverRow = new QHBoxLayout;
    resolverRow->addWidget(resolver_, 1);
    resolverRow->addWidget(resolve_);
    resolverRow->addWidget(reverseResolve_);
    resolverRow->addWidget(copyToFilters_);

    auto* categories = new QVBoxLayout;
    for (QRadioButton* radio : radios_) {
        categories->addWidget(radio);
    }
    auto* profileButtons = new QVBoxLayout;
    profileButtons->addWidget(clearAll_);
    profileButtons->addWidget(load_);
    profileButtons->addWidget(save_);
    profileButtons->addStretch(1);
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addLayout(categories, 1);
    categoryRow->addLayout(profileButtons);

    auto* rangeBoxes = new QGridLayout;
    rangeBoxes->addWidget(fromLabel_, 0, 0);
    rangeBoxes->addWidget(from_, 0, 1);
    rangeBoxes->addWidget(toLabel_, 1, 0);
    rangeBoxes->addWidget(to_, 1, 1);
    rangeBoxes->addWidget(add_, 2, 0, 1, 2);
    rangeBoxes->addWidget(remove_, 3, 0, 1, 2);
    rangeBoxes->setRowStretch(4, 1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(listStack_, 1);
    listRow->addLayout(rangeBoxes);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(resolverRow);
    layout->addLayout(categoryRow);
    layout->addLayout(listRow, 1);
    layout->addLayout(ButtonRow());
    // The window opens at least 620 by 460 pixels, or larger if the layout asks for more.
    resize(qMax(sizeHint().width(), 620), qMax(sizeHint().height(), 460));
}

void FilterSetupDialog::SetTexts() {
    const UiLanguage language = Language();
    setWindowTitle(Text(texts::kFilterSetupTitle, language)
                       .arg(QString::fromStdString(std::string(kProgramName))));
    // Pairs each button with its text, so one loop can label all of them in the current language.
    const std::pair<QPushButton*, const Bilingual*> buttons[] = {
        {resolve_, &texts::kResolve},
        {reverseResolve_, &texts::kReverseResolve},
        {copyToFilters_, &texts::kCopyToFilters},
        {clearAll_, &texts::kClearAllFields},
        {load_, &texts::kLoadFilterProfile},
        {save_, &texts::kSaveFilterProfile},
        {add_, &texts::kAddThisRange},
        {remove_, &texts::kRemoveSelected},
    };
    for (const auto& [button, text] : buttons) {
        button->setText(Text(*text, language));
    }
    resolver_->setAccessibleName(Text(texts::kResolverField, language));
    fromLabel_->setText(Text(texts::kRangeFrom, language));
    toLabel_->setText(Text(texts::kRangeTo, language));
    for (QTreeWidget* list : lists_) {
        list->setHeaderLabels({Text(texts::kIpAddressColumn, language)});
    }
    from_->SetLanguage(language);
    to_->SetLanguage(language);
    // The dark colours are used whenever the settings do not ask for theme colours.
    const bool dark = !UseThemeColours(place_.settings);
    ApplyFieldColours(resolver_, dark);
    from_->SetDarkColours(dark);
    to_->SetDarkColours(dark);
}

void FilterSetupDialog::LoadFromSettings() {
    const SettingsRecord& settings = place_.settings;
    resolver_->setText(QString::fromStdString(settings.resolverText));
    from_->setText(QString::fromStdString(settings.rangeFromText));
    to_->setText(QString::fromStdString(settings.rangeToText));
    // The order is the two packet-string entries, then the two extension entries.
    // StoreIntoSettings writes them back by index in the same order.
    entries_ = {QString::fromStdString(settings.packetStringEntry1),
                QString::fromStdString(settings.packetStringEntry2),
                QString::fromStdString(settings.extensionEntry1),
                QString::fromStdString(settings.extensionEntry2)};
    // Only the shown radios are set from the record; the last one set wins, as radios do.
    std::optional<int> shown;
    for (int category : {kSourceMust, kSourceMustNot}) {
        // Any non-zero value counts as selected.
        if (settings.selectedCategory[category] != 0) {
            radios_[category]->setChecked(true);
            shown = category;
        }
    }
    // If neither shown category was selected, shown stays empty and the blank page is shown.
    ShowCategory(shown);
}

void FilterSetupDialog::ConnectControls() {
    connect(resolve_, &QPushButton::clicked, this, [this] { Resolve(); });
    connect(reverseResolve_, &QPushButton::clicked, this, &FilterSetupDialog::ReverseResolve);
    connect(copyToFilters_, &QPushButton::clicked, this, &FilterSetupDialog::CopyToFilters);
    connect(clearAll_, &QPushButton::clicked, this, &FilterSetupDialog::ClearAllFields);
    connect(load_, &QPushButton::clicked, this, &FilterSetupDialog::LoadProfile);
    connect(save_, &QPushButton::clicked, this, &FilterSetupDialog::SaveProfile);
    connect(add_, &QPushButton::clicked, this, &FilterSetupDialog::AddThisRange);
    connect(remove_, &QPushButton::clicked, this, &FilterSetupDialog::RemoveSelected);
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        // toggled fires for the radio turning off as well as the one turning on, so only the "on"
        // signal switches the page.
        connect(radios_[category], &QRadioButton::toggled, this, [this, category](bool on) {
            if (on) {
                ShowCategory(category);
            }
        });
    }
}

void FilterSetupDialog::ShowCategory(std::optional<int> category) {
    // For example, category 1 shows page 1, and no category shows page kFilterCategoryCount, the
    // blank page.
    listStack_->setCurrentIndex(category.value_or(kFilterCategoryCount));
}

std::optional<int> FilterSetupDialog::CheckedCategory() const {
    // Hidden radios are included too, and FirstCheckedCategory decides which checked one counts.
    std::array<bool, kFilterCategoryCount> checked{};
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        checked[category] = radios_[category]->isChecked();
    }
    return FirstCheckedCategory(checked);
}

// Rebuilds every category's list, hidden ones included, from data_.
void FilterSetupDialog::RefreshLists() {
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        QTreeWidget* list = lists_[category];
        list->clear();
        for (const std::string& item : data_.rangeLists[category]) {
            list->addTopLevelItem(new QTreeWidgetItem(list, {QString::fromStdString(item)}));
        }
    }
}

// With three ranges in category 0, the first radio reads "&1. (3) Source IP must be in range".
// Each list's accessible name is derived from its radio's label, so the count shows there as well.
void FilterSetupDialog::RefreshLabels() {
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        const auto count = static_cast<qlonglong>(data_.rangeLists[category].size());
        radios_[category]->setText(Text(texts::kCategoryLabels[category], Language()).arg(count));
        lists_[category]->setAccessibleName(NameFromLabel(radios_[category]->text()));
    }
}

void FilterSetupDialog::ShowRefusal(const Bilingual& title, const Bilingual& text) {
    ShowBox(this, {QMessageBox::Critical, Text(title, Language()), Text(text, Language()),
                   QMessageBox::Ok});
}

// On failure the box's label, for example "From:", is put into the message, focus returns to that
// box, and address is left unchanged.
bool FilterSetupDialog::ReadAddress(IpAddressEdit* box, const QString& label, uint32_t& address) {
    std::optional<uint32_t> read = AddressOfEntry(box->text().left(kMaxAddressTextLength));
    if (!read) {
        ShowBox(this, {QMessageBox::Critical, Text(texts::kNotAnAddressTitle, Language()),
                       Text(texts::kNotAnAddress, Language()).arg(label), QMessageBox::Ok});
        box->setFocus(Qt::OtherFocusReason);
        return false;
    }
    address = *read;
    return true;
}

void FilterSetupDialog::AddThisRange() {
    std::optional<int> category = CheckedCategory();
    if (!category) {
        ShowRefusal(texts::kNoFilterSelectedTitle, texts::kNoFilterSelected);
        return;
    }
    uint32_t from = 0;
    uint32_t to = 0;
    // From is read before To. The || stops at the first bad box, so only one error box appears and
    // focus stays on that box.
    if (!ReadAddress(from_, fromLabel_->text(), from) || !ReadAddress(to_, toLabel_->text(), to)) {
        return;
    }
    switch (AddRange(data_, category, from, to)) {
        case AddRangeResult::NoCategory:
            ShowRefusal(texts::kNoFilterSelectedTitle, texts::kNoFilterSelected);
            return;
        case AddRangeResult::NullAddress:
            ShowRefusal(texts::kNullAddressTitle, texts::kNullAddress);
            return;
        // A range already in the list is dropped without any message.
        case AddRangeResult::Duplicate:
            return;
        case AddRangeResult::Added:
            break;
    }
    // Only the new row is added rather than rebuilding the list. Its text is the last entry of the
    // category's list in data_.
    QTreeWidget* list = lists_[*category];
    list->addTopLevelItem(
        new QTreeWidgetItem(list, {QString::fromStdString(data_.rangeLists[*category].back())}));
    RefreshLabels();
}

void FilterSetupDialog::RemoveSelected() {
    std::optional<int> category = CheckedCategory();
    if (!category) {
        ShowRefusal(texts::kNoFilterSelectedTitle, texts::kNoFilterSelected);
        return;
    }
    QTreeWidget* list = lists_[*category];
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        ShowRefusal(texts::kNoItemSelectedTitle, texts::kNoItemSelected);
        return;
    }
    // The list allows a single selection, so the first selected item is the only one. Its row is
    // also its index in data_ because both keep the same order.
    const int row = list->indexOfTopLevelItem(selected.first());
    auto& items = data_.rangeLists[*category];
    items.erase(items.begin() + row);
    // takeTopLevelItem hands the item back to the caller, so it has to be deleted here.
    delete list->takeTopLevelItem(row);
    RefreshLabels();
}

void FilterSetupDialog::Resolve() {
    StartLookUp(AfterResolve::Show);
}

void FilterSetupDialog::ReverseResolve() {
    StartLookUp(AfterResolve::ReverseResolve);
}

void FilterSetupDialog::CopyToFilters() {
    StartLookUp(AfterResolve::CopyToFilters);
}

void FilterSetupDialog::StartLookUp(AfterResolve after) {
    // Another click while a look-up runs is ignored. The flag and the disabled buttons are reset
    // only in FinishLookUp.
    if (lookUpRunning_) {
        return;
    }
    lookUpRunning_ = true;
    for (QWidget* control : {resolve_, reverseResolve_, copyToFilters_}) {
        control->setEnabled(false);
    }
    setCursor(Qt::WaitCursor);
    // The host text is copied out of the widget before the task starts, so the worker never
    // touches the box.
    const std::string host = resolver_->text().left(kMaxHostNameLength).toStdString();
    RunInBackground<LookUpResult>(
        this,
        [host, after, lookUps = lookUps_] {
            LookUpResult result;
            result.address = lookUps.address(host);
            // The reverse look-up runs only for Reverse resolve, and only after the forward
            // look-up has produced an address.
            if (result.address && after == AfterResolve::ReverseResolve) {
                result.name = lookUps.name(*result.address);
            }
            return result;
        },
        [this, after](const LookUpResult& result) { FinishLookUp(after, result); });
}

void FilterSetupDialog::FinishLookUp(AfterResolve after, const LookUpResult& result) {
    lookUpRunning_ = false;
    // The buttons and cursor are restored before any result is checked, so they recover on failure
    // too.
    for (QWidget* control : {resolve_, reverseResolve_, copyToFilters_}) {
        control->setEnabled(true);
    }
    unsetCursor();
    if (!result.address) {
        ShowBox(this, {QMessageBox::NoIcon, QString(), Text(texts::kUnableToResolve, Language()),
                       QMessageBox::Ok});
        return;
    }
    // The dotted address is written first. If the reverse look-up then fails, the box keeps
    // showing the address, for example 192.168.0.1.
    resolver_->setText(QString::fromStdString(platform::FormatDottedIPv4(*result.address)));
    switch (after) {
        case AfterResolve::Show:
            return;
        case AfterResolve::ReverseResolve:
            if (!result.name) {
                ShowRefusal(texts::kReverseResolveErrorTitle, texts::kUnableToReverseResolve);
                return;
            }
            resolver_->setText(QString::fromStdString(*result.name));
            return;
        case AfterResolve::CopyToFilters:
            from_->SetAddress(*result.address);
            to_->SetAddress(*result.address);
            return;
    }
}

void FilterSetupDialog::ClearAllFields() {
    // The radios are left alone, so the selected category stays checked.
    for (QLineEdit* box : std::initializer_list<QLineEdit*>{from_, to_, resolver_}) {
        box->clear();
    }
    // The hidden entries are also emptied, so Apply will later store empty strings for them.
    entries_.fill(QString());
    ClearProfileFields(data_);
    RefreshLists();
    RefreshLabels();
}

void FilterSetupDialog::RememberFolder(const QString& path) {
    // Keeps the folder with a trailing slash, so "/home/u/a.LFFP" becomes "/home/u/". The settings
    // record is shared, so this change takes effect straight away, even without Apply.
    place_.settings.profileFolder = (QFileInfo(path).absolutePath() + '/').toStdString();
}

void FilterSetupDialog::LoadProfile() {
    const QString path =
        chooser_(this, false, QString::fromStdString(place_.settings.profileFolder).trimmed());
    if (path.isEmpty()) {
        return;
    }
    RememberFolder(path);
    ProfileReadOutcome read = ReadFilterProfile(data_, path.toStdString(), false, Language());
    // The lists are rebuilt whether or not the read reported a message, since data_ may have been
    // changed in either case.
    RefreshLists();
    RefreshLabels();
    if (!read.message.text.empty()) {
        ShowBox(this, NoticeBox(read.message));
    }
}

void FilterSetupDialog::SaveProfile() {
    const QString path =
        chooser_(this, true, QString::fromStdString(place_.settings.profileFolder).trimmed());
    if (path.isEmpty()) {
        return;
    }
    RememberFolder(path);
    // Saving writes data_ to the chosen file without changing place_.currentProfilePath.
    ProfileWriteOutcome written = EmitFilterProfile(data_, path.toStdString(), true);
    if (!written.message.text.empty()) {
        ShowBox(this, NoticeBox(written.message));
    }
}

void FilterSetupDialog::StoreIntoSettings() {
    SettingsRecord& settings = place_.settings;
    settings.resolverText = resolver_->text().toStdString();
    settings.rangeFromText = from_->text().toStdString();
    settings.rangeToText = to_->text().toStdString();
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        // Every category is stored as 1 or 0, hidden ones included.
        settings.selectedCategory[category] = radios_[category]->isChecked() ? 1 : 0;
    }
    settings.packetStringEntry1 = entries_[0].toStdString();
    settings.packetStringEntry2 = entries_[1].toStdString();
    settings.extensionEntry1 = entries_[2].toStdString();
    settings.extensionEntry2 = entries_[3].toStdString();
}

void FilterSetupDialog::Apply() {
    // applied_ is set before the write, so Applied() reports true even when ApplyFilterSetup
    // returns a message. The launcher reads it when the dialog closes.
    applied_ = true;
    StoreIntoSettings();
    ProfileWriteOutcome written = ApplyFilterSetup(data_, place_.currentProfilePath, place_.rules);
    if (!written.message.text.empty()) {
        ShowBox(this, NoticeBox(written.message));
    }
}

bool FilterSetupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        for (QTreeWidget* list : lists_) {
            if (watched == list) {
                // RemoveSelected works on the checked category's list. That list is the page being
                // shown, so it is the list that received the key. Returning true consumes the key.
                RemoveSelected();
                return true;
            }
        }
    }
    return ApplyDialog::eventFilter(watched, event);
}

}  // namespace lf::ui
