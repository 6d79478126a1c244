#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_display_adapters.h"
#include "support/fixture_files.h"

// A PCI device tree the way sysfs shows it (one folder per device with hex
// attribute files) and a cut-down PCI ID database, both made per test.

namespace {

const QByteArray kPciIds = "# comment line\n"
                           "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                           "\t67df  Ellesmere [Radeon RX 470/480/570/570X/580/580X/590]\n"
                           "\t\t1002 0b31  Radeon RX 580\n"
                           "8086  Intel Corporation\n"
                           "\t2a42  Mobile 4 Series Chipset Integrated Graphics Controller\n"
                           "\t\t17aa 2112  ThinkPad T400\n"
                           "\t2e32  4 Series Chipset Integrated Graphics Controller\n"
                           "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n"
                           "\t7190  440BX/ZX/DX - 82443BX/ZX/DX Host bridge\n"
                           "C 03  Display controller\n"
                           "\t00  VGA compatible controller\n";

} // namespace

class tst_TQDisplayAdapters : public QObject
{
    Q_OBJECT

private slots:
    void descriptions_data();
    void descriptions();
    void missingTreeGivesNoAdapters();
    void missingDatabaseGivesIds();
};

void tst_TQDisplayAdapters::descriptions_data()
{
    QTest::addColumn<QByteArrayList>("devices"); // slot|class|vendor|device
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("G41 desktop graphics carry the chipset name")
        << QByteArrayList {"0000:00:02.0|0x030000|0x8086|0x2e32"}
        << QStringList {"Intel Corporation 4 Series Chipset Integrated Graphics Controller [G41]"};
    QTest::newRow("GM45 mobile graphics carry the family's names")
        << QByteArrayList {"0000:00:02.0|0x030000|0x8086|0x2a42"}
        << QStringList {"Intel Corporation Mobile 4 Series Chipset Integrated Graphics Controller [GM45/GS45/GL40]"};
    QTest::newRow("other graphics keep the database name")
        << QByteArrayList {"0000:00:02.0|0x030000|0x8086|0x3e92"}
        << QStringList {"Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]"};
    QTest::newRow("only display-class devices, in slot order")
        << QByteArrayList {"0000:01:00.0|0x030000|0x1002|0x67df", "0000:00:00.0|0x060000|0x8086|0x7190",
                           "0000:00:02.0|0x038000|0x8086|0x3e92"}
        << QStringList {"Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]",
                        "Advanced Micro Devices, Inc. [AMD/ATI] Ellesmere [Radeon RX 470/480/570/570X/580/580X/590]"};
    QTest::newRow("unknown device shows its ids")
        << QByteArrayList {"0000:00:02.0|0x030000|0x1234|0xbeef"} << QStringList {"pci 1234:beef"};
    QTest::newRow("unreadable class is skipped") << QByteArrayList {"0000:00:02.0|zz|0x8086|0x2e32"} << QStringList();
    QTest::newRow("no display devices") << QByteArrayList {"0000:00:00.0|0x060000|0x8086|0x7190"} << QStringList();
}

void tst_TQDisplayAdapters::descriptions()
{
    QFETCH(QByteArrayList, devices);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the device tree");
    const QString root = dir.filePath(QStringLiteral("devices"));
    for (const QByteArray &line : devices) {
        const QByteArrayList f = line.split('|');
        const QString folder = root + QLatin1Char('/') + QString::fromLatin1(f[0]);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(fixture::writeFile(folder + QStringLiteral("/class"), f[1] + '\n'));
        QVERIFY(fixture::writeFile(folder + QStringLiteral("/vendor"), f[2] + '\n'));
        QVERIFY(fixture::writeFile(folder + QStringLiteral("/device"), f[3] + '\n'));
    }
    const QString ids = dir.filePath(QStringLiteral("pci.ids"));
    QVERIFY(fixture::writeFile(ids, kPciIds));

    QCOMPARE(platform::displayAdapterDescriptions(root, ids), expected);
}

void tst_TQDisplayAdapters::missingTreeGivesNoAdapters()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed");
    QVERIFY(
        platform::displayAdapterDescriptions(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("none")))
            .isEmpty());
}

void tst_TQDisplayAdapters::missingDatabaseGivesIds()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed");
    const QString folder = dir.filePath(QStringLiteral("devices/0000:00:02.0"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(fixture::writeFile(folder + QStringLiteral("/class"), "0x030000\n"));
    QVERIFY(fixture::writeFile(folder + QStringLiteral("/vendor"), "0x8086\n"));
    QVERIFY(fixture::writeFile(folder + QStringLiteral("/device"), "0x2e32\n"));
    QCOMPARE(platform::displayAdapterDescriptions(dir.filePath(QStringLiteral("devices")),
                                                  dir.filePath(QStringLiteral("missing.ids"))),
             QStringList {QStringLiteral("pci 8086:2e32 [G41]")});
}

QTEST_GUILESS_MAIN(tst_TQDisplayAdapters)
#include "tst_tq_display_adapters.moc"
