// The main window's controls, their arrangement and their texts.

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/port_rule.h"
#include "platform/program_identity.h"
#include "ui/common/accessible_name.h"
#include "ui/common/elided_label.h"
#include "ui/common/named.h"
#include "ui/common/texts.h"
#include "ui/main_window/connection_view.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/start_stop_bitmaps.h"

namespace lf::ui {

void MainWindow::CreateControls() {
    // Each control is created as a child of the window, or of the restrictions group, and given an
    // object name through Named.
    list_ = Named(new ConnectionView(connections_, this), "connectionList");
    listLabel_ = Named(new QLabel(this), "listLabel");
    listLabel_->hide();
    start_ = Named(new QPushButton(this), "start");
    stop_ = Named(new QPushButton(this), "stop");
    for (QPushButton* button : {start_, stop_}) {
        button->setIconSize(kStartStopBitmapSize);
        // Both buttons take the bitmap's size plus a 12 by 10 pixel margin, and the fixed size
        // keeps them from stretching in the button row.
        button->setFixedSize(kStartStopBitmapSize + QSize(12, 10));
    }
    // Start is the default button, so Enter starts serving. Stop starts disabled, since nothing is
    // being served yet.
    start_->setDefault(true);
    stop_->setEnabled(false);
    clearFinished_ = Named(new QPushButton(this), "clearFinished");
    folderLabel_ = Named(new QLabel(this), "folderLabel");
    folder_ = Named(new QLineEdit(this), "folder");
    // The folder, server name and password fields are read-only and only show values; each changes
    // through its own button beside it.
    folder_->setReadOnly(true);
    chooseFolder_ = Named(new QPushButton(this), "chooseFolder");
    nameLabel_ = Named(new QLabel(this), "serverNameLabel");
    serverName_ = Named(new QLineEdit(this), "serverName");
    serverName_->setReadOnly(true);
    setName_ = Named(new QPushButton(this), "setName");
    interfaceLabel_ = Named(new QLabel(this), "interfaceLabel");
    refreshList_ = Named(new QPushButton(this), "refreshList");
    interface_ = Named(new QComboBox(this), "interface");
    interface_->setMinimumContentsLength(15);
    portSeparator_ = Named(new QLabel(this), "portSeparator");
    port_ = Named(new QLineEdit(this), "port");
    // The length limit and the validator both follow kPortDigits. The pattern "[0-9]{0,N}" accepts
    // only digits and also accepts an empty field, so an empty port can reach the published
    // controls.
    port_->setMaxLength(kPortDigits);
    port_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kPortDigits)), port_));
    // The field is wide enough for six zeros in its font plus 14 pixels of frame and margin.
    port_->setFixedWidth(port_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 14);
    preferences_ = Named(new QPushButton(this), "preferences");
    about_ = Named(new QPushButton(this), "about");
    help_ = Named(new QPushButton(this), "help");
    restrictions_ = Named(new QGroupBox(this), "accessRestrictions");
    // These are children of the group box, so they move and show with it, and its own layout holds
    // them.
    noFolderContents_ = Named(new QCheckBox(restrictions_), "noFolderContents");
    noPathHacking_ = Named(new QCheckBox(restrictions_), "noPathHacking");
    restrictByFiltering_ = Named(new QCheckBox(restrictions_), "restrictByFiltering");
    setFilters_ = Named(new QPushButton(restrictions_), "setFilters");
    passwordLabel_ = Named(new QLabel(restrictions_), "passwordLabel");
    password_ = Named(new QLineEdit(restrictions_), "password");
    password_->setReadOnly(true);
    password_->setEchoMode(QLineEdit::Password);
    setPassword_ = Named(new QPushButton(restrictions_), "setPassword");
    noReverseResolve_ = Named(new QCheckBox(this), "noReverseResolve");
    autoClearFinished_ = Named(new QCheckBox(this), "autoClearFinished");
    connectSound_ = Named(new QCheckBox(this), "connectSound");
    share_ = Named(new QPushButton(this), "share");
    shareUrl_ = Named(new QLabel(this), "shareUrl");
    shareUrl_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    receiving_ = Named(new ElidedLabel(this), "receiving");
    receiving_->hide();
    // With auto-default off, none of these buttons takes Enter when it has focus. The line after
    // this loop makes Start the one that does.
    for (QPushButton* button : {clearFinished_, chooseFolder_, setName_, refreshList_, preferences_,
                                about_, help_, setFilters_, setPassword_, share_}) {
        button->setAutoDefault(false);
    }
    start_->setAutoDefault(true);
}

