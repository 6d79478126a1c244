#include "media/video_thread.h"

#include "media/av_clock.h"
#include "media/packet_queue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tqav {

std::atomic<int> frameSkipDivisor {0};

namespace {

// A frame this far behind the clock (media seconds) is not shown: the decoder
// could not keep up, and showing it would only delay the frames after it.
constexpr double kLateSeconds = 0.5;

} // namespace

VideoThread::VideoThread() = default;

VideoThread::~VideoThread()
{
    stop();
}

bool VideoThread::start(AVStream *stream, PacketQueue *queue, AVClock *clock, qint64 startMs, const Hooks &hooks)
{
    stop();
    if (!stream || !queue || !clock)
        return false;
    if (!openDecoder(stream, true))
        return false;

    startMs_ = startMs;
    hooks_ = hooks;
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    frameDurationMs_ =
        (rate.num > 0 && rate.den > 0) ? qBound<qint64>(1, av_rescale(1000, rate.den, rate.num), 1000) : 40;
    step_ = false;
    seeking_ = false;
    firstFramePassed_ = false;
    lastPtsMs_ = startMs;
    startThread(stream, queue, clock);
    return true;
}

void VideoThread::stop()
{
    joinThread();
    closeDecoder();
    step_ = false;
    finishSteps();
}

quint64 VideoThread::requestStep()
{
    quint64 step;
    {
        std::lock_guard<std::mutex> lock(stepMutex_);
        step = ++stepsRequested_;
    }
    step_ = true;
    if (clock_)
        clock_->wakeAll();
    return step;
}

void VideoThread::cancelStep()
{
    step_ = false;
    finishSteps();
}

bool VideoThread::waitForStep(quint64 step, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(stepMutex_);
    return stepDone_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, step] { return stepsDone_ >= step; });
}

void VideoThread::finishSteps()
{
    std::lock_guard<std::mutex> lock(stepMutex_);
    stepsDone_ = stepsRequested_;
    stepDone_.notify_all();
}

void VideoThread::flushed(const PacketItem &item)
{
    seeking_ = true;
    accurateSeek_ = item.accurate;
    seekTargetMs_ = item.seekTargetMs;
}

bool VideoThread::wantsFirstFrameAlone(const PacketItem &item) const
{
    // A key-frame seek shows the first frame it finds: worth having at once.
    return !item.accurate;
}

bool VideoThread::wantsFirstFrameAloneAtStart() const
{
    // The first picture of a recording is what the user waits for.
    return true;
}

bool VideoThread::releaseAllowed() const
{
    return !(hooks_.seekPending && hooks_.seekPending());
}

bool VideoThread::needsNextFrames() const
{
    return step_.load();
}

void VideoThread::ended()
{
    if (hooks_.ended)
        hooks_.ended();
}

void VideoThread::handleFrame(const AVFrame *frame)
{
    if (isStale())
        return; // decoded from packets before a seek that is already queued

    qint64 ptsMs = lastPtsMs_ + frameDurationMs_;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        ptsMs = av_rescale_q(frame->best_effort_timestamp, stream_->time_base, AVRational {1, 1000});
    lastPtsMs_ = ptsMs;

    // The seek check: an accurate seek shows the frame at its target, so
    // frames before it go; a key-frame seek shows the first frame it finds.
    if (seeking_ && accurateSeek_ && ptsMs + frameDurationMs_ / 2 < seekTargetMs_)
        return;

    // The render-timing decision.
    const double pts = double(ptsMs) / 1000.0;
    // While paused the next frame is the one a frame step shows: a step is a
    // seek to the next frame, so like a seek target it is never skipped.
    const bool stepping = step_.load() || clock_->isPaused();
    const bool protectedFrame = seeking_ || stepping;
    const bool late = !protectedFrame && clock_->value() - pts > kLateSeconds;
    bool skip = false;
    if (firstFramePassed_) {
        const int divisor = frameSkipDivisor.load(std::memory_order_relaxed);
        if (divisor > 0) {
            frameCounter_ = (frameCounter_ + 1) % divisor;
            skip = !late && !protectedFrame && frameCounter_ != 0;
        }
    }
    firstFramePassed_ = true;

    VideoFrame picture(frame, ptsMs - startMs_);
    if (hooks_.filter) {
        const VideoFrame filtered = hooks_.filter(picture);
        if (filtered.isValid())
            picture = filtered;
    }
    if (late || skip)
        return;

    std::unique_lock<std::mutex> presenting(presentMutex_, std::defer_lock);
    if (seeking_) {
        presenting.lock();
        // The clock takes the frame's time before anyone hears of the seek.
        clock_->setTime(pts);
    } else {
        for (;;) {
            if (!waitForClock(pts, &step_))
                return;
            presenting.lock();
            // A pause between the clock reaching the frame and this look set
            // the clock back to the picture on screen: the frame waits for
            // the resume or a step like the ones after it.
            if (clock_->value() >= pts || (step_.load() && releaseAllowed()))
                break;
            presenting.unlock();
        }
    }
    // A seek's frame is not the step, nor a frame from before a seek still on
    // its way: a step asked for right after a seek (the viewer pauses with a
    // seek) shows the frame after the seek's. Allowed first, staleness after,
    // for the reason waitForClock gives.
    const bool allowed = releaseAllowed();
    if (!seeking_ && isStale())
        return;
    const bool stepped = !seeking_ && allowed && step_.exchange(false);
    if (stepped)
        clock_->setTime(pts);
    if (hooks_.deliver)
        hooks_.deliver(picture);
    if (stepped)
        finishSteps();
    if (seeking_) {
        seeking_ = false;
        if (hooks_.seekFinished)
            hooks_.seekFinished(ptsMs);
    }
}

} // namespace tqav
