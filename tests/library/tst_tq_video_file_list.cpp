#include <memory>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "library/tq_file_list_error.h"
#include "library/tq_main_window_link.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "support/camera_recording.h"
#include "support/fixture_files.h"
#include "support/lock_place.h"
#include "support/required_tool.h"
#include "support/riff_writer.h"
#include "support/scoped_env.h"
#include "support/video_list_reset.h"

// The control panel's button class lives in the shell; the list tells a
// press of it from the automatic step by the sender's class name, so a
// stand-in of the same name is all the test needs.
class TQToolButton : public QObject
{
    Q_OBJECT

public:
    explicit TQToolButton(QObject *parent = nullptr)
        : QObject(parent)
    { }

signals:
    void clicked();
};

namespace {

// A recording of a supported camera: one video stream of `seconds` at 30 fps
// with the model line in its strd chunk.
QByteArray recording(quint32 seconds = 10)
{
    fixture::AviBuilder b = fixture::cameraRecording(fixture::kCameraModelLine, seconds * 30);
    b.main.totalFrames = seconds * 30;
    return b.build();
}

bool put(const QString &path, const QByteArray &bytes)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && fixture::writeFile(path, bytes);
}

QList<QUrl> urlsOf(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    return urls;
}

QStringList pathsOf(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &u : urls)
        paths << u.toLocalFile();
    return paths;
}

QStringList itemPaths(const TQVideoGroup *group)
{
    QStringList paths;
    if (group) {
        for (const TQVideoItem *item : group->items)
            paths << item->path;
    }
    return paths;
}

QString upperClean(const QString &path)
{
    return QDir::cleanPath(path).toUpper();
}

// An item that stands for a recording without any file behind it.
TQVideoItem *looseItem(const QString &name)
{
    return new TQVideoItem(QStringLiteral("/nonexistent-card/DCIM/") + name, nullptr);
}

} // namespace

class tst_TQVideoFileList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void progress_data();
    void progress();
    void missingFileEndsRun_data();
    void missingFileEndsRun();
    void folderWhereAFileWasExpected();
    void exitFallsBackToRecovered_data();
    void exitFallsBackToRecovered();
    void upperCasePathsFindLowerCaseFiles();
    void shownGroup_data();
    void shownGroup();
    void cancelTakesEffectAfterTypedFile();
    void cancelBeforeRunIsForgotten();
    void latestRunIsNewAndSorted();

    void stepping_data();
    void stepping();
    void playFirstAdded_data();
    void playFirstAdded();
    void adjacentGroup_data();
    void adjacentGroup();
    void clearForgetsGroupsAndPlaying();

    void saveListFileWithoutItems();
    void saveListFileOrder();
    void saveListFileFailures();
    void savedListIsTheUsersAlone_data();
    void savedListIsTheUsersAlone();
    void loadListFile_data();
    void loadListFile();
    void loadListFileMissing();
    void restartRoundTrip();
    void restartListStaysInTheCheckedFolder_data();
    void restartListStaysInTheCheckedFolder();

    void scanFolders();
    void hasRecordingFolder_data();
    void hasRecordingFolder();
    void typeNames_data();
    void typeNames();
    void typeNamesTranslated_data();
    void typeNamesTranslated();
    void isEventPair_data();
    void isEventPair();

private:
    // Records the list's signals and the progress values in the order they
    // came, so one comparison shows both values and order.
    void recordRun();
    void resetList();

    TQVideoFileList *list = nullptr;
    TQMainWindowBase *window = nullptr;
    QStringList log;
    QTemporaryDir dir;
    // The user's private folder, where the restart's list lives.
    QTemporaryDir runtime;
};

void tst_TQVideoFileList::initTestCase()
{
    QVERIFY2(dir.isValid(), "a temporary folder is needed for the card trees");
    QVERIFY(runtime.isValid());
    QVERIFY(fixture::makeOwnerOnlyFolder(runtime.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    list = TQVideoFileList::instance();
    QVERIFY2(list == TQVideoFileList::instance(), "the list is one process-wide object");
    QCOMPARE(list->groups.size(), recordingGroupTypes.size());
    for (int i = 0; i < recordingGroupTypes.size(); ++i)
        QCOMPARE(list->groups.at(i)->type, recordingGroupTypes.at(i));
    QVERIFY2(!list->currentGroup, "nothing is shown before a type is made current");
    window = new TQMainWindowBase;
    recordRun();
}

void tst_TQVideoFileList::cleanupTestCase()
{
    mainWindow = nullptr;
    delete window;
}

void tst_TQVideoFileList::init()
{
    log.clear();
    mainWindow = window;
}

void tst_TQVideoFileList::cleanup()
{
    resetList();
    mainWindow = nullptr;
}

void tst_TQVideoFileList::resetList()
{
    fixture::resetVideoFileList();
    list->lastError = TQ_FILE_ERROR_NONE;
    list->lastErrorPath.clear();
}

void tst_TQVideoFileList::recordRun()
{
    connect(list, &TQVideoFileList::listUpdateStarted, this, [this] { log << QStringLiteral("started"); });
    connect(list, &TQVideoFileList::listUpdateEnd, this,
            [this](bool playFirst) { log << QStringLiteral("end %1").arg(playFirst ? "play" : "quiet"); });
    connect(window, &TQMainWindowBase::updateProgressBar, this,
            [this](int percent) { log << QString::number(percent); });
}

void tst_TQVideoFileList::progress_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("playFirst");
    QTest::addColumn<QStringList>("expected");

    auto range = [](int from, int to, QList<int> skip) {
        QStringList values;
        for (int v = from; v <= to; ++v) {
            if (!skip.contains(v))
                values << QString::number(v);
        }
        return values;
    };

    QTest::newRow("no urls, play") << 0 << true << QStringList();
    QTest::newRow("no urls, quiet") << 0 << false << QStringList();
    QTest::newRow("3 urls") << 3 << true << QStringList {"33", "66", "100"};
    QTest::newRow("7 urls") << 7 << false << QStringList {"14", "28", "42", "57", "71", "85", "100"};
    // 29 / 100 * 100 is 28.999... in double precision, and 58 likewise.
    QTest::newRow("100 urls") << 100 << true << range(1, 100, {29, 58});
    QTest::newRow("200 urls") << 200 << true << range(0, 100, {});
}

void tst_TQVideoFileList::progress()
{
    QFETCH(int, count);
    QFETCH(bool, playFirst);
    QFETCH(QStringList, expected);

    // Files without a time in their names: each is looked at and skipped,
    // so the run goes through every URL.
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("progress%1/dcim/clip%2.avi").arg(count).arg(i));
        QVERIFY2(put(path, QByteArray()), qPrintable(path));
        paths << path;
    }

    list->addFiles(urlsOf(paths), playFirst);

    const QStringList want = QStringList {"started"} + expected + QStringList {playFirst ? "end play" : "end quiet"};
    QCOMPARE(log, want);
    QVERIFY2(itemPaths(list->groups.at(0)).isEmpty(), "names without a time add nothing");
}

