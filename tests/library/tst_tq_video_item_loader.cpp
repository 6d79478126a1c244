#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include "formats/tq_gps_track.h"
#include "library/tq_video_item.h"
#include "library/tq_video_item_loader.h"
#include "support/camera_recording.h"
#include "support/fixture_files.h"
#include "support/nmea_writer.h"

namespace {

constexpr int kLoaderPriority = 5;
constexpr int kRunTimeoutMs = 20000;

// A supported recording whose strd chunk carries `fixes` RMC sentences.
QByteArray recordingWithTrack(int fixes)
{
    QByteArray text = fixture::kCameraModelLine;
    for (int s = 0; s < fixes; ++s)
        text += fixture::rmcAt(50.08 + s * 0.0001, 14.42 + s * 0.0001, 60.0, 45.0, 8 * 3600 + s) + "\r\n";
    return fixture::cameraRecording(text, 300).build();
}

} // namespace

// Takes the item's signals on the GUI (test) thread, queued like the main
// window, and notes what the track was when the end arrived.
class Receiver : public QObject
{
    Q_OBJECT

public:
    explicit Receiver(TQVideoItem *item)
        : item(item)
    {
        connect(item, &TQVideoItem::loadAVIInfoStarted, this, &Receiver::onStarted, Qt::QueuedConnection);
        connect(item, &TQVideoItem::loadAVIInfoEnd, this, &Receiver::onEnd, Qt::QueuedConnection);
        connect(item, &TQVideoItem::loadAVIInfoFail, this, &Receiver::onFail, Qt::QueuedConnection);
    }

    TQVideoItem *item;
    QStringList log;
    TQGpsTrack *trackAtEnd = nullptr;

public slots:
    void onStarted() { log << QStringLiteral("started"); }
    void onEnd()
    {
        log << QStringLiteral("end");
        trackAtEnd = item->track;
    }
    void onFail() { log << QStringLiteral("fail"); }
};

class tst_TQVideoItemLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsTheTrackOnThePool();
    void keepsATrackItHas();
    void unreadableRecordingStillEnds();
    void nullItemDoesNothing();

private:
    QTemporaryDir dir;
};

void tst_TQVideoItemLoader::initTestCase()
{
    QVERIFY2(dir.isValid(), "a temporary folder is needed for the recordings");
}

void tst_TQVideoItemLoader::readsTheTrackOnThePool()
{
    const QString path = dir.filePath(QStringLiteral("card/dcim/09091830.avi"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(fixture::writeFile(path, recordingWithTrack(5)));
    TQVideoItem item(path, nullptr);
    QVERIFY2(!item.track, "no track before the first play");

    Receiver receiver(&item);
    QThreadPool::globalInstance()->start(new TQVideoItemLoader(&item), kLoaderPriority);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.log, (QStringList {"started", "end"}), kRunTimeoutMs);

    QVERIFY2(receiver.trackAtEnd, "the track is written before the end is signalled");
    QCOMPARE(receiver.trackAtEnd->count, 5);
    QVERIFY(receiver.trackAtEnd->hasFix);
}

void tst_TQVideoItemLoader::keepsATrackItHas()
{
    const QString path = dir.filePath(QStringLiteral("card/dcim/09091831.avi"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(fixture::writeFile(path, recordingWithTrack(3)));
    TQVideoItem item(path, nullptr);
    TQGpsTrack *earlier = new TQGpsTrack(nullptr, TQGpsTrack::SourceAviStrd);
    item.track = earlier;

    Receiver receiver(&item);
    QThreadPool::globalInstance()->start(new TQVideoItemLoader(&item), kLoaderPriority);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.log, (QStringList {"started", "end"}), kRunTimeoutMs);

    QVERIFY2(receiver.trackAtEnd == earlier, "a recording opened again keeps the track it has");
    QCOMPARE(earlier->count, 0);
}

void tst_TQVideoItemLoader::unreadableRecordingStillEnds()
{
    const QString path = dir.filePath(QStringLiteral("card/dcim/09091832.avi"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(fixture::writeFile(path, recordingWithTrack(3)));
    TQVideoItem item(path, nullptr);
    QVERIFY2(QFile::remove(path), "the card was pulled after the list was loaded");

    Receiver receiver(&item);
    QThreadPool::globalInstance()->start(new TQVideoItemLoader(&item), kLoaderPriority);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.log, (QStringList {"started", "end"}), kRunTimeoutMs);

    QVERIFY2(receiver.trackAtEnd, "a file that cannot be opened gives an empty track");
    QCOMPARE(receiver.trackAtEnd->count, 0);
    QVERIFY(!receiver.trackAtEnd->hasFix);
}

void tst_TQVideoItemLoader::nullItemDoesNothing()
{
    TQVideoItemLoader loader(nullptr);
    loader.run();
    QVERIFY(loader.autoDelete());
}

QTEST_GUILESS_MAIN(tst_TQVideoItemLoader)
#include "tst_tq_video_item_loader.moc"
