#include <QImage>
#include <QSet>
#include <QTimerEvent>
#include <QtTest>

#include "services/q_progress_indicator.h"

namespace {

// What the spinner paints on a transparent image, without a background.
QImage rendered(QProgressIndicator &spinner)
{
    QImage image(spinner.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// One step of the animation, as the running timer delivers it.
void step(QProgressIndicator &spinner, int steps = 1)
{
    for (int i = 0; i < steps; ++i) {
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(&spinner, &tick);
    }
}

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Counts the timers that fire on an object.
class TimerWatch : public QObject
{
public:
    QSet<int> ids;
    int events = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            ids.insert(static_cast<QTimerEvent *>(event)->timerId());
            ++events;
        }
        return false;
    }
};

} // namespace

class tst_QProgressIndicator : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void capsuleGeometry_data();
    void capsuleGeometry();
    void drawing_data();
    void drawing();
    void drawsNothingWhileStoppedAndHidden();
    void restartKeepsOneTimer();
    void delayChanges();
    void negativeDelayLeavesItStopped();
};

void tst_QProgressIndicator::construction()
{
    QProgressIndicator spinner;
    QCOMPARE(spinner.size(), QSize(50, 50));
    QCOMPARE(spinner.minimumSize(), QSize(50, 50));
    QCOMPARE(spinner.maximumSize(), QSize(50, 50));
    QCOMPARE(spinner.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(spinner.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(spinner.focusPolicy(), Qt::NoFocus);
    QCOMPARE(spinner.sizeHint(), QSize(20, 20));
    QCOMPARE(spinner.heightForWidth(37), 37);
    QVERIFY2(!spinner.isAnimated(), "a new spinner stands still");
    QCOMPARE(spinner.animationDelay(), 40);
    QVERIFY(!spinner.isDisplayedWhenStopped());
    QCOMPARE(spinner.color(), QColor(194, 196, 214));
    QCOMPARE(spinner.color().alpha(), 255);
    // The style sheet and designers reach them by name.
    QCOMPARE(spinner.property("delay").toInt(), 40);
    QCOMPARE(spinner.property("displayedWhenStopped").toBool(), false);
    QCOMPARE(spinner.property("color").value<QColor>(), QColor(194, 196, 214));
    QVERIFY(spinner.setProperty("color", QColor(Qt::red)));
    QCOMPARE(spinner.color(), QColor(Qt::red));
}

void tst_QProgressIndicator::capsuleGeometry_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("outerRadius");
    QTest::addColumn<int>("innerRadius");
    QTest::addColumn<QRect>("capsule");
    QTest::addColumn<int>("cornerRadius");

    QTest::newRow("fixed size 50") << 50 << 24 << 14 << QRect(-1, -24, 3, 10) << 1;
    QTest::newRow("side 100") << 100 << 49 << 29 << QRect(-3, -49, 7, 20) << 3;
    QTest::newRow("side 21") << 21 << 10 << 6 << QRect(0, -10, 1, 4) << 0;
    // 9.5 and 5.7 truncate, they do not round.
    QTest::newRow("side 20") << 20 << 9 << 5 << QRect(0, -9, 1, 4) << 0;
    // -0.5 truncates toward zero, not down to -1.
    QTest::newRow("side 0") << 0 << 0 << 0 << QRect(0, 0, 0, 0) << 0;
}

void tst_QProgressIndicator::capsuleGeometry()
{
    QFETCH(int, side);
    QFETCH(int, outerRadius);
    QFETCH(int, innerRadius);
    QFETCH(QRect, capsule);
    QFETCH(int, cornerRadius);

    const QProgressIndicator::CapsuleGeometry geometry = QProgressIndicator::capsuleGeometry(side);
    QCOMPARE(geometry.outerRadius, outerRadius);
    QCOMPARE(geometry.innerRadius, innerRadius);
    QCOMPARE(geometry.capsule, capsule);
    QCOMPARE(geometry.cornerRadius, cornerRadius);
}

void tst_QProgressIndicator::drawing_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("topAlpha");
    QTest::addColumn<int>("rightAlpha");
    QTest::addColumn<int>("bottomAlpha");
    QTest::addColumn<int>("leftAlpha");

    // Capsule i stands at angle - 30 i degrees with alpha 1 - i / 12.
    QTest::newRow("running at angle 0") << true << 0 << 255 << 64 << 128 << 191;
    QTest::newRow("running after three steps") << true << 3 << 191 << 255 << 64 << 128;
    QTest::newRow("twelve steps make a full turn") << true << 12 << 255 << 64 << 128 << 191;
    // Stopped but displayed: frozen at the last angle.
    QTest::newRow("stopped after three steps") << false << 3 << 191 << 255 << 64 << 128;
}

