#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include "shell/tq_frame_less.h"

Q_DECLARE_METATYPE(Qt::CursorShape)

namespace {

// A window that notes which mouse events reach its own handlers.
class Window : public QWidget
{
public:
    QList<QEvent::Type> handled;

protected:
    void mousePressEvent(QMouseEvent *event) override { handled << event->type(); }
    void mouseReleaseEvent(QMouseEvent *event) override { handled << event->type(); }
    void mouseMoveEvent(QMouseEvent *event) override { handled << event->type(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { handled << event->type(); }
    void keyPressEvent(QKeyEvent *event) override { handled << event->type(); }
};

// The 1200 x 800 window at (100, 100), minimum 400 x 300, made frameless
// before it is shown as the program does.
class Fixture
{
public:
    Fixture()
        : frameLess(&window)
    {
        window.setMinimumSize(400, 300);
        window.setGeometry(start);
        window.show();
    }

    // Mouse events as the window system delivers them: the position in
    // window coordinates of the moment, and the screen position.
    void mouse(QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint local = global - window.geometry().topLeft();
        QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
    QPoint global(const QPoint &windowPos) const { return window.geometry().topLeft() + windowPos; }
    void press(const QPoint &windowPos)
    {
        mouse(QEvent::MouseButtonPress, global(windowPos), Qt::LeftButton, Qt::LeftButton);
    }
    void moveTo(const QPoint &globalPos, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, globalPos, Qt::NoButton, buttons);
    }
    void release(const QPoint &globalPos)
    {
        mouse(QEvent::MouseButtonRelease, globalPos, Qt::LeftButton, Qt::NoButton);
    }
    void hover(const QPoint &windowPos)
    {
        QHoverEvent event(QEvent::HoverMove, windowPos, windowPos);
        QCoreApplication::sendEvent(&window, &event);
    }
    // Unset, a top-level window shows the arrow.
    bool hasOwnCursor() const { return window.cursor().shape() == Qt::ArrowCursor; }

    const QRect start {100, 100, 1200, 800};
    Window window;
    TQFrameLess frameLess;
};

} // namespace

class tst_TQFrameLess : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void rubberBandGoesWithTheFilter();
    void hitTest_data();
    void hitTest();
    void resize_data();
    void resize();
    void titleDrag_data();
    void titleDrag();
    void hoverCursor_data();
    void hoverCursor();
    void maximisedOrFullScreen_data();
    void maximisedOrFullScreen();
    void leavingWhileResizingKeepsCursor();
    void doubleClickOnHeader_data();
    void doubleClickOnHeader();
    void mouseEventsAreConsumed();
};

void tst_TQFrameLess::construction()
{
    QWidget window;
    window.setWindowFlags(window.windowFlags() | Qt::WindowStaysOnTopHint);
    TQFrameLess frameLess(&window);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY2(window.windowFlags() & Qt::WindowStaysOnTopHint, "the window's other flags stay");
    QVERIFY(window.testAttribute(Qt::WA_Hover));
    QVERIFY(window.testAttribute(Qt::WA_MouseTracking));
    QCOMPARE(frameLess.borderWidth(), 5);
}

void tst_TQFrameLess::rubberBandGoesWithTheFilter()
{
    // The band has no parent; left behind, it would stay among the
    // application's windows until the process ends.
    QWidget window;
    const int before = QApplication::topLevelWidgets().size();
    {
        TQFrameLess frameLess(&window);
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
    }
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
}

void tst_TQFrameLess::hitTest_data()
{
    QTest::addColumn<QPoint>("pos"); // in the 1200 x 800 frame
    QTest::addColumn<int>("edge");

    QTest::newRow("(2, 100) left band") << QPoint(2, 100) << int(TQ_EDGE_LEFT);
    QTest::newRow("(5, 5) left before top") << QPoint(5, 5) << int(TQ_EDGE_LEFT);
    QTest::newRow("(5, 3) top") << QPoint(5, 3) << int(TQ_EDGE_TOP);
    QTest::newRow("(4, 4) top-left corner") << QPoint(4, 4) << int(TQ_EDGE_TOP_LEFT);
    QTest::newRow("(0, 0) top-left corner") << QPoint(0, 0) << int(TQ_EDGE_TOP_LEFT);
    QTest::newRow("(5, 795) left before bottom") << QPoint(5, 795) << int(TQ_EDGE_LEFT);
    QTest::newRow("(4, 796) bottom-left corner") << QPoint(4, 796) << int(TQ_EDGE_BOTTOM_LEFT);
    QTest::newRow("(600, 5) top band is six deep") << QPoint(600, 5) << int(TQ_EDGE_TOP);
    QTest::newRow("(600, 6) interior") << QPoint(600, 6) << int(TQ_EDGE_NONE);
    QTest::newRow("(6, 400) interior") << QPoint(6, 400) << int(TQ_EDGE_NONE);
    QTest::newRow("(1195, 400) right band is five wide") << QPoint(1195, 400) << int(TQ_EDGE_RIGHT);
    QTest::newRow("(1194, 400) interior") << QPoint(1194, 400) << int(TQ_EDGE_NONE);
    QTest::newRow("(1199, 5) right before top") << QPoint(1199, 5) << int(TQ_EDGE_RIGHT);
    QTest::newRow("(1196, 4) top-right corner") << QPoint(1196, 4) << int(TQ_EDGE_TOP_RIGHT);
    QTest::newRow("(1195, 4) top before top-right") << QPoint(1195, 4) << int(TQ_EDGE_TOP);
    QTest::newRow("(600, 795) bottom band is five deep") << QPoint(600, 795) << int(TQ_EDGE_BOTTOM);
    QTest::newRow("(600, 794) interior") << QPoint(600, 794) << int(TQ_EDGE_NONE);
    QTest::newRow("(1195, 799) bottom before bottom-right") << QPoint(1195, 799) << int(TQ_EDGE_BOTTOM);
    QTest::newRow("(1196, 796) bottom-right corner") << QPoint(1196, 796) << int(TQ_EDGE_BOTTOM_RIGHT);
    QTest::newRow("(1199, 799) bottom-right corner") << QPoint(1199, 799) << int(TQ_EDGE_BOTTOM_RIGHT);
    QTest::newRow("(600, 400) interior") << QPoint(600, 400) << int(TQ_EDGE_NONE);
}

void tst_TQFrameLess::hitTest()
{
    QFETCH(QPoint, pos);
    QFETCH(int, edge);

    QWidget window;
    TQFrameLess frameLess(&window);
    // A frame away from the screen's origin: the point is taken relative
    // to the frame's corner.
    const QRect frame(300, 200, 1200, 800);
    QCOMPARE(int(frameLess.hitTest(frame.topLeft() + pos, frame)), edge);
}

void tst_TQFrameLess::resize_data()
{
    QTest::addColumn<QPoint>("pressAt"); // window coordinates
    QTest::addColumn<QPoint>("moveBy"); // from the press, on the screen
    QTest::addColumn<QRect>("expected"); // window geometry after the move

    // The window spans (100, 100) to (1299, 899) inclusive; the moved side
    // goes to the pointer, wherever in the band the press was.
    QTest::newRow("left edge 50 right: narrower, right edge fixed")
        << QPoint(2, 100) << QPoint(50, 7) << QRect(QPoint(152, 100), QPoint(1299, 899));
    QTest::newRow("left edge stops at minimum width + 1")
        << QPoint(2, 100) << QPoint(1000, 0) << QRect(QPoint(899, 100), QPoint(1299, 899));
    QTest::newRow("right edge 100 out") << QPoint(1197, 400) << QPoint(100, -20)
                                        << QRect(QPoint(100, 100), QPoint(1397, 899));
    QTest::newRow("right edge stops at minimum width + 1")
        << QPoint(1197, 400) << QPoint(-1000, 0) << QRect(QPoint(100, 100), QPoint(500, 899));
    QTest::newRow("top edge 30 up") << QPoint(600, 2) << QPoint(5, -30) << QRect(QPoint(100, 72), QPoint(1299, 899));
    QTest::newRow("top edge stops at minimum height + 1")
        << QPoint(600, 2) << QPoint(0, 700) << QRect(QPoint(100, 599), QPoint(1299, 899));
    QTest::newRow("bottom edge 40 up") << QPoint(600, 797) << QPoint(0, -40)
                                       << QRect(QPoint(100, 100), QPoint(1299, 857));
    QTest::newRow("bottom edge stops at minimum height + 1")
        << QPoint(600, 797) << QPoint(0, -700) << QRect(QPoint(100, 100), QPoint(1299, 400));
    QTest::newRow("top-left corner") << QPoint(1, 1) << QPoint(-10, -20) << QRect(QPoint(91, 81), QPoint(1299, 899));
    QTest::newRow("top-right corner") << QPoint(1198, 1) << QPoint(10, 20)
                                      << QRect(QPoint(100, 121), QPoint(1308, 899));
    QTest::newRow("bottom-left corner past both minimums")
        << QPoint(1, 798) << QPoint(1000, -700) << QRect(QPoint(899, 100), QPoint(1299, 400));
    QTest::newRow("bottom-right corner") << QPoint(1198, 798) << QPoint(-30, -40)
                                         << QRect(QPoint(100, 100), QPoint(1268, 858));
    QTest::newRow("interior press resizes nothing")
        << QPoint(600, 400) << QPoint(50, 50) << QRect(QPoint(100, 100), QPoint(1299, 899));
}

void tst_TQFrameLess::resize()
{
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, moveBy);
    QFETCH(QRect, expected);

