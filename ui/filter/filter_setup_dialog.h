#pragma once
// The filter setup dialog: the working copy of a filter profile, edited through the resolver, the
// category lists and the From/To boxes, loaded from and saved to profile files, and put in force
// by Apply and OK. Only the address mode's controls are shown; the other modes' lists, ports,
// sizes and protocols are kept as data, so a profile's every section survives Load, Save and
// Apply. UI thread only.

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/settings_record.h"
#include "filter/filter_profile.h"
#include "filter/filter_rule_set.h"
#include "ui/common/texts.h"
#include "ui/options/apply_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace lf::ui {

class IpAddressEdit;

struct FilterSetupPlace {
    SettingsRecord& settings;                       // the dialog's boxes are kept here by Apply
    FilterRuleSet& rules;                           // the rules in force
    std::optional<std::string> currentProfilePath;  // nothing: no current profile is kept
};

// Asks for a profile to load (save false) or a place to save one, starting in folder; an empty
// answer means cancelled. Saving asks before it overwrites.
using ProfilePathChooser = std::function<QString(QWidget* owner, bool save, const QString& folder)>;

// The resolver's look-ups. They may block for seconds, so they run on a worker thread.
struct NameLookUps {
    std::function<std::optional<uint32_t>(const std::string&)> address;
    std::function<std::optional<std::string>(uint32_t)> name;
};
// The system resolver's.
NameLookUps SystemNameLookUps();

class FilterSetupDialog : public ApplyDialog {
    Q_OBJECT
public:
    explicit FilterSetupDialog(FilterSetupPlace place, QWidget* parent = nullptr);

    // True once Apply or OK has run.
    bool Applied() const { return applied_; }
    const FilterProfileData& Data() const { return data_; }
    void SetPathChooser(ProfilePathChooser chooser) { chooser_ = std::move(chooser); }
    void SetNameLookUps(NameLookUps lookUps) { lookUps_ = std::move(lookUps); }
    // True while a look-up runs; its three buttons are disabled meanwhile.
    bool LookUpRunning() const { return lookUpRunning_; }

    // The buttons' commands.
    void AddThisRange();
    void RemoveSelected();
    // The resolver box's host name is looked up on a worker; on success the box shows the
    // address, and then its name (Reverse resolve) or the address goes to From and To (Copy).
    void Resolve();
    void ReverseResolve();
    void CopyToFilters();
    void ClearAllFields();
    void LoadProfile();
    void SaveProfile();
    void Apply() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void BuildLayout();
    void SetTexts();
    void LoadFromSettings();
    void ConnectControls();
    void ShowCategory(std::optional<int> category);
    std::optional<int> CheckedCategory() const;
    enum class AfterResolve { Show, ReverseResolve, CopyToFilters };
    struct LookUpResult {
        std::optional<uint32_t> address;
        std::optional<std::string> name;
    };
    void StartLookUp(AfterResolve after);
    void FinishLookUp(AfterResolve after, const LookUpResult& result);
    void RefreshLists();
    void RefreshLabels();
    void StoreIntoSettings();
    void RememberFolder(const QString& path);
    bool ReadAddress(IpAddressEdit* box, const QString& label, uint32_t& address);
    void ShowRefusal(const Bilingual& title, const Bilingual& text);
    UiLanguage Language() const { return place_.settings.interfaceLanguage; }

    FilterSetupPlace place_;
    FilterProfileData data_;
    // The packet and file modes' four entry boxes, never shown: kept from the settings, emptied
    // by Clear all fields, and written back by Apply.
    std::array<QString, 4> entries_;
    ProfilePathChooser chooser_;
    NameLookUps lookUps_ = SystemNameLookUps();
    bool applied_ = false;
    bool lookUpRunning_ = false;

    QLineEdit* resolver_ = nullptr;
    QPushButton* resolve_ = nullptr;
    QPushButton* reverseResolve_ = nullptr;
    QPushButton* copyToFilters_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
    std::array<QRadioButton*, kFilterCategoryCount> radios_{};
    QStackedWidget* listStack_ = nullptr;
    std::array<QTreeWidget*, kFilterCategoryCount> lists_{};
    QLabel* fromLabel_ = nullptr;
    QLabel* toLabel_ = nullptr;
    IpAddressEdit* from_ = nullptr;
    IpAddressEdit* to_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
};

// The file dialogs the program uses for Load and Save.
ProfilePathChooser FileDialogChooser(UiLanguage language);

}  // namespace lf::ui
