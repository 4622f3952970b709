// The filter setup dialog on its own: adding and removing ranges with every refusal, the hidden
// lists, Load/Save/Apply keeping every profile section, Cancel changing nothing, the resolver,
// both languages and the colours.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "filter/filter_profile.h"
#include "ui/common/colours.h"
#include "ui/filter/filter_setup_dialog.h"
#include "ui/filter/ip_address_edit.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal only to
// an empty expectation.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every section holds a value that differs from the default: non-ASCII text, an empty string, the
// largest 32-bit file size, and tcp and other switched off. A section dropped or changed on a
// round trip therefore shows up in the comparisons. Category 4 holds two ranges.
FilterProfileData EverySectionFilled() {
    FilterProfileData data;
    data.rangeLists = {{{"10.0.0.1 - 10.0.0.9"},
                        {"127.0.0.1 - 127.0.0.1"},
                        {"1.2.3.4 - 5.6.7.8"},
                        {"8.8.8.8 - 8.8.8.8", "9.9.9.9 - 9.9.9.10"},
                        {"100.0.0.0 - 200.0.0.0"}}};
    data.portBoxes = {"80,443", "21", "8080", "25,110", "53"};
    data.dataMustContain = {"GET", "Ünïcödé"};
    data.dataMustNotContain = {"evil", ""};
    data.extensionMustBe = {"html", "htm"};
    data.extensionMustNotBe = {"exe"};
    data.minimumPacketSize = "20";
    data.maximumPacketSize = "1500";
    data.minimumFileSize = "1";
    data.maximumFileSize = "4294967295";
    data.tcp = false;
    data.other = false;
    return data;
}

}  // namespace

class FilterSetupDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void addingARange_data();
    void addingARange();
    void removeSelectedAndTheDeleteKey();
    void cancelChangesNeitherRulesNorProfileNorSettings();
    void everySectionSurvivesLoadSaveAndApply();
    void rejectedProfileIsReportedAndLeavesTheDialogCleared();
    void clearAllFieldsEmptiesBoxesAndLists();
    void applyKeepsTheBoxesInTheSettings();
    void resolverLooksUpOnAWorker();
    void resolverUsesTheSystemResolver();
    void textsFollowTheLanguageAndFit_data();
    void textsFollowTheLanguageAndFit();
    void buttonRowOrderDefaultAndTabChain();
    void boxesAreDarkGreenUnlessThemeColoursAreAsked();
    void addressEntryAcceptsFourOctetsOnly_data();
    void addressEntryAcceptsFourOctetsOnly();
    void screenshots();

private:
    // Opens a dialog on the fixture's settings, rules and current-profile path, which the tests
    // inspect afterwards.
    std::unique_ptr<FilterSetupDialog> Open();
    template <typename T>
    T* Find(const char* name) {
        return dialog_->findChild<T*>(QString::fromLatin1(name));
    }
    // Clicks with the mouse as a user would. A misspelt name gives a null widget here.
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }

    test::Sandbox sandbox_;
    SettingsRecord settings_;
    FilterRuleSet rules_;
    QString currentProfile_;
    QString chosenPath_;  // what the file dialogs answer
    std::unique_ptr<FilterSetupDialog> dialog_;
};

// Runs before every test function and every data row. It empties both source range lists in the
// rules and deletes the current profile, so no test starts from what an earlier one stored.
// Resetting dialog_ destroys the previous dialog.
void FilterSetupDialogTest::init() {
    settings_ = test::TestSettings();
    rules_.SetSourceMustRanges({});
    rules_.SetSourceMustNotRanges({});
    currentProfile_ = sandbox_.Path() + "/CurrentFilterProfile.LFFP";
    QFile::remove(currentProfile_);
    chosenPath_.clear();
    dialog_.reset();
}

// Settings are read when the dialog is built, so tests set them before calling Open. The path
// chooser returns chosenPath_, and an empty path is treated as a cancelled file dialog.
std::unique_ptr<FilterSetupDialog> FilterSetupDialogTest::Open() {
    auto dialog = std::make_unique<FilterSetupDialog>(
        FilterSetupPlace{settings_, rules_, currentProfile_.toStdString()});
    dialog->SetPathChooser([this](QWidget*, bool, const QString&) { return chosenPath_; });
    dialog->show();
    return dialog;
}

