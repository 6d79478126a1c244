#ifndef MEDIA_AUDIO_OUTPUT_H
#define MEDIA_AUDIO_OUTPUT_H

#include <atomic>
#include <chrono>
#include <mutex>

#include <QByteArray>
#include <QObject>

class QThread;

namespace tqav {

class AudioDeviceLink;

// Where the player's sound goes: signed 16-bit interleaved samples written by
// the audio thread into a ring buffer that the sound device drains through
// Qt Multimedia. Without a usable device (no sound server, as on a build
// machine) the output becomes a silent sink that drains the buffer at the
// real-time rate, so playback behaves the same with or without sound.
//
// Volume and mute are applied to the samples as the device takes them, so a
// change acts on everything still waiting in our buffer. Volumes above 1.0
// amplify, with clipping.
//
// Threads: setMute, setVolume and the getters from any thread (the GUI thread
// in practice). The player opens and closes the output on the GUI thread and
// writes from its audio thread. The device itself lives on a thread of the
// output's own, made at open() and ended at close().
class AudioOutput : public QObject
{
    Q_OBJECT

public:
    explicit AudioOutput(QObject *parent = nullptr);
    ~AudioOutput() override;

    void setMute(bool mute);
    bool isMute() const;
    // 1.0 is the recording's own level; clamped to 0..10.
    void setVolume(qreal volume);
    qreal volume() const;

    // Open and without a sound device: the silent sink is in use.
    bool isSilent() const;
    // Open, on a device or the silent sink.
    bool isOpen() const;
    // Bytes the device or the silent sink has taken since open().
    qint64 consumedBytes() const;

signals:
    void volumeChanged(qreal volume);
    void muteChanged(bool mute);

private:
    friend class AVPlayer;
    friend class AudioThread;
    friend class AudioDeviceLink;

    // GUI thread: starts the device, or the silent sink when none works.
    bool open(int sampleRate, int channels);
    void close();
    // GUI thread: stops the device and ends its thread, if there are any.
    void endDevice();
    // Any thread: a paused output takes nothing from the buffer (the device
    // plays silence) and keeps what is waiting.
    void setPaused(bool paused);
    // Audio thread: queue up to `bytes`; returns how many were taken (the
    // rest does not fit). Never blocks.
    int write(const char *data, int bytes);
    // Device thread: up to `maxBytes` for the device, with volume and mute
    // applied; silence while paused or empty.
    qint64 readForDevice(char *data, qint64 maxBytes);
    // Call with mutex_ held: the silent sink drains what real time consumed.
    void drainSilentLocked();
    void takeLocked(char *data, int bytes);

    std::atomic<bool> mute_ {false};
    std::atomic<double> volume_ {1.0};

    mutable std::mutex mutex_; // guards everything below
    QByteArray ring_;
    int ringHead_ = 0; // first byte waiting
    int ringCount_ = 0;
    bool open_ = false;
    bool silent_ = false;
    bool paused_ = false;
    int bytesPerSecond_ = 0;
    int frameBytes_ = 0;
    qint64 consumed_ = 0;
    std::chrono::steady_clock::time_point drainedAt_;
    double drainRemainder_ = 0.0;

    // GUI thread only.
    QThread *deviceThread_ = nullptr;
    AudioDeviceLink *link_ = nullptr;
};

} // namespace tqav

#endif // MEDIA_AUDIO_OUTPUT_H
