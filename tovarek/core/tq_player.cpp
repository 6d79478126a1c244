#include "core/tq_player.h"

#include <QAbstractSlider>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include "core/tq_capture_folder.h"
#include "library/tq_main_window_link.h"
#include "library/tq_video_item.h"
#include "media/audio_output.h"
#include "media/av_clock.h"
#include "media/lib_av_filter.h"
#include "media/video_capture.h"
#include "media/video_renderer.h"
#include "media/widgets.h"
#include "platform/tq_opengl_choice.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_draw_rect_widget.h"
#include "playback/tq_released_slider.h"
#include "playback/tq_slider.h"
#include "services/tq_chipset.h"
#include "services/tq_screen_saver.h"
#include "services/tq_tool_button.h"

using tqav::AVClock;
using tqav::AVPlayer;

const float speedSteps[7] = {0.25f, 0.333333f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
const QStringList speedLabels = {QStringLiteral("1/4"), QStringLiteral("1/3"), QStringLiteral("1/2"),
                                 QStringLiteral("1"),   QStringLiteral("2"),   QStringLiteral("3"),
                                 QStringLiteral("4")};

namespace {

constexpr int kTickMs = 500;
constexpr int kSyncHoldMs = 500;
constexpr int kSliderHoldMs = 500;
// No seek or step this close to the end: the end of the recording comes first.
constexpr qint64 kEndGuardMs = 500;
constexpr int kStartMuteMs = 700;
constexpr int kCaptureTimeoutMs = 2000;
constexpr int kCapturePollMs = 500;
constexpr int kCaptureDelayMs = 100;

TQPlayer *thePlayer = nullptr;

// A timer that may be the sender of the running slot is stopped and deleted
// later, never deleted inside its own signal.
void discardTimer(QTimer *&timer)
{
    if (!timer)
        return;
    timer->stop();
    timer->deleteLater();
    timer = nullptr;
}

// Puts a fresh single-shot timer of owner in timer, the old one discarded,
// and starts it: slot runs once, ms from now.
void startSingleShot(QTimer *&timer, TQPlayer *owner, int ms, void (TQPlayer::*slot)())
{
    discardTimer(timer);
    timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, owner, slot);
    timer->start();
}

bool isNormalSpeed(double speed)
{
    return speed > 0.99 && speed < 1.01;
}

} // namespace

TQPlayer *TQPlayer::instance()
{
    if (!thePlayer)
        thePlayer = new TQPlayer;
    return thePlayer;
}

TQPlayer::TQPlayer()
    : QObject(nullptr)
{
    syncClock = new AVClock(this);
    syncClock->setClockType(AVClock::ExternalClock);

    mediaPlayer = new AVPlayer(this);
    // Positions count from the start of the recording, so a file whose
    // streams start after 0 still runs from 0 to its duration on the bar.
    mediaPlayer->setRelativeTimeMode(true);
    mediaPlayer->masterClock()->setClockAuto(false);
    mediaPlayer->masterClock()->setClockType(AVClock::ExternalClock);
    mediaPlayer->setSeekType(tqav::KeyFrameSeek);

    chooseRenderer();

    connect(mediaPlayer, &AVPlayer::started, this, &TQPlayer::changeClockType);
    connect(mediaPlayer, &AVPlayer::positionChanged, this, &TQPlayer::onPositionChanged);
    connect(mediaPlayer, &AVPlayer::mediaStatusChanged, this, &TQPlayer::mediaChangedF);
    connect(mediaPlayer, &AVPlayer::stopped, this, &TQPlayer::onStopped);
    connect(mediaPlayer, &AVPlayer::seekFinished, this, &TQPlayer::on_seek_finished_front);
}