void FilterSetupDialogTest::addingARange_data() {
    // Other values are 1-based category numbers, so 2 selects category2 and list2.
    QTest::addColumn<int>("radio");  // 0: none checked
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("times");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("boxTitle");  // empty: no box

    QTest::newRow("From above To is swapped")
        << 1 << "10.0.0.9"
        << "10.0.0.1" << 1 << QStringList{"10.0.0.1 - 10.0.0.9"} << "";
    // Category 2 receives the same range twice; one item remains and no box appears.
    QTest::newRow("the same range twice stays one item, silently")
        << 2 << "127.0.0.1"
        << "127.0.0.1" << 2 << QStringList{"127.0.0.1 - 127.0.0.1"} << "";
    QTest::newRow("From left at 0.0.0.0") << 1 << "0.0.0.0"
                                          << "10.0.0.1" << 1 << QStringList{} << "Nope";
    QTest::newRow("an empty To is 0.0.0.0") << 1 << "10.0.0.1"
                                            << "" << 1 << QStringList{} << "Nope";
    QTest::newRow("From not an address") << 1 << "10.0.0"
                                         << "10.0.0.1" << 1 << QStringList{} << "Not an IP address";
    QTest::newRow("no category checked")
        << 0 << "10.0.0.1"
        << "10.0.0.2" << 1 << QStringList{} << "No filter selected";
}

void FilterSetupDialogTest::addingARange() {
    QFETCH(int, radio);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, times);
    QFETCH(QStringList, items);
    QFETCH(QString, boxTitle);
    // Only one category is checked, or none when radio is 0. From and To come from the settings,
    // because the dialog fills its boxes from them when it opens.
    settings_.selectedCategory = {0, 0, 0, 0, 0};
    if (radio > 0) {
        settings_.selectedCategory[radio - 1] = 1;
    }
    settings_.rangeFromText = from.toStdString();
    settings_.rangeToText = to.toStdString();
    test::BoxRecorder boxes;
    dialog_ = Open();
    for (int i = 0; i < times; ++i) {
        Click("addRange");
    }

    // With no category checked, the checks fall back to category 0 and list1; both stay empty.
    const int category = radio > 0 ? radio - 1 : 0;
    QTreeWidget* list = Find<QTreeWidget>(radio == 2 ? "list2" : "list1");
    QCOMPARE(list->topLevelItemCount(), items.size());
    for (int row = 0; row < items.size(); ++row) {
        QCOMPARE(list->topLevelItem(row)->text(0), items[row]);
    }
    QCOMPARE(static_cast<qsizetype>(dialog_->Data().rangeLists[category].size()), items.size());
    // The radio label carries the item count. For example, radio 2 with one item must begin "&2.
    // (1) ".
    const QString label = QString("&%1. (%2) ").arg(category + 1).arg(items.size());
    QVERIFY2(Find<QRadioButton>(radio == 2 ? "category2" : "category1")->text().startsWith(label),
             qPrintable(label));
    if (boxTitle.isEmpty()) {
        QVERIFY(boxes.Boxes().empty());
    } else {
        QCOMPARE(boxes.Boxes().size(), size_t{1});
        QCOMPARE(boxes.Boxes()[0].title, boxTitle);
        QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Critical);
    }
    if (boxTitle == "Nope") {
        QCOMPARE(boxes.Boxes()[0].text,
                 QString("The IP address range must not contain a NULL IP."));
    }
    if (boxTitle == "No filter selected") {
        QCOMPARE(boxes.Boxes()[0].text,
                 QString("There does not seem to be a filter type selected."));
    }
}