void tst_TQVideoFileList::missingFileEndsRun_data()
{
    QTest::addColumn<bool>("brokenLink"); // the third name is a link to nothing
    QTest::addColumn<QString>("named"); // how the third URL names it

    QTest::newRow("not there") << false << "09091832.avi";
    QTest::newRow("broken symbolic link") << true << "09091832.avi";
    QTest::newRow("broken symbolic link, other case") << true << "09091832.AVI";
}

void tst_TQVideoFileList::missingFileEndsRun()
{
    QFETCH(bool, brokenLink);
    QFETCH(QString, named);

    const QString folder = dir.filePath(QStringLiteral("missing %1/dcim/").arg(QTest::currentDataTag()));
    const QStringList present = {folder + "09091830.avi", folder + "09091831.avi"};
    const QString after = folder + "09091833.avi";
    for (const QString &p : present + QStringList {after})
        QVERIFY2(put(p, recording()), qPrintable(p));
    if (brokenLink)
        QVERIFY(QFile::link(folder + "nowhere.avi", folder + "09091832.avi"));

    list->addFiles(urlsOf(present + QStringList {folder + named, after}), true);

    QCOMPARE(log, (QStringList {"started", "25", "50", "75", "end play"}));
    QCOMPARE(itemPaths(list->groups.at(0)), (QStringList {upperClean(present.at(0)), upperClean(present.at(1))}));
    QCOMPARE(list->lastError, int(TQ_FILE_ERROR_NONE));
}

void tst_TQVideoFileList::folderWhereAFileWasExpected()
{
    // Something exists under the name, so the run does not end there; the
    // folder is refused like any file that cannot be probed.
    const QString folder = dir.filePath(QStringLiteral("folder-named/dcim/"));
    QVERIFY(QDir().mkpath(folder + "09091830.avi"));
    QVERIFY(put(folder + "09091831.avi", recording()));

    list->addFiles(urlsOf({folder + "09091830.avi", folder + "09091831.avi"}), true);

    QCOMPARE(log, (QStringList {"started", "50", "100", "end play"}));
    QCOMPARE(itemPaths(list->groups.at(0)), QStringList {upperClean(folder + "09091831.avi")});
    QCOMPARE(list->lastError, int(TQ_FILE_ERROR_COMPATIBILITY));
    QCOMPARE(list->lastErrorPath, QDir::cleanPath(folder + "09091830.avi"));
}

void tst_TQVideoFileList::exitFallsBackToRecovered_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("expected"); // empty: the run ends with nothing added

    // Repaired by an earlier run: only the "_RCVR" file is left, in the
    // letter case the disk has.
    QTest::newRow("file repaired before")
        << QStringList {"rcvr/dcim/09091830_rcvr.avi"} << "rcvr/dcim/09091830_exit.avi"
        << "rcvr/dcim/09091830_rcvr.avi";
    // The repair renames files, never folders: a folder named with "_EXIT"
    // points at no "_RCVR" folder.
    QTest::newRow("_EXIT in a folder name only")
        << QStringList {"card_rcvr/dcim/09091830.avi"} << "card_exit/dcim/09091830.avi" << QString();
    QTest::newRow("_EXIT in the folder and the file name")
        << QStringList {"both_exit/dcim/09091830_rcvr.avi", "both_rcvr/dcim/09091830_rcvr.avi"}
        << "both_exit/dcim/09091830_exit.avi"
        << "both_exit/dcim/09091830_rcvr.avi";
}

void tst_TQVideoFileList::exitFallsBackToRecovered()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QString, named);
    QFETCH(QString, expected);
    for (const QString &file : onDisk)
        QVERIFY2(put(dir.filePath(file), recording()), qPrintable(file));

    list->addFiles(urlsOf({dir.filePath(named)}), false);

    const TQVideoGroup *normal = list->findGroup(TQ_TYPE_NORMAL);
    if (expected.isEmpty()) {
        QCOMPARE(itemPaths(normal), QStringList());
        QCOMPARE(log, (QStringList {"started", "100", "end quiet"}));
        return;
    }
    QCOMPARE(itemPaths(normal), QStringList {upperClean(dir.filePath(expected))});
    QCOMPARE(normal->items.at(0)->diskPath, dir.filePath(expected));
    QVERIFY2(normal->items.at(0)->duration > 0, "the recovered file is probed");
}