    Fixture f;
    QCOMPARE(f.window.geometry(), f.start);
    const QPoint from = f.global(pressAt);
    f.press(pressAt);
    // The side follows the pointer wherever it went before: only the last
    // position counts.
    f.moveTo(from + moveBy / 2);
    f.moveTo(from + moveBy);
    QCOMPARE(f.window.geometry(), expected);

    // After the release the pointer only hovers.
    f.release(from + moveBy);
    f.moveTo(from + moveBy + QPoint(37, 41), Qt::NoButton);
    QCOMPARE(f.window.geometry(), expected);
}

void tst_TQFrameLess::titleDrag_data()
{
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<bool>("drags");

    QTest::newRow("(600, 15) title band") << QPoint(600, 15) << true;
    QTest::newRow("(27, 6) first pixel of the band") << QPoint(27, 6) << true;
    QTest::newRow("(1173, 25) last pixel of the band") << QPoint(1173, 25) << true;
    QTest::newRow("(15, 15) within 27 pixels of the left") << QPoint(15, 15) << false;
    QTest::newRow("(1180, 15) within 27 pixels of the right") << QPoint(1180, 15) << false;
    QTest::newRow("(26, 15) just left of the band") << QPoint(26, 15) << false;
    QTest::newRow("(600, 26) just below the band") << QPoint(600, 26) << false;
    QTest::newRow("(600, 300) interior") << QPoint(600, 300) << false;
}

