#include <cmath>
#include <limits>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "media/av_clock.h"

using tqav::AVClock;

class tst_AVClock : public QObject
{
    Q_OBJECT

private slots:
    void startsStandingAtZero();
    void runsAtItsSpeed_data();
    void runsAtItsSpeed();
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
    AVClock clock;
    QSignalSpy started(&clock, &AVClock::started);
    QVERIFY(started.isValid());
    clock.setSpeed(speed);
    QElapsedTimer timer;
    timer.start();
    clock.start();
    QCOMPARE(started.count(), 1);
    QVERIFY(clock.isActive());
    QVERIFY(QTest::qWaitFor([&] { return timer.elapsed() >= 150; }, 5000));
    // The value read lies between what the wall clock allowed before and
    // after the read (a little slack for the moment between the two starts).
    const qint64 before = timer.elapsed();
    const double value = clock.value();
    const qint64 after = timer.elapsed();
    QVERIFY2(value <= speed * (after + 1) / 1000.0,
             qPrintable(QStringLiteral("value %1 ran ahead of %2 ms").arg(value).arg(after)));
    QVERIFY2(value >= speed * (before - 5) / 1000.0,
             qPrintable(QStringLiteral("value %1 fell behind %2 ms").arg(value).arg(before)));
}

void tst_AVClock::pauseHoldsTheValue()
{
    AVClock clock;
    QSignalSpy paused(&clock, &AVClock::paused);
    QVERIFY(paused.isValid());
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(clock.value() > 0.05, 5000);
    clock.pause(true);
    QCOMPARE(paused.count(), 1);
    QCOMPARE(paused.at(0).at(0).toBool(), true);
    QVERIFY(clock.isPaused());
    QVERIFY2(clock.isActive(), "a paused clock that was started stays active");
    const double held = clock.value();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(QTest::qWaitFor([&] { return timer.elapsed() >= 60; }, 5000));
    QCOMPARE(clock.value(), held);
    clock.pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(clock.value() > held + 0.02, 5000);
    QVERIFY2(clock.value() < held + 1.0, "the clock ran on from where it stood, not from the wall clock");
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
    AVClock clock;
    clock.setClockType(AVClock::ExternalClock);
    clock.start();
    clock.pause(true);
    clock.updateExternalClock(3000);
    clock.setSpeed(4.0);
    QCOMPARE(clock.value(), 3.0);
    QCOMPARE(clock.speed(), 4.0);
    QElapsedTimer timer;
    timer.start();
    clock.pause(false);
    QVERIFY(QTest::qWaitFor([&] { return timer.elapsed() >= 100; }, 5000));
    const double value = clock.value();
    QVERIFY2(value >= 3.0 + 4.0 * 0.095,
             qPrintable(QStringLiteral("four times the wall clock expected, got %1").arg(value)));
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