void tst_TQVideoFileList::upperCasePathsFindLowerCaseFiles()
{
    // A list written from a card (upper-case paths) loads from a copy on a
    // disk that tells case apart.
    const QString normal = dir.filePath(QStringLiteral("upper/Dcim/09091830.avi"));
    const QString event = dir.filePath(QStringLiteral("upper/event/09091831.Avi"));
    QVERIFY(put(normal, recording()));
    QVERIFY(put(event, recording()));

    list->addFiles(urlsOf({upperClean(normal), upperClean(event)}), true);

    QCOMPARE(itemPaths(list->findGroup(TQ_TYPE_NORMAL)), QStringList {upperClean(normal)});
    QCOMPARE(itemPaths(list->findGroup(TQ_TYPE_EVENT)), QStringList {upperClean(event)});
    QCOMPARE(list->findGroup(TQ_TYPE_NORMAL)->items.at(0)->diskPath, normal);
    QCOMPARE(list->findGroup(TQ_TYPE_EVENT)->items.at(0)->diskPath, event);
}

void tst_TQVideoFileList::shownGroup_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("readOnly");
    QTest::addColumn<int>("shownType"); // -1: nothing shown, as before the run

    QTest::newRow("events only") << QStringList {"event/09091830.avi", "event/09091831.avi"} << QStringList()
                                 << int(TQ_TYPE_EVENT);
    QTest::newRow("normal only") << QStringList {"dcim/09091830.avi"} << QStringList() << int(TQ_TYPE_NORMAL);
    QTest::newRow("read-only in dcim is an event")
        << QStringList {"dcim/09091830.avi"} << QStringList {"dcim/09091830.avi"} << int(TQ_TYPE_EVENT);
    QTest::newRow("both types") << QStringList {"dcim/09091830.avi", "event/09091831.avi"} << QStringList() << -1;
    QTest::newRow("nothing accepted") << QStringList {"dcim/nodate.avi"} << QStringList() << -1;
}

void tst_TQVideoFileList::shownGroup()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, readOnly);
    QFETCH(int, shownType);

    const QString root = dir.filePath(QStringLiteral("shown/%1/").arg(QTest::currentDataTag()));
    QStringList paths;
    for (const QString &f : files) {
        QVERIFY2(put(root + f, recording()), qPrintable(root + f));
        paths << root + f;
    }
    for (const QString &f : readOnly)
        QVERIFY(QFile::setPermissions(root + f, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    list->addFiles(urlsOf(paths), true);

    if (shownType < 0)
        QVERIFY2(!list->currentGroup, "a run with no single type leaves the shown group");
    else
        QCOMPARE(list->currentGroup, list->findGroup(shownType));
}

void tst_TQVideoFileList::cancelTakesEffectAfterTypedFile()
{
    const QString folder = dir.filePath(QStringLiteral("cancel/dcim/"));
    const QStringList paths = {folder + "nodate.avi", folder + "09091830.avi", folder + "09091831.avi",
                               folder + "09091832.avi"};
    for (const QString &p : paths)
        QVERIFY(put(p, recording()));
    // The cancel arrives with the first progress value, before the first
    // file is classified; a file without a type does not look at it.
    QObject context;
    connect(window, &TQMainWindowBase::updateProgressBar, &context, [this] { list->onCancel(); });

    list->addFiles(urlsOf(paths), true);

    QCOMPARE(log, (QStringList {"started", "25", "50", "end play"}));
    QCOMPARE(itemPaths(list->groups.at(0)), QStringList {upperClean(paths.at(1))});
}

void tst_TQVideoFileList::cancelBeforeRunIsForgotten()
{
    const QString folder = dir.filePath(QStringLiteral("stale-cancel/dcim/"));
    const QStringList paths = {folder + "09091830.avi", folder + "09091831.avi"};
    for (const QString &p : paths)
        QVERIFY(put(p, recording()));

    list->onCancel();
    list->addFiles(urlsOf(paths), true);

    QCOMPARE(itemPaths(list->groups.at(0)).size(), 2);
}

void tst_TQVideoFileList::latestRunIsNewAndSorted()
{
    const QString folder = dir.filePath(QStringLiteral("sorted/dcim/"));
    for (const char *name : {"09091830.avi", "09091831.avi", "09091832.avi"})
        QVERIFY(put(folder + name, recording()));

    list->addFiles(urlsOf({folder + "09091832.avi"}), true);
    list->addFiles(urlsOf({folder + "09091831.avi", folder + "09091830.avi"}), true);

    const TQVideoGroup *normal = list->findGroup(TQ_TYPE_NORMAL);
    QCOMPARE(itemPaths(normal),
             (QStringList {upperClean(folder + "09091830.avi"), upperClean(folder + "09091831.avi"),
                           upperClean(folder + "09091832.avi")}));
    QList<bool> isNew;
    for (const TQVideoItem *item : normal->items)
        isNew << item->isNew;
    QCOMPARE(isNew, (QList<bool> {true, true, false}));

    // The run showed the normal group, so its first new recording plays.
    QCOMPARE(list->currentGroup, normal);
    QSignalSpy found(list, &TQVideoFileList::playItemFound);
    QVERIFY(found.isValid());
    list->playFirstAdded();
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(1).value<TQVideoItem *>(), normal->items.at(0));
}

