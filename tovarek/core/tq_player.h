#ifndef CORE_TQ_PLAYER_H
#define CORE_TQ_PLAYER_H

// The player controller: the one object that drives the media library.
//
// The main window makes it first (instance()), puts videoWidget() in the
// video area, hands it the position slider, the control panel and the zoom
// overlay (setPositionSlider, setControlWidget, setROIWidget; the controller
// wires them itself) and then connects the signals below. A recording is
// opened with load(); playback starts when the library has it loaded and
// mediaLoadEnd() follows. Every 500 ms positionChanged(position, duration)
// reports where playback is (positions count from 0 to the duration, in
// milliseconds); the end of a recording gives onNatualEnd() once per load.
// stop() leaves nothing loaded and answers with playerClearedDone(), at once
// when nothing played, else when the library has stopped.
//
// Speed: seven steps (speedSteps); away from 1x the sound is muted, and above
// it the library shows one frame in 3 x speed. Zoom: a rectangle drawn on
// the overlay becomes a crop filter on the library's player. Capture: the
// frame on screen is written as a JPEG into the temporary folder and handed
// to the control panel with videoCaptureDone().
//
// What stays on screen when playback pauses, after a frame step and in a
// capture is exactly the frame that was shown; seeks of the position slider
// show the key frame at or before their target.
//
// Threads: GUI thread only. The controller is never destroyed.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "media/av_player.h"

class QAbstractSlider;
class QTimer;
class QTimerEvent;
class QWidget;
class TQControlWidget;
class TQDrawRectWidget;
class TQVideoItem;

namespace tqav {
class AVClock;
class LibAVFilterVideo;
class VideoRenderer;
} // namespace tqav

// The seven playback speeds, indexed by the speed slider's value (3 is 1x).
// Single precision: the 1/3 step reaches the library as 0.333333.
extern const float speedSteps[7];
// "1/4", "1/3", "1/2", "1", "2", "3", "4".
extern const QStringList speedLabels;

class TQPlayer : public QObject
{
    Q_OBJECT

public:
    // Created on first use, without a parent; never deleted.
    static TQPlayer *instance();
    ~TQPlayer() override;

    tqav::AVPlayer *avPlayer() const { return mediaPlayer; }
    // The renderer's widget; a black placeholder when no renderer could be made.
    QWidget *videoWidget() const;
    bool hasROI() const { return cropFilter != nullptr; }
    double speed() const { return speedFactor; }
    tqav::AVPlayer *playerForWidget(QWidget *widget) const;

    // Attach operations, once, before anything plays.
    void setPositionSlider(QAbstractSlider *slider);
    void setControlWidget(TQControlWidget *panel);
    void setROIWidget(TQDrawRectWidget *overlay);
    void cancelROIDrawing();

    // The play/pause core; force plays a freshly loaded recording.
    void playOrPause(bool force);
    // Play icon and screen saver; pausedLook shows what pressing play does.
    void updatePlayButton(bool pausedLook);
    // True when a capture was started; the result comes as videoCaptureDone.
    bool startCapture();

signals:
    void playerClearedDone();
    void videoCaptureDone(QList<QString> *files);
    void swapChanged(bool swapped);
    void mediaLoadEnd(TQVideoItem *item);
    void positionChanged(qlonglong position, qlonglong duration);
    void onNatualEnd();
    void enabled(bool enable);
    void cancelFullScreen();
    void tryToPlaySelected();
    void userStop();

public slots:
    void requestVideoCaptureProcess();
    void load(TQVideoItem *item);
    void onSliderMove(int value);
    void onSliderPress();
    void onSliderRelease();
    void onPlotMove(double ratio);
    void onPlayOrPause();
    void onUserStop();
    void stop();
    void seekForward();
    void setVolume();
    void onCaptureSavedFront(QString path);
    void onItemDeleted(TQVideoItem *item);
    bool prepareForCapture();
    void onSpeedSliderMoved(int index);
    void onSpeedSliderReleased();
    void onClearROI();
    void onROISelected(float x, float y, float width, float height);
    void onUnMuteIfRequired();
    void onReleaseBlockEvent();
    void onReadyForCapture();
    void onFailToCapture();
    void changeClockType();
    void mediaChangedF(tqav::MediaStatus status);
    void updateSlider(qlonglong value);
    void updateSlider();
    void onPositionChanged(qlonglong position);
    void onMute();
    void onStopped();
    void on_seek_finished_front(qlonglong position);
    void on_sync_timer_restarted();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class tst_TQPlayer;
    TQPlayer();

    // Seeking, speed and sound.
    void seekTo(qint64 position, bool pausedSeek);
    // The same with the seek type: exact seeks show the frame at the target.
    void seekTo(qint64 position, bool pausedSeek, tqav::SeekType type);
    void applySpeed(double speed);
    void muteTemporarily(int ms);
    void clearMuteButton();
    void reseekIfPaused();
    void clampSavedPosition();
    qint64 positionFromRatio(double ratio) const;
    void seekIfLoaded(qint64 position, bool pausedSeek);
    void reseekSavedPosition();
    void startReleaseBlock(int ms);
    void positionDateTime(QString &date, QString &time, double *latitude, double *longitude);

    // Position tick and clock sync.
    void startPositionTick();
    void killPositionTick();
    void syncMasterClock();
    void restartSyncTimer();
    void stopSyncTimer();
    // The controller's clock takes a player position (ms from the start).
    void setSyncClock(qint64 position);

    // The capture 100 ms on, once the paused frame has settled.
    void scheduleCapture();
    void captureWhenSettled(quint64 stops);

    bool muteButtonChecked() const;
    void setMuted(bool mute);
    void chooseRenderer();

    QTimer *syncTimer = nullptr;
    bool syncActive = false;
    bool naturalEndEmitted = false;
    bool stepped = false;
    bool temporaryMute = false;
    QTimer *releaseBlockTimer = nullptr;
    bool releaseBlocked = false;
    bool paused = false;
    QTimer *sliderReleaseTimer = nullptr;
    bool sliderHeld = false;
    int rendererKind = 0;
    bool stopped = false;
    TQVideoItem *currentItem = nullptr;
    QTimer *capturePollTimer = nullptr;
    QTimer *captureFailTimer = nullptr;
    int positionTimerId = -1;
    tqav::AVPlayer *mediaPlayer = nullptr;
    tqav::VideoRenderer *videoRenderer = nullptr;
    tqav::AVClock *syncClock = nullptr;
    QAbstractSlider *positionSlider = nullptr;
    QAbstractSlider *volumeSlider = nullptr;
    TQControlWidget *controlWidget = nullptr;
    double speedFactor = 1.0;
    TQDrawRectWidget *roiWidget = nullptr;
    tqav::LibAVFilterVideo *cropFilter = nullptr;
    bool pausedSeek = false;
    qint64 savedPosition = 1;
    QString captureDir;
    QList<QString> *captures = nullptr;

    // Shown in the video area when no renderer could be made; owned.
    QWidget *placeholder = nullptr;
    // The renderer's widget while it lives (a window may delete it).
    QPointer<QWidget> rendererWidget;
    // A seek was issued and its frame has not been reported yet; a capture
    // waits for it, so it saves the frame the seek shows.
    bool seekInFlight = false;
    // Counts stops: a single shot queued before a stop finds it changed.
    quint64 stopCount = 0;
};

#endif // CORE_TQ_PLAYER_H
