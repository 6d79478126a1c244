// The viewer end to end, in the way a person uses it: the real main window
// with the real player, list, list panel and map, on a private X display,
// fed with recordings that ffmpeg makes and a fake memory card that the card
// detection finds. Each test function needs a process of its own (the
// window, the player and the list exist once per process, as in the
// program), so main runs every function in a child process of this program.

#include <functional>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "core/tq_player.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_file_list_loader.h"
#include "listpanel/tq_video_list_widget.h"
#include "map/tq_speed_label.h"
#include "media/av_player.h"
#include "media/widgets.h"
#include "platform/tq_window_above.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_draw_rect_widget.h"
#include "playback/tq_slider.h"
#include "playback/tq_video_slider.h"
#include "services/tq_language.h"
#include "services/tq_style_sheet.h"
#include "services/tq_tool_button.h"
#include "shell/main_window.h"
#include "shell/tq_frame_less.h"
#include "shell/tq_instance.h"
#include "support/fake_system.h"
#include "support/fixture_files.h"
#include "support/iso_writer.h"
#include "support/required_tool.h"
#include "support/viewer_recordings.h"
#include "support/viewer_start.h"

namespace {

// Generous: the sanitizer-free build on a machine with every CPU busy.
constexpr int kLoadTimeoutMs = 60000;

// Where the list file of the list-file function lies; the program reads its
// argument at the first show, so the file is made after the application.
QString listFilePath;
// The command-line function's folder, made the same way; what its row names
// lies below it.
QString namedRoot;

// The rows of the command-line function: what a desktop's "Open with" (or a
// user at a shell) names. Paths are below namedRoot, where the function
// makes a card's two folders (card/DCIM/100MEDIA with the recordings 0 and
// 1, card/EVENT/100MEDIA with 2), one more recording (loose/DCIM/100MEDIA,
// number 5) and an empty folder.
struct NamedCase {
    QString tag;
    QStringList arguments;
    QString firstPlayed; // none: nothing plays
    int items; // in the list once loaded
};

QList<NamedCase> namedCases()
{
    const QString normal = QStringLiteral("card/DCIM/100MEDIA/");
    return {
        {QStringLiteral("two recordings"),
         {normal + fixture::viewerRecordingName(0), normal + fixture::viewerRecordingName(1)},
         normal + fixture::viewerRecordingName(0),
         2},
        {QStringLiteral("a card's folder"), {QStringLiteral("card")}, normal + fixture::viewerRecordingName(0), 3},
        {QStringLiteral("a folder of recordings"),
         {QStringLiteral("card/DCIM/100MEDIA")},
         normal + fixture::viewerRecordingName(0),
         2},
        {QStringLiteral("a folder and a recording"),
         {QStringLiteral("card/DCIM/100MEDIA"),
          QStringLiteral("loose/DCIM/100MEDIA/") + fixture::viewerRecordingName(5)},
         normal + fixture::viewerRecordingName(0),
         3},
        {QStringLiteral("a folder without recordings"), {QStringLiteral("empty")}, QString(), 0},
    };
}

// What the person asks for in the 300 ms between the end of the first
// recording of three and the automatic step to the next.
enum class Choice { Row, NextButton, Drop };
struct ChoiceCase {
    QString tag;
    Choice choice;
    int row; // the row double-clicked, or the recording expected to play; -1: the dropped one
};

QList<ChoiceCase> choiceCases()
{
    return {
        {QStringLiteral("row 2 double-clicked"), Choice::Row, 1},
        {QStringLiteral("the last row double-clicked"), Choice::Row, 2},
        {QStringLiteral("the same row again"), Choice::Row, 0},
        {QStringLiteral("the next button"), Choice::NextButton, 1},
        {QStringLiteral("a recording dropped"), Choice::Drop, -1},
    };
}

// What a drag offers: a file manager offers all three, and only a move
// while Shift is held.
struct DragCase {
    QString tag;
    Qt::DropActions offered;
    Qt::DropAction result;
};

QList<DragCase> dragCases()
{
    return {
        {QStringLiteral("copy, move and link"), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction},
        {QStringLiteral("a move alone"), Qt::MoveAction, Qt::IgnoreAction},
    };
}

QStringList belowNamedRoot(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << namedRoot + QLatin1Char('/') + name;
    return paths;
}

#define REQUIRE_VIEWER_TOOLS(needCard)                                                                                 \
    do {                                                                                                               \
        const QString missing = fixture::missingViewerTools(needCard);                                                 \
        if (!missing.isEmpty())                                                                                        \
            TQ_SKIP_OR_FAIL(fixture::missingTool(missing, QStringLiteral("the viewer's road needs it")));              \
    } while (false)

// Boxes and dialogs are modal and run event loops of their own, so they are
// answered from a timer: a message box is read and accepted, a folder
// dialog is cancelled.
class ModalWatcher : public QObject
{
public:
    ModalWatcher()
    {
        connect(&timer, &QTimer::timeout, this, &ModalWatcher::look);
        timer.start(50);
    }
    QStringList boxTexts;
    QStringList boxTitles; // as the window manager is asked to show them
    int folderDialogs = 0;
    // Asked at every look while a box is open; true keeps it open a little
    // longer (its event loop goes on running meanwhile).
    std::function<bool(QMessageBox *)> holdBox;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (holdBox && holdBox(box))
                return;
            boxTexts << box->text();
            boxTitles << (box->windowHandle() ? box->windowHandle()->title() : QString());
            if (!box->buttons().isEmpty())
                box->buttons().first()->click();
            else
                box->reject();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            ++folderDialogs;
            dialog->reject();
        }
    }
    QTimer timer;
};