TQPlayer::~TQPlayer()
{
    // Only tests make and destroy players; the renderer must be out of the
    // library's hands before it goes.
    mediaPlayer->setRenderer(nullptr);
    if (captureFailTimer)
        QGuiApplication::restoreOverrideCursor();
    if (cropFilter)
        cropFilter->uninstall();
    delete mediaPlayer;
    mediaPlayer = nullptr;
    if (videoRenderer && rendererWidget) {
        disconnect(rendererWidget, nullptr, this, nullptr);
        delete videoRenderer;
    }
    delete placeholder;
    delete captures;
    if (thePlayer == this)
        thePlayer = nullptr;
}

void TQPlayer::chooseRenderer()
{
    tqav::Widgets::registerRenderers();
    QStringList ids;
    // A software rasteriser serves OpenGL as badly as a weak chipset: the
    // frame upload and shader cost several times the CPU of painting the
    // converted picture, so it gets the plain widget renderer too.
    if (!compatibleMode) {
        const QString gl = platform::openGLRenderer();
        if (!gl.isEmpty() && !platform::isSoftwareRasterizer(gl))
            ids << QStringLiteral("OpenGLWidget");
    }
    ids << QStringLiteral("Widget");
    for (const QString &id : qAsConst(ids)) {
        tqav::VideoRenderer *renderer = tqav::VideoRenderer::create(id);
        if (!renderer)
            continue;
        if (!renderer->isAvailable() || !renderer->widget()) {
            delete renderer;
            continue;
        }
        videoRenderer = renderer;
        rendererWidget = renderer->widget();
        videoRenderer->setOutAspectRatioMode(tqav::CustomAspectRation);
        videoRenderer->setOutAspectRatio(16.0 / 9.0);
        mediaPlayer->setRenderer(videoRenderer);
        rendererKind = id == QLatin1String("OpenGLWidget") ? 1 : 2;
        // Should a window delete the widget (and with it the renderer), the
        // video thread must not deliver to it any more.
        connect(rendererWidget, &QObject::destroyed, this, [this] {
            mediaPlayer->setRenderer(nullptr);
            videoRenderer = nullptr;
        });
        return;
    }
    // No way to show pictures: a black area stands in, so the window keeps
    // its layout and the zoom overlay a parent; sound, map and capture work.
    placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("noVideoRenderer"));
    placeholder->setAutoFillBackground(true);
    QPalette palette = placeholder->palette();
    palette.setColor(QPalette::Window, Qt::black);
    placeholder->setPalette(palette);
    rendererKind = 0;
}

QWidget *TQPlayer::videoWidget() const
{
    if (videoRenderer)
        return videoRenderer->widget();
    return placeholder;
}

tqav::AVPlayer *TQPlayer::playerForWidget(QWidget *widget) const
{
    tqav::VideoRenderer *current = mediaPlayer->renderer();
    if (widget && current && current->widget() == widget)
        return mediaPlayer;
    return nullptr;
}

void TQPlayer::setPositionSlider(QAbstractSlider *slider)
{
    positionSlider = slider;
    if (!slider)
        return;
    connect(slider, &QAbstractSlider::sliderPressed, this, &TQPlayer::onSliderPress);
    connect(slider, &QAbstractSlider::sliderMoved, this, &TQPlayer::onSliderMove);
    connect(slider, &QAbstractSlider::sliderReleased, this, &TQPlayer::onSliderRelease);
    connect(mediaPlayer, &AVPlayer::started, this, qOverload<>(&TQPlayer::updateSlider));
}

