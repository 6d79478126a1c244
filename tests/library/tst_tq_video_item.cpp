#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "formats/tq_avi_repair.h"
#include "formats/tq_gps_track.h"
#include "library/tq_file_list_error.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "support/camera_recording.h"
#include "support/card_tree.h"
#include "support/fixture_files.h"
#include "support/iso_writer.h"
#include "support/nmea_writer.h"
#include "support/required_tool.h"
#include "support/riff_writer.h"

namespace {

using fixture::makeTree;
using fixture::Tree;

const QByteArray kModelText = "DORNAVELT 2CH\r\n$GPRMC,101010.00,A,3530.000,N,12700.000,E,10.0,90.0,010120,,,A\r\n";

// One video stream of 1800 frames at 30 fps (60 s) whose strd names the
// camera (or another one).
QByteArray aviFile(const QByteArray &strdText = kModelText)
{
    return fixture::cameraRecording(strdText, 1800).build();
}

// 60 s; the EMTO box names a supported camera unless told otherwise.
QByteArray mp4File(const QByteArray &model = "rec-velkor-2", const QList<QByteArray> &gps = {})
{
    fixture::Mp4Builder b;
    b.emtoText = model;
    if (!gps.isEmpty()) {
        fixture::Mp4Track text;
        for (const QByteArray &sentence : gps)
            text.samples << fixture::textSample(sentence);
        b.tracks << text;
    }
    return b.build();
}

// An H.264 access unit as the cameras store it in an AVI chunk.
QByteArray videoPayload(bool key, int length, char fill = char(0x9A))
{
    QByteArray p("\0\0\0\1", 4);
    p += char(key ? 0x67 : 0x41);
    while (p.size() < length)
        p += fill;
    return p;
}

// A two-channel recording of the supported camera as the power loss left
// it: no index, RIFF and movi sizes from the start of the recording.
// twoChannels false gives a recording the repair refuses; pairs is the
// number of frames per channel, fill the picture bytes of the first channel.
QByteArray cutOffRecording(bool twoChannels = true, int pairs = 8, char fill = char(0x9A))
{
    fixture::AviBuilder b;
    b.main.flags = 0x10010;
    b.writeIndex = false;
    fixture::AviStream video;
    video.header.rate = 30;
    video.header.length = 1800;
    video.strf = fixture::strfVideo(1280, 720);
    fixture::AviStream first = video;
    first.strd = fixture::strd(kModelText);
    b.streams << first;
    if (twoChannels)
        b.streams << video;
    b.main.streams = quint32(b.streams.size());
    for (int i = 0; i < pairs; ++i) {
        const bool key = i % 4 == 0;
        b.chunks << fixture::AviChunk {"00dc", videoPayload(key, 24 + 2 * i, fill), key ? 0x10u : 0u};
        if (twoChannels)
            b.chunks << fixture::AviChunk {"01dc", videoPayload(key, 30), key ? 0x10u : 0u};
    }
    QByteArray bytes = b.build();
    bytes.replace(4, 4, fixture::le32(quint32(b.moviTypeOffset())));
    bytes.replace(b.moviTypeOffset() - 4, 4, fixture::le32(4));
    return bytes;
}

// The form a group hands to the item: clean and upper case. The temporary
// folder's own name has lower-case letters, so on this disk the upper-case
// form names nothing and the item must find the file ignoring case.
QString upper(const QTemporaryDir &dir, const QString &relative)
{
    return QDir::cleanPath(dir.filePath(relative)).toUpper();
}

bool makeReadOnly(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// What the repair alone makes of `bytes` under the name `name`, in a
// folder of its own: the reference a repaired recording is held against.
QByteArray repairedAlone(const QByteArray &bytes, const QString &name)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!dir.isValid() || !fixture::writeFile(path, bytes))
        return QByteArray();
    QString repairing = path;
    QString repaired;
    if (!TQAVIRepair::repairIndex(repairing, repaired) || repaired.isEmpty())
        return QByteArray();
    return fixture::readFile(repaired);
}

QDateTime localTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

Q_DECLARE_METATYPE(Tree)

class tst_TQVideoItem : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void durationText_data();
    void durationText();
    void timeFromName_data();
    void timeFromName();
    void recoveredName_data();
    void recoveredName();
    void recordingKey_data();
    void recordingKey();
    void recordingType_data();
    void recordingType();
    void isFile_data();
    void isFile();

    void probe_data();
    void probe();
    void texts_data();
    void texts();
    void missingFileKeepsNothing();
    void specialFilesAreNotOpened();
    void previouslyRepairedUnderRcvrName();
    void repairsInterruptedRecording();
    void repairedRecordingIsNoDuplicateLater();
    void refusedRepairLeavesFileAlone();
    void companionRepairedFromItsOwnData_data();
    void companionRepairedFromItsOwnData();
    void unrepairableCompanionIsLeftAlone();
    void readOnlyExitIsLeftAlone();
    void readOnlyCompanionKeepsItsBytes();
    void findCompanions_data();
    void findCompanions();

    void loadInfoSignalsAndReadsOnce();
    void trackSource_data();
    void trackSource();
    void timeAtFromTrack();
    void timeAtWithoutTrack_data();
    void timeAtWithoutTrack();
};

