#include "media/audio_output.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QIODevice>
#include <QThread>

#include "media/audio_gain.h"

namespace tqav {

namespace {

// Our buffer holds this much sound; what does not fit is dropped by write().
constexpr int kRingMilliseconds = 1000;
// Asked of the device: small, so volume changes and pauses are heard soon.
constexpr int kDeviceBufferMilliseconds = 250;

// The device pulls from the output's ring buffer through this.
class RingReader : public QIODevice
{
public:
    using Source = std::function<qint64(char *, qint64)>;
    explicit RingReader(Source source)
        : source(std::move(source))
    { }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    Source source;
};

} // namespace

// Lives on the output's device thread: Qt's audio backends need the event
// loop of the thread that made them.
class AudioDeviceLink : public QObject
{
public:
    explicit AudioDeviceLink(AudioOutput *output)
        : output(output)
    { }

    // Device thread. False when no device takes the format.
    bool start(int sampleRate, int channels)
    {
        const QAudioDeviceInfo info = QAudioDeviceInfo::defaultOutputDevice();
        if (info.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleSize(16);
        format.setSampleType(QAudioFormat::SignedInt);
        format.setByteOrder(QAudioFormat::LittleEndian);
        format.setCodec(QStringLiteral("audio/pcm"));
        if (!info.isFormatSupported(format))
            return false;
        device = new QAudioOutput(info, format, this);
        device->setBufferSize(sampleRate * channels * 2 * kDeviceBufferMilliseconds / 1000);
        reader = new RingReader([this](char *data, qint64 max) { return output->readForDevice(data, max); });
        reader->open(QIODevice::ReadOnly);
        device->start(reader);
        if (device->error() != QAudio::NoError || device->state() == QAudio::StoppedState) {
            stop();
            return false;
        }
        return true;
    }

    // Device thread.
    void stop()
    {
        if (device) {
            device->stop();
            delete device;
            device = nullptr;
        }
        delete reader;
        reader = nullptr;
    }

private:
    AudioOutput *output;
    QAudioOutput *device = nullptr;
    QIODevice *reader = nullptr;
};

namespace {

qint64 RingReader::readData(char *data, qint64 maxSize)
{
    return source(data, maxSize);
}

} // namespace

AudioOutput::AudioOutput(QObject *parent)
    : QObject(parent)
{ }

AudioOutput::~AudioOutput()
{
    close();
}

void AudioOutput::setMute(bool mute)
{
    if (mute_.exchange(mute) != mute)
        emit muteChanged(mute);
}

bool AudioOutput::isMute() const
{
    return mute_.load();
}

void AudioOutput::setVolume(qreal volume)
{
    if (!(volume >= 0.0)) // also NaN
        volume = 0.0;
    volume = std::min<qreal>(volume, 10.0);
    if (volume_.exchange(volume) != volume)
        emit volumeChanged(volume);
}

qreal AudioOutput::volume() const
{
    return volume_.load();
}

bool AudioOutput::isSilent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ && silent_;
}

bool AudioOutput::isOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

qint64 AudioOutput::consumedBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Reading the count catches the silent sink up with the clock first.
    const_cast<AudioOutput *>(this)->drainSilentLocked();
    return consumed_;
}

bool AudioOutput::open(int sampleRate, int channels)
{
    close();
    // Rates and channel counts beyond these are not sound a camera records;
    // the bound also keeps the buffer size arithmetic small.
    if (sampleRate < 1000 || sampleRate > 384000 || channels < 1 || channels > 8)
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frameBytes_ = channels * 2;
        bytesPerSecond_ = sampleRate * frameBytes_;
        const int ringBytes = bytesPerSecond_ / 1000 * kRingMilliseconds;
        ring_ = QByteArray(ringBytes - ringBytes % frameBytes_, Qt::Uninitialized);
        ringHead_ = 0;
        ringCount_ = 0;
        consumed_ = 0;
        paused_ = false;
        silent_ = false;
        drainedAt_ = std::chrono::steady_clock::now();
        drainRemainder_ = 0.0;
        open_ = true;
    }

    deviceThread_ = new QThread(this);
    deviceThread_->setObjectName(QStringLiteral("tqav audio device"));
    link_ = new AudioDeviceLink(this);
    link_->moveToThread(deviceThread_);
    deviceThread_->start();
    bool started = false;
    QMetaObject::invokeMethod(
        link_, [this, sampleRate, channels, &started] { started = link_->start(sampleRate, channels); },
        Qt::BlockingQueuedConnection);
    if (!started) {
        endDevice();
        std::lock_guard<std::mutex> lock(mutex_);
        silent_ = true;
        drainedAt_ = std::chrono::steady_clock::now();
    }
    return true;
}