void TQPlayer::setControlWidget(TQControlWidget *panel)
{
    controlWidget = panel;
    if (!panel)
        return;
    connect(panel->playButton, &QAbstractButton::released, this, &TQPlayer::onPlayOrPause);
    connect(panel->nextFrameButton, &QAbstractButton::clicked, this, &TQPlayer::seekForward);
    volumeSlider = panel->volumeSlider;
    setVolume();
    connect(volumeSlider, &QAbstractSlider::sliderPressed, this, &TQPlayer::setVolume);
    connect(volumeSlider, &QAbstractSlider::valueChanged, this, &TQPlayer::setVolume);
    connect(panel->speedSlider, &TQSlider::mouseReleased, this, &TQPlayer::onSpeedSliderReleased, Qt::QueuedConnection);
    connect(panel->speedSlider, &QAbstractSlider::sliderMoved, this, &TQPlayer::onSpeedSliderMoved,
            Qt::QueuedConnection);
    connect(panel->muteButton, &QAbstractButton::clicked, this, &TQPlayer::onMute);
    connect(this, &TQPlayer::videoCaptureDone, panel, &TQControlWidget::onRequestVideoCaptureDone);
    connect(panel->stopButton, &QAbstractButton::clicked, this, &TQPlayer::onUserStop);
}

void TQPlayer::setROIWidget(TQDrawRectWidget *overlay)
{
    roiWidget = overlay;
    if (!overlay)
        return;
    connect(overlay, &TQDrawRectWidget::ROICleared, this, &TQPlayer::onClearROI);
    connect(overlay, &TQDrawRectWidget::ROISelected, this, &TQPlayer::onROISelected);
}

void TQPlayer::cancelROIDrawing()
{
    if (roiWidget)
        roiWidget->cancelDrawing();
}

// ---------------------------------------------------------------- playback

void TQPlayer::load(TQVideoItem *item)
{
    naturalEndEmitted = false;
    stop();
    // The picture of the recording before goes: until the new one shows its
    // first frame, nothing on screen may pass for it (nor be captured).
    if (videoRenderer)
        videoRenderer->receive(tqav::VideoFrame());
    mediaPlayer->videoCapture()->setVideoFrame(tqav::VideoFrame());
    currentItem = item;
    if (!item)
        return;
    mediaPlayer->setFile(item->diskPath);
    mediaPlayer->load();
}

void TQPlayer::mediaChangedF(tqav::MediaStatus status)
{
    switch (status) {
    case tqav::LoadedMedia:
        // A load that was stopped in the meantime never starts playback.
        if (!currentItem)
            return;
        // The library is ready to play once it reports the file loaded: no
        // pause on the GUI thread before the first picture.
        stopped = false;
        playOrPause(true);
        emit mediaLoadEnd(currentItem);
        break;
    case tqav::EndOfMedia:
        if (!stopped && !naturalEndEmitted) {
            naturalEndEmitted = true;
            emit onNatualEnd();
        }
        break;
    case tqav::InvalidMedia:
        // The library cannot open this recording. Nothing will play and no
        // end will come: leave it idle (the picture was cleared at the load)
        // and report the load as over, without a recording, so the window
        // enables its panels and the list can play another one.
        if (!currentItem)
            return;
        currentItem = nullptr;
        emit mediaLoadEnd(nullptr);
        break;
    default:
        break;
    }
}

void TQPlayer::onPlayOrPause()
{
    playOrPause(false);
}

void TQPlayer::playOrPause(bool force)
{
    if (!force && !mediaPlayer->isLoaded()) {
        emit tryToPlaySelected();
        return;
    }
    emit enabled(true);
    bool pausedLook = true;
    if (!mediaPlayer->isPlaying()) {
        onClearROI();
        if (roiWidget)
            roiWidget->setSelectionEnabled(true);
        syncClock->reset();
        syncClock->setClockAuto(false);
        killPositionTick();
        applySpeed(speedFactor);
        muteTemporarily(kStartMuteMs);
        mediaPlayer->play();
        if (positionSlider)
            positionSlider->setMaximum(int(mediaPlayer->mediaStopPosition()));
        pausedLook = false;
        if (!paused) {
            setSyncClock(mediaPlayer->position());
            syncClock->start();
            startPositionTick();
            syncActive = true;
        }
    } else {
        paused = !mediaPlayer->isPaused();
        muteTemporarily(kStartMuteMs);
        mediaPlayer->pause(paused);
        syncClock->pause(paused);
        pausedLook = paused;
        if (paused) {
            // The library holds the frame on screen and reports its time as
            // the position; fetching exactly that frame again keeps it.
            savedPosition = mediaPlayer->position();
            applySpeed(1.0);
            killPositionTick();
            seekTo(savedPosition, true, tqav::AccurateSeek);
        } else {
            savedPosition = 1;
            if (stepped)
                seekTo(mediaPlayer->position(), false, tqav::AccurateSeek);
            if (positionTimerId < 0)
                startPositionTick();
            applySpeed(speedFactor);
        }
    }
    updatePlayButton(pausedLook);
}

