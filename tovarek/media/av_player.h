#ifndef MEDIA_AV_PLAYER_H
#define MEDIA_AV_PLAYER_H

// The media library (namespace tqav): plays recordings over FFmpeg.
//
// Flow of calls and signals
//   setFile(path); load()      -> mediaStatusChanged(LoadingMedia), then
//                                 LoadedMedia, or InvalidMedia when FFmpeg
//                                 cannot open the file (never LoadedMedia).
//   play()                     -> started(); positionChanged(ms) while it plays.
//                                 play() before the file is loaded loads it
//                                 first and plays once LoadedMedia came.
//   pause(true / false)        -> the master clock stops / runs on; the
//                                 picture stays, the sound goes silent.
//                                 Paused, the position is the time of the
//                                 frame on screen.
//   seek(ms) / setPosition(ms) -> seekFinished(ms of the frame shown); the
//                                 master clock shows that time already.
//   stepForward()              -> pauses and shows the next frame; returns
//                                 once it is shown (waits at most 250 ms),
//                                 so position() is already its time.
//   end of the data            -> mediaStatusChanged(EndOfMedia), stopped().
//                                 play() after that starts the file again
//                                 from its start (status BufferedMedia).
//   stop()                     -> stopped() (queued), when it was playing.
//                                 The file stays loaded.
//   unload()                   -> stops as stop() does, cancels a load under
//                                 way and closes the file (NoMedia).
//
// Inside, one run (play to stop) has three threads: the demultiplexing
// thread reads packets into bounded queues and carries out seeks (its queue
// of seek requests is what hasPendingSeek() reads); the video thread decodes,
// runs the installed filters, drops frames before a seek target, applies the
// frame-skip rule, waits for the master clock and hands frames to the
// renderer and the capture; the audio thread decodes, converts and writes to
// the AudioOutput (a silent sink without a sound device). The master clock
// paces both decoding threads; setSpeed changes its rate, and a caller may
// drive it from a clock of its own (AVClock::ExternalClock).
//
// Fast playback: with setFrameSkipDivisor(N), N > 0, the video thread shows
// one decoded frame in N. Its counter lives as long as the player and is
// never reset; the first frame of each run is shown and not counted; a seek
// target, a frame step and a frame already dropped as late are never skipped
// by the rule. Skipped frames are still decoded and filtered.
//
// Seeks are made only while playing or paused. KeyFrameSeek shows the key
// frame at or before the target; AccurateSeek decodes on to the target.
//
// Threads: everything here belongs to the GUI thread (the thread the player
// lives in), except hasPendingSeek() and setFrameSkipDivisor(), which any
// thread may call. Signals are emitted on the GUI thread.
// VideoRenderer::receive, Filter::process and VideoCapture::setVideoFrame are
// called on the video thread.
//
// Ownership: the player owns masterClock(), audio() and videoCapture() for
// its whole life. Renderers and filters stay the caller's; the player only
// uses them while set or installed (clear them before deleting them; a
// filter's destructor uninstalls it). Destroying the player ends every
// thread first.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include "media/av_clock.h"

struct AVFormatContext;

class QTimer;

namespace tqav {

class AudioOutput;
class AudioThread;
class DemuxThread;
class Filter;
class PacketQueue;
class VideoCapture;
class VideoRenderer;
class VideoThread;

enum MediaStatus {
    UnknownMediaStatus,
    NoMedia,
    LoadingMedia,
    LoadedMedia,
    StalledMedia,
    BufferingMedia,
    BufferedMedia,
    EndOfMedia,
    InvalidMedia,
};

enum SeekType {
    AccurateSeek, // decode on to the frame at the target
    KeyFrameSeek, // show the key frame at or before the target
    AnyFrameSeek, // as KeyFrameSeek here
};

class AVPlayer : public QObject
{
    Q_OBJECT

public:
    enum State {
        StoppedState,
        PlayingState,
        PausedState,
    };
    Q_ENUM(State)

    explicit AVPlayer(QObject *parent = nullptr);
    ~AVPlayer() override;

    void setFile(const QString &path);
    QString file() const;
    // Starts loading the file; the result comes as mediaStatusChanged.
    // Stops a run first. False when no file is set.
    bool load();
    bool isLoaded() const;
    MediaStatus mediaStatus() const;

    State state() const;
    // Playing or paused.
    bool isPlaying() const;
    bool isPaused() const;

    // Milliseconds. Positions are media times; in relative time mode they
    // count from the file's start time, else they are the file's own times.
    // The position is the master clock's; stopped, it is the start.
    qint64 position() const;
    qint64 duration() const;
    qint64 mediaStartPosition() const;
    qint64 mediaStopPosition() const;
    // The file's own start time (ms), whatever the time mode: the master
    // clock runs on the file's own times.
    qint64 absoluteMediaStartPosition() const;
    void setRelativeTimeMode(bool relative);
    bool relativeTimeMode() const;

