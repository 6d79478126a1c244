#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "library/tq_video_file_list.h"
#include "library/tq_windows_disk.h"
#include "support/fake_system.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

using fixture::FakeSystem;
using fixture::kCardReaderBus;
using fixture::kSataBus;
using fixture::kUsbBus;

namespace {

// One mounted volume of a fake system, written as
// "mount name|device kind|label|first-level folder":
//   kind: reader (card reader with a card), usb (USB mass storage without
//         the removable flag), sd (built-in SD slot), fixed (SATA disk),
//         nomedia (card reader whose card is gone: size 0);
//   label: stored in a FAT image made by mkfs.fat, or, written "link:X",
//         only in the system's by-label link (the node is not readable as a
//         file system); empty for none;
//   folder: made inside the mount point, empty for none.
struct FakeVolume {
    QString mountName;
    QString kind;
    QString label;
    QString folder;
};

FakeVolume parseVolume(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    return {parts.value(0), parts.value(1), parts.value(2), parts.value(3)};
}

// Adds one volume to the fake system: a disk named sdb, sdc, ... in the
// order of the calls, its partition, the node with the label, the mount
// point with the folder, and the mount.
bool addVolume(FakeSystem &system, const FakeVolume &volume)
{
    const int count = system.diskCount();
    const QString disk = QStringLiteral("sd") + QChar(char16_t(u'b' + count));
    QString bus = kCardReaderBus;
    QByteArray removable = "1";
    QByteArray size = "3911680";
    if (volume.kind == QLatin1String("usb")) {
        bus = kUsbBus;
        removable = "0";
    } else if (volume.kind == QLatin1String("fixed")) {
        bus = kSataBus;
        removable = "0";
    } else if (volume.kind == QLatin1String("nomedia")) {
        size = "0";
    } else if (volume.kind == QLatin1String("sd")) {
        removable = "0";
    }
    const QString partition = disk + QLatin1Char('1');
    if (!system.addDisk(disk, bus, removable, size) || !system.addPartition(disk, partition, "3909632"))
        return false;
    if (volume.kind == QLatin1String("sd") && !system.setMmcType(disk, "SD"))
        return false;

    if (volume.label.startsWith(QLatin1String("link:"))) {
        if (!system.addNode(partition, "no file system here") || !system.addLabelLink(volume.label.mid(5), partition))
            return false;
    } else if (!system.addFatNode(partition, volume.label)) {
        return false;
    }

    const QString mount = system.mountPoint(volume.mountName);
    if (!QDir().mkpath(volume.folder.isEmpty() ? mount : mount + QLatin1Char('/') + volume.folder))
        return false;
    system.addMount(mount, QStringLiteral("/dev/") + partition);
    return true;
}

bool needsFatImages(const QStringList &volumes)
{
    for (const QString &volume : volumes) {
        if (!parseVolume(volume).label.startsWith(QLatin1String("link:")))
            return true;
    }
    return false;
}

} // namespace

class tst_TQWindowsDisk : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void findCard_data();
    void findCard();
    void isCard_data();
    void isCard();
    void cardLabels_data();
    void cardLabels();
    void foundCardScansLikeADriveRoot();
};

void tst_TQWindowsDisk::cleanup()
{
    FakeSystem::uninstall();
}

void tst_TQWindowsDisk::findCard_data()
{
    QTest::addColumn<QStringList>("volumes");
    QTest::addColumn<QString>("card");

    // The mount table lists B before A: the order comes from the names.
    QTest::newRow("two cards: the first mount point by name")
        << QStringList {"CARD_B|reader|PLIM|DCIM", "CARD_A|usb|Velkor|EVENT"} << "CARD_A";
    QTest::newRow("reader without media is skipped")
        << QStringList {"A_READER|nomedia|PLIM|DCIM", "B_CARD|reader|TARN|VIDEO"} << "B_CARD";
    QTest::newRow("only a reader without media") << QStringList {"READER|nomedia|PLIM|DCIM"} << "";
    QTest::newRow("label in other letter case") << QStringList {"CARD|reader|VELKOR|DCIM"} << "";
    QTest::newRow("label with an extra character") << QStringList {"CARD|reader|PLIMX|DCIM"} << "";
    QTest::newRow("listed label in another listed label's case") << QStringList {"CARD|reader|Plim-SE|DCIM"} << "";
    QTest::newRow("card without recording folders is skipped")
        << QStringList {"A_CARD|reader|PLIM|MISC", "B_CARD|reader|TARN|VIDEO"} << "B_CARD";
    QTest::newRow("card without any folder") << QStringList {"CARD|reader|PLIM|"} << "";
    QTest::newRow("fixed disk with a card label") << QStringList {"A_DISK|fixed|PLIM|DCIM"} << "";
    QTest::newRow("fixed disk first, then a card")
        << QStringList {"A_DISK|fixed|PLIM|DCIM", "B_CARD|sd|Dornavelt|DCIM"} << "B_CARD";
    QTest::newRow("card without a label") << QStringList {"CARD|reader||DCIM"} << "";
    QTest::newRow("recording folder in lower case") << QStringList {"CARD|usb|Quessel|dcim"} << "CARD";
    QTest::newRow("label only in the system's link") << QStringList {"CARD|reader|link:TruskoS|DCIM"} << "CARD";
    QTest::newRow("no volumes") << QStringList {} << "";
}