void tst_TQVideoItem::init()
{
    TQVideoFileList::instance()->lastError = TQ_FILE_ERROR_NONE;
    TQVideoFileList::instance()->lastErrorPath.clear();
}

void tst_TQVideoItem::durationText_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00";
    QTest::newRow("just under a minute") << 59999 << "00:59";
    QTest::newRow("one minute") << 60000 << "01:00";
    QTest::newRow("just under an hour") << 3599999 << "59:59";
    QTest::newRow("one hour") << 3600000 << "01:00:00";
    QTest::newRow("1 h 2 min 3 s") << 3723000 << "01:02:03";
    QTest::newRow("100 hours") << 360000000 << "100:00:00";
    // Taken as unsigned: -1 ms is 4,294,967 s.
    QTest::newRow("negative wraps") << -1 << "1193:02:47";
}

void tst_TQVideoItem::durationText()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(TQVideoItem::durationText(ms), text);
}

void tst_TQVideoItem::timeFromName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QDateTime>("time");
    QTest::newRow("MMddHHmm") << "09091830" << localTime(1900, 9, 9, 18, 30, 0);
    QTest::newRow("MMdd_HHmmss") << "0909_183015" << localTime(1900, 9, 9, 18, 30, 15);
    QTest::newRow("yyyyMMdd_HHmmss") << "20190909_183000" << localTime(2019, 9, 9, 18, 30, 0);
    QTest::newRow("MMddHHmm with a tag") << "09091830_EXIT" << localTime(1900, 9, 9, 18, 30, 0);
    QTest::newRow("yyyyMMdd alone") << "20190909" << QDateTime();
    QTest::newRow("29 February without a year") << "02291200" << QDateTime();
    QTest::newRow("29 February in a leap year") << "20200229_120000" << localTime(2020, 2, 29, 12, 0, 0);
    QTest::newRow("month 13") << "13011200" << QDateTime();
    QTest::newRow("letters") << "ABCDEFGH" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("only an underscore") << "_" << QDateTime();
    QTest::newRow("time part too short") << "0909_1830" << QDateTime();
}

void tst_TQVideoItem::timeFromName()
{
    QFETCH(QString, key);
    QFETCH(QDateTime, time);
    const QDateTime got = TQVideoItem::timeFromName(key);
    QCOMPARE(got.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(got, time);
}

void tst_TQVideoItem::recoveredName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("upper case") << "/card/DCIM/K_EXIT.AVI"
                                << "/card/DCIM/K_RCVR.AVI";
    QTest::newRow("lower case") << "/card/dcim/a_exit.avi"
                                << "/card/dcim/a_RCVR.avi";
    QTest::newRow("middle part lost") << "/card/A.B_EXIT.AVI"
                                      << "/card/A.AVI";
    QTest::newRow("two tags") << "/c/X_EXIT_EXIT.MP4"
                              << "/c/X_RCVR_RCVR.MP4";
    QTest::newRow("no tag") << "/c/0909_183000.AVI"
                            << "/c/0909_183000.AVI";
    QTest::newRow("folder name kept") << "/card_EXIT/DCIM/K_EXIT.AVI"
                                      << "/card_EXIT/DCIM/K_RCVR.AVI";
    QTest::newRow("unclean path") << "/c/./d//K_EXIT.AVI"
                                  << "/c/d/K_RCVR.AVI";
}

void tst_TQVideoItem::recoveredName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(TQVideoItem::recoveredName(path), name);
}

void tst_TQVideoItem::recordingKey_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::newRow("mp4 key before the first underscore")
        << "card/DCIM/0909_183000_A.MP4" << false << "0909" << int(TQ_TYPE_NORMAL);
    QTest::newRow("read-only is an event") << "card/DCIM/0909_183000_A.MP4" << true << "0909" << int(TQ_TYPE_EVENT);
    QTest::newRow("event grandparent") << "card/EVENT/100MEDIA/K.AVI" << false << "K" << int(TQ_TYPE_EVENT);
    QTest::newRow("event parent in lower case") << "card/event/k.avi" << false << "K" << int(TQ_TYPE_EVENT);
    QTest::newRow("avi key keeps the tag") << "card/dcim/k_exit.avi" << false << "K_EXIT" << int(TQ_TYPE_NORMAL);
    QTest::newRow("mp4 date key") << "card/DCIM/20190909_183000.mp4" << false << "20190909" << int(TQ_TYPE_NORMAL);
    QTest::newRow("EVENTS is not EVENT") << "card/Events/x.avi" << false << "X" << int(TQ_TYPE_NORMAL);
    QTest::newRow("event folder three up does not count") << "EVENT/a/b/x.avi" << false << "X" << int(TQ_TYPE_NORMAL);
    QTest::newRow("key up to the first dot") << "card/DCIM/a.b.avi" << false << "A" << int(TQ_TYPE_NORMAL);
    QTest::newRow("mp4 starting with an underscore") << "card/DCIM/_1.mp4" << false << "" << int(TQ_TYPE_NORMAL);
}