    void setSeekType(SeekType type);
    SeekType seekType() const;
    // Any thread: seek requests the demultiplexing thread has not taken yet.
    bool hasPendingSeek() const;

    qreal speed() const;

    // Any thread: show one decoded frame in `divisor` (0: every frame). One
    // value for the whole process, not per player.
    static void setFrameSkipDivisor(int divisor);
    static int frameSkipDivisor();

    AVClock *masterClock() const { return clock_; }
    AudioOutput *audio() const { return audio_; }
    VideoCapture *videoCapture() const { return capture_; }
    // Size of the last decoded picture, before the filters (a crop); before
    // the first frame, the video stream's size. Empty without video.
    QSize decodedFrameSize() const;
    // Not owned; null shows nothing. Takes effect from the next frame.
    void setRenderer(VideoRenderer *renderer);
    VideoRenderer *renderer() const;

public slots:
    void play();
    void pause(bool paused = true);
    void stop();
    void unload();
    // Targets are clamped into the media.
    void seek(qint64 ms);
    void setPosition(qint64 ms);
    void stepForward();
    // Rate of the master clock; 0 or below is ignored.
    void setSpeed(qreal speed);

signals:
    void started();
    void stopped();
    void paused(bool paused);
    void positionChanged(qint64 position);
    void mediaStatusChanged(tqav::MediaStatus status);
    void seekFinished(qint64 position);

private:
    friend class Filter;

    // GUI thread: called by Filter::installTo / Filter::uninstall.
    bool installFilter(Filter *filter);
    bool uninstallFilter(Filter *filter);

    struct LoadResult;
    // Loader thread: opens the file and picks its streams. Null when FFmpeg
    // cannot open it or finds nothing it can decode.
    static std::unique_ptr<LoadResult> openMedia(const QByteArray &path, std::atomic<bool> *abort);
    void setMediaStatus(MediaStatus status);
    void onLoadFinished(quint64 loadId);
    void cancelLoad();
    void closeMedia();
    bool startRun();
    // Ends the threads of a run; true when one was running.
    bool stopRun();
    void onStreamEnded(quint64 runId, bool video);
    // Any thread: onStreamEnded on the GUI thread.
    void postStreamEnded(quint64 runId, bool video);
    // Any thread: emits seekFinished on the GUI thread, unless run `runId`
    // has ended by then.
    void postSeekFinished(quint64 runId, qint64 absoluteMs);
    qint64 toPosition(qint64 absoluteMs) const;
    qint64 toAbsolute(qint64 positionMs) const;

    // GUI thread only.
    QString file_;
    MediaStatus status_ = NoMedia;
    State state_ = StoppedState;
    bool relativeTime_ = true;
    SeekType seekType_ = AccurateSeek;
    qreal speed_ = 1.0;
    bool playWhenLoaded_ = false;
    AVFormatContext *format_ = nullptr; // the loaded file; the demuxer's while running
    bool formatRead_ = false; // packets were read since it was opened
    int videoStream_ = -1;
    int audioStream_ = -1;
    qint64 startMs_ = 0; // absolute media time of the start
    qint64 durationMs_ = 0;
    quint64 runId_ = 0;
    bool videoRunning_ = false;
    bool audioRunning_ = false;
    bool videoEnded_ = false;
    bool audioEnded_ = false;
    QTimer *positionTimer_;
    AVClock *clock_;
    AudioOutput *audio_;
    VideoCapture *capture_;
    std::unique_ptr<PacketQueue> videoQueue_;
    std::unique_ptr<PacketQueue> audioQueue_;
    std::unique_ptr<DemuxThread> demux_;
    std::unique_ptr<VideoThread> videoThread_; // one for the player's life
    std::unique_ptr<AudioThread> audioThread_;

    // Loading: a thread of its own, so a slow file never blocks the GUI.
    std::thread loader_;
    std::atomic<bool> ioAbort_ {false}; // FFmpeg's interrupt callback reads it
    quint64 loadId_ = 0;
    std::mutex loadMutex_; // guards loadResult_
    std::unique_ptr<LoadResult> loadResult_;

    // Read by the video thread: each guarded by its mutex.
    mutable std::mutex rendererMutex_;
    VideoRenderer *renderer_ = nullptr;
    mutable std::mutex filtersMutex_;
    QList<Filter *> filters_;
    QSize decodedSize_; // guarded by filtersMutex_
    // Written by the video thread at each frame it shows: absolute ms, -1
    // before the first frame of a run.
    std::atomic<qint64> shownMs_ {-1};
};

} // namespace tqav

Q_DECLARE_METATYPE(tqav::MediaStatus)

#endif // MEDIA_AV_PLAYER_H