TQVideoItem *itemOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<TQVideoItem *>();
}

QString upperPath(const QString &path)
{
    return QDir::cleanPath(path).toUpper();
}

QMimeData *urlData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Whether the window takes a drag of paths, and drops them when it does.
bool drag(MainWindow *window, const QStringList &paths, bool drop)
{
    QScopedPointer<QMimeData> data(urlData(paths));
    const QPoint at(window->width() / 3, window->height() / 3);
    QDragEnterEvent enter(at, Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (drop) {
        QDropEvent event(at, Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }
    return enter.isAccepted();
}

QLabel *speedNumber(TQControlWidget *panel)
{
    for (QLabel *label : panel->speedReadout->findChildren<QLabel *>())
        if (label->objectName() == QLatin1String("speedLabel"))
            return label;
    return nullptr;
}

} // namespace

class tst_ViewerRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listFileLoadsWithoutPlaying();
    void namedRecordingsPlay_data();
    void namedRecordingsPlay();
    void cardPlaysThroughTheGroup();
    void droppedFolderPlays();
    void choiceInThePauseHolds_data();
    void choiceInThePauseHolds();
    void dropIsTakenAsCopy_data();
    void dropIsTakenAsCopy();
    void loadRunsNeverBlock();

private:
    QTemporaryDir dir;
};

void tst_ViewerRoad::initTestCase()
{
    QVERIFY2(dir.isValid(), "temporary folder for the recordings");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The probe's site is nobody: the map stays on its picture.
    qputenv("TOVAREK_MAP_PROBE_URL", "http://127.0.0.1:1/");
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("system"))));
    qRegisterMetaType<TQVideoItem *>();
}

void tst_ViewerRoad::listFileLoadsWithoutPlaying()
{
    REQUIRE_VIEWER_TOOLS(false);
    fixture::FakeSystem noCard(dir.filePath(QStringLiteral("system")));
    QVERIFY(noCard.install());
    QString error;
    const QStringList paths =
        fixture::makeViewerCardFolders(dir.filePath(QStringLiteral("card")), 2, 0, fixture::ViewerRecording(), &error);
    QVERIFY2(!paths.isEmpty(), qPrintable(error));
    // The second line names the first recording again: a duplicate.
    const QByteArray listText = (paths.at(0) + '\n' + paths.at(1) + '\n' + paths.at(0) + '\n').toLocal8Bit();
    QVERIFY(fixture::writeFile(listFilePath, listText));
    QCOMPARE(QCoreApplication::arguments().size(), 2);

    ModalWatcher watcher;
    MainWindow *window = fixture::startViewer();
    auto *panel = window->findChild<TQVideoListWidget *>();
    QSignalSpy selected(panel, &TQVideoListWidget::listSelected);
    QSignalSpy ended(TQVideoFileList::instance(), &TQVideoFileList::listUpdateEnd);
    QVERIFY(selected.isValid() && ended.isValid());

    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kLoadTimeoutMs);
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QTRY_COMPARE(watcher.boxTexts.size(), 1);
    QCOMPARE(watcher.boxTexts.at(0),
             QObject::tr("TQSTRING_DUPLICATED_FILE") + QStringLiteral("\n(") + QDir::cleanPath(paths.at(0))
                 + QLatin1Char(')'));
    QCOMPARE(watcher.folderDialogs, 0);

    TQVideoFileList *list = TQVideoFileList::instance();
    QVERIFY(list->currentGroup);
    QCOMPARE(list->currentGroup->items.size(), 2);
    QCOMPARE(list->lastError, 0);
    // Loaded and shown, not played: nothing chose a recording.
    QTest::qWait(500);
    QCOMPARE(selected.count(), 0);
    QVERIFY(!TQPlayer::instance()->avPlayer()->isLoaded());
    QVERIFY(window->isEnabled());
    QVERIFY(panel->isEnabled());
    // Only the restart's own list goes once read; this one is the user's.
    QCOMPARE(fixture::readFile(listFilePath), listText);
}

