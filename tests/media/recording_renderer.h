#ifndef TESTS_MEDIA_RECORDING_RENDERER_H
#define TESTS_MEDIA_RECORDING_RENDERER_H

#include <mutex>

#include <QList>
#include <QSize>

#include "media/av_clock.h"
#include "media/av_player.h"
#include "media/video_renderer.h"

#include "media_clips.h"

namespace clips {

// One frame a RecordingRenderer received.
struct Shown {
    int number = -1; // read back from the picture
    qint64 timestamp = 0; // VideoFrame::timestamp
    QSize size;
    double clockMs = 0.0; // the master clock when the renderer got it
};

// Keeps what the player hands it, read back into frame numbers.
class RecordingRenderer : public tqav::VideoRenderer
{
public:
    // Before playback starts: becomes the player's renderer and notes its
    // master clock, which the video thread reads at each frame.
    void attachTo(tqav::AVPlayer &player)
    {
        clock = player.masterClock();
        player.setRenderer(this);
    }
    bool isAvailable() const override { return true; }
    QWidget *widget() override { return nullptr; }

    QList<Shown> frames() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }
    QList<int> numbers() const
    {
        QList<int> result;
        for (const Shown &s : frames())
            result.append(s.number);
        return result;
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shown.size();
    }
    int lastNumber() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shown.isEmpty() ? -1 : shown.last().number;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        shown.clear();
    }

protected:
    void receiveFrame(const tqav::VideoFrame &frame) override
    {
        Shown s;
        s.number = frameNumber(frame.toImage());
        s.timestamp = frame.timestamp();
        s.size = frame.size();
        s.clockMs = clock ? clock->value() * 1000.0 : 0.0;
        std::lock_guard<std::mutex> lock(mutex);
        shown.append(s);
    }

private:
    tqav::AVClock *clock = nullptr;
    mutable std::mutex mutex;
    QList<Shown> shown;
};

} // namespace clips

#endif // TESTS_MEDIA_RECORDING_RENDERER_H