void tst_TQVideoFileList::stepping_data()
{
    QTest::addColumn<int>("playing"); // index in the group; -1 left the group; -2 none
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("fromButton");
    QTest::addColumn<int>("expected"); // index of the found item, -1 none
    QTest::addColumn<bool>("noMore");

    QTest::newRow("next in the middle") << 1 << true << false << 2 << false;
    QTest::newRow("next at the start") << 0 << true << true << 1 << false;
    QTest::newRow("next at the end, automatic") << 2 << true << false << -1 << true;
    QTest::newRow("next at the end, button") << 2 << true << true << -1 << false;
    QTest::newRow("previous at the end") << 2 << false << true << 1 << false;
    QTest::newRow("previous at the start, button") << 0 << false << true << -1 << false;
    QTest::newRow("previous at the start, automatic") << 0 << false << false << -1 << false;
    QTest::newRow("next after the playing item left") << -1 << true << false << 0 << false;
    QTest::newRow("previous after the playing item left") << -1 << false << false << -1 << false;
    QTest::newRow("next with nothing playing") << -2 << true << false << -1 << false;
}

void tst_TQVideoFileList::stepping()
{
    QFETCH(int, playing);
    QFETCH(bool, forward);
    QFETCH(bool, fromButton);
    QFETCH(int, expected);
    QFETCH(bool, noMore);

    TQVideoGroup *group = list->groups.at(0);
    group->items << looseItem("A.AVI") << looseItem("B.AVI") << looseItem("C.AVI");
    std::unique_ptr<TQVideoItem> goneItem(looseItem("GONE.AVI"));
    TQVideoItem *gone = goneItem.get();
    if (playing >= 0) {
        list->playingGroup = group;
        list->playingItem = group->items.at(playing);
    } else if (playing == -1) {
        list->playingGroup = group;
        list->playingItem = gone;
    }

    QSignalSpy found(list, &TQVideoFileList::playItemFound);
    QSignalSpy noMoreItems(list, &TQVideoFileList::noMoreItems);
    QVERIFY(found.isValid());
    QVERIFY(noMoreItems.isValid());

    TQToolButton button;
    connect(&button, &TQToolButton::clicked, list,
            forward ? &TQVideoFileList::playNextVideo : &TQVideoFileList::playPreviousVideo);
    if (fromButton)
        emit button.clicked();
    else if (forward)
        list->playNextVideo();
    else
        list->playPreviousVideo();

    QCOMPARE(noMoreItems.count(), noMore ? 1 : 0);
    QCOMPARE(found.count(), expected >= 0 ? 1 : 0);
    if (expected >= 0) {
        QCOMPARE(found.at(0).at(0).value<TQVideoGroup *>(), group);
        QCOMPARE(found.at(0).at(1).value<TQVideoItem *>(), group->items.at(expected));
        // The index is that of the recording still marked as playing.
        QCOMPARE(found.at(0).at(2).toInt(), playing >= 0 ? playing : -1);
    }
    QVERIFY2(list->playingItem
                 == (playing >= 0        ? group->items.at(playing)
                         : playing == -1 ? gone
                                         : nullptr),
             "stepping never moves the playing mark itself");
}

void tst_TQVideoFileList::playFirstAdded_data()
{
    QTest::addColumn<int>("shownType"); // -1: no shown group
    QTest::addColumn<QList<bool>>("newFlags");
    QTest::addColumn<int>("playing"); // index in the normal group, -1 none
    QTest::addColumn<int>("expected"); // -1: nothing emitted

    QTest::newRow("no shown group") << -1 << QList<bool> {true} << -1 << -1;
    QTest::newRow("nothing new in the shown group") << int(TQ_TYPE_NORMAL) << QList<bool> {false, false} << 0 << -1;
    QTest::newRow("first new one") << int(TQ_TYPE_NORMAL) << QList<bool> {false, true, true} << 0 << 1;
    QTest::newRow("new items in the other group only") << int(TQ_TYPE_EVENT) << QList<bool> {true} << -1 << -1;
}

void tst_TQVideoFileList::playFirstAdded()
{
    QFETCH(int, shownType);
    QFETCH(QList<bool>, newFlags);
    QFETCH(int, playing);
    QFETCH(int, expected);

    TQVideoGroup *normal = list->findGroup(TQ_TYPE_NORMAL);
    for (int i = 0; i < newFlags.size(); ++i) {
        TQVideoItem *item = looseItem(QStringLiteral("%1.AVI").arg(i));
        item->isNew = newFlags.at(i);
        normal->items << item;
    }
    if (shownType >= 0)
        QVERIFY(list->setCurrentType(shownType));
    if (playing >= 0) {
        list->playingGroup = normal;
        list->playingItem = normal->items.at(playing);
    }

    QSignalSpy found(list, &TQVideoFileList::playItemFound);
    QVERIFY(found.isValid());
    list->playFirstAdded();

    QCOMPARE(found.count(), expected >= 0 ? 1 : 0);
    if (expected >= 0) {
        QCOMPARE(found.at(0).at(0).value<TQVideoGroup *>(), normal);
        QCOMPARE(found.at(0).at(1).value<TQVideoItem *>(), normal->items.at(expected));
        QCOMPARE(found.at(0).at(2).toInt(), playing);
    }
}