void tst_TQVideoItem::recordingKey()
{
    QFETCH(QString, file);
    QFETCH(bool, readOnly);
    QFETCH(QString, key);
    QFETCH(int, type);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(), {{file, aviFile()}}));
    if (readOnly)
        QVERIFY2(makeReadOnly(dir.filePath(file)), "chmod to read-only");

    for (const QString &path : {dir.filePath(file), upper(dir, file)}) {
        int got = -1;
        QCOMPARE(TQVideoGroup::recordingKey(path, &got), key);
        QVERIFY2(got == type, qPrintable(QStringLiteral("type %1 for %2").arg(got).arg(path)));
    }
    QCOMPARE(TQVideoGroup::recordingKey(dir.filePath(file), nullptr), key);
}

void tst_TQVideoItem::recordingType_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("type");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<int>("error");
    const QDateTime sept = localTime(1900, 9, 9, 18, 30, 0);
    QTest::newRow("normal mp4") << "card/DCIM/09091830_A.MP4" << true << false << int(TQ_TYPE_NORMAL) << sept
                                << int(TQ_FILE_ERROR_NONE);
    // An mp4 key ends at the first underscore: "0909" alone has no time.
    QTest::newRow("mp4 MMdd_HHmmss") << "card/DCIM/0909_183000_A.MP4" << true << false << int(TQ_TYPE_NONE)
                                     << QDateTime() << int(TQ_FILE_ERROR_NAME);
    QTest::newRow("read-only avi") << "card/dcim/09091830.avi" << true << true << int(TQ_TYPE_EVENT) << sept
                                   << int(TQ_FILE_ERROR_NONE);
    QTest::newRow("event avi with tag") << "card/event/09091830_exit.avi" << true << false << int(TQ_TYPE_EVENT) << sept
                                        << int(TQ_FILE_ERROR_NONE);
    QTest::newRow("missing file, no error")
        << "card/DCIM/09091830.AVI" << false << false << int(TQ_TYPE_NONE) << QDateTime() << int(TQ_FILE_ERROR_NONE);
    QTest::newRow("name without time") << "card/DCIM/holiday.avi" << true << false << int(TQ_TYPE_NONE) << QDateTime()
                                       << int(TQ_FILE_ERROR_NAME);
    QTest::newRow("mp4 date and time") << "card/DCIM/20190909_183000.MP4" << true << false << int(TQ_TYPE_NONE)
                                       << QDateTime() << int(TQ_FILE_ERROR_NAME);
    QTest::newRow("avi date and time") << "card/DCIM/20190909_183000.AVI" << true << false << int(TQ_TYPE_NORMAL)
                                       << localTime(2019, 9, 9, 18, 30, 0) << int(TQ_FILE_ERROR_NONE);
}

void tst_TQVideoItem::recordingType()
{
    QFETCH(QString, file);
    QFETCH(bool, create);
    QFETCH(bool, readOnly);
    QFETCH(int, type);
    QFETCH(QDateTime, time);
    QFETCH(int, error);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    if (create)
        QVERIFY(makeTree(dir.path(), {{file, aviFile()}}));
    if (readOnly)
        QVERIFY(makeReadOnly(dir.filePath(file)));

    const QString path = dir.filePath(file);
    QDateTime got = localTime(2000, 1, 1, 0, 0, 0);
    QCOMPARE(TQVideoItem::recordingType(path, &got), type);
    if (time.isValid())
        QCOMPARE(got, time);
    else
        QVERIFY2(got == localTime(2000, 1, 1, 0, 0, 0), "no time written when none was found");
    QCOMPARE(TQVideoFileList::instance()->lastError, error);
    QCOMPARE(TQVideoFileList::instance()->lastErrorPath, error == TQ_FILE_ERROR_NONE ? QString() : path);
    QCOMPARE(TQVideoItem::recordingType(path, nullptr), type);
}

void tst_TQVideoItem::isFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("isFile");
    QTest::newRow("file as found") << "card/dcim/a.avi" << true;
    QTest::newRow("file in upper case") << "CARD/DCIM/A.AVI" << true;
    QTest::newRow("folder") << "card/dcim" << false;
    QTest::newRow("missing") << "card/dcim/b.avi" << false;
    QTest::newRow("below a file") << "card/dcim/a.avi/x" << false;
}

void tst_TQVideoItem::isFile()
{
    QFETCH(QString, relative);
    QFETCH(bool, isFile);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(), {{"card/dcim/a.avi", "x"}}));
    QCOMPARE(TQVideoItem::isFile(dir.filePath(relative)), isFile);
    QCOMPARE(TQVideoItem::isFile(upper(dir, relative)), isFile);
}

