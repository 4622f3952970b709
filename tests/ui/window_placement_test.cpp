// Putting a window back at its stored frame rectangle: as stored where the window may be that
// small, grown towards the inside of the screen where it may not (the stored rectangle came from
// a language with narrower controls), and left alone for a fresh or an unreachable record.

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "ui/main_window/window_placement.h"

using namespace lf;
using namespace lf::ui;

namespace {

// The "x,y wxh" form lets a failed QCOMPARE print both rectangles, and comparing strings compares
// all four figures at once.
QString Describe(const QRect& rect) {
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString Describe(const WindowRect& rect) {
    return Describe(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

// WindowRect keeps right and bottom one past the frame, unlike QRect::right(). A frame at 50,60 of
// 400x300 is stored as {50, 60, 450, 360}.
WindowRect ToStored(const QRect& frame) {
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void storedFrameComesBackGrownOnlyTowardsTheScreen();
    void freshOrUnreachableRecordLeavesTheWindow();
};

void WindowPlacementTest::storedFrameComesBackGrownOnlyTowardsTheScreen() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMargins margins;
    {
        // A shown window reveals the frame margins the window manager adds, so the expected frames
        // can be derived from minimum client sizes.
        QWidget probe;
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        margins = probe.windowHandle()->frameMargins();
    }
    const QSize minimum(300, 200);
    const QSize wide(area.width() + 50, 200);
    // The smallest frame a 300x200 client can have. With 1-pixel side margins frameWidth is 302.
    const int frameWidth = minimum.width() + margins.left() + margins.right();
    const int frameHeight = minimum.height() + margins.top() + margins.bottom();
    const int wideFrameWidth = wide.width() + margins.left() + margins.right();
    struct Case {
        const char* description;
        QSize minimum;
        QRect stored;  // frames
        QRect expected;
    };
    // Stored at area.right() - 99 with width 100, a frame ends exactly at the screen's right edge.
    // Growing inwards keeps that edge, so x becomes area.right() - frameWidth + 1. The off-screen
    // case keeps its 50-pixel overhang and moves left by the growth only.
    const Case cases[] = {
        {"fits as stored", minimum, {50, 60, 400, 300}, {50, 60, 400, 300}},
        {"partly off the screen, as the user left it",
         minimum,
         {area.right() - 99, area.bottom() - 99, 400, 300},
         {area.right() - 99, area.bottom() - 99, 400, 300}},
        {"too small in the middle: grows right and down",
         minimum,
         {50, 60, 100, 80},
         {50, 60, frameWidth, frameHeight}},
        {"too small at the right and bottom edges: grows inwards",
         minimum,
         {area.right() - 99, area.bottom() - 79, 100, 80},
         {area.right() - frameWidth + 1, area.bottom() - frameHeight + 1, frameWidth, frameHeight}},
        {"too small and partly off the screen: moves back by its growth only",
         minimum,
         {area.right() - 49, 60, 100, 80},
         {area.right() - 49 - (frameWidth - 100), 60, frameWidth, frameHeight}},
        {"wider than the screen: from the screen's left edge",
         wide,
         {100, 60, 100, 80},
         {area.left(), 60, wideFrameWidth, frameHeight}},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setMinimumSize(c.minimum);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowPlacement placement;
        QVERIFY2(placement.MoveToStoredRect(window, ToStored(c.stored)), c.description);
        // The window manager applies the move later, so the frame is polled until it matches.
        QTRY_COMPARE(Describe(window.frameGeometry()), Describe(c.expected));
        // RestoredFrameRect computes the same rectangle without moving the window, and it must
        // agree with where the window went.
        QCOMPARE(Describe(placement.RestoredFrameRect(window, ToStored(c.stored))),
                 Describe(c.expected));
    }
}

void WindowPlacementTest::freshOrUnreachableRecordLeavesTheWindow() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(40, 50, 320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();
    WindowPlacement placement;
    // An all-default record, a zero-height record and a rectangle on no screen each make
    // MoveToStoredRect return false.
    QVERIFY(!placement.MoveToStoredRect(window, {}));
    QVERIFY(!placement.MoveToStoredRect(window, {100, 100, 500, 100}));  // top equals bottom
    QVERIFY(!placement.MoveToStoredRect(
        window, {area.right() + 1000, 0, area.right() + 1400, 300}));  // on no screen
    // The short wait gives a late move time to show before the geometry is compared.
    QTest::qWait(50);
    QCOMPARE(window.geometry(), before);
}

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