void tst_QProgressIndicator::drawing()
{
    QFETCH(bool, running);
    QFETCH(int, steps);
    QFETCH(int, topAlpha);
    QFETCH(int, rightAlpha);
    QFETCH(int, bottomAlpha);
    QFETCH(int, leftAlpha);

    QProgressIndicator spinner;
    spinner.startAnimation();
    step(spinner, steps);
    if (!running) {
        spinner.setDisplayedWhenStopped(true);
        spinner.stopAnimation();
    }
    const QImage image = rendered(spinner);

    // Points in the middle of the capsules straight up, right, down and left
    // of the centre (24, 24), 19 pixels out.
    const struct {
        const char *where;
        QPoint pixel;
        int alpha;
    } probes[] = {
        {"top", {24, 5}, topAlpha},
        {"right", {43, 24}, rightAlpha},
        {"bottom", {24, 43}, bottomAlpha},
        {"left", {5, 24}, leftAlpha},
    };
    for (const auto &probe : probes) {
        const QColor pixel = image.pixelColor(probe.pixel);
        QVERIFY2(qAbs(pixel.alpha() - probe.alpha) <= 3,
                 qPrintable(QStringLiteral("%1 capsule alpha %2, expected %3")
                                .arg(QLatin1String(probe.where))
                                .arg(pixel.alpha())
                                .arg(probe.alpha)));
        QVERIFY2(qAbs(pixel.red() - 194) <= 3 && qAbs(pixel.green() - 196) <= 3 && qAbs(pixel.blue() - 214) <= 3,
                 qPrintable(QStringLiteral("%1 capsule colour %2").arg(QLatin1String(probe.where), pixel.name())));
    }
    // Between the capsules and in the hub nothing is drawn.
    QCOMPARE(qAlpha(image.pixel(24, 24)), 0);
    QCOMPARE(qAlpha(image.pixel(24, 12 + 5)), 0);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void tst_QProgressIndicator::drawsNothingWhileStoppedAndHidden()
{
    QProgressIndicator spinner;
    QVERIFY2(isBlank(rendered(spinner)), "a new spinner is invisible");
    spinner.startAnimation();
    QVERIFY2(!isBlank(rendered(spinner)), "a running spinner draws its capsules");
    spinner.stopAnimation();
    QVERIFY2(isBlank(rendered(spinner)), "a stopped spinner is invisible unless told otherwise");
    spinner.setDisplayedWhenStopped(true);
    QVERIFY2(!isBlank(rendered(spinner)), "a stopped spinner shown when stopped draws its capsules");
}

void tst_QProgressIndicator::restartKeepsOneTimer()
{
    QProgressIndicator spinner;
    TimerWatch watch;
    spinner.installEventFilter(&watch);
    spinner.setAnimationDelay(1);
    spinner.startAnimation();
    step(spinner, 3);
    spinner.startAnimation();
    QVERIFY(spinner.isAnimated());
    // The second start put the brightest capsule back on top.
    QCOMPARE(qAlpha(rendered(spinner).pixel(24, 5)), 255);

    watch.ids.clear();
    watch.events = 0;
    QTRY_VERIFY2(watch.events >= 5, "the running timer keeps firing");
    QCOMPARE(watch.ids.size(), 1);

    spinner.stopAnimation();
    QVERIFY(!spinner.isAnimated());
    spinner.stopAnimation(); // stopping a stopped spinner is harmless
    QVERIFY(!spinner.isAnimated());
}

void tst_QProgressIndicator::delayChanges()
{
    QProgressIndicator spinner;
    spinner.setAnimationDelay(1);
    QVERIFY2(!spinner.isAnimated(), "setting the delay does not start a stopped spinner");
    QCOMPARE(spinner.animationDelay(), 1);

    TimerWatch watch;
    spinner.installEventFilter(&watch);
    spinner.startAnimation();
    QTRY_VERIFY2(watch.events >= 3, "the stored delay drives the timer once started");

    // While running, a new delay replaces the timer.
    spinner.setAnimationDelay(2);
    QVERIFY(spinner.isAnimated());
    QCOMPARE(spinner.animationDelay(), 2);
    watch.ids.clear();
    watch.events = 0;
    QTRY_VERIFY2(watch.events >= 3, "the replaced timer keeps the spinner turning");
    QCOMPARE(watch.ids.size(), 1);
    spinner.stopAnimation();
    QVERIFY(!spinner.isAnimated());
}

void tst_QProgressIndicator::negativeDelayLeavesItStopped()
{
    // No timer can run on a negative interval: the spinner must not claim
    // to be animated, nor later try to kill a timer it never had.
    QProgressIndicator spinner;
    spinner.setAnimationDelay(-1);
    QTest::ignoreMessage(QtWarningMsg, "QObject::startTimer: Timers cannot have negative intervals");
    spinner.startAnimation();
    QVERIFY2(!spinner.isAnimated(), "no timer runs, so the spinner is stopped");
    spinner.stopAnimation();
    QVERIFY(!spinner.isAnimated());
}

QTEST_MAIN(tst_QProgressIndicator)
#include "tst_q_progress_indicator.moc"