void tst_TQVideoItem::probe_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("duration");
    const QString avi = QStringLiteral("card/dcim/0909_183000.avi");
    const QString dat = QStringLiteral("card/dcim/0909_183000.dat");
    QTest::newRow("supported avi") << Tree {{avi, aviFile()}} << avi << 60000;
    QTest::newRow("other camera") << Tree {{avi, aviFile("OTHERCAM 1CH\r\n")}} << avi << 0;
    QTest::newRow("other camera vouched by a TARN data file")
        << Tree {{avi, aviFile("OTHERCAM 1CH\r\n")}, {dat, fixture::datFile("$GPRMC\r\n")}} << avi << 60000;
    QTest::newRow("TARN in lower case") << Tree {{avi, aviFile("OTHERCAM\r\n")}, {dat, "tarn\n"}} << avi << 60000;
    QTest::newRow("data file of another maker refuses a supported avi")
        << Tree {{avi, aviFile()}, {dat, fixture::datFile("$GPRMC\r\n", "ABCD")}} << avi << 0;
    QTest::newRow("TARN after the first line") << Tree {{avi, aviFile()}, {dat, "header\nTARN\n"}} << avi << 0;
    QTest::newRow("empty data file") << Tree {{avi, aviFile()}, {dat, ""}} << avi << 0;
    QTest::newRow("folder where the data file was expected")
        << Tree {{avi, aviFile()}, {dat, QByteArray()}} << avi << 0;
    QTest::newRow("empty avi") << Tree {{avi, ""}} << avi << 0;
    QTest::newRow("not a RIFF") << Tree {{avi, QByteArray(4096, 'x')}} << avi << 0;
    QTest::newRow("folder named like a recording") << Tree {{avi, QByteArray()}} << avi << 0;
    const QString mp4 = QStringLiteral("card/DCIM/0909_183000_A.mp4");
    QTest::newRow("supported mp4") << Tree {{mp4, mp4File()}} << mp4 << 60000;
    QTest::newRow("mp4 of another camera") << Tree {{mp4, mp4File("other")}} << mp4 << 0;
    QTest::newRow("mp4 without model") << Tree {{mp4, mp4File(QByteArray())}} << mp4 << 0;
    const QString mov = QStringLiteral("card/DCIM/0909_183000_A.mov");
    QTest::newRow("mov is refused") << Tree {{mov, mp4File()}} << mov << 0;
    const QString other = QStringLiteral("card/DCIM/0909_183000.mkv");
    QTest::newRow("other suffix") << Tree {{other, aviFile()}} << other << 0;
}

void tst_TQVideoItem::probe()
{
    QFETCH(Tree, tree);
    QFETCH(QString, file);
    QFETCH(int, duration);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(), tree));

    const QDateTime time = localTime(1900, 9, 9, 18, 30, 0);
    // As a group makes it (upper case plus the path found), and from the
    // upper-case path alone.
    TQVideoItem fromGroup(upper(dir, file), &time, dir.filePath(file));
    TQVideoItem fromUpper(upper(dir, file), &time);
    for (const TQVideoItem *item : {&fromGroup, &fromUpper}) {
        QVERIFY2(item->duration == duration, qPrintable(QStringLiteral("duration %1").arg(item->duration)));
        QCOMPARE(item->path, upper(dir, file));
        QVERIFY2(!item->checked && !item->accepted && item->isNew, "flags at creation");
        QVERIFY2(!item->track, "no track before the first play");
    }
    if (QFileInfo(dir.filePath(file)).isFile()) {
        QCOMPARE(fromGroup.diskPath, QDir::cleanPath(dir.filePath(file)));
        QCOMPARE(fromUpper.diskPath, QDir::cleanPath(dir.filePath(file)));
        QCOMPARE(fromUpper.time, time);
    }
}

void tst_TQVideoItem::texts_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("clock");
    QTest::newRow("valid") << localTime(2019, 9, 9, 18, 30, 5) << "09-09 18:30"
                           << "2019-09-09"
                           << "18:30:05";
    QTest::newRow("year-less") << localTime(1900, 1, 2, 3, 4, 5) << "01-02 03:04"
                               << "1900-01-02"
                               << "03:04:05";
    QTest::newRow("invalid") << QDateTime() << "NONAME"
                             << "NONAME"
                             << "NONAME";
}

void tst_TQVideoItem::texts()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, start);
    QFETCH(QString, date);
    QFETCH(QString, clock);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString file = QStringLiteral("card/dcim/a.b.avi");
    QVERIFY(makeTree(dir.path(), {{file, aviFile()}}));
    TQVideoItem item(upper(dir, file), time.isValid() ? &time : nullptr);
    QCOMPARE(item.startText(), start);
    QCOMPARE(item.dateText(), date);
    QCOMPARE(item.clockText(), clock);
    QCOMPARE(item.baseName(), QStringLiteral("A"));
}

void tst_TQVideoItem::missingFileKeepsNothing()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QDateTime time = localTime(1900, 9, 9, 18, 30, 0);
    TQVideoItem item(upper(dir, "card/DCIM/K_EXIT.AVI"), &time);
    QCOMPARE(item.duration, 0);
    QVERIFY2(!item.time.isValid(), "a missing file takes no time");
    QVERIFY(!item.track);
    QVERIFY(item.diskPath.isEmpty());
    QCOMPARE(item.path, upper(dir, "card/DCIM/K_RCVR.AVI"));
}