void tst_TQFrameLess::titleDrag()
{
    QFETCH(QPoint, pressAt);
    QFETCH(bool, drags);

    Fixture f;
    const QPoint from = f.global(pressAt);
    f.press(pressAt);
    f.moveTo(from + QPoint(30, 40));
    f.moveTo(from + QPoint(-20, 45));
    const QRect expected = drags ? f.start.translated(-20, 45) : f.start;
    QCOMPARE(f.window.geometry(), expected);

    f.release(from + QPoint(-20, 45));
    f.moveTo(from + QPoint(100, 100), Qt::NoButton);
    QCOMPARE(f.window.geometry(), expected);
}

void tst_TQFrameLess::hoverCursor_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<Qt::CursorShape>("shape");

    QTest::newRow("bottom band") << QPoint(600, 797) << Qt::SizeVerCursor;
    QTest::newRow("top band") << QPoint(600, 1) << Qt::SizeVerCursor;
    QTest::newRow("left band") << QPoint(2, 400) << Qt::SizeHorCursor;
    QTest::newRow("right band") << QPoint(1197, 400) << Qt::SizeHorCursor;
    QTest::newRow("top-left corner") << QPoint(1, 1) << Qt::SizeFDiagCursor;
    QTest::newRow("bottom-right corner") << QPoint(1198, 798) << Qt::SizeFDiagCursor;
    QTest::newRow("top-right corner") << QPoint(1198, 1) << Qt::SizeBDiagCursor;
    QTest::newRow("bottom-left corner") << QPoint(1, 798) << Qt::SizeBDiagCursor;
}

void tst_TQFrameLess::hoverCursor()
{
    QFETCH(QPoint, pos);
    QFETCH(Qt::CursorShape, shape);

    Fixture f;
    f.hover(pos);
    QVERIFY2(!f.hasOwnCursor(), "an edge sets a resize cursor");
    QCOMPARE(f.window.cursor().shape(), shape);
    f.hover(QPoint(600, 400));
    QVERIFY2(f.hasOwnCursor(), "the interior gives the window its own cursor back");

    // Moves with no button held hover as well.
    f.moveTo(f.global(pos), Qt::NoButton);
    QCOMPARE(f.window.cursor().shape(), shape);
    f.moveTo(f.global(QPoint(600, 400)), Qt::NoButton);
    QVERIFY(f.hasOwnCursor());
}

void tst_TQFrameLess::maximisedOrFullScreen_data()
{
    QTest::addColumn<bool>("fullScreen");

    QTest::newRow("maximised") << false;
    QTest::newRow("full screen") << true;
}

