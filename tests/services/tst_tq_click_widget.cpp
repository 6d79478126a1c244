#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include "services/tq_click_widget.h"

// The click counter on a clock the test sets, so gaps of seconds take none.
class ClockedClickWidget : public tq_clickwidget
{
public:
    qint64 now = 1700000000;

protected:
    qint64 currentSecond() const override { return now; }
};

class tst_TQClickWidget : public QObject
{
    Q_OBJECT

private slots:
    void burst_data();
    void burst();
};

void tst_TQClickWidget::burst_data()
{
    // One release per entry: its second (from the first click) and button
    // (L left, R right, M middle); starts lists the releases, counted from
    // 1, after which start() was emitted.
    QTest::addColumn<QList<int>>("seconds");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QList<int>>("starts");

    QTest::newRow("four clicks are not enough") << QList<int> {0, 0, 0, 0} << "LLLL" << QList<int> {};
    QTest::newRow("five clicks in one second") << QList<int> {0, 0, 0, 0, 0} << "LLLLL" << QList<int> {5};
    QTest::newRow("gaps of five seconds still count") << QList<int> {0, 5, 10, 15, 20} << "LLLLL" << QList<int> {5};
    QTest::newRow("a sixth click begins a new count")
        << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << "LLLLLLLLLL" << QList<int> {5, 10};
    QTest::newRow("six seconds before the fifth click make it the first")
        << QList<int> {0, 1, 2, 3, 9, 9, 9, 9, 10} << "LLLLLLLLL" << QList<int> {9};
    QTest::newRow("right and middle clicks neither count nor reset")
        << QList<int> {0, 1, 1, 2, 2, 3, 4} << "LRLMLLL" << QList<int> {7};
    // Were the right click's time kept, the last left click would be within
    // five seconds of it and complete the burst.
    QTest::newRow("a right click does not extend the burst")
        << QList<int> {0, 1, 2, 3, 8, 9} << "LLLLRL" << QList<int> {};
}

void tst_TQClickWidget::burst()
{
    QFETCH(QList<int>, seconds);
    QFETCH(QString, buttons);
    QFETCH(QList<int>, starts);
    QCOMPARE(seconds.size(), buttons.size());

    ClockedClickWidget widget;
    QSignalSpy spy(&widget, &tq_clickwidget::start);
    QVERIFY2(spy.isValid(), "start() must be a signal");

    const qint64 first = widget.now;
    QList<int> emittedAfter;
    for (int i = 0; i < seconds.size(); ++i) {
        widget.now = first + seconds.at(i);
        const QChar b = buttons.at(i);
        const Qt::MouseButton button = b == QLatin1Char('L') ? Qt::LeftButton
            : b == QLatin1Char('R')                          ? Qt::RightButton
                                                             : Qt::MiddleButton;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), QPointF(105, 105), button,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &release);
        if (spy.count() > emittedAfter.size())
            emittedAfter << i + 1;
        QVERIFY2(spy.count() == emittedAfter.size(), "at most one start() per click");
    }
    QCOMPARE(emittedAfter, starts);
}

QTEST_MAIN(tst_TQClickWidget)
#include "tst_tq_click_widget.moc"
