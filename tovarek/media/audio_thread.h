#ifndef MEDIA_AUDIO_THREAD_H
#define MEDIA_AUDIO_THREAD_H

#include <functional>

#include <QByteArray>
#include <QtGlobal>

#include "media/decoder_thread.h"

struct SwrContext;

namespace tqav {

class AudioOutput;

// Decodes the audio packets of one run, converts them to signed 16-bit
// interleaved samples (at most two channels) and writes them to the audio
// output in step with the master clock: a frame waits until the clock comes
// near its time, a frame far behind the clock is dropped, and what the output
// cannot take (the clock runs faster than the sound plays) is dropped too, so
// the sound never holds up the pictures.
class AudioThread final : public DecoderThread
{
public:
    AudioThread();
    ~AudioThread();

    // GUI thread: opens a decoder for `stream` and the output, and starts.
    // False when the stream cannot be decoded or played.
    bool start(AVStream *stream, PacketQueue *queue, AVClock *clock, AudioOutput *output, std::function<void()> ended);
    // GUI thread: ends the run, waits for the thread and closes the output.
    void stop();

private:
    void flushed(const PacketItem &item) override;
    void ended() override;
    void handleFrame(const AVFrame *frame) override;

    // Set before start, read-only while running.
    AudioOutput *output_ = nullptr;
    std::function<void()> ended_;
    int outRate_ = 0;
    int outChannels_ = 0;

    // Audio thread only. swr_ and the input it was made for; without one,
    // the next frame makes it.
    SwrContext *swr_ = nullptr;
    int swrFormat_ = -1;
    int swrRate_ = 0;
    int swrChannels_ = 0;
    QByteArray converted_;
    double nextPts_ = 0.0;
};

} // namespace tqav

#endif // MEDIA_AUDIO_THREAD_H
