#include <QtTest>

#include "services/tq_fit_rect.h"

class tst_TQFitRect : public QObject
{
    Q_OBJECT

private slots:
    void fitRect_data();
    void fitRect();
    void scaleTakesTheSmallerSide_data();
    void scaleTakesTheSmallerSide();
};

void tst_TQFitRect::fitRect_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QRect>("expected");

    // The single-precision scale 1000/1920 makes the width 999.99994, which
    // truncates to 999: the picture stays one pixel inside the box.
    QTest::newRow("1080p into 1000 square")
        << QSize(1920, 1080) << QRect(QPoint(0, 0), QPoint(999, 999)) << QRect(0, 218, 999, 562);
    // The overlay's 16:9 area: the height rounds up to 360.00003, so the
    // band above is 59 rows, not 60.
    QTest::newRow("overlay 16:9 into 640x480")
        << QSize(160000, 90000) << QRect(QPoint(0, 0), QPoint(639, 479)) << QRect(0, 59, 640, 360);
    QTest::newRow("tall picture centred across")
        << QSize(100, 200) << QRect(QPoint(0, 0), QPoint(399, 199)) << QRect(150, 0, 100, 200);
    QTest::newRow("box away from the origin")
        << QSize(1280, 800) << QRect(QPoint(160, 650), QPoint(709, 999)) << QRect(160, 653, 550, 343);
    QTest::newRow("same proportions fill the box")
        << QSize(16, 9) << QRect(QPoint(10, 20), QPoint(169, 109)) << QRect(10, 20, 160, 90);
    QTest::newRow("empty content") << QSize(0, 0) << QRect(QPoint(0, 0), QPoint(99, 99)) << QRect();
    QTest::newRow("empty box") << QSize(16, 9) << QRect() << QRect();
}

void tst_TQFitRect::fitRect()
{
    QFETCH(QSize, content);
    QFETCH(QRect, box);
    QFETCH(QRect, expected);
    QCOMPARE(::fitRect(content, box), expected);
}

void tst_TQFitRect::scaleTakesTheSmallerSide_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<float>("scale");
    QTest::newRow("width bounds") << QSize(200, 100) << QRect(0, 0, 100, 100) << 0.5f;
    QTest::newRow("height bounds") << QSize(100, 400) << QRect(0, 0, 100, 100) << 0.25f;
    QTest::newRow("both equal") << QSize(50, 50) << QRect(0, 0, 100, 100) << 2.0f;
    QTest::newRow("a third in single precision") << QSize(300, 300) << QRect(0, 0, 100, 200) << float(1.0 / 3.0);
}

void tst_TQFitRect::scaleTakesTheSmallerSide()
{
    QFETCH(QSize, content);
    QFETCH(QRect, box);
    QFETCH(float, scale);
    QCOMPARE(fitScale(content, box), scale);
}

QTEST_GUILESS_MAIN(tst_TQFitRect)
#include "tst_tq_fit_rect.moc"