void tst_ViewerRoad::namedRecordingsPlay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstPlayed");
    QTest::addColumn<int>("items");
    // The command line is fixed at the program's start, so each row runs in
    // a process of its own (see main): this one holds the row its command
    // line names.
    const QStringList given = QCoreApplication::arguments().mid(1);
    for (const NamedCase &row : namedCases()) {
        if (belowNamedRoot(row.arguments) == given)
            QTest::newRow(qPrintable(row.tag))
                << given << (row.firstPlayed.isEmpty() ? QString() : belowNamedRoot({row.firstPlayed}).at(0))
                << row.items;
    }
    if (given.isEmpty())
        QTest::newRow("not started for a row") << QStringList() << QString() << 0;
}

void tst_ViewerRoad::namedRecordingsPlay()
{
    // What a desktop's "Open with" does: recordings and folders on the
    // command line. They load as a drop of them would, the first new
    // recording plays (a folder without any says so), and none is read as a
    // list nor touched.
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstPlayed);
    QFETCH(int, items);
    QVERIFY2(!arguments.isEmpty(), "each row runs in a process started for it (function:row)");
    REQUIRE_VIEWER_TOOLS(false);
    fixture::FakeSystem noCard(dir.filePath(QStringLiteral("system")));
    QVERIFY(noCard.install());
    QString error;
    QStringList recordings =
        fixture::makeViewerCardFolders(namedRoot + QStringLiteral("/card"), 2, 1, fixture::ViewerRecording(), &error);
    QVERIFY2(!recordings.isEmpty(), qPrintable(error));
    const QString loose = namedRoot + QStringLiteral("/loose/DCIM/100MEDIA/") + fixture::viewerRecordingName(5);
    QVERIFY(QDir().mkpath(QFileInfo(loose).absolutePath()));
    QVERIFY2(fixture::makeViewerRecording(loose, fixture::ViewerRecording(), &error), qPrintable(error));
    recordings << loose;
    QVERIFY(QDir().mkpath(namedRoot + QStringLiteral("/empty")));
    QList<QByteArray> before;
    for (const QString &path : recordings)
        before << fixture::readFile(path);

    ModalWatcher watcher;
    TQPlayer *player = TQPlayer::instance();
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy ended(TQVideoFileList::instance(), &TQVideoFileList::listUpdateEnd);
    QVERIFY(loaded.isValid() && ended.isValid());
    fixture::startViewer();

    TQVideoFileList *list = TQVideoFileList::instance();
    if (firstPlayed.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(watcher.boxTexts, QStringList {QObject::tr("TQSTRING_NO_PLAY_FILE")}, kLoadTimeoutMs);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(loaded.count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeoutMs);
        QCOMPARE(itemOf(loaded, 0)->path, upperPath(firstPlayed));
        QVERIFY(player->avPlayer()->isPlaying());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        QCOMPARE(watcher.boxTexts, QStringList());
    }
    int listed = 0;
    for (const TQVideoGroup *group : list->groups)
        listed += group->items.size();
    QCOMPARE(listed, items);
    QCOMPARE(watcher.folderDialogs, 0);
    for (int i = 0; i < recordings.size(); ++i)
        QVERIFY2(fixture::readFile(recordings.at(i)) == before.at(i), qPrintable(recordings.at(i)));
}

