#include "media/av_player.h"

#include <cmath>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "media/audio_output.h"
#include "media/audio_thread.h"
#include "media/demux_thread.h"
#include "media/filter.h"
#include "media/packet_queue.h"
#include "media/video_capture.h"
#include "media/video_renderer.h"
#include "media/video_thread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tqav {

namespace {

// Packet queue bounds: a few seconds of a camera recording, so seeks flush
// little and a damaged file cannot fill the memory.
constexpr int kQueuePackets = 256;
constexpr qint64 kQueueBytes = 64 * 1024 * 1024;
// How often positionChanged reports while playing.
constexpr int kPositionIntervalMs = 250;
// How long stepForward waits for its frame.
constexpr int kStepWaitMs = 250;

int interruptCallback(void *opaque)
{
    return static_cast<const std::atomic<bool> *>(opaque)->load() ? 1 : 0;
}

qint64 toMs(int64_t value, AVRational timeBase)
{
    return av_rescale_q(value, timeBase, AVRational {1, 1000});
}

// Whether the container's headers already say all that playback needs of
// every stream: an MP4 does (sizes, rates, times, the decoder's set-up).
// FFmpeg's probe would first decode seven H.264 frames to guess a decode
// delay nothing here uses: a third of the wait for the first picture.
bool headersSuffice(const AVFormatContext *format)
{
    if (!format->iformat || !strstr(format->iformat->name, "mp4") || format->nb_streams == 0)
        return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        const AVCodecParameters *par = stream->codecpar;
        if (stream->duration <= 0 || stream->start_time == AV_NOPTS_VALUE)
            return false;
        switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            if (par->codec_id == AV_CODEC_ID_NONE || par->width <= 0 || par->height <= 0
                || stream->avg_frame_rate.num <= 0)
                return false;
            break;
        case AVMEDIA_TYPE_AUDIO:
            if (par->codec_id == AV_CODEC_ID_NONE || par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)
                return false;
            break;
        default:
            break; // the text track of the GPS sentences, never played
        }
    }
    return true;
}

} // namespace

struct AVPlayer::LoadResult {
    AVFormatContext *format = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    qint64 startMs = 0;
    qint64 durationMs = 0;

    ~LoadResult() { avformat_close_input(&format); }
};

AVPlayer::AVPlayer(QObject *parent)
    : QObject(parent)
    , positionTimer_(new QTimer(this))
    , clock_(new AVClock(this))
    , audio_(new AudioOutput(this))
    , capture_(new VideoCapture(this))
    , videoQueue_(new PacketQueue(kQueuePackets, kQueueBytes))
    , audioQueue_(new PacketQueue(kQueuePackets, kQueueBytes))
    , demux_(new DemuxThread)
    , videoThread_(new VideoThread)
    , audioThread_(new AudioThread)
{
    qRegisterMetaType<tqav::MediaStatus>("tqav::MediaStatus");
    qRegisterMetaType<tqav::MediaStatus>("MediaStatus");
    positionTimer_->setInterval(kPositionIntervalMs);
    connect(positionTimer_, &QTimer::timeout, this, [this] { emit positionChanged(position()); });
}

AVPlayer::~AVPlayer()
{
    cancelLoad();
    stopRun();
    closeMedia();
    // Filters outlive us as our Qt children or elsewhere; their destructors
    // must not call back into a player that is gone.
    std::lock_guard<std::mutex> lock(filtersMutex_);
    for (Filter *filter : qAsConst(filters_))
        filter->player_ = nullptr;
    filters_.clear();
}

void AVPlayer::setFile(const QString &path)
{
    file_ = path;
}

QString AVPlayer::file() const
{
    return file_;
}