void tst_TQVideoFileList::adjacentGroup_data()
{
    QTest::addColumn<int>("playingType"); // -1: no playing group
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expectedType"); // -1: false

    // Groups in list order: normal (1 item), event (empty), parking (1 item).
    QTest::newRow("forward skips an empty group") << int(TQ_TYPE_NORMAL) << true << int(TQ_TYPE_PARKING);
    QTest::newRow("backward skips an empty group") << int(TQ_TYPE_PARKING) << false << int(TQ_TYPE_NORMAL);
    QTest::newRow("forward from the last") << int(TQ_TYPE_PARKING) << true << -1;
    QTest::newRow("backward from the first") << int(TQ_TYPE_NORMAL) << false << -1;
    QTest::newRow("nothing playing") << -1 << true << -1;
}

void tst_TQVideoFileList::adjacentGroup()
{
    QFETCH(int, playingType);
    QFETCH(bool, forward);
    QFETCH(int, expectedType);

    list->groups.append(new TQVideoGroup(TQ_TYPE_PARKING));
    list->findGroup(TQ_TYPE_NORMAL)->items << looseItem("N.AVI");
    list->findGroup(TQ_TYPE_PARKING)->items << looseItem("P.AVI");
    if (playingType >= 0)
        list->playingGroup = list->findGroup(playingType);

    TQVideoGroup *group = list->groups.at(0);
    const bool found = list->adjacentGroup(forward, &group);

    QCOMPARE(found, expectedType >= 0);
    QCOMPARE(group, expectedType >= 0 ? list->findGroup(expectedType) : nullptr);
}

void tst_TQVideoFileList::clearForgetsGroupsAndPlaying()
{
    TQVideoItem *item = looseItem("A.AVI");
    TQVideoGroup *normal = list->groups.at(0);
    normal->items << item << looseItem("B.AVI");
    list->currentGroup = normal;
    list->playingGroup = normal;
    list->playingItem = item;
    QPointer<TQVideoGroup> watched(normal);
    const QList<TQVideoItem *> items = normal->items;

    list->clear();

    QVERIFY2(watched.isNull(), "the list deletes its groups");
    QVERIFY(list->groups.isEmpty());
    QVERIFY2(!list->currentGroup && !list->playingGroup && !list->playingItem,
             "nothing may follow the pointers into deleted groups");
    QSignalSpy noMore(list, &TQVideoFileList::noMoreItems);
    QSignalSpy found(list, &TQVideoFileList::playItemFound);
    QVERIFY(noMore.isValid());
    QVERIFY(found.isValid());
    list->playNextVideo();
    QCOMPARE(noMore.count() + found.count(), 0);
    QCOMPARE(item->path, QStringLiteral("/nonexistent-card/DCIM/A.AVI")); // items stay alive
    qDeleteAll(items);
}

void tst_TQVideoFileList::saveListFileWithoutItems()
{
    const QString path = dir.filePath(QStringLiteral("empty-list.txt"));
    QVERIFY2(!list->saveListFile(path), "an empty list writes no file");
    QVERIFY2(!QFile::exists(path), "and creates none");
}

void tst_TQVideoFileList::saveListFileOrder()
{
    // Event items are added to their group first; the file still lists the
    // normal group first, each group in its own order.
    const QStringList events = {"/CARD/EVENT/09091900.AVI", QString::fromUtf8("/CARD/EVENT/09091901 \xC3\x9C.AVI")};
    const QStringList normals = {"/CARD/DCIM/09091830.AVI", "/CARD/DCIM/09091831.AVI"};
    for (const QString &p : events) {
        TQVideoItem *item = looseItem("X.AVI");
        item->path = p;
        list->findGroup(TQ_TYPE_EVENT)->items << item;
    }
    for (const QString &p : normals) {
        TQVideoItem *item = looseItem("X.AVI");
        item->path = p;
        list->findGroup(TQ_TYPE_NORMAL)->items << item;
    }

    const QString path = dir.filePath(QStringLiteral("order-list.txt"));
    QVERIFY2(fixture::writeFile(path, QByteArray(4096, 'x')), "an older, longer list to truncate");
    QVERIFY(list->saveListFile(path));

    QCOMPARE(fixture::readFile(path), (normals + events).join('\n').toLocal8Bit());
}

void tst_TQVideoFileList::saveListFileFailures()
{
    list->groups.at(0)->items << looseItem("09091830.AVI") << looseItem("09091831.AVI");

    QVERIFY2(!list->saveListFile(dir.filePath(QStringLiteral("no-such-folder/list.txt"))),
             "a file that cannot be opened is reported");

    // A disk that fills up while the list is written: a restart from the
    // cut list would silently lose recordings, so the save says it failed.
    const QString path = dir.filePath(QStringLiteral("full-disk-list.txt"));
    bool saved = true;
    {
        fixture::FileSizeLimit limit(16);
        if (!limit.isActive())
            TQ_SKIP_OR_FAIL("the file size limit cannot be set here");
        saved = list->saveListFile(path);
    }
    QVERIFY2(!saved, "a list cut short by a full disk is not a saved list");
}

void tst_TQVideoFileList::savedListIsTheUsersAlone_data()
{
    QTest::addColumn<QString>("before"); // what is in the list's place
    QTest::addColumn<bool>("saved");

    QTest::newRow("no file yet") << "nothing" << true;
    QTest::newRow("an older list open to others") << "open file" << true;
    // Never written through: the file it leads to is not the list's.
    QTest::newRow("a link in its place") << "link" << false;
}