void tst_TQVideoItem::specialFilesAreNotOpened()
{
    // A FIFO would block the load run for good if it were opened.
    TQ_REQUIRE_TOOL("mkfifo", "it makes the named pipes");
    const QString mkfifo = fixture::findTool(QStringLiteral("mkfifo"));
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(), {{"card/dcim/09091831.avi", aviFile()}}));
    const QStringList fifos {dir.filePath("card/dcim/09091830.avi"), dir.filePath("card/dcim/09091831.dat")};
    QCOMPARE(QProcess::execute(mkfifo, fifos), 0);

    TQVideoItem recording(upper(dir, "card/dcim/09091830.avi"), nullptr);
    QCOMPARE(recording.duration, 0);

    TQVideoItem withData(upper(dir, "card/dcim/09091831.avi"), nullptr);
    QVERIFY2(withData.duration == 0, "a data file that cannot be read vouches for nothing");
    withData.loadAVIInfo();
    QVERIFY2(withData.track && withData.track->count == 0, "nor is it read for the track");
}

void tst_TQVideoItem::previouslyRepairedUnderRcvrName()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString repaired = QStringLiteral("card/dcim/09091830_RCVR.avi");
    QVERIFY(makeTree(dir.path(), {{repaired, aviFile()}}));
    const QDateTime time = localTime(1900, 9, 9, 18, 30, 0);
    TQVideoItem item(upper(dir, "card/dcim/09091830_exit.avi"), &time);
    QCOMPARE(item.path, upper(dir, repaired));
    QCOMPARE(item.diskPath, QDir::cleanPath(dir.filePath(repaired)));
    QCOMPARE(item.duration, 60000);
    QCOMPARE(item.time, time);
}

void tst_TQVideoItem::repairsInterruptedRecording()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString cut = QStringLiteral("card/dcim/0909_183000_exit.avi");
    // An event copy of the same moment: after a real repair the key carries
    // "_RCVR", so this "_EXIT" file is no companion and stays as it is.
    const QString other = QStringLiteral("card/event/0909_183000_exit.avi");
    const QByteArray otherBytes = aviFile();
    QVERIFY(makeTree(dir.path(), {{cut, cutOffRecording()}, {other, otherBytes}}));

    const QDateTime time = localTime(1900, 9, 9, 18, 30, 0);
    TQVideoItem item(upper(dir, cut), &time, dir.filePath(cut));
    const QString onDisk = QDir::cleanPath(dir.filePath("card/dcim/0909_183000_RCVR.avi"));
    QCOMPARE(item.diskPath, onDisk);
    QCOMPARE(item.path, onDisk.toUpper());
    QVERIFY2(!QFileInfo::exists(dir.filePath(cut)), "the _EXIT name is gone");
    QVERIFY2(item.duration > 0, qPrintable(QStringLiteral("repaired file probes, got %1").arg(item.duration)));
    QCOMPARE(item.time, time);
    QVERIFY2(fixture::readFile(dir.filePath(other)) == otherBytes, "the event copy is untouched");
}

void tst_TQVideoItem::repairedRecordingIsNoDuplicateLater()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    // The repair hands back its path in the platform's own separators,
    // "/" here: the repaired item keeps a path that the same file, added
    // again under its new name, matches, so it is not listed twice.
    const QString cut = QStringLiteral("card/dcim/0909_183000_exit.avi");
    QVERIFY(makeTree(dir.path(), {{cut, cutOffRecording()}}));
    const QDateTime time = localTime(1900, 9, 9, 18, 30, 0);

    TQVideoGroup group(TQ_TYPE_NORMAL);
    QVERIFY2(group.addItem(dir.filePath(cut), time), "the cut-off recording is repaired and taken");
    const QString repaired = QDir::cleanPath(dir.filePath("card/dcim/0909_183000_RCVR.avi"));
    QCOMPARE(group.items.at(0)->path, repaired.toUpper());
    QVERIFY2(!group.addItem(repaired, time), "the repaired file added again is a duplicate");
    QCOMPARE(TQVideoFileList::instance()->lastError, int(TQ_FILE_ERROR_DUPLICATED));
    QCOMPARE(group.items.size(), 1);
    qDeleteAll(group.items);
}

void tst_TQVideoItem::refusedRepairLeavesFileAlone()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString cut = QStringLiteral("card/DCIM/0909_183000_EXIT.AVI");
    const QString companion = QStringLiteral("card/EVENT/0909_183000_EXIT.AVI");
    const QByteArray bytes = cutOffRecording(false);
    const QByteArray companionBytes = aviFile();
    QVERIFY(makeTree(dir.path(), {{cut, bytes}, {companion, companionBytes}}));

    TQVideoItem item(upper(dir, cut), nullptr, dir.filePath(cut));
    QCOMPARE(item.diskPath, QDir::cleanPath(dir.filePath(cut)));
    QCOMPARE(item.path, upper(dir, cut));
    QVERIFY2(fixture::readFile(dir.filePath(cut)) == bytes, "a refused repair changes nothing");
    QVERIFY2(fixture::readFile(dir.filePath(companion)) == companionBytes, "nor does it touch the companion");
}