void FilterSetupDialogTest::removeSelectedAndTheDeleteKey() {
    settings_.selectedCategory = {1, 0, 0, 0, 0};
    test::BoxRecorder boxes;
    dialog_ = Open();
    auto* from = Find<IpAddressEdit>("rangeFrom");
    auto* to = Find<IpAddressEdit>("rangeTo");
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
        from->setText(address);
        to->setText(address);
        Click("addRange");
    }
    auto* list = Find<QTreeWidget>("list1");
    QCOMPARE(list->topLevelItemCount(), 3);

    Click("removeSelected");  // nothing selected yet
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(boxes.Boxes()[0].title, QString("None"));
    QCOMPARE(boxes.Boxes()[0].text, QString("No item selected."));

    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(dialog_->Data().rangeLists[kSourceMust],
             (std::vector<std::string>{"10.0.0.1 - 10.0.0.1", "10.0.0.3 - 10.0.0.3"}));
    QCOMPARE(list->topLevelItemCount(), 2);
    QVERIFY(Find<QRadioButton>("category1")->text().startsWith("&1. (2) "));

    list->setCurrentItem(list->topLevelItem(0));
    // The button removes the current item the same way. The box count stays at 1, so no further
    // box was shown.
    Click("removeSelected");
    QCOMPARE(dialog_->Data().rangeLists[kSourceMust],
             std::vector<std::string>{"10.0.0.3 - 10.0.0.3"});
    QCOMPARE(boxes.Boxes().size(), size_t{1});

    // Selecting category 2 shows its list, which is empty.
    QTest::mouseClick(Find<QRadioButton>("category2"), Qt::LeftButton);
    QCOMPARE(Find<QStackedWidget>("lists")->currentWidget(), Find<QTreeWidget>("list2"));
    // list2 is empty, so this gives a second "No item selected" box and leaves category 1's data
    // alone.
    Click("removeSelected");
    QCOMPARE(boxes.Boxes().size(), size_t{2});
    QCOMPARE(dialog_->Data().rangeLists[kSourceMust].size(), size_t{1});
}

void FilterSetupDialogTest::cancelChangesNeitherRulesNorProfileNorSettings() {
    FilterProfileData stored;
    stored.rangeLists[kSourceMustNot] = {"127.0.0.1 - 127.0.0.1"};
    QCOMPARE(EmitFilterProfile(stored, currentProfile_.toStdString(), false).result,
             ProfileWriteResult::Written);
    ApplyFilterProfile(stored, rules_);
    const QByteArray profileBefore = ReadBytes(currentProfile_);
    settings_.selectedCategory = {1, 0, 0, 0, 0};
    const SettingsRecord settingsBefore = settings_;

    test::BoxRecorder boxes;
    dialog_ = Open();
    QCOMPARE(Find<QTreeWidget>("list2")->topLevelItemCount(), 1);  // opened with the profile
    Find<IpAddressEdit>("rangeFrom")->setText("10.0.0.1");
    Find<IpAddressEdit>("rangeTo")->setText("10.0.0.2");
    Click("addRange");
    // A range is added, then every field is cleared, then the resolver is edited. Cancel must
    // throw all of these changes away.
    Click("clearAllFields");
    Find<QLineEdit>("resolver")->setText("example.invalid");
    Click("cancel");

    QVERIFY(!dialog_->isVisible());
    QVERIFY(!dialog_->Applied());
    QCOMPARE(ReadBytes(currentProfile_), profileBefore);
    QVERIFY(!rules_.IsClientAllowed(0x7F000001));  // neither cleared nor added to
    QVERIFY(rules_.IsClientAllowed(0x08080808));
    // The whole settings record is compared, so even the typed From, To and resolver text must not
    // reach it.
    QVERIFY(settings_ == settingsBefore);
    QVERIFY(boxes.Boxes().empty());
}

void FilterSetupDialogTest::everySectionSurvivesLoadSaveAndApply() {
    const QString loaded = sandbox_.Path() + "/every section.LFFP";
    QCOMPARE(EmitFilterProfile(EverySectionFilled(), loaded.toStdString(), false).result,
             ProfileWriteResult::Written);
    // Load, Save and Apply are all checked against these bytes, so the profile format must come
    // back byte for byte.
    const QByteArray original = ReadBytes(loaded);
    test::BoxRecorder boxes;
    dialog_ = Open();

    chosenPath_ = loaded;
    Click("loadProfile");
    // Loading remembers the folder of the chosen file, with a trailing slash.
    QCOMPARE(settings_.profileFolder, (sandbox_.Path() + "/").toStdString());
    QCOMPARE(Find<QTreeWidget>("list1")->topLevelItemCount(), 1);
    QVERIFY(Find<QRadioButton>("category4")->text().startsWith("&4. (2) "));

    chosenPath_ = sandbox_.Path() + "/saved.LFFP";
    Click("saveProfile");
    QCOMPARE(ReadBytes(chosenPath_), original);

    Click("apply");
    QCOMPARE(ReadBytes(currentProfile_), original);
    QVERIFY(dialog_->Applied());
    QVERIFY(!rules_.IsClientAllowed(0x7F000001));
    QVERIFY(rules_.IsClientAllowed(0x0A000005));
    QVERIFY(boxes.Boxes().empty());

    // A new dialog opens with the current profile, and OK writes it back unchanged.
    dialog_ = Open();
    // A new dialog reads the current profile written by Apply and gets back exactly the data it
    // started from.
    QCOMPARE(dialog_->Data(), EverySectionFilled());
    Click("ok");
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(ReadBytes(currentProfile_), original);

    // A cancelled file dialog changes nothing.
    dialog_ = Open();
    // An empty chosen path acts as a cancelled file dialog, so the loaded data stays as it was.
    chosenPath_.clear();
    Click("loadProfile");
    QCOMPARE(dialog_->Data(), EverySectionFilled());
}

