#include <QtTest>

#include "services/tq_chipset.h"

class tst_TQChipset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void match_data();
    void match();
    void machineAdaptersAreRead();
};

void tst_TQChipset::init()
{
    compatibleMode = false;
}

void tst_TQChipset::match_data()
{
    QTest::addColumn<QStringList>("adapters");
    QTest::addColumn<bool>("weak");

    QTest::newRow("G41") << QStringList {"Intel(R) G41 Express Chipset"} << true;
    QTest::newRow("G45 with a blank inside") << QStringList {"Intel(R) G 45/G43 Express Chipset"} << true;
    QTest::newRow("GS45 in lower case") << QStringList {"mobile intel gs45 express"} << true;
    QTest::newRow("GM45") << QStringList {"Mobile Intel(R) GM45 Express Chipset"} << true;
    QTest::newRow("GL40 after blanks are removed") << QStringList {"Intel G L 4 0"} << true;
    QTest::newRow("database name with the appended chipset")
        << QStringList {"Intel Corporation 4 Series Chipset Integrated Graphics Controller [G41]"} << true;
    QTest::newRow("second adapter matches")
        << QStringList {"NVIDIA Corporation GK107", "Intel Corporation Mobile 4 Series [GM45/GS45/GL40]"} << true;
    QTest::newRow("none of the names") << QStringList {"Intel(R) UHD Graphics 630", "Intel Q45/Q43"} << false;
    QTest::newRow("a tab does not count as a blank") << QStringList {"Intel G\t41"} << false;
    QTest::newRow("no adapters") << QStringList() << false;
}

void tst_TQChipset::match()
{
    QFETCH(QStringList, adapters);
    QFETCH(bool, weak);
    QCOMPARE(checkIntelG4x(adapters), weak);
    QCOMPARE(compatibleMode, weak);
}

void tst_TQChipset::machineAdaptersAreRead()
{
    // Whatever this machine has: the answer and the mode agree.
    const bool weak = checkIntelG4x();
    QCOMPARE(compatibleMode, weak);
}

QTEST_GUILESS_MAIN(tst_TQChipset)
#include "tst_tq_chipset.moc"