void tst_TQVideoFileList::savedListIsTheUsersAlone()
{
    QFETCH(QString, before);
    QFETCH(bool, saved);

    list->groups.at(0)->items << looseItem("09091830.AVI");
    const QString path = dir.filePath(QStringLiteral("private-list.txt"));
    const QString target = dir.filePath(QStringLiteral("link-target.txt"));
    QFile::remove(path);
    QVERIFY(fixture::writeFile(target, "the user's"));
    QVERIFY(fixture::plantInPlace(before, path, target));

    // No umask takes the group's and others' bits away.
    bool result = false;
    {
        fixture::ScopedUmask mask(0);
        result = list->saveListFile(path);
    }
    QCOMPARE(result, saved);
    if (saved) {
        QCOMPARE(fixture::modeOf(path), mode_t(0600));
        QCOMPARE(fixture::readFile(path), QByteArray("/nonexistent-card/DCIM/09091830.AVI"));
    }
    QCOMPARE(fixture::readFile(target), QByteArray("the user's"));
}

void tst_TQVideoFileList::loadListFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("where");

    QTest::newRow("one path") << QByteArray("/CARD/DCIM/A.AVI") << QStringList {"/CARD/DCIM/A.AVI"} << "own";
    QTest::newRow("blank lines skipped") << QByteArray("\n/CARD/DCIM/A.AVI\n\n\n/CARD/EVENT/B.AVI\n\n")
                                         << QStringList {"/CARD/DCIM/A.AVI", "/CARD/EVENT/B.AVI"} << "own";
    QTest::newRow("written on Windows") << QByteArray("/CARD/DCIM/A.AVI\r\n/CARD/DCIM/B.AVI")
                                        << QStringList {"/CARD/DCIM/A.AVI", "/CARD/DCIM/B.AVI"} << "own";
    QTest::newRow("spaces kept") << QByteArray(" /CARD/DCIM/A B.AVI \n") << QStringList {" /CARD/DCIM/A B.AVI "}
                                 << "own";
    QTest::newRow("empty file") << QByteArray() << QStringList() << "own";
    const QByteArray local = QString::fromUtf8("/KARTE/\xC3\x9C"
                                               "BER.AVI")
                                 .toLocal8Bit();
    QTest::newRow("local 8-bit") << local << QStringList {QString::fromLocal8Bit(local)} << "own";
    QTest::newRow("named through a link")
        << QByteArray("/CARD/DCIM/A.AVI") << QStringList {"/CARD/DCIM/A.AVI"} << "link";
    QTest::newRow("a list of the user's: read, kept")
        << QByteArray("/CARD/DCIM/A.AVI\n") << QStringList {"/CARD/DCIM/A.AVI"} << "elsewhere";
}

void tst_TQVideoFileList::loadListFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(QString, where);

    const QString own = TQVideoFileList::restartListPath();
    QCOMPARE(own, runtime.filePath(QStringLiteral("view_file_list.txt")));
    // The restart's own list, the same file named through a link, or a file
    // of the user's of the same name elsewhere.
    const bool restartList = where != QLatin1String("elsewhere");
    const QString file = restartList ? own : dir.filePath(QStringLiteral("view_file_list.txt"));
    QVERIFY(fixture::writeFile(file, text));
    QString path = file;
    if (where == QLatin1String("link")) {
        path = dir.filePath(QStringLiteral("list-link.txt"));
        QFile::remove(path);
        QVERIFY(QFile::link(own, path));
    }
    QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/left/over.avi"))};

    QVERIFY(TQVideoFileList::loadListFile(path, &urls));

    QCOMPARE(pathsOf(urls), expected);
    if (restartList) {
        QVERIFY2(!QFile::exists(file), "the restart's list is deleted once read");
    } else {
        QCOMPARE(fixture::readFile(file), text);
        QFile::remove(file);
    }
    if (path != file)
        QFile::remove(path);
}

