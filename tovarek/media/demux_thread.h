#ifndef MEDIA_DEMUX_THREAD_H
#define MEDIA_DEMUX_THREAD_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QtGlobal>

struct AVFormatContext;

namespace tqav {

class PacketQueue;

// Reads packets from the open file into the video and audio queues, and
// carries out seeks. Seek requests wait in a queue of their own until the
// thread takes them; a burst of requests (a slider drag) is served by the
// newest one.
class DemuxThread
{
public:
    struct Setup {
        AVFormatContext *format = nullptr; // not owned; ours while running
        int videoStream = -1;
        int audioStream = -1;
        PacketQueue *videoQueue = nullptr; // not owned; null without video
        PacketQueue *audioQueue = nullptr; // not owned; null without audio
        // Demultiplexing thread, after a seek flushed the queues: the target
        // in absolute media milliseconds.
        std::function<void(qint64)> seeked;
    };

    DemuxThread();
    ~DemuxThread();
    DemuxThread(const DemuxThread &) = delete;
    DemuxThread &operator=(const DemuxThread &) = delete;

    // GUI thread.
    void start(const Setup &setup);
    // GUI thread: ends the thread and waits for it; the queues must have been
    // aborted or be drained by running decoders.
    void stop();

    // Any thread: queue a seek to absolute media milliseconds.
    void seek(qint64 targetMs, bool accurate);
    // Any thread: seek requests not yet taken by the thread, or one taken
    // whose flush has not reached the queues yet.
    bool hasPendingSeek() const;

private:
    struct SeekRequest {
        qint64 targetMs;
        bool accurate;
    };

    void run();
    // Any thread: a put blocked on a full queue returns, so the thread sees
    // a request made under the lock.
    void wakeQueues();
    void doSeek(const SeekRequest &request);
    bool putEnd(PacketQueue *queue);

    Setup setup_; // set before start, read-only while running
    std::thread thread_;
    // Set by seek() and stop(): a blocked put gives up so requests are seen.
    std::atomic<bool> interrupt_ {false};

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable wakeUp_;
    std::deque<SeekRequest> seeks_;
    bool seekUnderWay_ = false; // taken, not yet flushed
    bool stopRequested_ = false;
};

} // namespace tqav

#endif // MEDIA_DEMUX_THREAD_H