void tst_ViewerRoad::cardPlaysThroughTheGroup()
{
    REQUIRE_VIEWER_TOOLS(true);
    fixture::FakeSystem system(dir.filePath(QStringLiteral("system")));
    QString mount;
    QString error;
    QVERIFY2(fixture::makeFakeCard(system, &mount, &error), qPrintable(error));
    fixture::ViewerRecording spec;
    spec.seconds = 4;
    const QStringList paths = fixture::makeViewerCardFolders(mount, 3, 1, spec, &error);
    QVERIFY2(!paths.isEmpty(), qPrintable(error));

    ModalWatcher watcher;
    TQPlayer *player = TQPlayer::instance();
    TQVideoFileList *list = TQVideoFileList::instance();
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy noMore(list, &TQVideoFileList::noMoreItems);
    QVERIFY(loaded.isValid() && noMore.isValid());

    MainWindow *window = fixture::startViewer();
    auto *panel = window->findChild<TQVideoListWidget *>();
    auto *controls = window->findChild<TQControlWidget *>();
    auto *bar = window->findChild<TQVideoSlider *>();
    auto *overlay = window->findChild<TQDrawRectWidget *>();
    QVERIFY(panel && controls && bar && overlay);

    // The first new recording of the card plays, the bar and the speed move.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeoutMs);
    QVERIFY(itemOf(loaded, 0));
    QCOMPARE(itemOf(loaded, 0)->path, upperPath(paths.at(0)));
    QVERIFY(player->avPlayer()->isPlaying());
    QVERIFY(panel->isEnabled());
    QVERIFY(bar->slider->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(bar->currentLabel->text() != QLatin1String("00:00"), 10000);
    QLabel *speed = speedNumber(controls);
    QVERIFY(speed);
    QTRY_VERIFY_WITH_TIMEOUT(speed->text().toInt() >= 60 && speed->text().toInt() <= 69, 10000);
    QCOMPARE(watcher.folderDialogs, 0);
    QCOMPARE(watcher.boxTexts, QStringList());

    // Space pauses and plays again.
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(player->avPlayer()->isPaused());
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(player->avPlayer()->isPlaying() && !player->avPlayer()->isPaused());

    // A double click on the picture enters full screen: the right column
    // goes, the control band moves over the picture, the window stays above.
    QTest::mouseDClick(overlay, Qt::LeftButton, Qt::NoModifier, overlay->rect().center());
    QTRY_VERIFY(window->isFullScreenMode());
    QCOMPARE(bar->parentWidget()->parentWidget(), overlay);
    QVERIFY(platform::isWindowAbove(window->winId()));
    QVERIFY(bar->maximumWidth() >= 800);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!window->isFullScreenMode());
    QVERIFY(bar->parentWidget()->parentWidget() != overlay);
    QVERIFY(!platform::isWindowAbove(window->winId()));

    // Delete takes the checked third recording out of the list.
    QVERIFY(list->currentGroup);
    QCOMPARE(list->currentGroup->items.size(), 3);
    list->currentGroup->items.at(2)->checked = true;
    QTest::keyClick(window, Qt::Key_Delete);
    QCOMPARE(list->currentGroup->items.size(), 2);

    // The natural end: the bar shows 00:00, and the next recording is asked
    // for 300 ms later.
    QElapsedTimer sinceEnd;
    QString barAtEnd;
    connect(player, &TQPlayer::onNatualEnd, this, [&] {
        sinceEnd.start();
        barAtEnd = bar->currentLabel->text();
    });
    qint64 gap = -1;
    connect(panel, &TQVideoListWidget::listSelected, this, [&] {
        if (sinceEnd.isValid() && gap < 0)
            gap = sinceEnd.elapsed();
    });
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, kLoadTimeoutMs);
    QCOMPARE(barAtEnd, QStringLiteral("00:00"));
    // The 300 ms timer starts a moment before this clock does, and both
    // count whole milliseconds.
    QVERIFY2(gap >= 290, qPrintable(QString::number(gap)));
    QCOMPARE(itemOf(loaded, 1)->path, upperPath(paths.at(1)));

    // The deleted third one does not follow: the list ends, the panels go
    // idle and the player is stopped.
    QTRY_COMPARE_WITH_TIMEOUT(noMore.count(), 1, kLoadTimeoutMs);
    QCOMPARE(loaded.count(), 2);
    QVERIFY(!player->avPlayer()->isPlaying());
    QVERIFY(!list->playingItem);
    QVERIFY(!bar->slider->isEnabled());
    QVERIFY(!controls->nextFrameButton->isEnabled());
    QCOMPARE(bar->currentLabel->text(), QStringLiteral("00:00"));
    QCOMPARE(watcher.boxTexts, QStringList());
}

