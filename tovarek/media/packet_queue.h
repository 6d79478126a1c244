#ifndef MEDIA_PACKET_QUEUE_H
#define MEDIA_PACKET_QUEUE_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <QtGlobal>

struct AVPacket;

namespace tqav {

// What the demultiplexing thread hands a decoding thread: a packet, a flush
// (a seek happened: drop decoder state, then look for the seek target) or the
// end of the stream.
struct PacketItem {
    enum Kind { Packet, Flush, End };
    Kind kind = Packet;
    AVPacket *packet = nullptr; // owned by the item while queued; Packet only
    qint64 seekTargetMs = 0; // Flush only: absolute media time
    bool accurate = false; // Flush only: drop frames before the target
    int serial = 0; // Flush only: flushCount() once it was queued
};

// A bounded queue of packets between the demultiplexing thread (put) and one
// decoding thread (get). Both ends block on condition variables; abort()
// releases them for good until restart().
class PacketQueue
{
public:
    PacketQueue(int maxPackets, qint64 maxBytes);
    ~PacketQueue();
    PacketQueue(const PacketQueue &) = delete;
    PacketQueue &operator=(const PacketQueue &) = delete;

    // Demultiplexing thread: waits while the queue is full. False, with the
    // packet freed, when aborted or when `cancel` became true (a seek or a
    // stop wants the demultiplexer back: call wake() after setting it).
    bool put(PacketItem item, const std::atomic<bool> &cancel);
    // Demultiplexing thread: drops everything queued and queues a flush;
    // never blocks.
    void flush(qint64 seekTargetMs, bool accurate);
    // Decoding thread: waits for an item; false when aborted.
    bool get(PacketItem *item);
    // Flushes queued so far; a decoding thread compares it with the serial
    // of the last flush it handled to learn that its current frame is stale.
    // (A flush drops the queue, earlier flushes included, so a thread must
    // take the serial from the item rather than count the items.)
    int flushCount() const { return flushes_.load(); }

    void abort();
    void restart();
    void clear();
    void wake();

private:
    void clearLocked();

    const int maxPackets_;
    const qint64 maxBytes_;
    std::atomic<int> flushes_ {0};

    std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::deque<PacketItem> items_;
    qint64 bytes_ = 0;
    bool aborted_ = false;
};

} // namespace tqav

#endif // MEDIA_PACKET_QUEUE_H
