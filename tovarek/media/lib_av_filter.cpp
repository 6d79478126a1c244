#include "media/lib_av_filter.h"

#include <QMutexLocker>
#include <QtDebug>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace tqav {

// ---------------------------------------------------------------------------
// LibAVFilter

LibAVFilter::LibAVFilter() = default;

LibAVFilter::~LibAVFilter() = default;

void LibAVFilter::setOptions(const QString &options)
{
    QMutexLocker lock(&mutex_);
    options_ = options;
    ++generation_;
}

QString LibAVFilter::options() const
{
    QMutexLocker lock(&mutex_);
    return options_;
}

QString LibAVFilter::options(quint64 *generation) const
{
    QMutexLocker lock(&mutex_);
    *generation = generation_;
    return options_;
}

// ---------------------------------------------------------------------------
// LibAVFilterVideo

namespace {

// Frame times travel in milliseconds (VideoFrame::timestamp), so the graph
// runs in that time base.
constexpr AVRational kTimeBase = {1, 1000};

} // namespace

// One built graph and what it was built for. Video thread only.
struct LibAVFilterVideo::Graph {
    AVFilterGraph *graph = nullptr;
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;

    // The inputs the current graph (or the failed attempt) was made for.
    bool tried = false;
    quint64 generation = 0;
    int width = 0;
    int height = 0;
    int format = -1;
    AVRational sampleAspect = {0, 1};
    // The generation whose failure was already reported; 0 for none, as
    // options only exist from the first setOptions (generation 1) on.
    quint64 warnedGeneration = 0;

    ~Graph() { reset(); }

    void reset()
    {
        avfilter_graph_free(&graph);
        source = nullptr;
        sink = nullptr;
    }

    bool matches(quint64 gen, const AVFrame *f) const
    {
        return tried && gen == generation && f->width == width && f->height == height && f->format == format
            && av_cmp_q(f->sample_aspect_ratio, sampleAspect) == 0;
    }

    // Builds "buffer -> description -> buffersink" for frames like f; on
    // failure the graph stays empty and frames pass through unchanged.
    bool build(const QString &description, const AVFrame *f, QString *error)
    {
        reset();
        graph = avfilter_graph_alloc();
        if (!graph) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        const AVRational sar = f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0 ? f->sample_aspect_ratio
                                                                                                : AVRational {1, 1};
        const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                                    .arg(f->width)
                                    .arg(f->height)
                                    .arg(f->format)
                                    .arg(kTimeBase.num)
                                    .arg(kTimeBase.den)
                                    .arg(sar.num)
                                    .arg(sar.den)
                                    .toLatin1();
        int rc = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
                                              graph);
        if (rc >= 0)
            rc =
                avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
        if (rc < 0) {
            *error = QStringLiteral("cannot make the buffer ends");
            reset();
            return false;
        }

        AVFilterInOut *outputs = avfilter_inout_alloc();
        AVFilterInOut *inputs = avfilter_inout_alloc();
        if (!outputs || !inputs) {
            avfilter_inout_free(&outputs);
            avfilter_inout_free(&inputs);
            *error = QStringLiteral("out of memory");
            reset();
            return false;
        }
        // The description's open input is fed by our source, its open output
        // drains into our sink.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;

        const QByteArray text = description.toUtf8();
        rc = avfilter_graph_parse_ptr(graph, text.constData(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (rc >= 0)
            rc = avfilter_graph_config(graph, nullptr);
        if (rc < 0) {
            char message[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(rc, message, sizeof message);
            *error = QString::fromUtf8(message);
            reset();
            return false;
        }
        return true;
    }
};

LibAVFilterVideo::LibAVFilterVideo(QObject *parent)
    : Filter(parent)
    , graph_(new Graph)
{ }

LibAVFilterVideo::~LibAVFilterVideo()
{
    // Leave the player first: its video thread must be done with process()
    // before the graph goes.
    uninstall();
    delete graph_;
}

VideoFrame LibAVFilterVideo::process(const VideoFrame &in)
{
    const AVFrame *f = in.avFrame();
    if (!f)
        return in;

    quint64 generation = 0;
    const QString description = options(&generation);
    if (description.trimmed().isEmpty())
        return in;

    Graph &g = *graph_;
    if (!g.matches(generation, f)) {
        g.tried = true;
        g.generation = generation;
        g.width = f->width;
        g.height = f->height;
        g.format = f->format;
        g.sampleAspect = f->sample_aspect_ratio;
        QString error;
        if (!g.build(description, f, &error) && g.warnedGeneration != generation) {
            // Once per option string: the frames go on unfiltered.
            g.warnedGeneration = generation;
            const char *name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(f->format));
            qWarning("LibAVFilterVideo: cannot run \"%s\" on %dx%d %s frames (%s); frames pass unfiltered",
                     qPrintable(description), f->width, f->height, name ? name : "?", qPrintable(error));
        }
    }
    if (!g.graph)
        return in;

    AVFrame *input = av_frame_clone(f);
    if (!input)
        return in;
    input->pts = in.timestamp();
    const int rc = av_buffersrc_add_frame_flags(g.source, input, 0);
    av_frame_free(&input);
    if (rc < 0)
        return in;

    AVFrame *output = av_frame_alloc();
    if (!output)
        return in;
    VideoFrame result = in;
    if (av_buffersink_get_frame(g.sink, output) >= 0) {
        const qint64 ms = output->pts == AV_NOPTS_VALUE
            ? in.timestamp()
            : av_rescale_q(output->pts, av_buffersink_get_time_base(g.sink), kTimeBase);
        result = VideoFrame(output, ms);
        av_frame_unref(output);
        // One frame out per frame in: anything more a graph makes is dropped
        // so it never piles up inside the sink.
        while (av_buffersink_get_frame(g.sink, output) >= 0)
            av_frame_unref(output);
    }
    av_frame_free(&output);
    // A graph that holds frames back (nothing out yet) shows the input.
    return result.isValid() ? result : in;
}

} // namespace tqav