void TQPlayer::updatePlayButton(bool pausedLook)
{
    if (!controlWidget)
        return;
    TQScreenSaver::setScreenSaverEnabled(pausedLook);
    if (pausedLook) {
        controlWidget->playButton->setIcon(QIcon(QStringLiteral(":/icons/icon_play.png")));
        controlWidget->playButton->setToolTip(QObject::tr("TQSTRING_PLAY"));
    } else {
        controlWidget->playButton->setIcon(QIcon(QStringLiteral(":/icons/icon_pause.png")));
        controlWidget->playButton->setToolTip(QObject::tr("TQSTRING_PAUSE"));
    }
}

void TQPlayer::stop()
{
    emit enabled(false);
    stepped = false;
    stopped = true;
    savedPosition = 1;
    paused = false;
    ++stopCount;
    seekInFlight = false;
    setMuted(true);
    const bool wasPlaying = mediaPlayer->isPlaying();
    if (wasPlaying)
        mediaPlayer->stop();
    // Nothing stays loaded: play then asks the list for its selection, and a
    // load still under way is cancelled instead of starting later.
    mediaPlayer->unload();
    syncClock->reset();
    applySpeed(1.0);
    killPositionTick();
    currentItem = nullptr;
    TQScreenSaver::setScreenSaverEnabled(true);
    if (!wasPlaying)
        emit playerClearedDone();
}

void TQPlayer::onStopped()
{
    if (mainWindow)
        mainWindow->setEnabled(true);
    syncClock->reset();
    killPositionTick();
    emit playerClearedDone();
}

void TQPlayer::onUserStop()
{
    emit cancelFullScreen();
    stop();
    emit userStop();
    if (controlWidget)
        controlWidget->playButton->setToolTip(QObject::tr("TQSTRING_PLAY"));
}

void TQPlayer::onItemDeleted(TQVideoItem *item)
{
    if (currentItem && item && currentItem->path == item->path)
        stop();
}

void TQPlayer::onPositionChanged(qlonglong position)
{
    const qint64 duration = mediaPlayer->duration();
    // A recording of unknown length has no end to reach this way.
    if (duration <= 0 || position < duration)
        return;
    mediaPlayer->stop();
    if (!stopped && !naturalEndEmitted) {
        naturalEndEmitted = true;
        emit onNatualEnd();
    }
}

void TQPlayer::changeClockType()
{
    AVPlayer *player = qobject_cast<AVPlayer *>(sender());
    if (!player)
        player = mediaPlayer;
    player->masterClock()->setClockAuto(false);
    player->masterClock()->setClockType(AVClock::ExternalClock);
}

void TQPlayer::updateSlider(qlonglong value)
{
    if (positionSlider)
        positionSlider->setValue(int(value));
}

void TQPlayer::updateSlider()
{
    updateSlider(mediaPlayer->position());
}

// ------------------------------------------------------- tick and clock sync

void TQPlayer::startPositionTick()
{
    if (positionTimerId < 0)
        positionTimerId = startTimer(kTickMs, Qt::CoarseTimer);
}

void TQPlayer::killPositionTick()
{
    if (positionTimerId >= 0)
        killTimer(positionTimerId);
    positionTimerId = -1;
}

void TQPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != positionTimerId) {
        QObject::timerEvent(event);
        return;
    }
    if (mediaPlayer->state() == AVPlayer::PlayingState || !pausedSeek) {
        const qint64 duration = mediaPlayer->duration();
        const qint64 position = mediaPlayer->position();
        const qint64 value = position < duration ? position : duration;
        if (!sliderHeld && positionSlider)
            positionSlider->setValue(int(value));
        if (syncActive)
            emit positionChanged(value, duration);
    }
    syncMasterClock();
}

void TQPlayer::syncMasterClock()
{
    if (syncActive && syncClock->isActive())
        mediaPlayer->masterClock()->updateExternalClock(*syncClock);
}

void TQPlayer::setSyncClock(qint64 position)
{
    // The master clock runs on the file's own times; positions count from
    // its start.
    syncClock->updateExternalClock(position + mediaPlayer->absoluteMediaStartPosition());
}

void TQPlayer::on_seek_finished_front(qlonglong position)
{
    setSyncClock(position);
    if (!mediaPlayer->hasPendingSeek())
        seekInFlight = false;
    // Paused, the frame the seek showed is the one to keep (a key-frame
    // seek of the slider may show an earlier frame than its target).
    if (mediaPlayer->isPaused())
        savedPosition = position;
    restartSyncTimer();
}

void TQPlayer::restartSyncTimer()
{
    if (syncActive || mediaPlayer->hasPendingSeek())
        return;
    startSingleShot(syncTimer, this, kSyncHoldMs, &TQPlayer::on_sync_timer_restarted);
}

void TQPlayer::stopSyncTimer()
{
    discardTimer(syncTimer);
    syncActive = false;
}

void TQPlayer::on_sync_timer_restarted()
{
    syncActive = true;
}

// ------------------------------------------------------------------ seeking

void TQPlayer::seekTo(qint64 position, bool pausedSeekArg)
{
    seekTo(position, pausedSeekArg, tqav::KeyFrameSeek);
}

void TQPlayer::seekTo(qint64 position, bool pausedSeekArg, tqav::SeekType type)
{
    if (mediaPlayer->position() + kEndGuardMs > mediaPlayer->duration())
        return;
    stopSyncTimer();
    pausedSeek = pausedSeekArg;
    mediaPlayer->setSeekType(type);
    mediaPlayer->seek(position);
    mediaPlayer->setSeekType(tqav::KeyFrameSeek);
    if (mediaPlayer->isPlaying())
        seekInFlight = true;
}

void TQPlayer::clampSavedPosition()
{
    if (savedPosition < 1)
        savedPosition = 1;
}

void TQPlayer::reseekIfPaused()
{
    clampSavedPosition();
    if (mediaPlayer->isPaused())
        seekTo(savedPosition, true, tqav::AccurateSeek);
}

void TQPlayer::onSliderPress()
{
    if (!positionSlider)
        return;
    onSliderMove(positionSlider->value());
    startSingleShot(sliderReleaseTimer, this, kSliderHoldMs, &TQPlayer::onSliderRelease);
}

void TQPlayer::onSliderMove(int value)
{
    pausedSeek = false;
    if (!mediaPlayer || !mediaPlayer->isLoaded())
        return;
    sliderHeld = true;
    const qint64 target = value < 1 ? 1 : value;
    muteTemporarily(0);
    if (mediaPlayer->isPaused()) {
        setSyncClock(target);
        mediaPlayer->setPosition(target);
        seekInFlight = true;
    } else {
        seekTo(target, false);
    }
    savedPosition = target;
    emit positionChanged(target, mediaPlayer->duration());
}

void TQPlayer::onSliderRelease()
{
    discardTimer(sliderReleaseTimer);
    sliderHeld = false;
    temporaryMute = false;
    if (isNormalSpeed(speedFactor) && !muteButtonChecked())
        setMuted(false);
}