bool AVPlayer::load()
{
    playWhenLoaded_ = false;
    if (file_.isEmpty())
        return false;
    cancelLoad();
    if (stopRun())
        QMetaObject::invokeMethod(
            this, [this] { emit stopped(); }, Qt::QueuedConnection);
    closeMedia();
    setMediaStatus(LoadingMedia);

    const quint64 id = ++loadId_;
    const QByteArray path = QFile::encodeName(file_);
    ioAbort_ = false;
    loader_ = std::thread([this, id, path] {
        std::unique_ptr<LoadResult> result = openMedia(path, &ioAbort_);
        {
            std::lock_guard<std::mutex> lock(loadMutex_);
            loadResult_ = std::move(result);
        }
        QMetaObject::invokeMethod(
            this, [this, id] { onLoadFinished(id); }, Qt::QueuedConnection);
    });
    return true;
}

bool AVPlayer::isLoaded() const
{
    return format_ != nullptr;
}

MediaStatus AVPlayer::mediaStatus() const
{
    return status_;
}

AVPlayer::State AVPlayer::state() const
{
    return state_;
}

bool AVPlayer::isPlaying() const
{
    return state_ != StoppedState;
}

bool AVPlayer::isPaused() const
{
    return state_ == PausedState;
}

qint64 AVPlayer::position() const
{
    if (state_ == StoppedState)
        return mediaStartPosition();
    return toPosition(std::llround(clock_->value() * 1000.0));
}

qint64 AVPlayer::duration() const
{
    return durationMs_;
}

qint64 AVPlayer::mediaStartPosition() const
{
    return relativeTime_ ? 0 : startMs_;
}

qint64 AVPlayer::mediaStopPosition() const
{
    return mediaStartPosition() + durationMs_;
}

qint64 AVPlayer::absoluteMediaStartPosition() const
{
    return startMs_;
}

QSize AVPlayer::decodedFrameSize() const
{
    {
        std::lock_guard<std::mutex> lock(filtersMutex_);
        if (!decodedSize_.isEmpty())
            return decodedSize_;
    }
    if (!format_ || videoStream_ < 0)
        return QSize();
    const AVCodecParameters *par = format_->streams[videoStream_]->codecpar;
    return QSize(par->width, par->height);
}

void AVPlayer::setRelativeTimeMode(bool relative)
{
    relativeTime_ = relative;
}

bool AVPlayer::relativeTimeMode() const
{
    return relativeTime_;
}

void AVPlayer::setSeekType(SeekType type)
{
    seekType_ = type;
}

SeekType AVPlayer::seekType() const
{
    return seekType_;
}

bool AVPlayer::hasPendingSeek() const
{
    return demux_->hasPendingSeek();
}

qreal AVPlayer::speed() const
{
    return speed_;
}

void AVPlayer::setFrameSkipDivisor(int divisor)
{
    tqav::frameSkipDivisor.store(divisor < 0 ? 0 : divisor, std::memory_order_relaxed);
}

int AVPlayer::frameSkipDivisor()
{
    return tqav::frameSkipDivisor.load(std::memory_order_relaxed);
}

void AVPlayer::setRenderer(VideoRenderer *renderer)
{
    std::lock_guard<std::mutex> lock(rendererMutex_);
    renderer_ = renderer;
}

VideoRenderer *AVPlayer::renderer() const
{
    std::lock_guard<std::mutex> lock(rendererMutex_);
    return renderer_;
}

void AVPlayer::play()
{
    if (state_ == PausedState) {
        pause(false);
        return;
    }
    if (state_ == PlayingState)
        return;
    if (!isLoaded()) {
        if (status_ != LoadingMedia && !load())
            return;
        playWhenLoaded_ = true;
        return;
    }
    if (!startRun())
        return;
    state_ = PlayingState;
    // A run after the end: the status moves on, so this run's end is
    // reported too (a status is only reported when it changes).
    if (status_ == EndOfMedia)
        setMediaStatus(BufferedMedia);
    capture_->setCaptureName(QFileInfo(file_).completeBaseName());
    positionTimer_->start();
    const quint64 run = runId_;
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            if (run == runId_)
                emit started();
        },
        Qt::QueuedConnection);
}

