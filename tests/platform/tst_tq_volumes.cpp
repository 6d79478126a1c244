#include <sys/stat.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_volumes.h"
#include "support/fake_system.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

using fixture::FakeSystem;
using fixture::kCardReaderBus;
using fixture::kMmcBus;
using fixture::kMountTableVariable;
using fixture::kSataBus;
using fixture::kUsbBus;

class tst_TQVolumes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void volumeRoots_data();
    void volumeRoots();
    void volumeRootsOfTheRunningSystem();
    void isRemovableVolume_data();
    void isRemovableVolume();
    void volumeHasMedia_data();
    void volumeHasMedia();
    void volumeLabel_data();
    void volumeLabel();
    void rootResolution_data();
    void rootResolution();
};

void tst_TQVolumes::cleanup()
{
    FakeSystem::uninstall();
}

void tst_TQVolumes::volumeRoots_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("roots");

    const QByteArray system = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                              "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
                              "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                              "30 28 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,mode=755\n";
    QTest::newRow("device mounts only, sorted by mount point") << system
            + "90 28 8:33 / /media/u/ZETA rw shared:40 - vfat /dev/sdc1 rw\n"
              "91 28 8:17 / /media/u/ALPHA rw shared:41 - vfat /dev/sdb1 rw\n"
                                                               << QStringList {"/", "/media/u/ALPHA", "/media/u/ZETA"};
    QTest::newRow("escaped space, tab and backslash in the mount point")
        << QByteArray("90 28 8:17 / /media/u/MY\\040CARD\\011X\\134Y rw - vfat /dev/sdb1 rw\n")
        << QStringList {"/media/u/MY CARD\tX\\Y"};
    QTest::newRow("no optional fields, several optional fields")
        << QByteArray("90 28 8:17 / /mnt/a rw - vfat /dev/sdb1 rw\n"
                      "91 28 8:33 / /mnt/b rw shared:1 master:2 propagate_from:3 - vfat /dev/sdc1 rw\n")
        << QStringList {"/mnt/a", "/mnt/b"};
    QTest::newRow("a folder mounted elsewhere is not a volume root")
        << QByteArray("90 28 8:17 / /mnt/card rw - vfat /dev/sdb1 rw\n"
                      "91 28 8:17 /DCIM /mnt/dcim rw - vfat /dev/sdb1 rw\n")
        << QStringList {"/mnt/card"};
    QTest::newRow("a later mount on the same path hides the card")
        << QByteArray("90 28 8:17 / /mnt/card rw - vfat /dev/sdb1 rw\n"
                      "91 90 0:50 / /mnt/card rw - tmpfs tmpfs rw\n")
        << QStringList {};
    QTest::newRow("a path mounted twice is listed once")
        << QByteArray("90 28 8:17 / /mnt/card rw - vfat /dev/sdb1 rw\n"
                      "91 90 8:33 / /mnt/card/ rw - vfat /dev/sdc1 rw\n")
        << QStringList {"/mnt/card"};
    QTest::newRow("malformed lines are skipped") << QByteArray("garbage\n"
                                                               "1 2 3\n"
                                                               "90 28 8:17 / /mnt/nosource rw - vfat\n"
                                                               "90 28 8:17 / /mnt/noseparator rw vfat /dev/sdb1 rw\n"
                                                               "\n\n"
                                                               "92 28 8:49 / /mnt/good rw - vfat /dev/sdd1 rw")
                                                 << QStringList {"/mnt/good"};
    QTest::newRow("source /dev/ alone is not a device")
        << QByteArray("90 28 8:17 / /mnt/a rw - vfat /dev/ rw\n") << QStringList {};
    QTest::newRow("empty table") << QByteArray() << QStringList {};
}

void tst_TQVolumes::volumeRoots()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, roots);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the mount table");
    QVERIFY(fixture::writeFile(dir.filePath("mountinfo"), table));
    qputenv(kMountTableVariable, QFile::encodeName(dir.filePath("mountinfo")));
    QCOMPARE(platform::volumeRoots(), roots);
}

void tst_TQVolumes::volumeRootsOfTheRunningSystem()
{
    // Without the overrides the layer reads the real tables; whatever they
    // hold, the roots are absolute, clean and in order.
    const QStringList roots = platform::volumeRoots();
    QStringList sorted = roots;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(roots, sorted);
    for (const QString &root : roots)
        QVERIFY2(root.startsWith(QLatin1Char('/')) && root == QDir::cleanPath(root), qPrintable(root));

    qputenv(kMountTableVariable, "/nonexistent/mountinfo");
    QVERIFY2(platform::volumeRoots().isEmpty(), "a missing mount table lists no volumes");
}