void TQPlayer::seekForward()
{
    // Nothing to step through unless a recording runs: after its end the
    // step would only mark playback paused, and the next start would then
    // run without its position tick.
    if (!mediaPlayer->isPlaying())
        return;
    if (mediaPlayer->position() + kEndGuardMs > mediaPlayer->duration())
        return;
    killPositionTick();
    mediaPlayer->stepForward();
    const qint64 position = mediaPlayer->position();
    setSyncClock(position);
    syncClock->pause(true);
    stepped = true;
    paused = true;
    if (positionSlider)
        positionSlider->setValue(int(position));
    emit positionChanged(position, mediaPlayer->duration());
    savedPosition = position;
    updatePlayButton(true);
}

qint64 TQPlayer::positionFromRatio(double ratio) const
{
    const qint64 maximum = positionSlider ? positionSlider->maximum() : mediaPlayer->duration();
    return qint64(maximum * ratio);
}

void TQPlayer::onPlotMove(double ratio)
{
    qDebug("onPlotMove()----------------------------------------------------------------");
    const qint64 target = positionFromRatio(ratio);
    if (mediaPlayer->isPaused()) {
        setSyncClock(target);
        mediaPlayer->setPosition(target);
        if (positionSlider)
            positionSlider->setValue(int(target));
    } else {
        muteTemporarily(kStartMuteMs);
        seekTo(target, false);
    }
    emit positionChanged(target, mediaPlayer->duration());
}

void TQPlayer::seekIfLoaded(qint64 position, bool pausedSeekArg)
{
    pausedSeek = pausedSeekArg;
    if (mediaPlayer->isLoaded())
        mediaPlayer->seek(position);
}

void TQPlayer::reseekSavedPosition()
{
    clampSavedPosition();
    if (mediaPlayer->isPaused()) {
        pausedSeek = true;
        if (mediaPlayer->isLoaded())
            mediaPlayer->seek(savedPosition);
    }
}

void TQPlayer::startReleaseBlock(int ms)
{
    releaseBlocked = true;
    startSingleShot(releaseBlockTimer, this, ms, &TQPlayer::onReleaseBlockEvent);
}

void TQPlayer::onReleaseBlockEvent()
{
    releaseBlocked = false;
    discardTimer(releaseBlockTimer);
}

void TQPlayer::positionDateTime(QString &date, QString &time, double *latitude, double *longitude)
{
    const qint64 duration = mediaPlayer->duration();
    if (!currentItem || duration <= 0)
        return;
    const double ratio = double(mediaPlayer->position()) / double(duration);
    const QDateTime when = currentItem->timeAt(ratio, latitude, longitude);
    if (!when.isValid())
        return;
    date = when.toString(QStringLiteral("yyyy-MM-dd"));
    time = when.toString(QStringLiteral("HH:mm:ss ap"));
}

// --------------------------------------------------------- speed and sound

void TQPlayer::onSpeedSliderMoved(int index)
{
    if (!qobject_cast<TQSlider *>(sender()) || index < 0 || index > 6)
        return;
    speedFactor = speedSteps[index];
    if (controlWidget && controlWidget->speedBadge)
        controlWidget->speedBadge->setText(speedLabels.at(index) + QLatin1Char('x'));
}

void TQPlayer::onSpeedSliderReleased()
{
    TQSlider *slider = qobject_cast<TQSlider *>(sender());
    if (!slider)
        return;
    const int index = slider->value();
    if (index < 0 || index > 6)
        return;
    speedFactor = speedSteps[index];
    applySpeed(speedFactor);
    if (controlWidget && controlWidget->speedBadge)
        controlWidget->speedBadge->setText(speedLabels.at(index) + QLatin1Char('x'));
}

void TQPlayer::applySpeed(double speed)
{
    mediaPlayer->setSpeed(speed);
    AVPlayer::setFrameSkipDivisor(speed < 1.01 ? 0 : 3 * int(speed));
    syncClock->setSpeed(speed);
    if (speed > 1.01 || speed < 0.99)
        setMuted(true);
    else if (!muteButtonChecked() && !temporaryMute)
        setMuted(false);
}