void tst_TQVideoItem::companionRepairedFromItsOwnData_data()
{
    QTest::addColumn<QByteArray>("normal");
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QStringList>("loaded");

    const QString normalFolder = QStringLiteral("card/DCIM/");
    const QString eventFolder = QStringLiteral("card/EVENT/");
    const QByteArray cut = cutOffRecording();
    // One channel card stopped two frames sooner, and its pictures differ.
    const QByteArray cutSooner = cutOffRecording(true, 6, char(0x5C));
    QTest::newRow("cut off in both folders, same data") << cut << cut << QStringList {normalFolder, eventFolder};
    QTest::newRow("cut off in both folders, different data")
        << cut << cutSooner << QStringList {normalFolder, eventFolder};
    QTest::newRow("different data, event folder loaded first")
        << cut << cutSooner << QStringList {eventFolder, normalFolder};
    // Nothing to repair in the item itself: the companion it then finds
    // under the same _EXIT name is repaired on its own.
    QTest::newRow("whole recording, cut-off companion") << aviFile() << cutSooner << QStringList {normalFolder};
}

// Two-channel cards write straight into DCIM and EVENT. Whatever is loaded,
// each recording ends as the repair makes it from its own bytes: never with
// a header (or frames) of the other one.
void tst_TQVideoItem::companionRepairedFromItsOwnData()
{
    QFETCH(QByteArray, normal);
    QFETCH(QByteArray, event);
    QFETCH(QStringList, loaded);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString name = QStringLiteral("0909_183000_EXIT.AVI");
    const QMap<QString, QByteArray> original {{QStringLiteral("card/DCIM/"), normal},
                                              {QStringLiteral("card/EVENT/"), event}};
    QVERIFY(makeTree(dir.path(), {{"card/DCIM/" + name, normal}, {"card/EVENT/" + name, event}}));

    for (const QString &folder : loaded) {
        const QString path = dir.filePath(folder + name);
        TQVideoItem item(QDir::cleanPath(path).toUpper(), nullptr, path);
        QVERIFY2(item.duration > 0, qPrintable(folder + QStringLiteral(" probes after the repair")));
    }

    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        // The RIFF size covers the whole file: the repair has nothing to do.
        const bool whole = it.value().size() == 8 + qint64(qFromLittleEndian<quint32>(it.value().constData() + 4));
        const QString rcvr = dir.filePath(it.key() + QStringLiteral("0909_183000_RCVR.AVI"));
        if (whole) {
            QVERIFY2(fixture::readFile(dir.filePath(it.key() + name)) == it.value(),
                     qPrintable(it.key() + QStringLiteral(" needed nothing and is unchanged")));
            continue;
        }
        const QByteArray expected = repairedAlone(it.value(), name);
        QVERIFY2(!expected.isEmpty(), "the reference repair");
        QVERIFY2(!QFileInfo::exists(dir.filePath(it.key() + name)),
                 qPrintable(it.key() + QStringLiteral(" left its _EXIT name")));
        QVERIFY2(fixture::readFile(rcvr) == expected,
                 qPrintable(it.key() + QStringLiteral(" holds its own data, repaired")));
    }
}

// A companion the repair refuses (another camera, one channel) keeps its
// bytes and its name.
void tst_TQVideoItem::unrepairableCompanionIsLeftAlone()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    // A whole recording (the repair has nothing to do) and its event copy,
    // differently written and in another letter case.
    const QString file = QStringLiteral("Card/Dcim/0909_183000_EXIT.avi");
    const QString companion = QStringLiteral("Card/event/0909_183000_exit.AVI");
    const QByteArray bytes = aviFile();
    QByteArray companionBytes = aviFile("OTHERCAM\r\n") + QByteArray(100, 'z');
    QVERIFY(makeTree(dir.path(), {{file, bytes}, {companion, companionBytes}}));

    TQVideoItem item(upper(dir, file), nullptr, dir.filePath(file));
    QCOMPARE(item.diskPath, QDir::cleanPath(dir.filePath(file)));
    QCOMPARE(item.duration, 60000);
    QVERIFY2(fixture::readFile(dir.filePath(file)) == bytes, "nothing to repair");
    QVERIFY2(fixture::readFile(dir.filePath(companion)) == companionBytes, "the companion keeps its bytes");
    QVERIFY2(!QFileInfo::exists(dir.filePath("Card/event/0909_183000_RCVR.AVI")), "and its name");
}

void tst_TQVideoItem::readOnlyExitIsLeftAlone()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    // A protected recording cut off by a power loss: read-only, so the
    // repair cannot open it, also when the viewer runs as root. Its event
    // copy is no companion then either.
    const QString cut = QStringLiteral("card/dcim/0909_183000_exit.avi");
    const QString other = QStringLiteral("card/event/0909_183000_exit.avi");
    const QByteArray bytes = cutOffRecording();
    const QByteArray otherBytes = aviFile();
    QVERIFY(makeTree(dir.path(), {{cut, bytes}, {other, otherBytes}}));
    QVERIFY2(makeReadOnly(dir.filePath(cut)), "chmod to read-only");

    TQVideoItem item(upper(dir, cut), nullptr, dir.filePath(cut));
    QCOMPARE(item.diskPath, QDir::cleanPath(dir.filePath(cut)));
    QCOMPARE(item.path, upper(dir, cut));
    QVERIFY2(fixture::readFile(dir.filePath(cut)) == bytes, "the read-only recording is unchanged");
    QVERIFY2(!QFileInfo::exists(dir.filePath("card/dcim/0909_183000_RCVR.avi")), "and not renamed");
    QVERIFY2(fixture::readFile(dir.filePath(other)) == otherBytes, "the event copy is untouched");
}