void tst_TQVolumes::isRemovableVolume_data()
{
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("partition");
    QTest::addColumn<QByteArray>("removable");
    QTest::addColumn<QByteArray>("mmcType");
    QTest::addColumn<bool>("expected");

    QTest::newRow("card reader, partition") << kCardReaderBus << "sdb"
                                            << "sdb1" << QByteArray("1") << QByteArray() << true;
    QTest::newRow("card reader, whole disk") << kCardReaderBus << "sdb"
                                             << "" << QByteArray("1") << QByteArray() << true;
    QTest::newRow("USB disk without the removable flag") << kUsbBus << "sdc"
                                                         << "sdc1" << QByteArray("0") << QByteArray() << true;
    QTest::newRow("SD card in an MMC slot") << kMmcBus << "mmcblk0"
                                            << "mmcblk0p1" << QByteArray("0") << QByteArray("SD") << true;
    QTest::newRow("internal eMMC") << kMmcBus << "mmcblk0"
                                   << "mmcblk0p1" << QByteArray("0") << QByteArray("MMC") << false;
    QTest::newRow("fixed SATA disk") << kSataBus << "sda"
                                     << "sda1" << QByteArray("0") << QByteArray() << false;
    QTest::newRow("no removable attribute") << kSataBus << "sda"
                                            << "sda1" << QByteArray() << QByteArray() << false;
    QTest::newRow("unexpected removable value") << kSataBus << "sda"
                                                << "sda1" << QByteArray("yes") << QByteArray() << false;
}

void tst_TQVolumes::isRemovableVolume()
{
    QFETCH(QString, bus);
    QFETCH(QString, disk);
    QFETCH(QString, partition);
    QFETCH(QByteArray, removable);
    QFETCH(QByteArray, mmcType);
    QFETCH(bool, expected);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the fake system");
    FakeSystem system(dir.path());
    QVERIFY(system.addDisk(disk, bus, removable, "3911680"));
    if (!partition.isEmpty())
        QVERIFY(system.addPartition(disk, partition, "3909632"));
    if (!mmcType.isEmpty())
        QVERIFY(system.setMmcType(disk, mmcType));
    const QString node = partition.isEmpty() ? disk : partition;
    QVERIFY(system.addNode(node));
    system.addMount(system.mountPoint("CARD"), QStringLiteral("/dev/") + node);
    QVERIFY(system.install());

    QCOMPARE(platform::isRemovableVolume(system.mountPoint("CARD")), expected);
}

void tst_TQVolumes::volumeHasMedia_data()
{
    QTest::addColumn<QByteArray>("diskSize");
    QTest::addColumn<QByteArray>("partitionSize");
    QTest::addColumn<bool>("nodeExists");
    QTest::addColumn<bool>("expected");

    // An empty partition size mounts the whole disk.
    QTest::newRow("card in the reader") << QByteArray("3911680") << QByteArray("3909632") << true << true;
    QTest::newRow("card without partition table") << QByteArray("3911680") << QByteArray() << true << true;
    QTest::newRow("reader without a card") << QByteArray("0") << QByteArray() << true << false;
    QTest::newRow("card pulled, partition still listed") << QByteArray("0") << QByteArray("3909632") << true << false;
    QTest::newRow("empty partition") << QByteArray("3911680") << QByteArray("0") << true << false;
    QTest::newRow("size not a number") << QByteArray("many") << QByteArray() << true << false;
    QTest::newRow("negative size") << QByteArray("-8") << QByteArray() << true << false;
    QTest::newRow("device node gone") << QByteArray("3911680") << QByteArray("3909632") << false << false;
}

void tst_TQVolumes::volumeHasMedia()
{
    QFETCH(QByteArray, diskSize);
    QFETCH(QByteArray, partitionSize);
    QFETCH(bool, nodeExists);
    QFETCH(bool, expected);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the fake system");
    FakeSystem system(dir.path());
    QVERIFY(system.addDisk("sdb", kCardReaderBus, "1", diskSize));
    const QString node = partitionSize.isEmpty() ? QStringLiteral("sdb") : QStringLiteral("sdb1");
    if (!partitionSize.isEmpty())
        QVERIFY(system.addPartition("sdb", node, partitionSize));
    if (nodeExists)
        QVERIFY(system.addNode(node));
    system.addMount(system.mountPoint("CARD"), QStringLiteral("/dev/") + node);
    QVERIFY(system.install());

    QCOMPARE(platform::volumeHasMedia(system.mountPoint("CARD")), expected);
}

void tst_TQVolumes::volumeLabel_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("fatLabel");
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<QString>("expected");

    // node: "fat" is a FAT image with fatLabel, "plain" a file holding no
    // file system, "fifo" a named pipe (probing it must not block).
    QTest::newRow("FAT label, case kept") << "fat"
                                          << "Velkor"
                                          << ""
                                          << ""
                                          << "Velkor";
    QTest::newRow("FAT label with a hyphen") << "fat"
                                             << "PLIM-SEQ"
                                             << ""
                                             << ""
                                             << "PLIM-SEQ";
    QTest::newRow("label on the card wins over the link") << "fat"
                                                          << "TARN"
                                                          << "OLDNAME"
                                                          << "sdb1"
                                                          << "TARN";
    QTest::newRow("FAT image without a label") << "fat"
                                               << ""
                                               << ""
                                               << ""
                                               << "";
    QTest::newRow("unreadable node: the system's link") << "plain"
                                                        << ""
                                                        << "PLIM-SE"
                                                        << "sdb1"
                                                        << "PLIM-SE";
    QTest::newRow("escaped link name") << "plain"
                                       << ""
                                       << "My\\x20Card\\x2f1"
                                       << "sdb1"
                                       << "My Card/1";
    QTest::newRow("link of another device") << "plain"
                                            << ""
                                            << "PLIM"
                                            << "sdc1"
                                            << "";
    QTest::newRow("named pipe as node") << "fifo"
                                        << ""
                                        << "Quessel"
                                        << "sdb1"
                                        << "Quessel";
}