bool TQPlayer::muteButtonChecked() const
{
    return controlWidget && controlWidget->muteButton && controlWidget->muteButton->isChecked();
}

void TQPlayer::setMuted(bool mute)
{
    if (tqav::AudioOutput *audio = mediaPlayer->audio())
        audio->setMute(mute);
}

void TQPlayer::setVolume()
{
    if (!volumeSlider)
        return;
    double v = volumeSlider->value() * 0.1;
    if (tqav::AudioOutput *audio = mediaPlayer->audio()) {
        if (qAbs(int(audio->volume() / 0.1) - volumeSlider->value()) >= 1) {
            if (v < 0.1)
                v = 0;
            audio->setVolume(v);
        }
        clearMuteButton();
    }
    volumeSlider->setToolTip(QString::number(v, 'g', 6));
}

void TQPlayer::clearMuteButton()
{
    if (!muteButtonChecked())
        return;
    const double librarySpeed = mediaPlayer->speed();
    if (librarySpeed > 0.75 && librarySpeed < 1.5)
        setMuted(false);
    controlWidget->muteButton->setChecked(false);
    controlWidget->setMuteLook(false);
}

void TQPlayer::onMute()
{
    bool checked = muteButtonChecked();
    if (TQToolButton *button = qobject_cast<TQToolButton *>(sender()))
        checked = button->isChecked();
    if (checked) {
        setMuted(true);
    } else {
        const double librarySpeed = mediaPlayer->speed();
        if (librarySpeed > 0.75 && librarySpeed < 1.5)
            setMuted(false);
    }
    if (controlWidget)
        controlWidget->setMuteLook(checked);
}

void TQPlayer::muteTemporarily(int ms)
{
    if (temporaryMute)
        return;
    temporaryMute = true;
    setMuted(true);
    if (ms > 0)
        QTimer::singleShot(ms, this, &TQPlayer::onUnMuteIfRequired);
}

void TQPlayer::onUnMuteIfRequired()
{
    temporaryMute = false;
    if (isNormalSpeed(speedFactor) && !muteButtonChecked())
        setMuted(false);
}

// ----------------------------------------------------------------- zoom crop

void TQPlayer::onROISelected(float x, float y, float width, float height)
{
    onClearROI();
    // The crop is of the decoded picture, whatever an earlier crop made of
    // the frames the renderer last received.
    QSize size = mediaPlayer->decodedFrameSize();
    if (size.isEmpty() && videoRenderer)
        size = videoRenderer->videoFrameSize();
    if (size.isEmpty())
        return;
    const float w = float(size.width());
    const float h = float(size.height());
    const auto part = [](float value, float whole) -> int {
        if (value <= 0)
            return 0;
        if (value > whole)
            return int(whole);
        return int(value);
    };
    const int cropX = part(w * x, w);
    const int cropY = part(h * y, h);
    const int cropWidth = part(w * width, w);
    const int cropHeight = part(h * height, h);

    if (videoRenderer)
        videoRenderer->setOutAspectRatioMode(tqav::VideoAspectRatio);
    cropFilter = new tqav::LibAVFilterVideo(mediaPlayer);
    cropFilter->installTo(mediaPlayer);
    cropFilter->setOptions(
        QString::asprintf("format=pix_fmts=rgb24,crop=%d:%d:%d:%d", cropWidth, cropHeight, cropX, cropY));
    if (roiWidget)
        roiWidget->setSelectionEnabled(false);
    reseekIfPaused();
}