void tst_ViewerRoad::droppedFolderPlays()
{
    REQUIRE_VIEWER_TOOLS(false);
    fixture::FakeSystem noCard(dir.filePath(QStringLiteral("system")));
    QVERIFY(noCard.install());
    QString error;
    const QString folder = dir.filePath(QStringLiteral("dropped"));
    const QStringList paths = fixture::makeViewerCardFolders(folder, 2, 1, fixture::ViewerRecording(), &error);
    QVERIFY2(!paths.isEmpty(), qPrintable(error));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(fixture::writeFile(text, "not a recording"));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));

    ModalWatcher watcher;
    TQPlayer *player = TQPlayer::instance();
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy ended(TQVideoFileList::instance(), &TQVideoFileList::listUpdateEnd);
    MainWindow *window = fixture::startViewer();

    // No card: the folder dialog, which the user cancels.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.folderDialogs, 1, 10000);

    // A text file, alone or beside a recording, is refused at the door.
    QVERIFY(!drag(window, {text}, true));
    QVERIFY(!drag(window, {paths.at(0), text}, true));

    // The card's folder: its recordings load and the first new one plays.
    QVERIFY(drag(window, {folder}, true));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeoutMs);
    QCOMPARE(itemOf(loaded, 0)->path, upperPath(paths.at(0)));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(TQVideoFileList::instance()->groups.size(), 2);

    // A folder without recordings says so and keeps the list.
    QVERIFY(drag(window, {empty}, true));
    QTRY_COMPARE(watcher.boxTexts.size(), 1);
    QCOMPARE(watcher.boxTexts.at(0), QObject::tr("TQSTRING_NO_PLAY_FILE"));
    QCOMPARE(TQVideoFileList::instance()->groups.size(), 2);
    QCOMPARE(ended.count(), 1);

    // A folder whose recordings all have names that give no time: the box
    // names the reason, and the next load has nothing of it left to show.
    const QString badNames = dir.filePath(QStringLiteral("bad names"));
    QVERIFY(QDir().mkpath(badNames));
    QVERIFY(QFile::copy(paths.at(0), badNames + QStringLiteral("/clip.MP4")));
    QVERIFY(drag(window, {badNames}, true));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.boxTexts.size(), 2, kLoadTimeoutMs);
    QVERIFY2(watcher.boxTexts.at(1).startsWith(QObject::tr("TQSTRING_NAMERROR_FILE")),
             qPrintable(watcher.boxTexts.at(1)));
    QTRY_VERIFY(!window->isLoadRunning());
    QCOMPARE(TQVideoFileList::instance()->lastError, int(TQ_FILE_ERROR_NONE));
    QCOMPARE(TQVideoFileList::instance()->groups.size(), 2);
    // Boxes without a title of their own carry the product's name.
    QCOMPARE(watcher.boxTitles, (QStringList {QStringLiteral("ZK_Ostrel"), QStringLiteral("ZK_Ostrel")}));

    // A recording the list accepts (a supported model, a length) but the
    // media library cannot play: the window stays usable and the next one
    // plays.
    fixture::Mp4Builder hollow;
    hollow.emtoText = "rec-velkor-2";
    const QString broken = dir.filePath(QStringLiteral("broken"));
    QVERIFY(QDir().mkpath(broken));
    const QString hollowPath = broken + QLatin1Char('/') + fixture::viewerRecordingName(300);
    QVERIFY(fixture::writeFile(hollowPath, hollow.build()));
    const QString goodPath = broken + QLatin1Char('/') + fixture::viewerRecordingName(301);
    QVERIFY(QFile::copy(paths.at(0), goodPath));
    auto *panel = window->findChild<TQVideoListWidget *>();
    QVERIFY(drag(window, {hollowPath, goodPath}, true));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, kLoadTimeoutMs);
    QCOMPARE(itemOf(loaded, 1), nullptr);
    QVERIFY(panel->isEnabled());
    QVERIFY(!player->avPlayer()->isLoaded() || !player->avPlayer()->isPlaying());
    TQVideoFileList::instance()->playNextVideo();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, kLoadTimeoutMs);
    QVERIFY(itemOf(loaded, 2));
    QCOMPARE(itemOf(loaded, 2)->path, upperPath(goodPath));
    QTRY_VERIFY(player->avPlayer()->isPlaying());
    QCOMPARE(watcher.boxTexts.size(), 2);
}

