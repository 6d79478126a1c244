#ifndef MEDIA_VIDEO_THREAD_H
#define MEDIA_VIDEO_THREAD_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QtGlobal>

#include "media/decoder_thread.h"
#include "media/video_frame.h"

namespace tqav {

// Show one decoded frame in N while N is not 0 (fast playback). One value for
// the whole process: the GUI thread writes it at speed changes, video threads
// read it at each frame; no lock (an atomic, so the read is well defined).
extern std::atomic<int> frameSkipDivisor;

// Decodes the video packets of one run (play to stop) with FFmpeg's frame and
// slice threads, and for each frame: the seek check (frames before the target
// of an accurate seek go), the render-timing decision (lateness and the
// frame-skip rule), the installed filters (skipped frames too), the wait for
// the master clock, and the hand-over to the renderer and the capture.
//
// The object lives as long as its player and serves every run, so its frame
// counter is never reset: not by a stop, a seek, a new file or a new divisor.
class VideoThread final : public DecoderThread
{
public:
    struct Hooks {
        // Video thread: the installed filters, in order.
        std::function<VideoFrame(const VideoFrame &)> filter;
        // Video thread: the frame to show (renderer and capture).
        std::function<void(const VideoFrame &)> deliver;
        // Video thread: a seek ended on a frame at this absolute time (ms);
        // the master clock already shows it.
        std::function<void(qint64)> seekFinished;
        // Video thread: every frame of the stream went through.
        std::function<void()> ended;
        // Video thread: a seek was asked for and has not flushed yet.
        std::function<bool()> seekPending;
    };

    VideoThread();
    ~VideoThread();

    // GUI thread: opens a decoder for `stream` and starts. False when the
    // stream cannot be decoded. `startMs` is the absolute media time that
    // frame times count from (VideoFrame::timestamp is relative to it).
    bool start(AVStream *stream, PacketQueue *queue, AVClock *clock, qint64 startMs, const Hooks &hooks);
    // GUI thread: ends the run and waits for the thread; the queue is aborted.
    void stop();

    // Any thread: show the next frame now, whatever the clock (the player is
    // paused for a frame step); the clock then takes the frame's time.
    // Returns the step's number for waitForStep.
    quint64 requestStep();
    void cancelStep();
    // Waits at most `timeoutMs` for step `step` to be shown (true), so the
    // caller reads the new frame's time as the position at once.
    bool waitForStep(quint64 step, int timeoutMs);

    // Any thread: held while the clock is paused or moved, so the video
    // thread cannot deliver a frame it judged due just before; the pause
    // then falls wholly before that frame or wholly after it.
    std::unique_lock<std::mutex> holdPresentation() { return std::unique_lock<std::mutex>(presentMutex_); }

private:
    void flushed(const PacketItem &item) override;
    bool wantsFirstFrameAlone(const PacketItem &item) const override;
    bool wantsFirstFrameAloneAtStart() const override;
    bool needsNextFrames() const override;
    bool releaseAllowed() const override;
    void ended() override;
    void handleFrame(const AVFrame *frame) override;

    // Set before start, read-only while running.
    qint64 startMs_ = 0;
    Hooks hooks_;

    std::atomic<bool> step_ {false};
    std::mutex presentMutex_;

    // Steps asked for and steps done (shown, cancelled or ended with the run).
    std::mutex stepMutex_;
    std::condition_variable stepDone_;
    quint64 stepsRequested_ = 0;
    quint64 stepsDone_ = 0;
    void finishSteps();

    // Video thread only. frameCounter_ lives as long as the object.
    int frameCounter_ = 0;
    bool seeking_ = false;
    bool accurateSeek_ = false;
    qint64 seekTargetMs_ = 0;
    bool firstFramePassed_ = false;
    qint64 lastPtsMs_ = 0;
    qint64 frameDurationMs_ = 40;
};

} // namespace tqav

#endif // MEDIA_VIDEO_THREAD_H