void FilterSetupDialogTest::rejectedProfileIsReportedAndLeavesTheDialogCleared() {
    FilterProfileData stored;
    stored.rangeLists[kSourceMust] = {"10.0.0.1 - 10.0.0.1"};
    // The current profile holds a range. After the failed load the dialog is empty, not back at
    // this stored range.
    EmitFilterProfile(stored, currentProfile_.toStdString(), false);
    chosenPath_ = sandbox_.Path() + "/junk.LFFP";
    QFile junk(chosenPath_);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is no profile, only some text that is long enough to be read");
    junk.close();
    // German is chosen so that the refusal text is checked in that language.
    settings_.interfaceLanguage = UiLanguage::German;
    test::BoxRecorder boxes;
    dialog_ = Open();
    Click("loadProfile");
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QVERIFY2(boxes.Boxes()[0].text.startsWith("Die gewählte Datei"),
             qPrintable(boxes.Boxes()[0].text));
    QCOMPARE(dialog_->Data(), FilterProfileData{});
    QCOMPARE(Find<QTreeWidget>("list1")->topLevelItemCount(), 0);
}

void FilterSetupDialogTest::clearAllFieldsEmptiesBoxesAndLists() {
    EmitFilterProfile(EverySectionFilled(), currentProfile_.toStdString(), false);
    settings_.resolverText = "localhost";
    settings_.rangeFromText = "10.0.0.1";
    settings_.rangeToText = "10.0.0.2";
    // extensionEntry2 is an entry box the address mode does not show. Apply after clearing still
    // writes it back empty.
    settings_.extensionEntry2 = "exe";
    dialog_ = Open();
    Click("clearAllFields");
    QCOMPARE(dialog_->Data(), FilterProfileData{});
    for (const char* box : {"resolver", "rangeFrom", "rangeTo"}) {
        QVERIFY2(Find<QLineEdit>(box)->text().isEmpty(), box);
    }
    QVERIFY(Find<QRadioButton>("category1")->text().startsWith("&1. (0) "));
    QCOMPARE(Find<QTreeWidget>("list1")->topLevelItemCount(), 0);
    Click("apply");  // the hidden entry boxes were cleared too
    QCOMPARE(settings_.extensionEntry2, std::string());
}

void FilterSetupDialogTest::applyKeepsTheBoxesInTheSettings() {
    settings_.packetStringEntry1 = ".GET";
    test::BoxRecorder boxes;
    dialog_ = Open();
    Find<QLineEdit>("resolver")->setText("some.host");
    Find<IpAddressEdit>("rangeFrom")->setText("192.168.0.1");
    // An unfinished address is kept as typed rather than refused.
    Find<IpAddressEdit>("rangeTo")->setText("192.168.0.");
    QTest::mouseClick(Find<QRadioButton>("category2"), Qt::LeftButton);
    Click("apply");
    QCOMPARE(settings_.resolverText, std::string("some.host"));
    QCOMPARE(settings_.rangeFromText, std::string("192.168.0.1"));
    QCOMPARE(settings_.rangeToText, std::string("192.168.0."));
    QCOMPARE(settings_.selectedCategory, (std::array<uint8_t, 5>{0, 1, 0, 0, 0}));
    QCOMPARE(settings_.packetStringEntry1, std::string(".GET"));  // hidden, kept as it was

    // The next opening starts from them.
    dialog_ = Open();
    QVERIFY(Find<QRadioButton>("category2")->isChecked());
    QCOMPARE(Find<QStackedWidget>("lists")->currentWidget(), Find<QTreeWidget>("list2"));
    QCOMPARE(Find<IpAddressEdit>("rangeTo")->text(), QString("192.168.0."));
    QVERIFY(!Find<IpAddressEdit>("rangeTo")->toolTip().isEmpty());  // says it is no address
    QVERIFY(Find<IpAddressEdit>("rangeFrom")->toolTip().isEmpty());
}