void AVPlayer::pause(bool paused)
{
    if (state_ == StoppedState || paused == (state_ == PausedState))
        return;
    {
        const auto presenting = videoThread_->holdPresentation();
        clock_->pause(paused);
        // The clock may be up to a frame past the picture on screen; paused,
        // the position is that picture's time, so whoever keeps it, or
        // fetches the frame there again, keeps what the user saw.
        const qint64 shown = shownMs_.load();
        if (paused && shown >= 0)
            clock_->setTime(double(shown) / 1000.0);
    }
    audio_->setPaused(paused);
    if (!paused)
        videoThread_->cancelStep();
    state_ = paused ? PausedState : PlayingState;
    if (paused)
        positionTimer_->stop();
    else
        positionTimer_->start();
    emit this->paused(paused);
}

void AVPlayer::stop()
{
    playWhenLoaded_ = false;
    if (loader_.joinable()) {
        cancelLoad();
        setMediaStatus(NoMedia);
    }
    if (stopRun())
        QMetaObject::invokeMethod(
            this, [this] { emit stopped(); }, Qt::QueuedConnection);
}

void AVPlayer::unload()
{
    stop();
    closeMedia();
    setMediaStatus(NoMedia);
}

void AVPlayer::seek(qint64 ms)
{
    if (state_ == StoppedState)
        return;
    qint64 target = std::max(toAbsolute(ms), startMs_);
    if (durationMs_ > 0)
        target = std::min(target, startMs_ + durationMs_);
    demux_->seek(target, seekType_ == AccurateSeek);
}

void AVPlayer::setPosition(qint64 ms)
{
    seek(ms);
}

void AVPlayer::stepForward()
{
    if (state_ == StoppedState || !videoRunning_)
        return;
    pause(true);
    const quint64 step = videoThread_->requestStep();
    // The caller reads position() right after the step (the viewer shows it
    // and keeps it for the resume): wait, briefly, for the frame to be shown
    // so that is the new frame's time. The video thread never waits for this
    // thread, so the wait cannot deadlock; the bound covers a step at the end
    // of the data, which shows nothing.
    videoThread_->waitForStep(step, kStepWaitMs);
}

void AVPlayer::setSpeed(qreal speed)
{
    if (!(speed > 0.0))
        return;
    speed_ = speed;
    clock_->setSpeed(speed);
}

bool AVPlayer::installFilter(Filter *filter)
{
    if (!filter)
        return false;
    std::lock_guard<std::mutex> lock(filtersMutex_);
    if (!filters_.contains(filter))
        filters_.append(filter);
    return true;
}

bool AVPlayer::uninstallFilter(Filter *filter)
{
    // Waits for a frame in process(): the caller may delete the filter next.
    std::lock_guard<std::mutex> lock(filtersMutex_);
    return filters_.removeAll(filter) > 0;
}

void AVPlayer::setMediaStatus(MediaStatus status)
{
    if (status == status_)
        return;
    status_ = status;
    emit mediaStatusChanged(status);
}

void AVPlayer::onLoadFinished(quint64 loadId)
{
    if (loadId != loadId_)
        return; // cancelled; cancelLoad already dropped the result
    if (loader_.joinable())
        loader_.join();
    std::unique_ptr<LoadResult> result;
    {
        std::lock_guard<std::mutex> lock(loadMutex_);
        result = std::move(loadResult_);
    }
    if (!result) {
        playWhenLoaded_ = false;
        setMediaStatus(InvalidMedia);
        return;
    }
    format_ = result->format;
    result->format = nullptr;
    formatRead_ = false;
    videoStream_ = result->videoStream;
    audioStream_ = result->audioStream;
    startMs_ = result->startMs;
    durationMs_ = result->durationMs;
    setMediaStatus(LoadedMedia);
    if (playWhenLoaded_) {
        playWhenLoaded_ = false;
        play();
    }
}

void AVPlayer::cancelLoad()
{
    if (!loader_.joinable())
        return;
    ioAbort_ = true;
    loader_.join();
    ioAbort_ = false;
    ++loadId_; // the loader's queued report is ignored
    std::lock_guard<std::mutex> lock(loadMutex_);
    loadResult_.reset();
}

