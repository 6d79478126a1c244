#include "media/audio_thread.h"

#include <algorithm>

#include "media/audio_output.h"
#include "media/av_clock.h"
#include "media/packet_queue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace tqav {

namespace {

// Sound is written this far ahead of the clock (seconds), so the device never
// runs dry between two frames.
constexpr double kLeadSeconds = 0.1;
// Sound that ends this far behind the clock is dropped: after a seek, or when
// the clock runs faster than real time.
constexpr double kLateSeconds = 0.3;
// A decoded frame larger than this (samples per channel) is not sound a
// camera writes; it is dropped rather than converted into a huge buffer.
constexpr int kMaxFrameSamples = 1 << 20;

} // namespace

AudioThread::AudioThread() = default;

AudioThread::~AudioThread()
{
    stop();
}

bool AudioThread::start(AVStream *stream, PacketQueue *queue, AVClock *clock, AudioOutput *output,
                        std::function<void()> ended)
{
    stop();
    if (!stream || !queue || !clock || !output)
        return false;
    const AVCodecParameters *par = stream->codecpar;
    if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0 || !openDecoder(stream, false))
        return false;
    outRate_ = par->sample_rate;
    outChannels_ = std::min(par->ch_layout.nb_channels, 2);
    if (!output->open(outRate_, outChannels_)) {
        closeDecoder();
        return false;
    }
    output_ = output;
    ended_ = std::move(ended);
    nextPts_ = 0.0;
    startThread(stream, queue, clock);
    return true;
}

void AudioThread::stop()
{
    joinThread();
    if (output_) {
        output_->close();
        output_ = nullptr;
    }
    closeDecoder();
    swr_free(&swr_);
}

void AudioThread::flushed(const PacketItem &)
{
    swr_free(&swr_); // drops the samples it held back
}

void AudioThread::ended()
{
    if (ended_)
        ended_();
}

void AudioThread::handleFrame(const AVFrame *frame)
{
    if (isStale() || frame->sample_rate <= 0 || frame->nb_samples <= 0 || frame->nb_samples > kMaxFrameSamples
        || frame->ch_layout.nb_channels <= 0)
        return;
    double pts = nextPts_;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        pts = double(frame->best_effort_timestamp) * av_q2d(stream_->time_base);
    const double duration = double(frame->nb_samples) / frame->sample_rate;
    nextPts_ = pts + duration;

    if (pts + duration < clock_->value() - kLateSeconds)
        return;

    if (!swr_ || swrFormat_ != frame->format || swrRate_ != frame->sample_rate
        || swrChannels_ != frame->ch_layout.nb_channels) {
        swr_free(&swr_);
        AVChannelLayout outLayout = {};
        AVChannelLayout inLayout = {};
        av_channel_layout_default(&outLayout, outChannels_);
        int ret = av_channel_layout_copy(&inLayout, &frame->ch_layout);
        if (ret >= 0)
            ret = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, outRate_, &inLayout,
                                      AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (ret < 0 || !swr_ || swr_init(swr_) < 0) {
            swr_free(&swr_);
            return;
        }
        swrFormat_ = frame->format;
        swrRate_ = frame->sample_rate;
        swrChannels_ = frame->ch_layout.nb_channels;
    }
    const int64_t outSamples = av_rescale_rnd(swr_get_delay(swr_, frame->sample_rate) + frame->nb_samples, outRate_,
                                              frame->sample_rate, AV_ROUND_UP);
    if (outSamples <= 0 || outSamples > kMaxFrameSamples)
        return;
    const int frameBytes = outChannels_ * 2;
    converted_.resize(int(outSamples) * frameBytes);
    uint8_t *out = reinterpret_cast<uint8_t *>(converted_.data());
    const int got =
        swr_convert(swr_, &out, int(outSamples), const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (got <= 0)
        return;

    // Written in short pieces, each in step with the clock: some cameras
    // store a second of PCM per chunk, more than the output holds at once.
    const int chunk = std::max(1, outRate_ / 10);
    for (int offset = 0; offset < got; offset += chunk) {
        const double chunkPts = pts + double(offset) / outRate_;
        const int samples = std::min(chunk, got - offset);
        if (chunkPts + double(samples) / outRate_ < clock_->value() - kLateSeconds)
            continue;
        if (!waitForClock(chunkPts - kLeadSeconds))
            return;
        // What does not fit is dropped: the clock runs faster than the sound.
        output_->write(converted_.constData() + qint64(offset) * frameBytes, samples * frameBytes);
    }
}

} // namespace tqav