// Look-ups that wait until the test lets them answer, as a slow name server does.
class SlowNameServer {
public:
    NameLookUps LookUps() {
        return {[this](const std::string& host) -> std::optional<uint32_t> {
                    Wait();
                    if (host == "gateway.test") {
                        return 0x0A010203;
                    }
                    return host == "nameless.test" ? std::optional<uint32_t>(0x0A010204)
                                                   : std::nullopt;
                },
                [this](uint32_t address) -> std::optional<std::string> {
                    Wait();
                    return address == 0x0A010203 ? std::optional<std::string>("gateway.test")
                                                 : std::nullopt;
                }};
    }
    // The gate stays open once Answer is called, so later look-ups on this server return at once.
    void Answer() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    void Wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers both an Answer that comes before the wait and wakeups that arrive
        // without one.
        opened_.wait(lock, [this] { return open_; });
    }
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

void FilterSetupDialogTest::resolverLooksUpOnAWorker() {
    struct Case {
        const char* button;
        const char* host;
        const char* resolverAfter;
        const char* rangeAfter;  // From and To afterwards
        const char* boxTitle;    // nullptr: no box
        const char* boxText;
    };
    // An empty title row expects a box with an empty title. reverseResolve on nameless.test first
    // shows the address and then reports the failed reverse look-up.
    const Case cases[] = {
        {"resolve", "gateway.test", "10.1.2.3", "", nullptr, nullptr},
        {"reverseResolve", "gateway.test", "gateway.test", "", nullptr, nullptr},
        {"copyToFilters", "gateway.test", "10.1.2.3", "10.1.2.3", nullptr, nullptr},
        {"resolve", "no-such.test", "no-such.test", "", "", "Unable to resolve host name"},
        {"copyToFilters", "no-such.test", "no-such.test", "", "", "Unable to resolve host name"},
        {"reverseResolve", "nameless.test", "10.1.2.4", "", "Error",
         "Unable to reverse resolve address."},
    };
    // The expected box texts are the same in both languages.
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        for (const Case& c : cases) {
            test::BoxRecorder boxes;
            settings_.interfaceLanguage = language;
            settings_.rangeFromText.clear();
            settings_.rangeToText.clear();
            dialog_ = Open();
            // The server is created after Open and is destroyed only after QTRY_VERIFY has seen
            // the look-up end.
            SlowNameServer server;
            dialog_->SetNameLookUps(server.LookUps());
            Find<QLineEdit>("resolver")->setText(c.host);
            Click(c.button);
            // The dialog stays alive while the name server thinks; its look-up buttons wait.
            QVERIFY(dialog_->LookUpRunning());
            for (const char* button : {"resolve", "reverseResolve", "copyToFilters"}) {
                QVERIFY2(!Find<QPushButton>(button)->isEnabled(), button);
            }
            // While the worker is blocked, the dialog still handles events: Clear All stays
            // enabled and the resolver text is unchanged.
            QTest::qWait(50);
            QVERIFY(Find<QPushButton>("clearAllFields")->isEnabled());
            QCOMPARE(Find<QLineEdit>("resolver")->text(), QString(c.host));
            // Answer releases the blocked look-up. QTRY_VERIFY keeps the event loop running until
            // the result has come back to the dialog or the default timeout runs out.
            server.Answer();
            QTRY_VERIFY(!dialog_->LookUpRunning());
            for (const char* button : {"resolve", "reverseResolve", "copyToFilters"}) {
                QVERIFY2(Find<QPushButton>(button)->isEnabled(), button);
            }
            QCOMPARE(Find<QLineEdit>("resolver")->text(), QString(c.resolverAfter));
            QCOMPARE(Find<IpAddressEdit>("rangeFrom")->text(), QString(c.rangeAfter));
            QCOMPARE(Find<IpAddressEdit>("rangeTo")->text(), QString(c.rangeAfter));
            if (c.boxTitle == nullptr) {
                QVERIFY(boxes.Boxes().empty());
                continue;
            }
            QCOMPARE(boxes.Boxes().size(), size_t{1});
            QCOMPARE(boxes.Boxes()[0].title, QString(c.boxTitle));
            QCOMPARE(boxes.Boxes()[0].text, QString(c.boxText));
        }
    }
}

