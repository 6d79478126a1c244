#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "core/tq_player.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "media/audio_output.h"
#include "media/av_player.h"
#include "media/video_renderer.h"
#include "media/widgets.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_draw_rect_widget.h"
#include "playback/tq_released_slider.h"
#include "playback/tq_slider.h"
#include "playback/tq_video_slider.h"
#include "services/tq_tool_button.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

#include "media_clips.h"
#include "player_window.h"

// The test window's controls drive real playback: recordings made by the
// ffmpeg command go through the recording list into the player, and every
// assertion reads what the window shows (the frame number painted into each
// picture, the position bar's texts, the buttons) or what the media library
// does.

namespace {

constexpr int kFps = 25;
constexpr int kWait = 15000;

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QRect handleRect(const QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = false;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// A left click at x along a slider, as the user gives it.
void clickSlider(TQSlider *slider, int x)
{
    const QPoint at(x, slider->height() / 2);
    sendMouse(slider, QEvent::MouseButtonPress, at);
    sendMouse(slider, QEvent::MouseButtonRelease, at);
}

// The x of a click beside the handle that puts the slider nearest to value
// (a short slider cannot stop on every value of a long range).
int xForValue(TQSlider *slider, int value)
{
    const QRect handle = handleRect(slider);
    const int centre = handle.center().x() - handle.left();
    int best = -1;
    for (int x = 0; x < slider->width(); ++x) {
        if (best < 0
            || qAbs(slider->pixelPosToRangeValue(x - centre) - value)
                < qAbs(slider->pixelPosToRangeValue(best - centre) - value))
            best = x;
    }
    return best;
}

// Grabs the handle and drags it until the slider stands on value.
void dragSlider(TQSlider *slider, int value)
{
    QPoint at = handleRect(slider).center();
    sendMouse(slider, QEvent::MouseButtonPress, at);
    const int step = value > slider->value() ? 1 : -1;
    while (slider->sliderPosition() != value && at.x() >= 0 && at.x() < slider->width()) {
        at.rx() += step;
        sendMouse(slider, QEvent::MouseMove, at);
    }
    sendMouse(slider, QEvent::MouseButtonRelease, at);
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class tst_PlayerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void openPlaysTheFirstRecording();
    void playButtonPausesAndResumes();
    void nextFrameStepsWhilePaused();
    void positionBarSeeks();
    void speedSliderChangesSpeed();
    void volumeAndMute();
    void overlayZoomsAndClears();
    void nextAndPreviousFileButtons();
    void stopThenPlayStartsAgain();
    void endPlaysTheNextThenStops();

private:
    bool playFromStart(int index);
    int shownFrame() const;
    qint64 position() const { return player->avPlayer()->position(); }
    TQVideoItem *item(int index) const;

    QTemporaryDir dir;
    QStringList recordings;
    TQPlayer *player = nullptr;
    PlayerWindow *window = nullptr;
    TQControlWidget *panel = nullptr;
};

void tst_PlayerWindow::initTestCase()
{
    QVERIFY2(dir.isValid(), "the recordings and the settings need a temporary folder");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    TQ_REQUIRE_TOOL("ffmpeg", "it makes the test recordings");
    qRegisterMetaType<TQVideoItem *>();
    tqav::Widgets::registerRenderers();

    // Two recordings of one group, named with their recording time. The
    // camera vouches for its recordings with a "TARN" data file beside them.
    const QString folder = dir.filePath(QStringLiteral("card/DCIM"));
    QVERIFY(QDir().mkpath(folder));
    const QList<QPair<QString, int>> made = {{QStringLiteral("20190101_120000.AVI"), 3 * kFps},
                                             {QStringLiteral("20190101_120100.AVI"), 1 * kFps}};
    for (const auto &clip : made) {
        clips::ClipSpec spec;
        spec.kind = clips::Kind::MjpegPcmAvi;
        spec.frames = clip.second;
        spec.fps = kFps;
        QString error;
        const QString path = clips::makeClip(folder, clip.first, spec, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QVERIFY(fixture::writeFile(QDir(folder).filePath(QFileInfo(clip.first).baseName() + QStringLiteral(".DAT")),
                                   QByteArray("TARN\r\n")));
        recordings << path;
    }

    TQVideoFileList::instance();
    window = new PlayerWindow;
    player = TQPlayer::instance();
    panel = window->controlPanel;
    // 16:9, so the picture fills the video area and its frame number reads.
    window->videoArea->setFixedSize(320, 180);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_PlayerWindow::cleanupTestCase()
{
    delete window;
}

TQVideoItem *tst_PlayerWindow::item(int index) const
{
    TQVideoGroup *group = TQVideoFileList::instance()->playingGroup;
    return group ? group->items.value(index) : nullptr;
}

int tst_PlayerWindow::shownFrame() const
{
    return clips::frameNumber(window->videoArea->grab().toImage());
}

bool tst_PlayerWindow::playFromStart(int index)
{
    TQVideoFileList *list = TQVideoFileList::instance();
    if (!list->playingGroup) {
        QSignalSpy opened(player, &TQPlayer::mediaLoadEnd);
        window->openFiles(recordings);
        if (!opened.wait(kWait) && opened.isEmpty())
            return false;
    }
    TQVideoItem *wanted = item(index);
    if (!wanted)
        return false;
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    emit list->playItemFound(list->playingGroup, wanted, 0);
    if (!loaded.wait(kWait) && loaded.isEmpty())
        return false;
    return loaded.last().at(0).value<TQVideoItem *>() == wanted
        && QTest::qWaitFor([this] { return shownFrame() >= 0 && !player->avPlayer()->isPaused(); }, kWait);
}

void tst_PlayerWindow::openPlaysTheFirstRecording()
{
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QVERIFY2(!panel->nextFrameButton->isEnabled(), "nothing to step before a recording plays");
    window->openFiles(recordings);
    QVERIFY(loaded.wait(kWait));
    auto *first = loaded.first().at(0).value<TQVideoItem *>();
    QVERIFY(first);
    QCOMPARE(first->diskPath, recordings.first());
    QCOMPARE(TQVideoFileList::instance()->playingGroup->items.size(), 2);

    // The picture moves on, and the position bar follows the player.
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 0, kWait);
    const int firstShown = shownFrame();
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() > firstShown + 5, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(window->positionBar->currentLabel->text() != QLatin1String("00:00")
                                 || window->positionBar->slider->value() > 0,
                             kWait);
    QTRY_COMPARE_WITH_TIMEOUT(window->positionBar->totalLabel->text(), QStringLiteral("00:03"), kWait);
    QVERIFY(panel->nextFrameButton->isEnabled());
    QVERIFY(panel->playButton->isEnabled());
    QCOMPARE(iconImage(panel->playButton->icon()), iconImage(QIcon(QStringLiteral(":/icons/icon_pause.png"))));
}

void tst_PlayerWindow::playButtonPausesAndResumes()
{
    QVERIFY(playFromStart(0));
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() > kFps, kWait);
    const int playing = shownFrame();
    QTest::mouseClick(panel->playButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(player->avPlayer()->isPaused(), kWait);
    QCOMPARE(iconImage(panel->playButton->icon()), iconImage(QIcon(QStringLiteral(":/icons/icon_play.png"))));
    // The pause settles on the frame that was on screen; it then stays.
    QTRY_VERIFY_WITH_TIMEOUT(!player->avPlayer()->hasPendingSeek(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 0, kWait);
    const int pausedFrame = shownFrame();
    QVERIFY2(pausedFrame >= playing,
             qPrintable(QStringLiteral("paused on frame %1 after frame %2 was shown").arg(pausedFrame).arg(playing)));
    QTest::qWait(300);
    QCOMPARE(shownFrame(), pausedFrame);

    QTest::mouseClick(panel->playButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!player->avPlayer()->isPaused(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() > pausedFrame, kWait);
}

void tst_PlayerWindow::nextFrameStepsWhilePaused()
{
    QVERIFY(playFromStart(0));
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() > kFps, kWait);
    const int playing = shownFrame();
    QTest::mouseClick(panel->playButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(player->avPlayer()->isPaused(), kWait);
    // The pause's own seek settles first, on the frame that was on screen.
    QTRY_VERIFY_WITH_TIMEOUT(!player->avPlayer()->hasPendingSeek(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 0, kWait);
    const int before = shownFrame();
    QVERIFY2(before >= playing,
             qPrintable(QStringLiteral("paused on frame %1 after frame %2 was shown").arg(before).arg(playing)));
    QTest::mouseClick(panel->nextFrameButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shownFrame(), before + 1, kWait);
    QTest::mouseClick(panel->nextFrameButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shownFrame(), before + 2, kWait);
    QVERIFY(player->avPlayer()->isPaused());
    QTest::mouseClick(panel->playButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!player->avPlayer()->isPaused(), kWait);
}

void tst_PlayerWindow::positionBarSeeks()
{
    QVERIFY(playFromStart(0));
    TQSlider *slider = window->positionBar->slider;
    const int duration = slider->maximum();
    QVERIFY2(duration > 2500 && duration <= 3100, qPrintable(QString::number(duration)));
    // A click at three quarters of the bar plays on from there.
    clickSlider(slider, slider->width() * 3 / 4);
    QVERIFY(slider->value() > duration / 2);
    QTRY_VERIFY_WITH_TIMEOUT(position() >= duration * 6 / 10, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 3 * kFps * 6 / 10, kWait);
}

void tst_PlayerWindow::speedSliderChangesSpeed()
{
    QVERIFY(playFromStart(0));
    TQReleasedSlider *speed = panel->speedSlider;
    dragSlider(speed, 4);
    QCOMPARE(speed->value(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(panel->speedBadge->text(), QStringLiteral("2x"), kWait);
    QCOMPARE(player->speed(), 2.0);
    QTRY_VERIFY_WITH_TIMEOUT(qFuzzyCompare(player->avPlayer()->speed(), 2.0), kWait);
    QVERIFY2(player->avPlayer()->audio()->isMute(), "no sound away from 1x");

    dragSlider(speed, 3);
    QTRY_COMPARE_WITH_TIMEOUT(panel->speedBadge->text(), QStringLiteral("1x"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(qFuzzyCompare(player->avPlayer()->speed(), 1.0), kWait);
}

void tst_PlayerWindow::volumeAndMute()
{
    QVERIFY(playFromStart(0));
    tqav::AudioOutput *audio = player->avPlayer()->audio();
    QVERIFY(audio);
    TQSlider *volume = panel->volumeSlider;
    clickSlider(volume, xForValue(volume, 50));
    QVERIFY(qAbs(volume->value() - 50) <= 2);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(audio->volume() - volume->value() * 0.1) < 0.01, kWait);

    QTest::mouseClick(panel->muteButton, Qt::LeftButton);
    QVERIFY(panel->muteButton->isChecked());
    QVERIFY(audio->isMute());
    QCOMPARE(panel->muteButton->toolTip(), QStringLiteral("TQSTRING_UNMUTE"));
    QCOMPARE(volume->property("muted"), QVariant(true));

    // Touching the volume ends the user's mute.
    clickSlider(volume, xForValue(volume, 30));
    QTRY_VERIFY_WITH_TIMEOUT(!panel->muteButton->isChecked(), kWait);
    QVERIFY(!audio->isMute());
    QCOMPARE(volume->property("muted"), QVariant(false));
}

void tst_PlayerWindow::overlayZoomsAndClears()
{
    QVERIFY(playFromStart(0));
    TQDrawRectWidget *overlay = window->overlay;
    QCOMPARE(overlay->geometry(), window->videoArea->rect());
    const QSize full = player->avPlayer()->renderer()->videoFrameSize();

    // The right half of the picture, top to bottom.
    sendMouse(overlay, QEvent::MouseButtonPress, QPoint(160, 0));
    QMouseEvent move(QEvent::MouseMove, QPoint(319, 179), overlay->mapToGlobal(QPoint(319, 179)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &move);
    overlay->repaint();
    sendMouse(overlay, QEvent::MouseButtonRelease, QPoint(319, 179));
    QVERIFY(player->hasROI());
    QTRY_VERIFY_WITH_TIMEOUT(player->avPlayer()->renderer()->videoFrameSize().width() < full.width(), kWait);
    QVERIFY2(shownFrame() < 0, "the frame number sits in the left of the picture, now cut away");

    // A click on the zoomed picture goes back to the whole of it.
    sendMouse(overlay, QEvent::MouseButtonPress, QPoint(100, 100));
    sendMouse(overlay, QEvent::MouseButtonRelease, QPoint(100, 100));
    QVERIFY(!player->hasROI());
    QTRY_COMPARE_WITH_TIMEOUT(player->avPlayer()->renderer()->videoFrameSize(), full, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 0, kWait);
}

void tst_PlayerWindow::nextAndPreviousFileButtons()
{
    QVERIFY(playFromStart(0));
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QTest::mouseClick(panel->nextFileButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWait);
    QCOMPARE(loaded.last().at(0).value<TQVideoItem *>(), item(1));
    QTRY_COMPARE_WITH_TIMEOUT(window->positionBar->totalLabel->text(), QStringLiteral("00:01"), kWait);

    // At the end of the group the next-file button does nothing.
    QTest::mouseClick(panel->nextFileButton, Qt::LeftButton);
    QTest::qWait(200);
    QCOMPARE(loaded.count(), 1);

    QTest::mouseClick(panel->previousFileButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, kWait);
    QCOMPARE(loaded.last().at(0).value<TQVideoItem *>(), item(0));
}

void tst_PlayerWindow::stopThenPlayStartsAgain()
{
    QVERIFY(playFromStart(0));
    QSignalSpy cleared(player, &TQPlayer::playerClearedDone);
    QTest::mouseClick(panel->stopButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!player->avPlayer()->isLoaded(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->nextFrameButton->isEnabled(), kWait);
    QCOMPARE(window->positionBar->currentLabel->text(), QStringLiteral("00:00"));

    // Play with nothing loaded plays the recording chosen last, from 0.
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QTest::mouseClick(panel->playButton, Qt::LeftButton);
    QVERIFY(loaded.wait(kWait));
    QCOMPARE(loaded.first().at(0).value<TQVideoItem *>(), item(0));
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 0 && shownFrame() < kFps, kWait);
}

void tst_PlayerWindow::endPlaysTheNextThenStops()
{
    QVERIFY(playFromStart(0));
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    QSignalSpy ends(player, &TQPlayer::onNatualEnd);
    QSignalSpy noMore(TQVideoFileList::instance(), &TQVideoFileList::noMoreItems);
    // Near the end of the first, so the test does not wait it out.
    TQSlider *slider = window->positionBar->slider;
    clickSlider(slider, slider->width() * 9 / 10);

    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWait);
    QCOMPARE(loaded.first().at(0).value<TQVideoItem *>(), item(1));
    QTRY_VERIFY_WITH_TIMEOUT(!noMore.isEmpty(), kWait);
    QCOMPARE(ends.count(), 2);
    QCOMPARE(loaded.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->nextFrameButton->isEnabled(), kWait);
    QVERIFY(!window->positionBar->slider->isEnabled());
    QCOMPARE(window->positionBar->totalLabel->text(), QStringLiteral("00:00"));
}

QTEST_MAIN(tst_PlayerWindow)
#include "tst_player_window.moc"
