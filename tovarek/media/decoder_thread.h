#ifndef MEDIA_DECODER_THREAD_H
#define MEDIA_DECODER_THREAD_H

#include <atomic>
#include <thread>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace tqav {

class AVClock;
class PacketQueue;
struct PacketItem;

// What the audio and the video thread share: the decoder of one stream, the
// thread that takes the run's packets from its queue and decodes them, and
// the flush bookkeeping that tells frames from before a seek. The derived
// thread handles the frames, the flushes and the end of the stream.
//
// A derived class must stop the thread (joinThread) in its own destructor:
// the thread calls its functions.
class DecoderThread
{
public:
    DecoderThread(const DecoderThread &) = delete;
    DecoderThread &operator=(const DecoderThread &) = delete;

protected:
    DecoderThread();
    ~DecoderThread();

    // GUI thread: a decoder for `stream`; `threaded` lets FFmpeg decode with
    // as many frame and slice threads as the machine has. False when the
    // stream cannot be decoded (nothing stays open then).
    bool openDecoder(AVStream *stream, bool threaded);
    void closeDecoder();
    // GUI thread: starts the run on an open decoder.
    void startThread(AVStream *stream, PacketQueue *queue, AVClock *clock);
    // GUI thread: ends the run and waits for the thread; the queue is aborted.
    void joinThread();

    // Decoding thread: a seek was queued after the packets being decoded.
    bool isStale() const;
    // Decoding thread: waits until the master clock reaches `seconds` (true);
    // false when the run ends or a seek makes the frame stale first. A set
    // `release` (a frame step) ends the wait at once with true, when
    // releaseAllowed() agrees.
    bool waitForClock(double seconds, const std::atomic<bool> *release = nullptr);

    // Decoding thread: the decoder was flushed for a seek (the item's target).
    virtual void flushed(const PacketItem &item) = 0;
    // Decoding thread, after flushed(): whether the first frame of this seek
    // should come out as soon as it is decoded (see decodeAlone).
    virtual bool wantsFirstFrameAlone(const PacketItem &item) const;
    // GUI thread, at the start of a run: whether its first frame should come
    // out as soon as it is decoded, as after wantsFirstFrameAlone.
    virtual bool wantsFirstFrameAloneAtStart() const;
    // Decoding thread: while the clock is paused, whether something (a frame
    // step) needs the frames after the one on screen now.
    virtual bool needsNextFrames() const;
    // Decoding thread: whether a set release may end a wait now.
    virtual bool releaseAllowed() const;
    // Decoding thread: every frame of the stream went through.
    virtual void ended() = 0;
    virtual void handleFrame(const AVFrame *frame) = 0;

    // Set before start, read-only while running.
    AVCodecContext *codec_ = nullptr;
    AVStream *stream_ = nullptr;
    PacketQueue *queue_ = nullptr;
    AVClock *clock_ = nullptr;

    std::atomic<bool> abort_ {false};

private:
    void run();
    void decode(const AVPacket *packet);
    // The first packet after a seek, a key frame, decoded on its own.
    void decodeAlone(const AVPacket *packet);
    // Returns once the clock runs, frames are needed, a seek came or the
    // run ends.
    void holdWhilePaused();

    std::thread thread_;

    // Decoding thread only.
    AVFrame *frame_ = nullptr;
    int handledFlushes_ = 0;
    bool firstAlone_ = false; // the next packet is the first after such a seek
    bool framesSinceFlush_ = false;
    // The copy of the first frame that decodeAlone decodes a second time is
    // dropped: frames up to this time stamp, or the next frame without one.
    bool dropping_ = false;
    long long dropUpTo_ = 0; // in the stream's time base
};

} // namespace tqav

#endif // MEDIA_DECODER_THREAD_H
