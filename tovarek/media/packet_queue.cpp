#include "media/packet_queue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace tqav {

namespace {

void freeItem(PacketItem &item)
{
    if (item.packet)
        av_packet_free(&item.packet);
}

} // namespace

PacketQueue::PacketQueue(int maxPackets, qint64 maxBytes)
    : maxPackets_(maxPackets)
    , maxBytes_(maxBytes)
{ }

PacketQueue::~PacketQueue()
{
    clear();
}

bool PacketQueue::put(PacketItem item, const std::atomic<bool> &cancel)
{
    const qint64 size = item.packet ? item.packet->size : 0;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] {
        return aborted_ || cancel.load() || items_.empty()
            || (int(items_.size()) < maxPackets_ && bytes_ + size <= maxBytes_);
    });
    if (aborted_ || cancel.load()) {
        freeItem(item);
        return false;
    }
    bytes_ += size;
    items_.push_back(item);
    changed_.notify_all();
    return true;
}

void PacketQueue::flush(qint64 seekTargetMs, bool accurate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    clearLocked();
    PacketItem item;
    item.kind = PacketItem::Flush;
    item.seekTargetMs = seekTargetMs;
    item.accurate = accurate;
    item.serial = ++flushes_;
    items_.push_back(item);
    changed_.notify_all();
}

bool PacketQueue::get(PacketItem *item)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return aborted_ || !items_.empty(); });
    if (aborted_)
        return false;
    *item = items_.front();
    items_.pop_front();
    if (item->packet)
        bytes_ -= item->packet->size;
    changed_.notify_all();
    return true;
}

void PacketQueue::abort()
{
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    changed_.notify_all();
}

void PacketQueue::restart()
{
    std::lock_guard<std::mutex> lock(mutex_);
    clearLocked();
    aborted_ = false;
}

void PacketQueue::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    clearLocked();
    changed_.notify_all();
}

void PacketQueue::wake()
{
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

void PacketQueue::clearLocked()
{
    for (PacketItem &item : items_)
        freeItem(item);
    items_.clear();
    bytes_ = 0;
}

} // namespace tqav
