#include "media/decoder_thread.h"

#include "media/av_clock.h"
#include "media/packet_queue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tqav {

DecoderThread::DecoderThread() = default;

DecoderThread::~DecoderThread() = default;

bool DecoderThread::openDecoder(AVStream *stream, bool threaded)
{
    closeDecoder();
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return false;
    codec_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    if (!codec_ || !frame_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) {
        closeDecoder();
        return false;
    }
    codec_->pkt_timebase = stream->time_base;
    if (threaded) {
        codec_->thread_count = 0; // as many as the machine has
        codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (avcodec_open2(codec_, decoder, nullptr) < 0) {
        closeDecoder();
        return false;
    }
    return true;
}

void DecoderThread::closeDecoder()
{
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
}

void DecoderThread::startThread(AVStream *stream, PacketQueue *queue, AVClock *clock)
{
    stream_ = stream;
    queue_ = queue;
    clock_ = clock;
    abort_ = false;
    handledFlushes_ = queue->flushCount();
    framesSinceFlush_ = false;
    dropping_ = false;
    firstAlone_ = wantsFirstFrameAloneAtStart();
    thread_ = std::thread([this] { run(); });
}

void DecoderThread::joinThread()
{
    if (thread_.joinable()) {
        abort_ = true;
        queue_->abort();
        clock_->wakeAll();
        thread_.join();
    }
}

bool DecoderThread::isStale() const
{
    return queue_->flushCount() != handledFlushes_;
}

bool DecoderThread::waitForClock(double seconds, const std::atomic<bool> *release)
{
    for (;;) {
        const quint64 generation = clock_->generation();
        if (abort_)
            return false;
        // The release first, staleness after: a seek's flush is queued before
        // the seek stops counting as pending, so a release seen allowed here
        // cannot miss that flush and hand an old frame out as the release.
        const bool released = release && release->load() && releaseAllowed();
        if (isStale())
            return false;
        if (released)
            return true;
        if (clock_->waitUntil(seconds, generation))
            return true;
    }
}

void DecoderThread::run()
{
    PacketItem item;
    while (!abort_ && queue_->get(&item)) {
        switch (item.kind) {
        case PacketItem::Flush:
            avcodec_flush_buffers(codec_);
            handledFlushes_ = item.serial;
            framesSinceFlush_ = false;
            dropping_ = false;
            flushed(item);
            firstAlone_ = wantsFirstFrameAlone(item);
            break;
        case PacketItem::End:
            decode(nullptr);
            if (!abort_ && !isStale())
                ended();
            // A seek may still come before the player ends the run.
            break;
        case PacketItem::Packet:
            if (firstAlone_) {
                firstAlone_ = false;
                decodeAlone(item.packet);
            } else {
                decode(item.packet);
            }
            av_packet_free(&item.packet);
            break;
        }
    }
    if (item.packet)
        av_packet_free(&item.packet);
}

bool DecoderThread::wantsFirstFrameAlone(const PacketItem &) const
{
    return false;
}

bool DecoderThread::wantsFirstFrameAloneAtStart() const
{
    return false;
}

bool DecoderThread::needsNextFrames() const
{
    return false;
}

bool DecoderThread::releaseAllowed() const
{
    return true;
}

void DecoderThread::holdWhilePaused()
{
    for (;;) {
        const quint64 generation = clock_->generation();
        if (abort_ || isStale() || !clock_->isPaused() || needsNextFrames())
            return;
        // Any change of the clock wakes it: a resume, a seek, a step, a stop.
        clock_->waitUntil(1e18, generation);
    }
}

void DecoderThread::decodeAlone(const AVPacket *packet)
{
    // A decoder with frame threads holds each frame back until it has as
    // many packets in work as it has threads: the first frame after a seek
    // comes out only once the frames after it were sent too, and its decode
    // shares the machine with theirs. Drained after its own packet, the
    // decoder hands it over as soon as it is decoded. It then starts again
    // from the same packet, so the frames after it have their reference, and
    // that second copy is dropped. Only a key frame can start over alone.
    const bool alone = (packet->flags & AV_PKT_FLAG_KEY) && (codec_->active_thread_type & FF_THREAD_FRAME);
    decode(packet);
    if (!alone || framesSinceFlush_ || abort_ || isStale())
        return;
    decode(nullptr);
    // Paused, nothing needs the frames after this one yet: the decoder stays
    // idle, so the next seek (a drag of the position slider) finds no
    // decoding in work to wait for.
    holdWhilePaused();
    if (abort_ || isStale())
        return;
    avcodec_flush_buffers(codec_);
    dropping_ = framesSinceFlush_;
    dropUpTo_ = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    decode(packet);
}

void DecoderThread::decode(const AVPacket *packet)
{
    int sent = avcodec_send_packet(codec_, packet);
    for (int rounds = 0; rounds < 64; ++rounds) {
        bool gotFrame = false;
        for (;;) {
            const int ret = avcodec_receive_frame(codec_, frame_);
            if (ret < 0)
                break;
            gotFrame = true;
            if (dropping_) {
                const long long ts = frame_->best_effort_timestamp;
                const bool copy = ts == AV_NOPTS_VALUE || dropUpTo_ == AV_NOPTS_VALUE || ts <= dropUpTo_;
                dropping_ = ts != AV_NOPTS_VALUE && dropUpTo_ != AV_NOPTS_VALUE && ts < dropUpTo_;
                if (copy) {
                    av_frame_unref(frame_);
                    continue;
                }
            }
            framesSinceFlush_ = true;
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

} // namespace tqav