// The end of a recording asks for the next one 300 ms later. A recording
// the person asks for inside that pause is what plays: the pending step
// neither replaces it with the one after it nor stops it as the last.
void tst_ViewerRoad::choiceInThePauseHolds_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("row");
    for (const ChoiceCase &row : choiceCases())
        QTest::newRow(qPrintable(row.tag)) << int(row.choice) << row.row;
}

void tst_ViewerRoad::choiceInThePauseHolds()
{
    QFETCH(int, choice);
    QFETCH(int, row);
    REQUIRE_VIEWER_TOOLS(false);
    fixture::FakeSystem noCard(dir.filePath(QStringLiteral("system")));
    QVERIFY(noCard.install());
    QString error;
    const QStringList paths =
        fixture::makeViewerCardFolders(dir.filePath(QStringLiteral("three")), 3, 0, fixture::ViewerRecording(), &error);
    QVERIFY2(!paths.isEmpty(), qPrintable(error));
    const QStringList dropped = fixture::makeViewerCardFolders(dir.filePath(QStringLiteral("other")), 1, 0,
                                                               fixture::ViewerRecording(), &error, 50);
    QVERIFY2(!dropped.isEmpty(), qPrintable(error));
    const QString expected = row < 0 ? dropped.at(0) : paths.at(row);

    ModalWatcher watcher;
    TQPlayer *player = TQPlayer::instance();
    TQVideoFileList *list = TQVideoFileList::instance();
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy noMore(list, &TQVideoFileList::noMoreItems);
    MainWindow *window = fixture::startViewer();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.folderDialogs, 1, 10000);
    auto *panel = window->findChild<TQVideoListWidget *>();
    auto *controls = window->findChild<TQControlWidget *>();
    auto *bar = window->findChild<TQVideoSlider *>();
    QVERIFY(panel && controls && bar);
    QVERIFY(drag(window, {dir.filePath(QStringLiteral("three"))}, true));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeoutMs);
    QCOMPARE(itemOf(loaded, 0)->path, upperPath(paths.at(0)));

    // The person acts as soon as the window is back in its event loop after
    // the end: well inside the pause, whatever the machine's speed.
    bool chosen = false;
    connect(player, &TQPlayer::onNatualEnd, this, [&] {
        if (chosen)
            return;
        chosen = true;
        QTimer::singleShot(0, this, [&] {
            switch (Choice(choice)) {
            case Choice::Row: {
                auto *table = panel->findChild<QTableWidget *>();
                const QPoint cell = table->visualItemRect(table->item(row, 1)).center();
                // Through the window, as the X server delivers it: press,
                // release, and a second press that becomes the double click.
                QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                   table->viewport()->mapTo(window, cell));
                break;
            }
            case Choice::NextButton:
                QTest::mouseClick(controls->nextFileButton, Qt::LeftButton);
                break;
            case Choice::Drop:
                drag(window, dropped, true);
                break;
            }
        });
    });

    // Either the chosen recording has played a second (the step, due 300
    // ms after the end, would have come by then) or the list ended.
    QTRY_VERIFY_WITH_TIMEOUT((loaded.count() >= 2 && bar->currentLabel->text() != QLatin1String("00:00"))
                                 || noMore.count() > 0,
                             kLoadTimeoutMs);
    QVERIFY(chosen);
    QCOMPARE(noMore.count(), 0);
    QCOMPARE(loaded.count(), 2);
    QVERIFY(itemOf(loaded, 1));
    QCOMPARE(itemOf(loaded, 1)->path, upperPath(expected));
    QCOMPARE(list->playingItem, itemOf(loaded, 1));
    QVERIFY(player->avPlayer()->isPlaying());
    QCOMPARE(watcher.boxTexts, QStringList());
}

// A real drag through the X server, as a file manager makes one: it offers
// copy, move and link, and with no key held proposes a move. The viewer
// only reads what it is given, so the drag must end as a copy: a source
// told "moved" may delete the recording the user dropped. A drag that can
// only be a move is refused.
void tst_ViewerRoad::dropIsTakenAsCopy_data()
{
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("result");
    for (const DragCase &row : dragCases())
        QTest::newRow(qPrintable(row.tag)) << int(row.offered) << int(row.result);
}