void FilterSetupDialogTest::resolverUsesTheSystemResolver() {
    test::BoxRecorder boxes;
    dialog_ = Open();
    auto* resolver = Find<QLineEdit>("resolver");
    resolver->setText("localhost");
    Click("resolve");
    QTRY_VERIFY(!dialog_->LookUpRunning());
    QCOMPARE(resolver->text(), QString("127.0.0.1"));
    Click("reverseResolve");
    QTRY_VERIFY(!dialog_->LookUpRunning());
    QVERIFY2(!resolver->text().isEmpty() && resolver->text() != "127.0.0.1",
             qPrintable(resolver->text()));
    QVERIFY(boxes.Boxes().empty());
}

// The language column is cast to UiLanguage; these rows use 0 for English and 1 for German.
void FilterSetupDialogTest::textsFollowTheLanguageAndFit_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("secondCategory");
    QTest::addColumn<QString>("apply");
    QTest::newRow("English") << 0 << "Lanternfield Web Server Filter Setup"
                             << "&2. (0) Source IP must NOT be in range"
                             << "Apply";
    QTest::newRow("German") << 1 << "Lanternfield Web Server Filtereinstellung"
                            << "&2. (0) Quell-IP darf NICHT sein"
                            << "Übernehmen";
}

void FilterSetupDialogTest::textsFollowTheLanguageAndFit() {
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, secondCategory);
    QFETCH(QString, apply);
    settings_.interfaceLanguage = static_cast<UiLanguage>(language);
    dialog_ = Open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    QCOMPARE(dialog_->windowTitle(), title);
    QCOMPARE(Find<QRadioButton>("category2")->text(), secondCategory);
    QCOMPARE(Find<QPushButton>("apply")->text(), apply);
    // The list header is the same in both languages.
    QCOMPARE(Find<QTreeWidget>("list1")->headerItem()->text(0), QString("IP address"));
    // Only the address mode's two categories are shown.
    QVERIFY(Find<QRadioButton>("category1")->isVisible());
    QVERIFY(!Find<QRadioButton>("category3")->isVisible());
    QVERIFY(!Find<QRadioButton>("category5")->isVisible());
    // Nothing is cut short at the default font.
    for (auto* button : dialog_->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
    }
    for (auto* label : dialog_->findChildren<QLabel*>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
    auto* from = Find<IpAddressEdit>("rangeFrom");
    // The widest possible address must fit in the From box.
    from->setText("255.255.255.255");
    QVERIFY(from->width() >= from->fontMetrics().horizontalAdvance(from->text()));
}

// OK, Apply and Cancel in that order, last in the Tab chain; Enter means OK wherever the focus is,
// and Apply stays enabled after an Apply.
void FilterSetupDialogTest::buttonRowOrderDefaultAndTabChain() {
    dialog_ = Open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    // The resolver box has the focus when the dialog first appears.
    QCOMPARE(QApplication::focusWidget(), Find<QWidget>("resolver"));
    QStringList chain;
    // Walks the focus chain from the dialog until it comes back to the dialog, recording only push
    // buttons in Tab order.
    for (QWidget* widget = dialog_->nextInFocusChain(); widget != dialog_.get();
         widget = widget->nextInFocusChain()) {
        if (qobject_cast<QPushButton*>(widget) != nullptr) {
            chain << widget->objectName();
        }
    }
    QCOMPARE(chain, QStringList({"resolve", "reverseResolve", "copyToFilters", "clearAllFields",
                                 "loadProfile", "saveProfile", "addRange", "removeSelected", "ok",
                                 "apply", "cancel"}));
    auto* ok = Find<QPushButton>("ok");
    auto* apply = Find<QPushButton>("apply");
    auto* cancel = Find<QPushButton>("cancel");
    QVERIFY(ok->x() < apply->x() && apply->x() < cancel->x());
    // Only OK is auto-default, so Enter triggers OK whatever button has the focus.
    QVERIFY(ok->isDefault());
    for (QPushButton* button : dialog_->findChildren<QPushButton*>()) {
        QVERIFY2(button->autoDefault() == (button == ok), qPrintable(button->objectName()));
    }
    QVERIFY(apply->isEnabled());
    Click("apply");
    // Apply neither disables itself nor closes the dialog.
    QVERIFY(apply->isEnabled());
    QVERIFY(dialog_->isVisible());
}