void tst_TQVideoFileList::loadListFileMissing()
{
    QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/kept.avi"))};
    QVERIFY(!TQVideoFileList::loadListFile(dir.filePath(QStringLiteral("absent.txt")), &urls));
    QCOMPARE(pathsOf(urls), QStringList {"/kept.avi"});

    // A folder where the list file was expected is refused the same way.
    const QString folder = dir.filePath(QStringLiteral("a-folder.txt"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!TQVideoFileList::loadListFile(folder, &urls));
    QCOMPARE(pathsOf(urls), QStringList {"/kept.avi"});
    QVERIFY2(QFileInfo(folder).isDir(), "a refused list file is not deleted");

    // A file far larger than any list is not read into memory whole.
    const QString huge = dir.filePath(QStringLiteral("huge-list.txt"));
    if (!fixture::makeSparse(huge, qint64(1) << 32))
        TQ_SKIP_OR_FAIL("the file system cannot hold a sparse 4 GiB file");
    QVERIFY2(!TQVideoFileList::loadListFile(huge, &urls), "a 4 GiB list file is refused");
    QCOMPARE(pathsOf(urls), QStringList {"/kept.avi"});
    QVERIFY2(QFile::exists(huge), "a refused list file is not deleted");
    QFile::remove(huge);
}

void tst_TQVideoFileList::restartRoundTrip()
{
    // The card was copied to a disk that tells case apart; the list file
    // holds the items' upper-case paths and still loads every recording.
    const QString root = dir.filePath(QStringLiteral("restart/"));
    const QStringList files = {root + "dcim/09091830.avi", root + "dcim/09091831.avi", root + "event/09091900.avi"};
    for (const QString &f : files)
        QVERIFY(put(f, recording()));
    list->addFiles(urlsOf(files), true);
    const QStringList before = itemPaths(list->groups.at(0)) + itemPaths(list->groups.at(1));
    QCOMPARE(before.size(), 3);

    const QString listFile = TQVideoFileList::restartListPath();
    QVERIFY(list->saveListFile(listFile));

    resetList();
    QList<QUrl> urls;
    QVERIFY(TQVideoFileList::loadListFile(listFile, &urls));
    QVERIFY2(!QFile::exists(listFile), "the restart's list file is deleted once read");
    list->addFiles(urls, false);

    QCOMPARE(itemPaths(list->groups.at(0)) + itemPaths(list->groups.at(1)), before);
    QStringList diskPaths;
    for (const TQVideoGroup *group : list->groups) {
        for (const TQVideoItem *item : group->items)
            diskPaths << item->diskPath;
    }
    QCOMPARE(diskPaths, files);
}

void tst_TQVideoFileList::restartListStaysInTheCheckedFolder_data()
{
    QTest::addColumn<bool>("save"); // the restart writes the list; else the new process reads it
    QTest::addColumn<QString>("swap"); // what stands in the list's place when it is written or read
    QTest::addColumn<bool>("done");

    // umask 002, no runtime folder, a settings folder the group may write
    // to: another account of the group may rename the folder "private" away
    // and put its own in its place between the writing and the reading.
    QTest::newRow("written in the own folder") << true << "nothing" << true;
    QTest::newRow("written in place of a link: never through it") << true << "list link" << true;
    QTest::newRow("not written through a link in the folder's place") << true << "folder link" << false;
    QTest::newRow("not written into another account's folder") << true << "other's folder" << false;
    QTest::newRow("read from the own folder") << false << "nothing" << true;
    QTest::newRow("a link in the list's place is not followed") << false << "list link" << false;
    QTest::newRow("not read through a link in the folder's place") << false << "folder link" << false;
    QTest::newRow("not read from another account's folder") << false << "other's folder" << false;
}

void tst_TQVideoFileList::restartListStaysInTheCheckedFolder()
{
    QFETCH(bool, save);
    QFETCH(QString, swap);
    QFETCH(bool, done);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    fixture::ScopedUmask mask(002);
    const fixture::OpenSettingsPlace place(root.path());
    QVERIFY(place.isValid());
    const fixture::SavedEnv savedEnv({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "TMPDIR"});
    place.applyHere();

    const QString path = TQVideoFileList::restartListPath();
    const QString own = place.ownFolder();
    QCOMPARE(path, own + QStringLiteral("/view_file_list.txt"));
    // The other account's folder: open to all, to catch what is written
    // there; with a list of its own for the new process to read.
    const QString others = root.filePath(QStringLiteral("others"));
    const QByteArray othersList("/OTHER/DCIM/THEIRS.AVI");
    QVERIFY(QDir().mkpath(others));
    QVERIFY(QFile::setPermissions(others, QFileDevice::Permissions(0x7777)));
    if (!save)
        QVERIFY(fixture::writeFile(others + QStringLiteral("/view_file_list.txt"), othersList));

    list->groups.at(0)->items << looseItem("09091830.AVI");
    const QByteArray mine("/nonexistent-card/DCIM/09091830.AVI");
    if (!save)
        QVERIFY(list->saveListFile(path));
    if (swap == QLatin1String("list link")) {
        QFile::remove(path);
        QVERIFY(QFile::link(others + QStringLiteral("/view_file_list.txt"), path));
    } else if (swap == QLatin1String("folder link")) {
        QVERIFY(QDir().rename(own, own + QStringLiteral("-moved")));
        QVERIFY(QFile::link(others, own));
    } else if (swap == QLatin1String("other's folder")) {
        // Told apart by its owner, which only root can give away here.
        if (::geteuid() != 0)
            TQ_SKIP_OR_FAIL("a folder of another account's can only be made by root");
        QVERIFY(QDir().rename(own, own + QStringLiteral("-moved")));
        QVERIFY(QDir().rename(others, own));
        constexpr uid_t kNobody = 65534;
        QCOMPARE(::chown(QFile::encodeName(own).constData(), kNobody, kNobody), 0);
        if (!save)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
    }
    const QString othersNow = swap == QLatin1String("other's folder") ? own : others;

    if (save) {
        QCOMPARE(list->saveListFile(path), done);
        if (done) {
            QVERIFY2(!QFileInfo(path).isSymLink(), "the list is a file of its own");
            QCOMPARE(fixture::modeOf(path), mode_t(0600));
            QCOMPARE(fixture::readFile(path), mine);
        }
    } else {
        QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/kept.avi"))};
        QCOMPARE(TQVideoFileList::loadListFile(path, &urls), done);
        QCOMPARE(pathsOf(urls), done ? QStringList {QString::fromLatin1(mine)} : QStringList {"/kept.avi"});
        if (done)
            QVERIFY2(!QFileInfo::exists(path), "the restart's list is deleted once read");
    }
    // Nothing is written into the other account's folder, and its list is
    // neither read nor deleted.
    const QStringList othersFiles = QDir(othersNow).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (save) {
        QCOMPARE(othersFiles, QStringList());
    } else {
        QCOMPARE(othersFiles, QStringList {"view_file_list.txt"});
        QCOMPARE(fixture::readFile(othersNow + QStringLiteral("/view_file_list.txt")), othersList);
    }
}

void tst_TQVideoFileList::scanFolders()
{
    const QString root = dir.filePath(QStringLiteral("scan"));
    const QStringList files = {"event/09091900.avi", "Dcim/09091831.avi",  "Dcim/09091830.AVI",
                               "misc/09091800.avi",  ".dcim/09091700.avi", "Dcim/notes.txt"};
    for (const QString &f : files)
        QVERIFY(put(root + "/" + f, QByteArray()));

    QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/earlier.avi"))};
    TQVideoFileList::scanFolders(root, &urls);

    // Appended: the normal folder before the event folder, each in name
    // order; hidden and other folders are left out.
    QCOMPARE(pathsOf(urls),
             (QStringList {"/earlier.avi", root + "/Dcim/09091830.AVI", root + "/Dcim/09091831.avi",
                           root + "/event/09091900.avi"}));
    TQVideoFileList::scanFolders(dir.filePath(QStringLiteral("no-such-card")), &urls);
    QCOMPARE(urls.size(), 4);
}

void tst_TQVideoFileList::hasRecordingFolder_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("expected");

    QTest::newRow("dcim") << QStringList {"dcim"} << QStringList() << true;
    QTest::newRow("video backup") << QStringList {"Video_backup"} << QStringList() << true;
    QTest::newRow("event among others") << QStringList {"AAA", "EVENT", "ZZZ"} << QStringList() << true;
    QTest::newRow("other folders only") << QStringList {"MISC", "100MEDIA"} << QStringList() << false;
    QTest::newRow("nothing") << QStringList() << QStringList() << false;
    QTest::newRow("hidden event folder") << QStringList {".EVENT"} << QStringList() << false;
    QTest::newRow("a file named DCIM") << QStringList() << QStringList {"DCIM"} << false;
}

