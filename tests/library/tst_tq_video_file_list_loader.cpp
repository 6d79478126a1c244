#include <atomic>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include "library/tq_main_window_link.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "services/tq_tool_button.h"
#include "library/tq_video_file_list_loader.h"
#include "support/camera_recording.h"
#include "support/fixture_files.h"
#include "support/video_list_reset.h"

namespace {

constexpr int kLoaderPriority = 5;
constexpr int kRunTimeoutMs = 20000;

QByteArray recording()
{
    return fixture::cameraRecording(fixture::kCameraModelLine, 300).build();
}

} // namespace

// Lives on the GUI (test) thread and takes what the pool thread sends, the
// way the main window does: start and end queued, progress blocking queued.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QStringList log;
    bool ended = false;

public slots:
    void onStarted() { log << QStringLiteral("started"); }
    void onProgress(int percent) { log << QString::number(percent); }
    void onEnd(bool playFirst)
    {
        log << QStringLiteral("end %1").arg(playFirst ? "play" : "quiet");
        ended = true;
    }
};

class tst_TQVideoFileListLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keepsItsCopyOfTheUrls();
    void emptyListStillRunsALoad();
    void loadsOnThePoolWithBlockingProgress();
    void nextFileButtonAtTheEndDoesNothing();

private:
    void startAndWait(TQVideoFileListLoader *loader, Receiver *receiver);

    QTemporaryDir dir;
    TQMainWindowBase *window = nullptr;
};

void tst_TQVideoFileListLoader::initTestCase()
{
    QVERIFY2(dir.isValid(), "a temporary folder is needed for the card tree");
    window = new TQMainWindowBase;
    mainWindow = window;
    TQVideoFileList::instance(); // made on the GUI thread, as the main window does
}

void tst_TQVideoFileListLoader::cleanupTestCase()
{
    mainWindow = nullptr;
    delete window;
}

void tst_TQVideoFileListLoader::cleanup()
{
    fixture::resetVideoFileList();
}

void tst_TQVideoFileListLoader::startAndWait(TQVideoFileListLoader *loader, Receiver *receiver)
{
    TQVideoFileList *list = TQVideoFileList::instance();
    connect(list, &TQVideoFileList::listUpdateStarted, receiver, &Receiver::onStarted, Qt::QueuedConnection);
    connect(list, &TQVideoFileList::listUpdateEnd, receiver, &Receiver::onEnd, Qt::QueuedConnection);
    connect(window, &TQMainWindowBase::updateProgressBar, receiver, &Receiver::onProgress,
            Qt::BlockingQueuedConnection);
    QThreadPool::globalInstance()->start(loader, kLoaderPriority);
}

void tst_TQVideoFileListLoader::keepsItsCopyOfTheUrls()
{
    QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/CARD/DCIM/09091830.AVI"))};
    TQVideoFileListLoader loader(urls, true);
    urls.clear();
    QCOMPARE(loader.urls.size(), 1);
    QVERIFY(loader.playFirst);
    QVERIFY2(loader.autoDelete(), "the pool deletes the task after its run");
}

void tst_TQVideoFileListLoader::emptyListStillRunsALoad()
{
    Receiver receiver;
    startAndWait(new TQVideoFileListLoader({}, false), &receiver);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.ended, kRunTimeoutMs);
    QCOMPARE(receiver.log, (QStringList {"started", "end quiet"}));
}

void tst_TQVideoFileListLoader::loadsOnThePoolWithBlockingProgress()
{
    const QStringList files = {dir.filePath(QStringLiteral("card/dcim/09091830.avi")),
                               dir.filePath(QStringLiteral("card/dcim/09091831.avi")),
                               dir.filePath(QStringLiteral("card/event/09091900.avi"))};
    QList<QUrl> urls;
    for (const QString &f : files) {
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(fixture::writeFile(f, recording()));
        urls << QUrl::fromLocalFile(f);
    }
    std::atomic<QThread *> runThread(nullptr);
    QObject context;
    TQVideoFileList *list = TQVideoFileList::instance();
    connect(
        list, &TQVideoFileList::listUpdateStarted, &context, [&runThread] { runThread = QThread::currentThread(); },
        Qt::DirectConnection);

    Receiver receiver;
    startAndWait(new TQVideoFileListLoader(urls, true), &receiver);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.ended, kRunTimeoutMs);

    // Every progress value was taken by the GUI thread before the run went
    // on, so they all arrive between start and end, in order.
    QCOMPARE(receiver.log, (QStringList {"started", "33", "66", "100", "end play"}));
    QVERIFY2(runThread.load() && runThread.load() != QThread::currentThread(),
             "the load runs on a pool thread, not the GUI thread");
    QCOMPARE(list->findGroup(TQ_TYPE_NORMAL)->items.size(), 2);
    QCOMPARE(list->findGroup(TQ_TYPE_EVENT)->items.size(), 1);
}

void tst_TQVideoFileListLoader::nextFileButtonAtTheEndDoesNothing()
{
    // The list recognises the shell's button by its class name; this ties
    // that name to the real class.
    TQVideoFileList *list = TQVideoFileList::instance();
    TQVideoGroup *group = list->groups.at(0);
    group->items << new TQVideoItem(QStringLiteral("/nonexistent-card/DCIM/A.AVI"), nullptr);
    list->playingGroup = group;
    list->playingItem = group->items.at(0);
    QSignalSpy noMore(list, &TQVideoFileList::noMoreItems);
    QVERIFY(noMore.isValid());

    TQToolButton button;
    connect(&button, &QToolButton::clicked, list, &TQVideoFileList::playNextVideo);
    button.click();
    QCOMPARE(noMore.count(), 0);

    list->playNextVideo();
    QCOMPARE(noMore.count(), 1);
}

QTEST_MAIN(tst_TQVideoFileListLoader)
#include "tst_tq_video_file_list_loader.moc"