void tst_TQFrameLess::maximisedOrFullScreen()
{
    QFETCH(bool, fullScreen);

    Fixture f;
    const QPoint title = f.global(QPoint(600, 15));
    f.press(QPoint(600, 15));
    f.moveTo(title + QPoint(10, 10));
    QCOMPARE(f.window.geometry(), f.start.translated(10, 10));
    f.hover(QPoint(600, 797)); // no cursor while the button is held
    QVERIFY(f.hasOwnCursor());
    f.release(title + QPoint(10, 10));
    f.hover(QPoint(600, 797));
    QCOMPARE(f.window.cursor().shape(), Qt::SizeVerCursor);

    // A drag under way stops once the window is maximised.
    if (!fullScreen)
        f.press(QPoint(600, 15));
    f.window.setWindowState(fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized);
    QVERIFY(fullScreen ? f.window.isFullScreen() : f.window.isMaximized());
    const QRect stateGeometry = f.window.geometry();
    if (!fullScreen) {
        f.moveTo(f.global(QPoint(650, 60)));
        QCOMPARE(f.window.geometry(), stateGeometry);
        f.release(f.global(QPoint(650, 60)));
    }

    // The resize cursor set before goes, and no edge sets one.
    f.hover(QPoint(300, 300));
    QVERIFY2(f.hasOwnCursor(), "no resize cursor on a maximised or full-screen window");
    f.hover(QPoint(1, 1));
    QVERIFY2(f.hasOwnCursor(), "no resize cursor on a maximised or full-screen window");

    // Neither an edge press nor a title press moves or resizes it.
    for (const QPoint &at : {QPoint(2, 100), QPoint(1, 1), QPoint(300, 15)}) {
        const QPoint from = f.global(at);
        f.press(at);
        f.moveTo(from + QPoint(40, 40));
        f.release(from + QPoint(40, 40));
        QCOMPARE(f.window.geometry(), stateGeometry);
    }
}

void tst_TQFrameLess::leavingWhileResizingKeepsCursor()
{
    Fixture f;
    f.hover(QPoint(1197, 400));
    QCOMPARE(f.window.cursor().shape(), Qt::SizeHorCursor);

    f.press(QPoint(1197, 400));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&f.window, &leave);
    QVERIFY2(!f.hasOwnCursor(), "the resize cursor stays while the button is held");
    QCOMPARE(f.window.cursor().shape(), Qt::SizeHorCursor);

    f.release(f.global(QPoint(1197, 400)));
    QCoreApplication::sendEvent(&f.window, &leave);
    QVERIFY2(f.hasOwnCursor(), "leaving with no button held gives the cursor back");
}

void tst_TQFrameLess::doubleClickOnHeader_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("emitted");

    QTest::newRow("left in the title band") << QPoint(600, 15) << int(Qt::LeftButton) << true;
    QTest::newRow("right in the title band") << QPoint(600, 15) << int(Qt::RightButton) << false;
    QTest::newRow("left near the window buttons") << QPoint(1180, 15) << int(Qt::LeftButton) << false;
    QTest::newRow("left in the interior") << QPoint(600, 300) << int(Qt::LeftButton) << false;
}

void tst_TQFrameLess::doubleClickOnHeader()
{
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QFETCH(bool, emitted);

    Fixture f;
    QSignalSpy spy(&f.frameLess, &TQFrameLess::dblClickOnHeader);
    QVERIFY2(spy.isValid(), "dblClickOnHeader() must be a signal");
    const Qt::MouseButton b = Qt::MouseButton(button);
    f.mouse(QEvent::MouseButtonDblClick, f.global(at), b, b);
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    QVERIFY2(!f.window.isMaximized(), "a double click does not maximise the window");
    QCOMPARE(f.window.geometry(), f.start);
}

void tst_TQFrameLess::mouseEventsAreConsumed()
{
    Fixture f;
    f.press(QPoint(600, 400));
    f.moveTo(f.global(QPoint(610, 400)));
    f.release(f.global(QPoint(610, 400)));
    f.mouse(QEvent::MouseButtonPress, f.global(QPoint(600, 400)), Qt::RightButton, Qt::RightButton);
    f.mouse(QEvent::MouseButtonRelease, f.global(QPoint(600, 400)), Qt::RightButton, Qt::NoButton);
    f.mouse(QEvent::MouseButtonDblClick, f.global(QPoint(600, 400)), Qt::LeftButton, Qt::LeftButton);
    QVERIFY2(f.window.handled.isEmpty(), "the filter takes every mouse event of the window itself");

    // Other events still reach the window.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&f.window, &key);
    QCOMPARE(f.window.handled, QList<QEvent::Type> {QEvent::KeyPress});
}

QTEST_MAIN(tst_TQFrameLess)
#include "tst_tq_frame_less.moc"
