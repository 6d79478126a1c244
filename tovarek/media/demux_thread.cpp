#include "media/demux_thread.h"

#include <QDebug>

#include "media/packet_queue.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tqav {

DemuxThread::DemuxThread() = default;

DemuxThread::~DemuxThread()
{
    stop();
}

void DemuxThread::start(const Setup &setup)
{
    stop();
    setup_ = setup;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = false;
        seeks_.clear();
        seekUnderWay_ = false;
    }
    interrupt_ = false;
    thread_ = std::thread([this] { run(); });
}

void DemuxThread::stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
        seeks_.clear();
        seekUnderWay_ = false;
        interrupt_ = true;
        wakeUp_.notify_all();
    }
    wakeQueues();
    thread_.join();
}

void DemuxThread::seek(qint64 targetMs, bool accurate)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable() || stopRequested_)
            return;
        seeks_.push_back({targetMs, accurate});
        // Under the lock, so the thread cannot take the request and clear the
        // flag before it is set (which would refuse the first packet after
        // the seek).
        interrupt_ = true;
        wakeUp_.notify_all();
    }
    wakeQueues();
}

void DemuxThread::wakeQueues()
{
    if (setup_.videoQueue)
        setup_.videoQueue->wake();
    if (setup_.audioQueue)
        setup_.audioQueue->wake();
}

bool DemuxThread::hasPendingSeek() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !seeks_.empty() || seekUnderWay_;
}

void DemuxThread::run()
{
    AVPacket *packet = av_packet_alloc();
    if (!packet) {
        putEnd(setup_.videoQueue);
        putEnd(setup_.audioQueue);
        return;
    }
    bool atEnd = false;
    for (;;) {
        SeekRequest request {0, false};
        bool haveSeek = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // At the end of the file there is nothing to read until a seek
            // comes or playback stops.
            if (atEnd)
                wakeUp_.wait(lock, [this] { return stopRequested_ || !seeks_.empty(); });
            if (stopRequested_)
                break;
            if (!seeks_.empty()) {
                request = seeks_.back();
                seeks_.clear();
                haveSeek = true;
                seekUnderWay_ = true;
            }
            interrupt_ = false;
        }
        if (haveSeek) {
            doSeek(request);
            atEnd = false;
            continue;
        }

        const int ret = av_read_frame(setup_.format, packet);
        if (ret < 0) {
            // The end, a read error or data cut off: either way the decoders
            // get what there was and then the end of their stream.
            if (putEnd(setup_.videoQueue) && putEnd(setup_.audioQueue))
                atEnd = true;
            continue;
        }
        PacketQueue *queue = nullptr;
        if (packet->stream_index == setup_.videoStream)
            queue = setup_.videoQueue;
        else if (packet->stream_index == setup_.audioStream)
            queue = setup_.audioQueue;
        if (!queue) {
            av_packet_unref(packet);
            continue;
        }
        PacketItem item;
        item.packet = av_packet_alloc();
        if (!item.packet) {
            av_packet_unref(packet);
            continue;
        }
        av_packet_move_ref(item.packet, packet);
        queue->put(item, interrupt_); // a refused packet is freed; a seek follows
    }
    av_packet_free(&packet);
}

void DemuxThread::doSeek(const SeekRequest &request)
{
    AVFormatContext *format = setup_.format;
    int stream = setup_.videoStream >= 0 ? setup_.videoStream : setup_.audioStream;
    int ret = -1;
    if (stream >= 0 && stream < int(format->nb_streams)) {
        const AVRational tb = format->streams[stream]->time_base;
        const int64_t ts = av_rescale_q(request.targetMs, AVRational {1, 1000}, tb);
        ret = av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD);
    }
    if (ret < 0) {
        const int64_t ts = av_rescale_q(request.targetMs, AVRational {1, 1000}, AV_TIME_BASE_Q);
        ret = av_seek_frame(format, -1, ts, AVSEEK_FLAG_BACKWARD);
    }
    if (ret < 0)
        qDebug("tqav: seek to %lld ms failed; playback goes on from here", static_cast<long long>(request.targetMs));
    // Flushed even when the seek failed: the next frame then ends the seek,
    // so the caller still hears that it finished.
    if (setup_.videoQueue)
        setup_.videoQueue->flush(request.targetMs, request.accurate);
    if (setup_.audioQueue)
        setup_.audioQueue->flush(request.targetMs, request.accurate);
    {
        // Flushed: frames from before the seek are stale now. Cleared before
        // the clock moves, so a decoder woken by that move sees it.
        std::lock_guard<std::mutex> lock(mutex_);
        seekUnderWay_ = false;
    }
    if (setup_.seeked)
        setup_.seeked(request.targetMs);
}

bool DemuxThread::putEnd(PacketQueue *queue)
{
    if (!queue)
        return true;
    PacketItem item;
    item.kind = PacketItem::End;
    return queue->put(item, interrupt_);
}

} // namespace tqav