void AVPlayer::closeMedia()
{
    avformat_close_input(&format_);
    videoStream_ = -1;
    audioStream_ = -1;
    startMs_ = 0;
    durationMs_ = 0;
    std::lock_guard<std::mutex> lock(filtersMutex_);
    decodedSize_ = QSize();
}

bool AVPlayer::startRun()
{
    if (!format_)
        return false;
    if (formatRead_) {
        // A second run of the same file starts again from its beginning.
        const int64_t ts = av_rescale_q(startMs_, AVRational {1, 1000}, AV_TIME_BASE_Q);
        if (av_seek_frame(format_, -1, ts, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(format_, -1, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
    formatRead_ = true;

    const quint64 run = ++runId_;
    videoEnded_ = false;
    audioEnded_ = false;
    videoQueue_->restart();
    audioQueue_->restart();
    clock_->reset();
    clock_->setSpeed(speed_);
    clock_->setTime(double(startMs_) / 1000.0);
    clock_->start();
    audio_->setPaused(false);

    VideoThread::Hooks hooks;
    shownMs_ = -1;
    hooks.filter = [this](const VideoFrame &in) {
        std::lock_guard<std::mutex> lock(filtersMutex_);
        decodedSize_ = in.size();
        VideoFrame frame = in;
        for (Filter *filter : qAsConst(filters_)) {
            const VideoFrame out = filter->process(frame);
            if (out.isValid())
                frame = out;
        }
        return frame;
    };
    const qint64 startMs = startMs_;
    hooks.deliver = [this, startMs](const VideoFrame &frame) {
        shownMs_ = startMs + frame.timestamp();
        {
            std::lock_guard<std::mutex> lock(rendererMutex_);
            if (renderer_)
                renderer_->receive(frame);
        }
        capture_->setVideoFrame(frame);
    };
    hooks.seekFinished = [this, run](qint64 absoluteMs) { postSeekFinished(run, absoluteMs); };
    hooks.ended = [this, run] { postStreamEnded(run, true); };
    hooks.seekPending = [this] { return demux_->hasPendingSeek(); };
    videoRunning_ = videoStream_ >= 0
        && videoThread_->start(format_->streams[videoStream_], videoQueue_.get(), clock_, startMs_, hooks);
    audioRunning_ = audioStream_ >= 0
        && audioThread_->start(format_->streams[audioStream_], audioQueue_.get(), clock_, audio_,
                               [this, run] { postStreamEnded(run, false); });
    if (!videoRunning_ && !audioRunning_) {
        clock_->reset();
        return false;
    }

    DemuxThread::Setup setup;
    setup.format = format_;
    setup.videoStream = videoRunning_ ? videoStream_ : -1;
    setup.audioStream = audioRunning_ ? audioStream_ : -1;
    setup.videoQueue = videoRunning_ ? videoQueue_.get() : nullptr;
    setup.audioQueue = audioRunning_ ? audioQueue_.get() : nullptr;
    // The clock goes to the target at once: the sound of the new place is not
    // dropped as late while the video looks for its frame (which then sets
    // the clock to that frame's time), and waits on old frames end.
    // Without pictures no frame ends the seek: it ends here, at the target.
    const bool reportSeeks = !videoRunning_;
    setup.seeked = [this, run, reportSeeks](qint64 targetMs) {
        clock_->setTime(double(targetMs) / 1000.0);
        if (reportSeeks)
            postSeekFinished(run, targetMs);
    };
    demux_->start(setup);
    return true;
}

void AVPlayer::postSeekFinished(quint64 runId, qint64 absoluteMs)
{
    QMetaObject::invokeMethod(
        this,
        [this, runId, absoluteMs] {
            if (runId == runId_)
                emit seekFinished(toPosition(absoluteMs));
        },
        Qt::QueuedConnection);
}

bool AVPlayer::stopRun()
{
    const bool running = state_ != StoppedState || videoRunning_ || audioRunning_;
    demux_->stop();
    videoQueue_->abort();
    audioQueue_->abort();
    videoThread_->stop();
    audioThread_->stop();
    videoQueue_->clear();
    audioQueue_->clear();
    ++runId_; // reports still queued from the threads are ignored
    videoRunning_ = false;
    audioRunning_ = false;
    state_ = StoppedState;
    positionTimer_->stop();
    clock_->reset();
    return running;
}

void AVPlayer::onStreamEnded(quint64 runId, bool video)
{
    if (runId != runId_)
        return;
    (video ? videoEnded_ : audioEnded_) = true;
    if ((videoRunning_ && !videoEnded_) || (audioRunning_ && !audioEnded_))
        return;
    stopRun();
    setMediaStatus(EndOfMedia);
    emit stopped();
}

void AVPlayer::postStreamEnded(quint64 runId, bool video)
{
    QMetaObject::invokeMethod(
        this, [this, runId, video] { onStreamEnded(runId, video); }, Qt::QueuedConnection);
}

qint64 AVPlayer::toPosition(qint64 absoluteMs) const
{
    return relativeTime_ ? absoluteMs - startMs_ : absoluteMs;
}

qint64 AVPlayer::toAbsolute(qint64 positionMs) const
{
    return relativeTime_ ? positionMs + startMs_ : positionMs;
}

std::unique_ptr<AVPlayer::LoadResult> AVPlayer::openMedia(const QByteArray &path, std::atomic<bool> *abort)
{
    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        return nullptr;
    format->interrupt_callback.callback = interruptCallback;
    format->interrupt_callback.opaque = abort;
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
        return nullptr; // FFmpeg freed the context
    // The frame rate comes from the headers; guessing it from decoded frames
    // costs a camera AVI with H.264 a quarter of a second before playback.
    format->fps_probe_size = 0;
    std::unique_ptr<AVPlayer::LoadResult> result(new AVPlayer::LoadResult);
    result->format = format;
    if (!headersSuffice(format) && avformat_find_stream_info(format, nullptr) < 0)
        return nullptr;

    const AVCodec *decoder = nullptr;
    result->videoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (result->videoStream < 0 || !decoder)
        result->videoStream = -1;
    decoder = nullptr;
    result->audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, result->videoStream, &decoder, 0);
    if (result->audioStream < 0 || !decoder)
        result->audioStream = -1;
    if (result->videoStream < 0 && result->audioStream < 0)
        return nullptr;
    if (result->videoStream >= 0) {
        const AVStream *stream = format->streams[result->videoStream];
        if (stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
            return nullptr; // a video stream with no picture size is not one we can show
    }

    const AVStream *main = format->streams[result->videoStream >= 0 ? result->videoStream : result->audioStream];
    if (main->start_time != AV_NOPTS_VALUE)
        result->startMs = toMs(main->start_time, main->time_base);
    else if (format->start_time != AV_NOPTS_VALUE)
        result->startMs = toMs(format->start_time, AV_TIME_BASE_Q);
    // The length is from the start to the end of the streams played. An MP4
    // whose streams start after 0 (an edit list) counts the empty lead-in in
    // the file's own duration, which would put the end past the last frame.
    qint64 endMs = -1;
    for (const int index : {result->videoStream, result->audioStream}) {
        if (index < 0)
            continue;
        const AVStream *stream = format->streams[index];
        if (stream->start_time != AV_NOPTS_VALUE && stream->duration > 0)
            endMs = std::max(endMs, toMs(stream->start_time + stream->duration, stream->time_base));
    }
    if (endMs > result->startMs)
        result->durationMs = endMs - result->startMs;
    else if (format->duration > 0)
        result->durationMs = toMs(format->duration, AV_TIME_BASE_Q);
    else if (main->duration > 0)
        result->durationMs = toMs(main->duration, main->time_base);
    return result;
}

} // namespace tqav