void tst_TQVideoItem::readOnlyCompanionKeepsItsBytes()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    // A whole recording (nothing to repair) and a protected, cut-off event
    // copy: it is not written, also when the viewer runs as root.
    const QString file = QStringLiteral("card/dcim/0909_183000_exit.avi");
    const QString companion = QStringLiteral("card/event/0909_183000_exit.avi");
    const QByteArray companionBytes = cutOffRecording();
    QVERIFY(makeTree(dir.path(), {{file, aviFile()}, {companion, companionBytes}}));
    QVERIFY2(makeReadOnly(dir.filePath(companion)), "chmod to read-only");

    TQVideoItem item(upper(dir, file), nullptr, dir.filePath(file));
    QCOMPARE(item.duration, 60000);
    QVERIFY2(fixture::readFile(dir.filePath(companion)) == companionBytes, "the read-only companion keeps its bytes");
    QVERIFY2(!QFileInfo::exists(dir.filePath("card/event/0909_183000_RCVR.avi")), "and its name");
}

void tst_TQVideoItem::findCompanions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("companions");
    QTest::newRow("normal: event folder, then the card itself")
        << "card/dcim/K.AVI" << QStringList {"card/Event/k.avi", "card/K.avi"};
    QTest::newRow("event: DCIM only") << "card/Event/k.avi" << QStringList {"card/dcim/K.AVI"};
    QTest::newRow("mp4 keys stop at the underscore")
        << "card/dcim/0909_183000_A.MP4" << QStringList {"card/Event/0909_183000_B.mp4", "card/Event/0909_184500.MP4"};
    QTest::newRow("no companion") << "card/dcim/L.AVI" << QStringList();
    // The VIDEO folder is not a companion folder.
    QTest::newRow("event of a VIDEO recording") << "card/Event/V.AVI" << QStringList();
}

void tst_TQVideoItem::findCompanions()
{
    QFETCH(QString, file);
    QFETCH(QStringList, companions);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(),
                     {{"card/dcim/K.AVI", "a"},
                      {"card/dcim/L.AVI", "a"},
                      {"card/dcim/0909_183000_A.MP4", "a"},
                      {"card/Event/k.avi", "a"},
                      {"card/Event/K_1.avi", "a"},
                      {"card/Event/V.AVI", "a"},
                      {"card/Event/0909_183000_B.mp4", "a"},
                      {"card/Event/0909_184500.MP4", "a"},
                      {"card/Event/sub/K.AVI", QByteArray()},
                      {"card/K.avi", "a"},
                      {"card/VIDEO/V.AVI", "a"}}));
    QStringList expected;
    for (const QString &c : companions)
        expected << QDir::cleanPath(dir.filePath(c));

    QStringList got;
    TQVideoItem::findCompanions(dir.filePath(file), &got);
    QCOMPARE(got, expected);
    got.clear();
    TQVideoItem::findCompanions(upper(dir, file), &got);
    QCOMPARE(got, expected);
}

void tst_TQVideoItem::loadInfoSignalsAndReadsOnce()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString file = QStringLiteral("card/dcim/0909_183000.avi");
    QVERIFY(makeTree(dir.path(), {{file, aviFile()}}));
    TQVideoItem item(upper(dir, file), nullptr, dir.filePath(file));

    QStringList order;
    connect(&item, &TQVideoItem::loadAVIInfoStarted, this, [&] { order << "started"; });
    connect(&item, &TQVideoItem::loadAVIInfoEnd, this,
            [&] { order << (item.track ? "end with track" : "end without track"); });
    QSignalSpy fail(&item, &TQVideoItem::loadAVIInfoFail);
    QVERIFY(fail.isValid());

    item.loadInfo();
    QCOMPARE(order, QStringList({"started", "end with track"}));
    const TQGpsTrack *first = item.track;
    QVERIFY2(first->count == 1 && first->hasFix, "the strd sentence is the track");

    QVERIFY(QFile::remove(dir.filePath(file)));
    item.loadInfo();
    QCOMPARE(order, QStringList({"started", "end with track", "started", "end with track"}));
    QVERIFY2(item.track == first, "a second play reuses the track");
    QCOMPARE(fail.count(), 0);

    // loadAVIInfo itself always reads again; the file is gone now.
    item.loadAVIInfo();
    QVERIFY2(item.track && item.track->count == 0 && !item.track->hasFix, "a file that is gone gives an empty track");
}

