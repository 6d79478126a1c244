#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include "playback/tq_released_slider.h"
#include "playback/tq_slider.h"

namespace {

// Mouse events with the held buttons set, as a real drag delivers them.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QRect handleRect(const QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->orientation() == Qt::Horizontal
        ? (slider->invertedAppearance() != (option.direction == Qt::RightToLeft))
        : (!slider->invertedAppearance());
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// A slider from 0 to 100, 300 pixels wide, on screen.
void showSlider(TQSlider *slider)
{
    slider->setRange(0, 100);
    slider->resize(300, 30);
    slider->show();
}

// Counts the wheel events that reach a widget.
class WheelCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class tst_TQSlider : public QObject
{
    Q_OBJECT

private slots:
    void madeHorizontalWithoutFocus();
    void clickBesideHandleJumps_data();
    void clickBesideHandleJumps();
    void handleDragReportsPressMoveRelease();
    void rightClickPagesAsQSlider();
    void wheelChangesNothing();
    void releaseReported_data();
    void releaseReported();
};

void tst_TQSlider::madeHorizontalWithoutFocus()
{
    TQSlider slider;
    QCOMPARE(slider.orientation(), Qt::Horizontal);
    QCOMPARE(slider.focusPolicy(), Qt::NoFocus);
}

void tst_TQSlider::clickBesideHandleJumps_data()
{
    QTest::addColumn<int>("fraction"); // percent of the width where the click lands
    QTest::addColumn<int>("start");
    QTest::newRow("right of the handle") << 75 << 0;
    QTest::newRow("left of the handle") << 10 << 800;
    QTest::newRow("far end") << 99 << 0;
}

void tst_TQSlider::clickBesideHandleJumps()
{
    QFETCH(int, fraction);
    QFETCH(int, start);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *slider = new TQSlider(&window);
    layout->addWidget(slider);
    slider->setRange(0, 1000);
    slider->setValue(start);
    window.resize(400, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSignalSpy pressed(slider, &QAbstractSlider::sliderPressed);
    QSignalSpy moved(slider, &QAbstractSlider::sliderMoved);
    QSignalSpy released(slider, &QAbstractSlider::sliderReleased);
    QSignalSpy changed(slider, &QAbstractSlider::valueChanged);
    const QPoint click(slider->width() * fraction / 100, slider->height() / 2);
    QVERIFY2(!handleRect(slider).contains(click), "the click must land beside the handle");

    sendMouse(slider, QEvent::MouseButtonPress, click, Qt::LeftButton);
    QVERIFY2(handleRect(slider).contains(click), "the handle is under the pointer at once, not a page further");
    QCOMPARE(slider->value(), slider->pixelPosToRangeValue(click.x() - handleRect(slider).width() / 2));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(changed.count(), 1);

    sendMouse(slider, QEvent::MouseButtonRelease, click, Qt::LeftButton);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(released.count(), 0);
    QVERIFY2(!slider->isSliderDown(), "a jump leaves the slider up");
}

void tst_TQSlider::handleDragReportsPressMoveRelease()
{
    TQSlider slider;
    showSlider(&slider);
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy pressed(&slider, &QAbstractSlider::sliderPressed);
    QSignalSpy moved(&slider, &QAbstractSlider::sliderMoved);
    QSignalSpy released(&slider, &QAbstractSlider::sliderReleased);

    const QPoint grab = handleRect(&slider).center();
    sendMouse(&slider, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    QCOMPARE(slider.value(), 0);
    sendMouse(&slider, QEvent::MouseMove, grab + QPoint(150, 0), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseButtonRelease, grab + QPoint(150, 0), Qt::LeftButton);

    QCOMPARE(pressed.count(), 1);
    QVERIFY(moved.count() >= 1);
    QCOMPARE(released.count(), 1);
    QVERIFY2(slider.value() > 40 && slider.value() < 60, qPrintable(QString::number(slider.value())));
}

void tst_TQSlider::rightClickPagesAsQSlider()
{
    // Only the left button jumps; others keep QSlider's own handling, which
    // never emits sliderPressed for a press beside the handle.
    TQSlider slider;
    showSlider(&slider);
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy pressed(&slider, &QAbstractSlider::sliderPressed);
    sendMouse(&slider, QEvent::MouseButtonPress, QPoint(250, 15), Qt::RightButton);
    sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(250, 15), Qt::RightButton);
    QCOMPARE(pressed.count(), 0);
    QVERIFY2(slider.value() < 50, "no jump to the clicked place");
}

void tst_TQSlider::wheelChangesNothing()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *slider = new TQReleasedSlider(&window);
    layout->addWidget(slider);
    slider->setRange(0, 6);
    slider->setValue(3);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WheelCounter parentWheels;
    window.installEventFilter(&parentWheels);
    QSignalSpy changed(slider, &QAbstractSlider::valueChanged);

    for (int delta : {120, -120, 480}) {
        const QPoint pos = slider->rect().center();
        QWheelEvent wheel(pos, slider->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    }
    QCOMPARE(slider->value(), 3);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(parentWheels.count, 0);
}

void tst_TQSlider::releaseReported_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("onHandle");
    QTest::addColumn<int>("mouseReleased");
    QTest::addColumn<int>("sliderReleased");
    QTest::newRow("left on the handle") << int(Qt::LeftButton) << true << 1 << 1;
    QTest::newRow("left beside the handle") << int(Qt::LeftButton) << false << 1 << 0;
    QTest::newRow("right beside the handle") << int(Qt::RightButton) << false << 0 << 0;
}

void tst_TQSlider::releaseReported()
{
    QFETCH(int, button);
    QFETCH(bool, onHandle);
    QFETCH(int, mouseReleased);
    QFETCH(int, sliderReleased);
    TQReleasedSlider slider;
    slider.setRange(0, 6);
    slider.setValue(3);
    slider.resize(200, 30);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy releasedSpy(&slider, &TQSlider::mouseReleased);
    QSignalSpy sliderReleasedSpy(&slider, &QAbstractSlider::sliderReleased);

    const QPoint at = onHandle ? handleRect(&slider).center() : QPoint(190, 15);
    sendMouse(&slider, QEvent::MouseButtonPress, at, Qt::MouseButton(button));
    sendMouse(&slider, QEvent::MouseButtonRelease, at, Qt::MouseButton(button));
    QCOMPARE(releasedSpy.count(), mouseReleased);
    QCOMPARE(sliderReleasedSpy.count(), sliderReleased);
}

QTEST_MAIN(tst_TQSlider)
#include "tst_tq_slider.moc"
