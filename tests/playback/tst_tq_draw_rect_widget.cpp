#include <QSignalSpy>
#include <QtTest>

#include "playback/tq_draw_rect_widget.h"

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A drag as the user makes it: press, a move that gets painted, release.
void drag(QWidget *widget, const QPoint &from, const QPoint &to, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, button);
    sendMouse(widget, QEvent::MouseMove, to, button);
    widget->repaint();
    sendMouse(widget, QEvent::MouseButtonRelease, to, button);
}

} // namespace

class tst_TQDrawRectWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dragReportsFractions_data();
    void dragReportsFractions();
    void smallRectangleReportsNothing_data();
    void smallRectangleReportsNothing();
    void clickWithoutDragClears();
    void selectionOffEveryReleaseClears_data();
    void selectionOffEveryReleaseClears();
    void bandPressStartsAtAreaEdge();
    void magnifierOnlyForLargeDrag();
    void selectionIsForgottenAfterReport();

private:
    QWidget *video = nullptr;
    TQDrawRectWidget *overlay = nullptr;
    QSignalSpy *selected = nullptr;
    QSignalSpy *cleared = nullptr;
};

void tst_TQDrawRectWidget::init()
{
    // Laid over the video as in the window; exactly 16:9, so the video area
    // is the whole overlay.
    video = new QWidget;
    video->resize(640, 360);
    overlay = new TQDrawRectWidget(video);
    overlay->setGeometry(video->rect());
    video->show();
    QVERIFY(QTest::qWaitForWindowExposed(video));
    QCoreApplication::processEvents();
    overlay->setSelectionEnabled(true);
    selected = new QSignalSpy(overlay, &TQDrawRectWidget::ROISelected);
    cleared = new QSignalSpy(overlay, &TQDrawRectWidget::ROICleared);
}

void tst_TQDrawRectWidget::cleanup()
{
    delete selected;
    delete cleared;
    delete video;
}

void tst_TQDrawRectWidget::dragReportsFractions_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRectF>("fractions");
    QTest::newRow("inside") << QPoint(64, 36) << QPoint(383, 215) << QRectF(0.1, 0.1, 0.5, 0.5);
    QTest::newRow("dragged up and left") << QPoint(383, 215) << QPoint(64, 36) << QRectF(0.1, 0.1, 0.5, 0.5);
    QTest::newRow("whole area") << QPoint(0, 0) << QPoint(639, 359) << QRectF(0, 0, 1, 1);
    QTest::newRow("beyond the area stops at its edge")
        << QPoint(320, 180) << QPoint(900, 700) << QRectF(0.5, 0.5, 0.5, 0.5);
    QTest::newRow("beyond the top-left corner") << QPoint(319, 179) << QPoint(-50, -80) << QRectF(0, 0, 0.5, 0.5);
}

void tst_TQDrawRectWidget::dragReportsFractions()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRectF, fractions);
    drag(overlay, from, to);
    QCOMPARE(cleared->count(), 0);
    QCOMPARE(selected->count(), 1);
    const QList<QVariant> args = selected->takeFirst();
    QCOMPARE(args.at(0).toFloat(), float(fractions.x()));
    QCOMPARE(args.at(1).toFloat(), float(fractions.y()));
    QCOMPARE(args.at(2).toFloat(), float(fractions.width()));
    QCOMPARE(args.at(3).toFloat(), float(fractions.height()));
}

void tst_TQDrawRectWidget::smallRectangleReportsNothing_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::newRow("4 x 40") << QPoint(103, 139);
    QTest::newRow("40 x 4") << QPoint(139, 103);
    QTest::newRow("4 x 40 dragged back") << QPoint(97, 61);
}

void tst_TQDrawRectWidget::smallRectangleReportsNothing()
{
    QFETCH(QPoint, to);
    drag(overlay, QPoint(100, 100), to);
    QCOMPARE(selected->count(), 0);
    QCOMPARE(cleared->count(), 0);
}

void tst_TQDrawRectWidget::clickWithoutDragClears()
{
    sendMouse(overlay, QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton);
    sendMouse(overlay, QEvent::MouseButtonRelease, QPoint(200, 200), Qt::LeftButton);
    QCOMPARE(selected->count(), 0);
    QCOMPARE(cleared->count(), 1);
}

void tst_TQDrawRectWidget::selectionOffEveryReleaseClears_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left drag") << int(Qt::LeftButton);
    QTest::newRow("right drag") << int(Qt::RightButton);
    QTest::newRow("middle drag") << int(Qt::MiddleButton);
}

void tst_TQDrawRectWidget::selectionOffEveryReleaseClears()
{
    QFETCH(int, button);
    overlay->setSelectionEnabled(false);
    drag(overlay, QPoint(10, 10), QPoint(300, 300), Qt::MouseButton(button));
    QCOMPARE(selected->count(), 0);
    QCOMPARE(cleared->count(), 1);
}

void tst_TQDrawRectWidget::bandPressStartsAtAreaEdge()
{
    // Twice as wide as 16:9: the picture is the middle half, 320 to 959.
    video->resize(1280, 360);
    overlay->setGeometry(video->rect());
    QCOMPARE(overlay->clampToVideoArea(QPoint(100, 100)), QPoint(320, 100));
    QCOMPARE(overlay->clampToVideoArea(QPoint(1200, 400)), QPoint(959, 359));
    QCOMPARE(overlay->clampToVideoArea(QPoint(500, 50)), QPoint(500, 50));

    drag(overlay, QPoint(100, 0), QPoint(479, 179));
    QCOMPARE(selected->count(), 1);
    const QList<QVariant> args = selected->takeFirst();
    QCOMPARE(args.at(0).toFloat(), 0.0f);
    QCOMPARE(args.at(1).toFloat(), 0.0f);
    QCOMPARE(args.at(2).toFloat(), 0.25f);
    QCOMPARE(args.at(3).toFloat(), 0.5f);
}

void tst_TQDrawRectWidget::magnifierOnlyForLargeDrag()
{
    sendMouse(overlay, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    sendMouse(overlay, QEvent::MouseMove, QPoint(104, 200), Qt::LeftButton);
    QVERIFY2(!overlay->testAttribute(Qt::WA_SetCursor), "5 pixels wide is not yet a rectangle");
    sendMouse(overlay, QEvent::MouseMove, QPoint(105, 200), Qt::LeftButton);
    QVERIFY(overlay->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(overlay->cursor().shape(), Qt::BitmapCursor);
    QVERIFY2(!overlay->cursor().pixmap().isNull(), "the magnifier picture is in the resources");
    sendMouse(overlay, QEvent::MouseButtonRelease, QPoint(105, 200), Qt::LeftButton);
    QVERIFY2(!overlay->testAttribute(Qt::WA_SetCursor), "the release gives the cursor back");
}

void tst_TQDrawRectWidget::selectionIsForgottenAfterReport()
{
    drag(overlay, QPoint(64, 36), QPoint(383, 215));
    QCOMPARE(selected->count(), 1);
    // A click afterwards is a clear, not the old rectangle again.
    sendMouse(overlay, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    sendMouse(overlay, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton);
    QCOMPARE(selected->count(), 1);
    QCOMPARE(cleared->count(), 1);
}

QTEST_MAIN(tst_TQDrawRectWidget)
#include "tst_tq_draw_rect_widget.moc"
