#include "media/video_thread.h"

#include "media/av_clock.h"
#include "media/packet_queue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tqav {

std::atomic<int> frameSkipDivisor{0};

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

bool VideoThread::start(AVStream *stream, PacketQueue *queue, AVClock *clock, qint64 startMs,
                        const Hooks &hooks)
{
    stop();
    if (!stream || !queue || !clock)
        return false;
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return false;
    codec_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    if (!codec_ || !frame_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) {
        avcodec_free_context(&codec_);
        av_frame_free(&frame_);
        return false;
    }
    codec_->pkt_timebase = stream->time_base;
    codec_->thread_count = 0; // as many as the machine has
    codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) {
        avcodec_free_context(&codec_);
        av_frame_free(&frame_);
        return false;
    }

    stream_ = stream;
    queue_ = queue;
    clock_ = clock;
    startMs_ = startMs;
    hooks_ = hooks;
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    frameDurationMs_ = (rate.num > 0 && rate.den > 0) ? qBound<qint64>(1, av_rescale(1000, rate.den, rate.num), 1000) : 40;
    abort_ = false;
    step_ = false;
    handledFlushes_ = queue->flushCount();
    seeking_ = false;
    firstFramePassed_ = false;
    lastPtsMs_ = startMs;
    thread_ = std::thread([this] { run(); });
    return true;
}

void VideoThread::stop()
{
    if (thread_.joinable()) {
        abort_ = true;
        queue_->abort();
        clock_->wakeAll();
        thread_.join();
    }
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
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
    return stepDone_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this, step] { return stepsDone_ >= step; });
}

void VideoThread::finishSteps()
{
    std::lock_guard<std::mutex> lock(stepMutex_);
    stepsDone_ = stepsRequested_;
    stepDone_.notify_all();
}

void VideoThread::run()
{
    PacketItem item;
    while (!abort_ && queue_->get(&item)) {
        switch (item.kind) {
        case PacketItem::Flush:
            avcodec_flush_buffers(codec_);
            handledFlushes_ = item.serial;
            seeking_ = true;
            accurateSeek_ = item.accurate;
            seekTargetMs_ = item.seekTargetMs;
            break;
        case PacketItem::End:
            decode(nullptr);
            if (!abort_ && !isStale() && hooks_.ended)
                hooks_.ended();
            // A seek may still come before the player ends the run.
            break;
        case PacketItem::Packet:
            decode(item.packet);
            av_packet_free(&item.packet);
            break;
        }
    }
    if (item.packet)
        av_packet_free(&item.packet);
}

void VideoThread::decode(const AVPacket *packet)
{
    int sent = avcodec_send_packet(codec_, packet);
    for (int rounds = 0; rounds < 64; ++rounds) {
        bool gotFrame = false;
        for (;;) {
            const int ret = avcodec_receive_frame(codec_, frame_);
            if (ret < 0)
                break;
            gotFrame = true;
            handleFrame(frame_);
            av_frame_unref(frame_);
            if (abort_)
                return;
        }
        // The decoder wanted its frames taken before it takes the packet.
        if (sent != AVERROR(EAGAIN) || !gotFrame)
            break;
        sent = avcodec_send_packet(codec_, packet);
    }
}

void VideoThread::handleFrame(const AVFrame *frame)
{
    if (isStale())
        return; // decoded from packets before a seek that is already queued

    qint64 ptsMs = lastPtsMs_ + frameDurationMs_;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        ptsMs = av_rescale_q(frame->best_effort_timestamp, stream_->time_base, AVRational{1, 1000});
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

    if (seeking_) {
        // The clock takes the frame's time before anyone hears of the seek.
        clock_->setTime(pts);
    } else if (!waitForClock(pts)) {
        return;
    }
    const bool stepped = step_.exchange(false);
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

bool VideoThread::waitForClock(double seconds)
{
    for (;;) {
        const quint64 generation = clock_->generation();
        if (abort_ || isStale())
            return false;
        if (step_)
            return true;
        if (clock_->waitUntil(seconds, generation))
            return true;
    }
}

bool VideoThread::isStale() const
{
    return queue_->flushCount() != handledFlushes_;
}

} // namespace tqav