void TQPlayer::onClearROI()
{
    if (cropFilter) {
        cropFilter->uninstall();
        delete cropFilter;
        cropFilter = nullptr;
        if (videoRenderer) {
            videoRenderer->setOutAspectRatioMode(tqav::CustomAspectRation);
            videoRenderer->setOutAspectRatio(16.0 / 9.0);
        }
        reseekIfPaused();
    }
    if (roiWidget)
        roiWidget->setSelectionEnabled(true);
}

// ------------------------------------------------------------- frame capture

bool TQPlayer::startCapture()
{
    const bool wasPaused = mediaPlayer->isPaused();
    if (captureFailTimer)
        return false;
    if (!prepareForCapture())
        return false;
    startSingleShot(captureFailTimer, this, kCaptureTimeoutMs, &TQPlayer::onFailToCapture);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (wasPaused) {
        scheduleCapture();
        return true;
    }
    discardTimer(capturePollTimer);
    capturePollTimer = new QTimer(this);
    capturePollTimer->setInterval(kCapturePollMs);
    connect(capturePollTimer, &QTimer::timeout, this, &TQPlayer::onReadyForCapture);
    capturePollTimer->start();
    return true;
}

bool TQPlayer::prepareForCapture()
{
    if (!mediaPlayer->isLoaded() || mediaPlayer->position() < 1)
        return false;
    if (!mediaPlayer->isPaused())
        playOrPause(false);
    emit cancelFullScreen();
    onClearROI();
    return true;
}

void TQPlayer::onReadyForCapture()
{
    if (!mediaPlayer->isPaused())
        return;
    discardTimer(capturePollTimer);
    scheduleCapture();
}

void TQPlayer::scheduleCapture()
{
    const quint64 stops = stopCount;
    QTimer::singleShot(kCaptureDelayMs, this, [this, stops] { captureWhenSettled(stops); });
}

void TQPlayer::captureWhenSettled(quint64 stops)
{
    // A stop or a time-out since the request ends it: the frame of another
    // moment must not be saved as this one.
    if (stops != stopCount || !captureFailTimer)
        return;
    // The paused frame is being fetched again (the pause's own seek, or the
    // whole frame after a zoom ended): the capture takes that frame.
    if (seekInFlight) {
        scheduleCapture();
        return;
    }
    requestVideoCaptureProcess();
}

void TQPlayer::requestVideoCaptureProcess()
{
    delete captures;
    captures = new QList<QString>;
    tqav::VideoCapture *vc = mediaPlayer->videoCapture();
    if (!vc)
        return;
    // Not the shared temporary folder itself: there every account could
    // read the frame, or put a file under its name first.
    captureDir = tq_capture_folder::make();
    if (captureDir.isEmpty())
        return;
    vc->setAsync(false);
    vc->setCaptureDir(captureDir);
    vc->setSaveFormat(QStringLiteral("jpg"));
    QString name = vc->captureName();
    if (!name.contains(QLatin1String("_CH1_"), Qt::CaseInsensitive)) {
        name += QLatin1String("_CH1_");
        vc->setCaptureName(name);
    }
    connect(vc, &tqav::VideoCapture::saved, this, &TQPlayer::onCaptureSavedFront, Qt::UniqueConnection);
    const QString folder = captureDir;
    vc->capture();
    // The capture is synchronous (its outputs have run by now): a folder
    // still empty holds nothing for anyone. rmdir leaves a full one alone.
    QDir().rmdir(folder);
}

void TQPlayer::onCaptureSavedFront(QString path)
{
    if (!captures)
        return;
    captures->append(path);
    // The time-out may have restored the cursor already; pop only our own.
    if (captureFailTimer)
        QGuiApplication::restoreOverrideCursor();
    discardTimer(captureFailTimer);
    emit videoCaptureDone(captures);
}

void TQPlayer::onFailToCapture()
{
    discardTimer(captureFailTimer);
    // The capture is given up: it must not fire at some later pause.
    discardTimer(capturePollTimer);
    QGuiApplication::restoreOverrideCursor();
    if (mainWindow)
        mainWindow->setEnabled(true);
}