void tst_TQVideoItem::trackSource_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    const QByteArray a = fixture::rmcAt(35.5, 127.0, 30, 90, 100);
    const QByteArray b = fixture::rmcAt(35.6, 127.1, 40, 90, 101);
    const QString avi = QStringLiteral("card/dcim/0909_183000.avi");
    QTest::newRow("avi strd") << Tree {{avi, aviFile()}} << avi << 1;
    QTest::newRow("data file wins over the strd")
        << Tree {{avi, aviFile()}, {"card/dcim/0909_183000.Dat", fixture::datFile(a + "\r\n" + b + "\r\n")}} << avi
        << 2;
    // Only the probe checks the first line; the track reads what is there.
    QTest::newRow("data file of another maker still read")
        << Tree {{avi, aviFile()}, {"card/dcim/0909_183000.DAT", fixture::datFile(a + "\r\n", "ABCD")}} << avi << 1;
    QTest::newRow("folder in place of the data file")
        << Tree {{avi, aviFile()}, {"card/dcim/0909_183000.DAT", QByteArray()}} << avi << 0;
    const QString mp4 = QStringLiteral("card/DCIM/0909_183000.Mp4");
    QTest::newRow("mp4 text track") << Tree {{mp4, mp4File("rec-velkor-2", {a, b, a})}} << mp4 << 3;
    const QString mov = QStringLiteral("card/DCIM/0909_183000.mov");
    QTest::newRow("mov text track") << Tree {{mov, mp4File("rec-velkor-2", {a, b})}} << mov << 2;
    QTest::newRow("mp4 file that is no mp4") << Tree {{mp4, "junk"}} << mp4 << 0;
}

void tst_TQVideoItem::trackSource()
{
    QFETCH(Tree, tree);
    QFETCH(QString, file);
    QFETCH(int, count);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(), tree));
    TQVideoItem item(upper(dir, file), nullptr);
    item.loadAVIInfo();
    QVERIFY2(item.track, "a track always exists after loading");
    QCOMPARE(item.track->count, count);
}

void tst_TQVideoItem::timeAtFromTrack()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QByteArray text;
    for (int i = 0; i < 4; ++i)
        text += fixture::rmcAt(35.0 + i, 127.0 + i, 30, 90, 3600 + i) + "\r\n";
    const QString avi = QStringLiteral("card/dcim/09091830.avi");
    QVERIFY(makeTree(dir.path(), {{avi, aviFile()}, {"card/dcim/09091830.dat", fixture::datFile(text)}}));
    TQVideoItem item(upper(dir, avi), nullptr);
    item.loadInfo();
    QVERIFY2(item.track && item.track->count == 4 && item.track->hasFix, "four fixes from the data file");

    double latitude = -1;
    double longitude = -1;
    const QDateTime at = item.timeAt(0.5, &latitude, &longitude);
    // The fix at 01:00:02 on 12 May 2026, on the cameras' clock, in local
    // time like the recording's own time.
    QCOMPARE(at, QDateTime(QDate(2026, 5, 12), QTime(1, 0, 2)).addSecs(32400));
    QCOMPARE(at.timeSpec(), Qt::LocalTime);
    QVERIFY2(std::fabs(latitude - 37.0) < 1e-6 && std::fabs(longitude - 129.0) < 1e-6, "the third fix's position");

    for (double ratio : {1.0, -0.3, std::nan("")}) {
        latitude = longitude = -1;
        QVERIFY2(!item.timeAt(ratio, &latitude, &longitude).isValid(),
                 qPrintable(QStringLiteral("ratio %1 lies outside the track").arg(ratio)));
        QVERIFY2(latitude == 0 && longitude == 0, "outputs cleared");
    }
}

void tst_TQVideoItem::timeAtWithoutTrack_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("start") << 0.0 << qint64(0);
    QTest::newRow("half") << 0.5 << qint64(30);
    QTest::newRow("truncated") << 0.99 << qint64(59);
    QTest::newRow("end") << 1.0 << qint64(60);
    QTest::newRow("past the end") << 2.0 << qint64(120);
    QTest::newRow("not a number") << std::nan("") << qint64(-1);
    QTest::newRow("huge") << 1e300 << qint64(-1);
}

void tst_TQVideoItem::timeAtWithoutTrack()
{
    QFETCH(double, ratio);
    QFETCH(qint64, seconds);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString avi = QStringLiteral("card/dcim/09091830.avi");
    QVERIFY(makeTree(dir.path(), {{avi, aviFile()}}));
    const QDateTime time = localTime(1900, 9, 9, 18, 30, 0);
    TQVideoItem item(upper(dir, avi), &time);
    QCOMPARE(item.duration, 60000);
    double latitude = -1;
    double longitude = -1;
    const QDateTime at = item.timeAt(ratio, &latitude, &longitude);
    if (seconds < 0)
        QVERIFY2(!at.isValid(), "no time for an offset that is no number of seconds");
    else
        QCOMPARE(at, time.addSecs(seconds));
    QVERIFY2(latitude == 0 && longitude == 0, "outputs cleared");
}

QTEST_GUILESS_MAIN(tst_TQVideoItem)

#include "tst_tq_video_item.moc"
