// The wrapping check box: fewer lines the wider it is, every line of its words toggles it, and
// keyboard and screen readers meet it as a plain check box with its whole text.

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/common/wrapping_check_box.h"

using namespace lf::ui;

namespace {

const QString kWords = QStringLiteral(
    "&Use the theme's colours (requires restart of the program for all the changes to take "
    "effect.)");

}  // namespace

class WrappingCheckBoxTest : public QObject {
    Q_OBJECT
private slots:
    void wrapsToItsWidth();
    void togglesFromEveryLineAndTheKeyboard();
};

void WrappingCheckBoxTest::wrapsToItsWidth() {
    WrappingCheckBox box(nullptr);
    box.setText(kWords);
    const int oneLineHeight = box.heightForWidth(10000);
    const QSize hint = box.sizeHint();
    // Never wider than one line asks, and narrower than that for a long text.
    QVERIFY(hint.width() < box.fontMetrics().horizontalAdvance(kWords));
    QCOMPARE(hint.height(), box.heightForWidth(hint.width()));
    QVERIFY(box.heightForWidth(hint.width()) > oneLineHeight);
    QVERIFY(box.heightForWidth(hint.width() / 2) > box.heightForWidth(hint.width()));
    // A short text stays on one line at its own width.
    box.setText(QStringLiteral("Short"));
    QCOMPARE(box.sizeHint().height(), box.heightForWidth(10000));
}

void WrappingCheckBoxTest::togglesFromEveryLineAndTheKeyboard() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new WrappingCheckBox(&window);
    box->setText(kWords);
    layout->addWidget(box);
    window.resize(box->sizeHint().width() + 40, 200);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(box->height() > box->heightForWidth(10000));  // more than one line

    const QPoint lastLine(box->width() / 3, box->height() - 3);
    QTest::mouseClick(box, Qt::LeftButton, {}, lastLine);
    QVERIFY(box->isChecked());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(!box->isChecked());
    // A mnemonic clicks after a short show of the press.
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(box->isChecked());

    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(read->role(), QAccessible::CheckBox);
    QCOMPARE(read->text(QAccessible::Name), QString(kWords).remove(QLatin1Char('&')));
}

QTEST_MAIN(WrappingCheckBoxTest)
#include "wrapping_check_box_test.moc"