void FilterSetupDialogTest::boxesAreDarkGreenUnlessThemeColoursAreAsked() {
    for (uint8_t theme : {0, 1}) {
        // A value of 0 gives the dark green boxes; 1 uses the theme's own colour.
        settings_.useWindowsColors = theme;
        dialog_ = Open();
        for (const char* name : {"resolver", "rangeFrom", "rangeTo"}) {
            const QColor base = Find<QLineEdit>(name)->palette().color(QPalette::Base);
            QVERIFY2((base == kDarkGreen) == (theme == 0), name);
        }
    }
}

void FilterSetupDialogTest::addressEntryAcceptsFourOctetsOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("address");
    QTest::addColumn<uint>("value");
    // Acceptable lets the text stand, Intermediate lets typing go on, and Invalid refuses the
    // keystroke.
    QTest::addColumn<int>("state");  // what typing it gives
    QTest::newRow("four octets") << "192.168.0.1" << true << 0xC0A80001u
                                 << int(QValidator::Acceptable);
    QTest::newRow("top") << "255.255.255.255" << true << 0xFFFFFFFFu << int(QValidator::Acceptable);
    QTest::newRow("empty is 0.0.0.0") << "" << true << 0u << int(QValidator::Acceptable);
    QTest::newRow("blanks around")
        << " 10.0.0.1 " << true << 0x0A000001u << int(QValidator::Acceptable);
    // Unfinished addresses are Intermediate, so a user can type them one character at a time, yet
    // they are not read as an address.
    QTest::newRow("three octets") << "10.0.0" << false << 0u << int(QValidator::Intermediate);
    QTest::newRow("trailing dot") << "10.0.0." << false << 0u << int(QValidator::Intermediate);
    QTest::newRow("octet above 255") << "10.0.0.256" << false << 0u << int(QValidator::Invalid);
    QTest::newRow("five octets") << "1.2.3.4.5" << false << 0u << int(QValidator::Invalid);
    QTest::newRow("letters") << "10.0.0.a" << false << 0u << int(QValidator::Invalid);
    QTest::newRow("four digits") << "1000.0.0.1" << false << 0u << int(QValidator::Invalid);
    QTest::newRow("not Arabic digits") << "١.2.3.4" << false << 0u << int(QValidator::Invalid);
}

void FilterSetupDialogTest::addressEntryAcceptsFourOctetsOnly() {
    QFETCH(QString, text);
    QFETCH(bool, address);
    QFETCH(uint, value);
    QFETCH(int, state);
    // Each row is checked twice: AddressOfEntry reads the text, and the validator judges the same
    // text as if it were typed.
    std::optional<uint32_t> read = AddressOfEntry(text);
    QCOMPARE(read.has_value(), address);
    if (address) {
        QCOMPARE(*read, uint32_t{value});
    }
    AddressValidator validator;
    // validate needs a cursor position it may change; its value is not checked.
    int position = 0;
    QCOMPARE(int(validator.validate(text, position)), state);
}

// scripts/screenshots.sh runs this under Xvfb with LF_SCREENSHOT_DIR set; the PNGs are looked at.
void FilterSetupDialogTest::screenshots() {
    // Skipped unless a folder for the images is given.
    const QString folder = qEnvironmentVariable("LF_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        QSKIP("LF_SCREENSHOT_DIR is not set");
    }
    // The application palette is saved first and restored at the end, because ApplyDialogColours
    // changes it for every later test.
    const QPalette themePalette = qApp->palette();
    ApplyDialogColours(*qApp, false);
    FilterProfileData shown;
    shown.rangeLists[kSourceMust] = {"192.168.0.1 - 192.168.0.255", "10.0.0.1 - 10.0.0.9"};
    shown.rangeLists[kSourceMustNot] = {"192.168.0.7 - 192.168.0.7"};
    EmitFilterProfile(shown, currentProfile_.toStdString(), true);
    for (auto [language, name] :
         {std::pair{UiLanguage::English, "english"}, std::pair{UiLanguage::German, "german"}}) {
        settings_.interfaceLanguage = language;
        settings_.resolverText = "localhost";
        settings_.rangeFromText = "192.168.0.1";
        settings_.rangeToText = "192.168.0.255";
        dialog_ = Open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        // A short wait after the window is exposed so it has settled before it is grabbed.
        QTest::qWait(200);
        QVERIFY(dialog_->grab().save(
            QDir(folder).filePath(QString("06-filter-setup-%1.png").arg(name))));
    }
    qApp->setPalette(themePalette);
}

QTEST_MAIN(FilterSetupDialogTest)
#include "filter_setup_dialog_test.moc"