void tst_TQVolumes::volumeLabel()
{
    QFETCH(QString, node);
    QFETCH(QString, fatLabel);
    QFETCH(QString, linkName);
    QFETCH(QString, linkTarget);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the fake system");
    FakeSystem system(dir.path());
    QVERIFY(system.addDisk("sdb", kCardReaderBus, "1", "3911680"));
    QVERIFY(system.addPartition("sdb", "sdb1", "3909632"));
    if (node == QLatin1String("fat")) {
        TQ_REQUIRE_TOOL("mkfs.fat", "dosfstools makes the card image");
        QVERIFY2(system.addFatNode("sdb1", fatLabel), "mkfs.fat makes the card image");
    } else if (node == QLatin1String("fifo")) {
        QVERIFY(QDir().mkpath(system.devRoot()));
        QVERIFY2(::mkfifo(QFile::encodeName(system.devRoot() + "/sdb1").constData(), 0600) == 0, "named pipe made");
    } else {
        QVERIFY(system.addNode("sdb1"));
    }
    QVERIFY(system.addNode("sdc1"));
    if (!linkName.isEmpty())
        QVERIFY(system.addLabelLink(linkName, linkTarget));
    system.addMount(system.mountPoint("CARD"), "/dev/sdb1");
    QVERIFY(system.install());

    QCOMPARE(platform::volumeLabel(system.mountPoint("CARD")), expected);
}

void tst_TQVolumes::rootResolution_data()
{
    QTest::addColumn<QString>("mountedAt");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("fsRoot");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("isVolume");

    // Paths relative to the fake system's media folder; one card device
    // (removable, with media and a label) is mounted as the row says.
    QTest::newRow("mount point") << "CARD"
                                 << "/dev/sdb1"
                                 << "/"
                                 << "CARD" << true;
    QTest::newRow("mount point with a trailing slash") << "CARD"
                                                       << "/dev/sdb1"
                                                       << "/"
                                                       << "CARD/" << true;
    QTest::newRow("link to the mount point") << "CARD"
                                             << "/dev/sdb1"
                                             << "/"
                                             << "LINK" << true;
    QTest::newRow("source through a by-uuid link") << "CARD"
                                                   << "/dev/disk/by-uuid/1234-ABCD"
                                                   << "/"
                                                   << "CARD" << true;
    QTest::newRow("folder inside the volume") << "CARD"
                                              << "/dev/sdb1"
                                              << "/"
                                              << "CARD/DCIM" << false;
    QTest::newRow("folder of the volume mounted alone") << "CARD"
                                                        << "/dev/sdb1"
                                                        << "/DCIM"
                                                        << "CARD" << false;
    QTest::newRow("not a device source") << "CARD"
                                         << "tmpfs"
                                         << "/"
                                         << "CARD" << false;
    QTest::newRow("node missing") << "CARD"
                                  << "/dev/sdx1"
                                  << "/"
                                  << "CARD" << false;
    QTest::newRow("empty root") << "CARD"
                                << "/dev/sdb1"
                                << "/"
                                << "" << false;
}

void tst_TQVolumes::rootResolution()
{
    QFETCH(QString, mountedAt);
    QFETCH(QString, source);
    QFETCH(QString, fsRoot);
    QFETCH(QString, asked);
    QFETCH(bool, isVolume);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the fake system");
    FakeSystem system(dir.path());
    QVERIFY(system.addDisk("sdb", kCardReaderBus, "1", "3911680"));
    QVERIFY(system.addPartition("sdb", "sdb1", "3909632"));
    QVERIFY(system.addNode("sdb1"));
    QVERIFY(system.addLabelLink("PLIM", "sdb1"));
    QVERIFY(QDir().mkpath(system.devRoot() + "/disk/by-uuid"));
    QVERIFY(QFile::link("../../sdb1", system.devRoot() + "/disk/by-uuid/1234-ABCD"));
    QVERIFY(QDir().mkpath(system.mountPoint(mountedAt) + "/DCIM"));
    QVERIFY(QFile::link(system.mountPoint(mountedAt), system.mountPoint("LINK")));
    system.addMount(system.mountPoint(mountedAt), source, fsRoot);
    QVERIFY(system.install());

    const QString root = asked.isEmpty() ? QString() : system.mountPoint(asked);
    QCOMPARE(platform::isRemovableVolume(root), isVolume);
    QCOMPARE(platform::volumeHasMedia(root), isVolume);
    QCOMPARE(platform::volumeLabel(root), isVolume ? QStringLiteral("PLIM") : QString());
}

QTEST_GUILESS_MAIN(tst_TQVolumes)
#include "tst_tq_volumes.moc"