void AudioOutput::close()
{
    endDevice();
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    silent_ = false;
    ringHead_ = 0;
    ringCount_ = 0;
}

void AudioOutput::endDevice()
{
    if (link_) {
        QMetaObject::invokeMethod(
            link_,
            [this] {
                link_->stop();
                delete link_;
            },
            Qt::BlockingQueuedConnection);
        link_ = nullptr;
    }
    if (deviceThread_) {
        deviceThread_->quit();
        deviceThread_->wait();
        delete deviceThread_;
        deviceThread_ = nullptr;
    }
}

void AudioOutput::setPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused == paused_)
        return;
    drainSilentLocked();
    paused_ = paused;
    drainedAt_ = std::chrono::steady_clock::now();
    drainRemainder_ = 0.0;
}

int AudioOutput::write(const char *data, int bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_ || bytes <= 0 || ring_.isEmpty())
        return 0;
    drainSilentLocked();
    int room = ring_.size() - ringCount_;
    int n = std::min(bytes, room);
    n -= n % frameBytes_; // whole sample frames only, so channels stay in step
    int tail = (ringHead_ + ringCount_) % ring_.size();
    int done = 0;
    while (done < n) {
        const int chunk = std::min(n - done, ring_.size() - tail);
        std::memcpy(ring_.data() + tail, data + done, size_t(chunk));
        done += chunk;
        tail = (tail + chunk) % ring_.size();
    }
    ringCount_ += n;
    return n;
}

qint64 AudioOutput::readForDevice(char *data, qint64 maxBytes)
{
    if (maxBytes <= 0)
        return 0;
    int n = 0;
    int frameBytes = 4;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (frameBytes_ > 0)
            frameBytes = frameBytes_;
        if (!paused_ && frameBytes_ > 0) {
            n = int(std::min<qint64>(maxBytes, ringCount_));
            n -= n % frameBytes_;
            takeLocked(data, n);
        }
    }
    if (n > 0)
        applyGain(reinterpret_cast<qint16 *>(data), n / 2, mute_.load() ? 0.0 : volume_.load());
    // Silence instead of nothing: a device that is given nothing stops asking
    // on some backends.
    const qint64 total = maxBytes - maxBytes % frameBytes;
    if (total > n)
        std::memset(data + n, 0, size_t(total - n));
    return std::max<qint64>(total, n);
}

void AudioOutput::drainSilentLocked()
{
    if (!open_ || !silent_ || paused_ || bytesPerSecond_ <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - drainedAt_;
    drainedAt_ = now;
    drainRemainder_ += elapsed.count() * bytesPerSecond_;
    const double whole = std::min<double>(drainRemainder_, ringCount_);
    int n = int(whole);
    n -= n % frameBytes_;
    if (n >= ringCount_)
        drainRemainder_ = 0.0; // an empty sink does not save up time
    else
        drainRemainder_ -= n;
    takeLocked(nullptr, n);
}

void AudioOutput::takeLocked(char *data, int bytes)
{
    int done = 0;
    while (done < bytes) {
        const int chunk = std::min(bytes - done, ring_.size() - ringHead_);
        if (data)
            std::memcpy(data + done, ring_.constData() + ringHead_, size_t(chunk));
        done += chunk;
        ringHead_ = (ringHead_ + chunk) % ring_.size();
    }
    ringCount_ -= bytes;
    consumed_ += bytes;
}

} // namespace tqav
