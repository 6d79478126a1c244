#include <chrono>
#include <cmath>
#include <limits>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "media/av_clock.h"

using tqav::AVClock;
using namespace std::chrono_literals;

namespace {

// A clock on a time line the test moves by hand: what it asserts is exact,
// however busy the machine is.
class ManualClock : public AVClock
{
public:
    void advance(std::chrono::milliseconds step) { time += step; }

protected:
    Clock::time_point now() const override { return time; }

private:
    Clock::time_point time {std::chrono::hours(1)};
};

} // namespace

class tst_AVClock : public QObject
{
    Q_OBJECT

private slots:
    void startsStandingAtZero();
    void runsAtItsSpeed_data();
    void runsAtItsSpeed();
    void neverRunsAheadOfTheWallClock();
    void pauseHoldsTheValue();
    void resetGoesBackToZero();
    void updateExternalClockOnlyForExternalType_data();
    void updateExternalClockOnlyForExternalType();
    void followsAnotherClock();
    void speedChangeKeepsTheValue();
    void nonPositiveSpeedIsIgnored_data();
    void nonPositiveSpeedIsIgnored();
};

void tst_AVClock::startsStandingAtZero()
{
    AVClock clock;
    QCOMPARE(clock.value(), 0.0);
    QVERIFY2(!clock.isActive(), "a clock that was never started is not active");
    QVERIFY(!clock.isPaused());
    QCOMPARE(clock.speed(), 1.0);
}

void tst_AVClock::runsAtItsSpeed_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
    QTest::newRow("quarter") << 0.25;
}

void tst_AVClock::runsAtItsSpeed()
{
    QFETCH(double, speed);
    ManualClock clock;
    QSignalSpy started(&clock, &AVClock::started);
    QVERIFY(started.isValid());
    clock.setSpeed(speed);
    clock.advance(500ms);
    QCOMPARE(clock.value(), 0.0); // not started: time passing does not count
    clock.start();
    QCOMPARE(started.count(), 1);
    QVERIFY(clock.isActive());
    QCOMPARE(clock.value(), 0.0);
    clock.advance(150ms);
    QCOMPARE(clock.value(), speed * 0.15);
    clock.advance(850ms);
    QCOMPARE(clock.value(), speed * 1.0);
}

void tst_AVClock::neverRunsAheadOfTheWallClock()
{
    // The real time source: the value moves on, and never past the time
    // that went by since the start. How far behind a busy machine lets the
    // reading fall is not the clock's doing, so that is not asserted.
    const double speed = 2.0;
    AVClock clock;
    clock.setSpeed(speed);
    QElapsedTimer timer;
    timer.start();
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(clock.value() > 0.05, 20000);
    const double value = clock.value();
    const qint64 after = timer.elapsed();
    QVERIFY2(value <= speed * (after + 1) / 1000.0,
             qPrintable(QStringLiteral("value %1 ran ahead of %2 ms").arg(value).arg(after)));
}

void tst_AVClock::pauseHoldsTheValue()
{
    ManualClock clock;
    QSignalSpy paused(&clock, &AVClock::paused);
    QVERIFY(paused.isValid());
    clock.start();
    clock.advance(100ms);
    clock.pause(true);
    QCOMPARE(paused.count(), 1);
    QCOMPARE(paused.at(0).at(0).toBool(), true);
    QVERIFY(clock.isPaused());
    QVERIFY2(clock.isActive(), "a paused clock that was started stays active");
    QCOMPARE(clock.value(), 0.1);
    clock.advance(60ms);
    QCOMPARE(clock.value(), 0.1);
    clock.pause(true);
    QCOMPARE(paused.count(), 1); // already paused: nothing to report
    clock.pause(false);
    QCOMPARE(paused.count(), 2);
    QCOMPARE(paused.at(1).at(0).toBool(), false);
    clock.advance(20ms);
    // On from where it stood: the paused 60 ms are not made up.
    QCOMPARE(clock.value(), 0.12);
}

void tst_AVClock::resetGoesBackToZero()
{
    AVClock clock;
    QSignalSpy resetted(&clock, &AVClock::resetted);
    QVERIFY(resetted.isValid());
    clock.setClockType(AVClock::ExternalClock);
    clock.updateExternalClock(5000);
    clock.start();
    clock.reset();
    QCOMPARE(resetted.count(), 1);
    QCOMPARE(clock.value(), 0.0);
    QVERIFY(!clock.isActive());
    QCOMPARE(clock.clockType(), AVClock::ExternalClock);
}

void tst_AVClock::updateExternalClockOnlyForExternalType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("expected");
    QTest::newRow("external") << int(AVClock::ExternalClock) << 12.345;
    QTest::newRow("audio") << int(AVClock::AudioClock) << 0.0;
    QTest::newRow("video") << int(AVClock::VideoClock) << 0.0;
}

void tst_AVClock::updateExternalClockOnlyForExternalType()
{
    QFETCH(int, type);
    QFETCH(double, expected);
    AVClock clock;
    clock.setClockType(AVClock::ClockType(type));
    clock.updateExternalClock(12345);
    QCOMPARE(clock.value(), expected);
}

void tst_AVClock::followsAnotherClock()
{
    AVClock source;
    source.setClockType(AVClock::ExternalClock);
    source.updateExternalClock(7000);
    AVClock clock;
    clock.setClockType(AVClock::ExternalClock);
    clock.setClockAuto(false);
    QVERIFY(!clock.isClockAuto());
    clock.updateExternalClock(source);
    QCOMPARE(clock.value(), 7.0);
    clock.updateExternalClock(clock); // itself: nothing changes, no deadlock
    QCOMPARE(clock.value(), 7.0);
}

void tst_AVClock::speedChangeKeepsTheValue()
{
    ManualClock clock;
    clock.setClockType(AVClock::ExternalClock);
    clock.start();
    clock.pause(true);
    clock.updateExternalClock(3000);
    clock.setSpeed(4.0);
    QCOMPARE(clock.value(), 3.0);
    QCOMPARE(clock.speed(), 4.0);
    clock.pause(false);
    clock.advance(100ms);
    QCOMPARE(clock.value(), 3.4);
    // While running: the time so far stays, only what follows runs slower.
    clock.setSpeed(0.5);
    QCOMPARE(clock.value(), 3.4);
    clock.advance(200ms);
    QCOMPARE(clock.value(), 3.5);
    // An external update while running sets the value, which runs on from there.
    clock.updateExternalClock(1000);
    QCOMPARE(clock.value(), 1.0);
    clock.advance(400ms);
    QCOMPARE(clock.value(), 1.2);
}

void tst_AVClock::nonPositiveSpeedIsIgnored_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -2.0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
}

void tst_AVClock::nonPositiveSpeedIsIgnored()
{
    // A rate of 0 would freeze every thread waiting on the clock for good.
    QFETCH(double, speed);
    AVClock clock;
    clock.setSpeed(2.0);
    clock.setSpeed(speed);
    QCOMPARE(clock.speed(), 2.0);
}

QTEST_GUILESS_MAIN(tst_AVClock)
#include "tst_av_clock.moc"