void tst_TQVideoFileList::hasRecordingFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(bool, expected);

    const QString root = dir.filePath(QStringLiteral("has/%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(root));
    for (const QString &f : folders)
        QVERIFY(QDir().mkpath(root + "/" + f));
    for (const QString &f : files)
        QVERIFY(fixture::writeFile(root + "/" + f, "x"));

    QCOMPARE(TQVideoFileList::hasRecordingFolder(root), expected);
    QVERIFY2(!TQVideoFileList::hasRecordingFolder(root + "/no-such-folder"), "a missing folder has none");
}

void tst_TQVideoFileList::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");

    QTest::newRow("normal") << 0 << "TQSTRING_TYPE_NORMAL"
                            << "DCIM";
    QTest::newRow("event") << 1 << "TQSTRING_TYPE_EVENT"
                           << "EVENT";
    QTest::newRow("manual") << 2 << "TQSTRING_TYPE_MANUAL"
                            << "";
    QTest::newRow("parking") << 3 << "TQSTRING_TYPE_PARKING"
                             << "";
    QTest::newRow("parking event") << 4 << "TQSTRING_TYPE_PARKING_EVENT"
                                   << "";
    QTest::newRow("7") << 7 << ""
                       << "";
    QTest::newRow("none") << int(TQ_TYPE_NONE) << ""
                          << "";
    QTest::newRow("negative") << -1 << ""
                              << "";
}

void tst_TQVideoFileList::typeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, folder);

    // No catalogue is loaded, so the display key itself comes back.
    QCOMPARE(TQVideoFileList::typeName(type), name);
    QCOMPARE(TQVideoFileList::typeFolderName(type), folder);
}

void tst_TQVideoFileList::typeNamesTranslated_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    QTest::newRow("English normal") << "lang_en.qm" << 0 << "Normal";
    QTest::newRow("English event") << "lang_en.qm" << 1 << "Event";
    QTest::newRow("English parking event") << "lang_en.qm" << 4 << "Parking.E";
    QTest::newRow("Russian normal") << "lang_ru.qm" << 0
                                    << QString::fromUtf8(
                                           "\xD0\x92\xD1\x81\xD0\xB5 \xD0\xB2\xD0\xB8\xD0\xB4\xD0\xB5\xD0\xBE");
    QTest::newRow("Russian event") << "lang_ru.qm" << 1
                                   << QString::fromUtf8("\xD0\xA1\xD0\xBE\xD0\xB1\xD1\x8B\xD1\x82\xD0\xB8\xD1\x8F");
    QTest::newRow("Russian manual shows its key") << "lang_ru.qm" << 2 << "TQSTRING_TYPE_MANUAL";
}

void tst_TQVideoFileList::typeNamesTranslated()
{
    QFETCH(QString, catalogue);
    QFETCH(int, type);
    QFETCH(QString, name);

    // The captions of the type buttons come from the bundled catalogues,
    // whose keys sit in the QObject context.
    QTranslator translator;
    QVERIFY2(translator.load(catalogue, QStringLiteral(":/language")), qPrintable(catalogue));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString shown = TQVideoFileList::typeName(type);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, name);
}

void tst_TQVideoFileList::isEventPair_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("expected");

    QTest::newRow("event and normal") << "E:/EVENT/A.AVI"
                                      << "E:/DCIM/A.AVI" << true;
    QTest::newRow("any case") << "e:/event/a.avi"
                              << "E:/DCIM/A.AVI" << true;
    QTest::newRow("both events") << "E:/EVENT/A.AVI"
                                 << "E:/Event/A.AVI" << false;
    QTest::newRow("normal first") << "E:/DCIM/A.AVI"
                                  << "E:/EVENT/A.AVI" << false;
}

void tst_TQVideoFileList::isEventPair()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, expected);
    QCOMPARE(TQVideoFileList::isEventPair(a, b), expected);
}

QTEST_MAIN(tst_TQVideoFileList)
#include "tst_tq_video_file_list.moc"