void tst_TQWindowsDisk::findCard()
{
    QFETCH(QStringList, volumes);
    QFETCH(QString, card);

    if (needsFatImages(volumes))
        TQ_REQUIRE_TOOL("mkfs.fat", "dosfstools makes the card images");
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the fake system");
    FakeSystem system(dir.path());
    for (const QString &volume : volumes)
        QVERIFY2(addVolume(system, parseVolume(volume)), qPrintable(volume));
    QVERIFY(system.install());

    QCOMPARE(TQWindowsDisk::findCard(), card.isEmpty() ? QString() : system.mountPoint(card));
}

void tst_TQWindowsDisk::isCard_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("expected");

    QTest::newRow("card") << "CARD|reader|PLIM|DCIM"
                          << "CARD" << true;
    QTest::newRow("card root with a trailing slash") << "CARD|reader|PLIM|DCIM"
                                                     << "CARD/" << true;
    // isCard leaves out the removable test.
    QTest::newRow("fixed disk with a card label") << "DISK|fixed|PLIM|DCIM"
                                                  << "DISK" << true;
    QTest::newRow("no media") << "CARD|nomedia|PLIM|DCIM"
                              << "CARD" << false;
    QTest::newRow("label in other letter case") << "CARD|reader|plim|DCIM"
                                                << "CARD" << false;
    QTest::newRow("no recording folder") << "CARD|reader|PLIM|MISC"
                                         << "CARD" << false;
    QTest::newRow("folder of the card, not its root") << "CARD|reader|PLIM|DCIM/DCIM"
                                                      << "CARD/DCIM" << false;
    QTest::newRow("not mounted") << "CARD|reader|PLIM|DCIM"
                                 << "ELSEWHERE" << false;
}

void tst_TQWindowsDisk::isCard()
{
    QFETCH(QString, volume);
    QFETCH(QString, asked);
    QFETCH(bool, expected);

    TQ_REQUIRE_TOOL("mkfs.fat", "dosfstools makes the card images");
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the fake system");
    FakeSystem system(dir.path());
    QVERIFY2(addVolume(system, parseVolume(volume)), qPrintable(volume));
    QVERIFY(QDir().mkpath(system.mountPoint("ELSEWHERE/DCIM")));
    QVERIFY(system.install());

    QCOMPARE(TQWindowsDisk::isCard(system.mountPoint(asked)), expected);
}

void tst_TQWindowsDisk::cardLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("accepted");

    for (const char *label : {"TARN", "Velkor", "Trusko", "PLIM", "VelkorS", "TruskoS", "Plim-S", "PLIM-SE", "PLIM-SEQ",
                              "Dornavelt", "Quessel"})
        QTest::newRow(label) << QString::fromLatin1(label) << true;
    for (const char *label :
         {"tarn", "VELKOR", "Plim-SE", "PLIM-s", "PLIM-SEQX", "XPLIM", "Velkor S", "Trusk", "QUESSEL"})
        QTest::newRow(label) << QString::fromLatin1(label) << false;
}

void tst_TQWindowsDisk::cardLabels()
{
    QFETCH(QString, label);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the fake system");
    FakeSystem system(dir.path());
    QVERIFY(addVolume(system, parseVolume(QStringLiteral("CARD|reader|link:%1|DCIM").arg(label))));
    QVERIFY(system.install());

    QCOMPARE(TQWindowsDisk::isCard(system.mountPoint("CARD")), accepted);
    QCOMPARE(TQWindowsDisk::findCard(), accepted ? system.mountPoint("CARD") : QString());
}

void tst_TQWindowsDisk::foundCardScansLikeADriveRoot()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the fake system");
    FakeSystem system(dir.path());
    QVERIFY(addVolume(system, parseVolume(QStringLiteral("Card 1|reader|link:PLIM|DCIM"))));
    QVERIFY(system.install());
    const QString recording = system.mountPoint("Card 1/DCIM/20240315_101500.avi");
    QVERIFY(fixture::writeFile(recording, "RIFF"));

    const QString card = TQWindowsDisk::findCard();
    QCOMPARE(card, system.mountPoint("Card 1"));
    QList<QUrl> urls;
    TQVideoFileList::scanFolders(card, &urls);
    QCOMPARE(urls, QList<QUrl> {QUrl::fromLocalFile(recording)});
}

QTEST_GUILESS_MAIN(tst_TQWindowsDisk)
#include "tst_tq_windows_disk.moc"