void tst_ViewerRoad::dropIsTakenAsCopy()
{
    QFETCH(int, offered);
    QFETCH(int, result);
    REQUIRE_VIEWER_TOOLS(false);
    TQ_REQUIRE_TOOL("xdotool", "the drag is made with the X server's pointer");
    fixture::FakeSystem noCard(dir.filePath(QStringLiteral("system")));
    QVERIFY(noCard.install());
    QString error;
    const QStringList paths = fixture::makeViewerCardFolders(dir.filePath(QStringLiteral("dragged")), 1, 0,
                                                             fixture::ViewerRecording(), &error);
    QVERIFY2(!paths.isEmpty(), qPrintable(error));
    const QString recording = paths.at(0);
    const QByteArray before = fixture::readFile(recording);

    ModalWatcher watcher;
    QSignalSpy loaded(TQPlayer::instance(), &TQPlayer::mediaLoadEnd);
    MainWindow *window = fixture::startViewer();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.folderDialogs, 1, 10000);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The pointer is pressed on the window's title picture, then the drag
    // starts; the moves and the release queue up on the X connection, so
    // the drag's own loop takes them in order whenever it runs.
    const QPoint from = window->mapToGlobal(QPoint(window->width() / 4, 20));
    const QPoint to = window->mapToGlobal(QPoint(window->width() / 3, window->height() / 3));
    auto xdotool = [](const QStringList &args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; };
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTRY_VERIFY(QGuiApplication::mouseButtons() & Qt::LeftButton);

    auto *drag = new QDrag(window);
    drag->setMimeData(urlData({recording}));
    QStringList moves;
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        moves << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
              << QStringLiteral("sleep") << QStringLiteral("0.1");
    }
    moves << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess pointer;
    QTimer::singleShot(0, [&] { pointer.start(QStringLiteral("xdotool"), moves); });
    const quint64 runsBefore = TQVideoFileListLoader::made;
    const Qt::DropAction action = drag->exec(Qt::DropActions(offered));
    // It may have ended inside the drag's loop already.
    QVERIFY(pointer.state() == QProcess::NotRunning || pointer.waitForFinished(30000));
    QCOMPARE(pointer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pointer.exitCode(), 0);

    QCOMPARE(action, Qt::DropAction(result));
    if (action == Qt::CopyAction) {
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeoutMs);
        QVERIFY(itemOf(loaded, 0));
        QCOMPARE(itemOf(loaded, 0)->path, upperPath(recording));
    } else {
        // A drop starts its load run at once, so none was asked for.
        QCOMPARE(TQVideoFileListLoader::made.load(), runsBefore);
        QVERIFY(!window->isLoadRunning());
        for (const TQVideoGroup *group : TQVideoFileList::instance()->groups)
            QCOMPARE(group->items.size(), 0);
        QCOMPARE(loaded.count(), 0);
    }
    QVERIFY(QFile::exists(recording));
    QCOMPARE(fixture::readFile(recording), before);
}

