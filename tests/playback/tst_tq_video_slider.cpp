#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

#include "playback/tq_slider.h"
#include "playback/tq_video_slider.h"

class tst_TQVideoSlider : public QObject
{
    Q_OBJECT

private slots:
    void builtWithNamesAndZeroTimes();
    void positionTexts_data();
    void positionTexts();
    void disableResets();
    void enableKeepsTexts();
};

void tst_TQVideoSlider::builtWithNamesAndZeroTimes()
{
    TQVideoSlider bar;
    QCOMPARE(bar.slider->objectName(), QStringLiteral("videoSlider"));
    QCOMPARE(bar.currentLabel->objectName(), QStringLiteral("timeLabel"));
    QCOMPARE(bar.totalLabel->objectName(), QStringLiteral("timeLabelTotal"));
    QCOMPARE(bar.slider->minimum(), 0);
    QCOMPARE(bar.slider->maximum(), 1000);
    QVERIFY(bar.slider->hasTracking());

    // Left to right: current, "/", total, slider.
    QStringList texts;
    for (int i = 0; i < bar.boxLayout->count(); ++i) {
        QWidget *widget = bar.boxLayout->itemAt(i)->widget();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->objectName() + QLatin1Char('=') + label->text();
        else if (widget)
            texts << widget->objectName();
    }
    QCOMPARE(texts, (QStringList {"timeLabel=00:00", "timeLabel=/", "timeLabelTotal=00:00", "videoSlider"}));
    QCOMPARE(bar.currentLabel->width(), 50);
    QCOMPARE(bar.currentLabel->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
}

void tst_TQVideoSlider::positionTexts_data()
{
    QTest::addColumn<qlonglong>("position");
    QTest::addColumn<qlonglong>("duration");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("total");
    QTest::newRow("start") << 0LL << 60000LL << "00:00"
                           << "01:00";
    QTest::newRow("seconds") << 5999LL << 59999LL << "00:05"
                             << "00:59";
    QTest::newRow("minutes") << 65000LL << 180000LL << "01:05"
                             << "03:00";
    QTest::newRow("hours") << 3723000LL << 7200000LL << "01:02:03"
                           << "02:00:00";
    QTest::newRow("negative position") << -500LL << 60000LL << "00:00"
                                       << "01:00";
}

void tst_TQVideoSlider::positionTexts()
{
    QFETCH(qlonglong, position);
    QFETCH(qlonglong, duration);
    QFETCH(QString, current);
    QFETCH(QString, total);
    TQVideoSlider bar;
    bar.slider->setMaximum(100000);
    bar.slider->setValue(1234);
    bar.onPositionChanged(position, duration);
    QCOMPARE(bar.currentLabel->text(), current);
    QCOMPARE(bar.totalLabel->text(), total);
    QVERIFY2(bar.slider->value() == 1234, "the player moves the slider, not the bar");
}

void tst_TQVideoSlider::disableResets()
{
    TQVideoSlider bar;
    bar.slider->setValue(700);
    bar.onPositionChanged(65000, 180000);
    bar.enableSlider(false);
    QVERIFY(!bar.slider->isEnabled());
    QCOMPARE(bar.slider->value(), 0);
    QCOMPARE(bar.currentLabel->text(), QStringLiteral("00:00"));
    QCOMPARE(bar.totalLabel->text(), QStringLiteral("00:00"));
}

void tst_TQVideoSlider::enableKeepsTexts()
{
    TQVideoSlider bar;
    bar.enableSlider(false);
    bar.onPositionChanged(65000, 180000);
    bar.slider->setValue(300);
    bar.enableSlider(true);
    QVERIFY(bar.slider->isEnabled());
    QCOMPARE(bar.slider->value(), 300);
    QCOMPARE(bar.currentLabel->text(), QStringLiteral("01:05"));
    QCOMPARE(bar.totalLabel->text(), QStringLiteral("03:00"));
}

QTEST_MAIN(tst_TQVideoSlider)
#include "tst_tq_video_slider.moc"