// The list takes what room there is. Below it, the folder and server-name fields stretch to the
// right; the restrictions on the right move with the right edge; the buttons and the interface
// row keep their place at the left.
void MainWindow::BuildLayout() {
    // Each field row gives its stretch factor of 1 to the field, so the field widens and the
    // button keeps its size.
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(chooseFolder_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(serverName_, 1);
    nameRow->addWidget(setName_);
    auto* interfaceRow = new QHBoxLayout;
    interfaceRow->addWidget(refreshList_);
    interfaceRow->addWidget(interface_);
    interfaceRow->addWidget(portSeparator_);
    interfaceRow->addWidget(port_);
    // The trailing stretch keeps the interface row packed at the left instead of spreading its
    // controls.
    interfaceRow->addStretch(1);
    auto* shareRow = new QHBoxLayout;
    shareRow->addWidget(share_);
    shareRow->addWidget(shareUrl_, 1);
    // Arrange fills this grid and filterGrid_, so they are kept as members. Column 1 stays empty
    // as a gap of at least 16 pixels.
    commandGrid_ = new QGridLayout;
    commandGrid_->setColumnMinimumWidth(1, 16);  // Clear apart from the other commands
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(start_);
    buttonRow->addWidget(stop_);
    buttonRow->addLayout(commandGrid_);
    buttonRow->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(folderLabel_);
    left->addLayout(folderRow);
    left->addSpacing(4);
    left->addWidget(nameLabel_);
    left->addLayout(nameRow);
    left->addSpacing(4);
    left->addWidget(interfaceLabel_);
    left->addLayout(interfaceRow);
    left->addSpacing(8);
    left->addLayout(shareRow);
    left->addWidget(receiving_);
    left->addStretch(1);
    left->addLayout(buttonRow);

    filterGrid_ = new QGridLayout;
    // Column 0, the check box's, takes the spare width, which pushes "Set filters" to the right.
    filterGrid_->setColumnStretch(0, 1);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(password_, 1);
    passwordRow->addWidget(setPassword_);
    // Passing the group box makes this its layout, which Arrange later activates through
    // restrictions_->layout().
    auto* group = new QVBoxLayout(restrictions_);
    group->addWidget(noFolderContents_);
    group->addWidget(noPathHacking_);
    group->addLayout(filterGrid_);
    group->addSpacing(2);
    group->addWidget(passwordLabel_);
    group->addLayout(passwordRow);

    auto* right = new QVBoxLayout;
    right->addWidget(restrictions_);
    right->addWidget(noReverseResolve_);
    right->addWidget(autoClearFinished_);
    right->addWidget(connectSound_);
    right->addStretch(1);

    auto* lower = new QHBoxLayout;
    // The left column stretches and the right one keeps its size, so the restrictions follow the
    // right edge.
    lower->addLayout(left, 1);
    lower->addSpacing(12);
    lower->addLayout(right, 0);

    auto* window = new QVBoxLayout(this);
    window->addWidget(listLabel_);
    // The connection list has stretch 1 and takes any height the lower part does not need.
    window->addWidget(list_, 1);
    window->addLayout(lower);
    // The wide arrangement is the start. FitScreenWidth may change it before the window first
    // shows.
    Arrange(false);

    // Tab reads as the eye does: the list, down the left column to the buttons below it, then
    // the right column.
    QWidget* const tabOrder[] = {list_,
                                 folder_,
                                 chooseFolder_,
                                 serverName_,
                                 setName_,
                                 refreshList_,
                                 interface_,
                                 port_,
                                 share_,
                                 start_,
                                 stop_,
                                 clearFinished_,
                                 preferences_,
                                 about_,
                                 help_,
                                 noFolderContents_,
                                 noPathHacking_,
                                 restrictByFiltering_,
                                 setFilters_,
                                 password_,
                                 setPassword_,
                                 noReverseResolve_,
                                 autoClearFinished_,
                                 connectSound_};
    // Each setTabOrder call chains one control to the next, so the loop starts at the second entry
    // and links all 24 in the order listed.
    for (size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
}

// The commands beside Start and Stop in one row or two, and "Set filters" beside its check box
// or under it.
void MainWindow::Arrange(bool narrow) {
    // Every placed widget is taken out first, so a second call moves it instead of adding it
    // twice. On the first call they are not in the grids yet.
    for (QWidget* command : {clearFinished_, preferences_, about_, help_}) {
        commandGrid_->removeWidget(command);
    }
    filterGrid_->removeWidget(restrictByFiltering_);
    filterGrid_->removeWidget(setFilters_);
    commandGrid_->addWidget(clearFinished_, 0, 0);
    commandGrid_->addWidget(preferences_, 0, 2);
    // Wide keeps one row: Clear in column 0, Preferences in 2, About in 3 and Help in 4. Narrow
    // puts About and Help in row 1 under Clear and Preferences, in columns 0 and 2.
    commandGrid_->addWidget(about_, narrow ? 1 : 0, narrow ? 0 : 3);
    commandGrid_->addWidget(help_, narrow ? 1 : 0, narrow ? 2 : 4);
    // When narrow, the check box spans both columns of row 0, and "Set filters" drops to row 1,
    // column 1, still right-aligned.
    filterGrid_->addWidget(restrictByFiltering_, 0, 0, 1, narrow ? 2 : 1);
    filterGrid_->addWidget(setFilters_, narrow ? 1 : 0, 1, Qt::AlignRight);
    narrow_ = narrow;
    // Layouts keep their sizes until activated again: the group's first, as its size is part of
    // the window's.
    restrictions_->layout()->activate();
    layout()->activate();
}

void MainWindow::FitScreenWidth(int available) {
    // Room for a window manager's frame, which is not known before the window shows.
    constexpr int kFrameAllowance = 16;
    // The wide arrangement is measured first, whatever the current one is. With 1,024 pixels
    // available and a hint of 1,020, 1,020 is more than 1,008, so the narrow arrangement is taken.
    Arrange(false);
    if (sizeHint().width() > available - kFrameAllowance) {
        Arrange(true);
    }
}

void MainWindow::SetTexts() {
    const UiLanguage language = Language();
    // The title is the program's name and version text, both turned into QStrings from their UTF-8
    // bytes.
    setWindowTitle(
        QStringLiteral("%1 %2").arg(QString::fromUtf8(kProgramName.data(), kProgramName.size()),
                                    QString::fromUtf8(kVersionText.data(), kVersionText.size())));
    listLabel_->setText(Text(texts::kClientConnectionLog, language));
    // Start and Stop show only bitmaps, which follow the language. Their names therefore go into
    // the tooltip and the accessible name, so screen readers still announce them.
    start_->setIcon(StartBitmap(language));
    start_->setToolTip(Text(texts::kStart, language));
    start_->setAccessibleName(Text(texts::kStart, language));
    stop_->setIcon(StopBitmap(language));
    stop_->setToolTip(Text(texts::kStop, language));
    stop_->setAccessibleName(Text(texts::kStop, language));
    // Each button or check box is paired with its text and gets the text in the current language.
    // Adding a control means adding a pair here.
    const std::pair<QAbstractButton*, const Bilingual*> buttons[] = {
        {clearFinished_, &texts::kClearTheFinished},
        {chooseFolder_, &texts::kChooseFolder},
        {setName_, &texts::kSetName},
        {refreshList_, &texts::kRefreshList},
        {preferences_, &texts::kPreferences},
        {about_, &texts::kAbout},
        {help_, &texts::kHelp},
        {noFolderContents_, &texts::kNoFolderContents},
        {noPathHacking_, &texts::kNoPathHacking},
        {restrictByFiltering_, &texts::kRestrictByFiltering},
        {setFilters_, &texts::kSetFilters},
        {setPassword_, &texts::kSetPassword},
        {share_, &texts::kShare},
        {noReverseResolve_, &texts::kNoReverseResolve},
        {autoClearFinished_, &texts::kAutoClearFinished},
        {connectSound_, &texts::kConnectSound},
    };
    for (const auto& [button, text] : buttons) {
        button->setText(Text(*text, language));
    }
    const std::pair<QLabel*, const Bilingual*> labels[] = {
        {folderLabel_, &texts::kFolderLabel},       {nameLabel_, &texts::kServerNameLabel},
        {interfaceLabel_, &texts::kInterfaceLabel}, {portSeparator_, &texts::kPortSeparator},
        {passwordLabel_, &texts::kPasswordLabel},
    };
    for (const auto& [label, text] : labels) {
        label->setText(Text(*text, language));
    }
    restrictions_->setTitle(Text(texts::kAccessRestrictions, language));
    list_->SetLanguage(language);
    // Each of these fields takes its accessible name from the label above it through NameByLabel.
    const std::pair<QWidget*, QLabel*> labelled[] = {
        {folder_, folderLabel_},
        {serverName_, nameLabel_},
        {interface_, interfaceLabel_},
        {password_, passwordLabel_},
    };
    for (const auto& [control, label] : labelled) {
        NameByLabel(control, label);
    }
    // The port has no label of its own, since portSeparator_ only separates it from the interface,
    // so it gets a name directly. The list's name comes from the log's title, whose listLabel_ is
    // hidden.
    port_->setAccessibleName(Text(texts::kPortName, language));
    list_->setAccessibleName(NameFromLabel(Text(texts::kClientConnectionLog, language)));
}

}  // namespace lf::ui