// The progress signal is delivered blocking-queued: the pool thread waits
// for the GUI. Nothing the GUI does while a run goes on may wait for the
// pool in turn, and nothing may start a second writer of the list.
void tst_ViewerRoad::loadRunsNeverBlock()
{
    REQUIRE_VIEWER_TOOLS(false);
    fixture::FakeSystem noCard(dir.filePath(QStringLiteral("system")));
    QVERIFY(noCard.install());
    QString error;
    fixture::ViewerRecording spec;
    spec.seconds = 2;
    const QString big = dir.filePath(QStringLiteral("big"));
    const QStringList bigPaths = fixture::makeViewerCardFolders(big, 60, 0, spec, &error);
    QVERIFY2(!bigPaths.isEmpty(), qPrintable(error));
    const QString more = dir.filePath(QStringLiteral("more"));
    const QStringList morePaths = fixture::makeViewerCardFolders(more, 3, 0, spec, &error, 100);
    QVERIFY2(!morePaths.isEmpty(), qPrintable(error));
    const QString last = dir.filePath(QStringLiteral("last"));
    QVERIFY2(!fixture::makeViewerCardFolders(last, 60, 0, spec, &error, 200).isEmpty(), qPrintable(error));

    ModalWatcher watcher;
    TQPlayer *player = TQPlayer::instance();
    TQVideoFileList *list = TQVideoFileList::instance();
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy ended(list, &TQVideoFileList::listUpdateEnd);
    MainWindow *window = fixture::startViewer();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.folderDialogs, 1, 10000);

    // A drag while a run goes on is refused.
    QVERIFY(drag(window, {big}, true));
    QTRY_VERIFY(window->findChild<QProgressDialog *>());
    QVERIFY(window->isLoadRunning());
    QVERIFY(!drag(window, {more}, true));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeoutMs);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window->isLoadRunning());
    QCOMPARE(list->currentGroup->items.size(), 60);

    // A recording chosen again before the player said it is clear: only the
    // later choice is loaded.
    TQVideoItem *second = list->currentGroup->items.at(1);
    TQVideoItem *third = list->currentGroup->items.at(2);
    window->onVideoLoad(second);
    window->onVideoLoad(third);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, kLoadTimeoutMs);
    QCOMPARE(itemOf(loaded, 1), third);
    QTest::qWait(300);
    QCOMPARE(loaded.count(), 2);
    QVERIFY(window->findChild<TQVideoListWidget *>()->isEnabled());

    // A run that starts while the error box of another is open runs to its
    // end inside the box's event loop; the box's run leaves the new run's
    // progress alone.
    bool started = false;
    watcher.holdBox = [&](QMessageBox *) {
        if (!started) {
            started = true;
            QThreadPool::globalInstance()->start(
                new TQVideoFileListLoader({QUrl::fromLocalFile(morePaths.at(0))}, false), 5);
        }
        return ended.count() < 3;
    };
    QVERIFY(drag(window, {big}, true));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.boxTexts.size(), 1, kLoadTimeoutMs);
    QVERIFY(watcher.boxTexts.at(0).startsWith(QObject::tr("TQSTRING_DUPLICATED_FILE")));
    QCOMPARE(ended.count(), 3);
    QVERIFY(!window->isLoadRunning());
    QCOMPARE(list->currentGroup->items.size(), 61);
    watcher.holdBox = nullptr;

    // Closing the window during a run: the run is cancelled and ends, the
    // list is cleared under no thread, and close returns.
    QVERIFY(drag(window, {last}, true));
    QTRY_VERIFY(window->findChild<QProgressDialog *>() && window->isLoadRunning());
    QVERIFY(window->close());
    QVERIFY(!window->isLoadRunning());
    QCOMPARE(ended.count(), 4);
    QVERIFY(list->groups.isEmpty());
}

int main(int argc, char *argv[])
{
    const QString named = QStringLiteral("namedRecordingsPlay");
    QStringList functions = {QStringLiteral("listFileLoadsWithoutPlaying")};
    for (const NamedCase &row : namedCases())
        functions << named + QLatin1Char(':') + row.tag;
    functions << QStringLiteral("cardPlaysThroughTheGroup") << QStringLiteral("droppedFolderPlays");
    for (const ChoiceCase &row : choiceCases())
        functions << QStringLiteral("choiceInThePauseHolds:") + row.tag;
    for (const DragCase &row : dragCases())
        functions << QStringLiteral("dropIsTakenAsCopy:") + row.tag;
    functions << QStringLiteral("loadRunsNeverBlock");
    QStringList given;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            given << QString::fromLocal8Bit(argv[i]);
    if (given.isEmpty()) {
        // One child process per function, and per row of the functions
        // with rows.
        QCoreApplication app(argc, argv);
        int failures = 0;
        for (const QString &function : functions) {
            QStringList args = app.arguments().mid(1);
            args << function;
            if (QProcess::execute(app.applicationFilePath(), args) != 0)
                ++failures;
        }
        return failures;
    }

    // The program's argument vector: the list file for that function, what
    // the row names for the command-line function, none otherwise (what the
    // first show looks at); the test's own arguments go to the test runner.
    QTemporaryDir listDir;
    listFilePath = listDir.filePath(QStringLiteral("view_file_list.txt"));
    namedRoot = listDir.filePath(QStringLiteral("named"));
    QByteArray program(argv[0]);
    QByteArray listArgument = QFile::encodeName(listFilePath);
    QVector<char *> appArgv {program.data()};
    if (given.contains(QStringLiteral("listFileLoadsWithoutPlaying")))
        appArgv << listArgument.data();
    QList<QByteArray> namedArguments;
    for (const NamedCase &row : namedCases()) {
        if (given.contains(named + QLatin1Char(':') + row.tag)) {
            for (const QString &path : belowNamedRoot(row.arguments))
                namedArguments << QFile::encodeName(path);
        }
    }
    for (QByteArray &argument : namedArguments)
        appArgv << argument.data();
    appArgv << nullptr;
    int appArgc = appArgv.size() - 1;
    QApplication app(appArgc, appArgv.data());
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    loadTranslator(loadLanguage());
    tst_ViewerRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewer_road.moc"
