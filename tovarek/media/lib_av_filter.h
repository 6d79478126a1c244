#ifndef MEDIA_LIB_AV_FILTER_H
#define MEDIA_LIB_AV_FILTER_H

#include <QMutex>
#include <QString>

#include "media/filter.h"

namespace tqav {

// The options half of a libavfilter stage: a filter graph description such
// as "format=pix_fmts=rgb24,crop=960:540:480:270". Any thread may set it.
class LibAVFilter
{
public:
    virtual ~LibAVFilter();

    void setOptions(const QString &options);
    QString options() const;

protected:
    LibAVFilter();
    // The options with their generation, read together; the generation is
    // bumped at every setOptions, so the video thread knows to rebuild.
    QString options(quint64 *generation) const;

private:
    mutable QMutex mutex_;
    QString options_;
    quint64 generation_ = 0;
};

// Runs the graph on every video frame; the graph is built on the video
// thread at the first frame after an option change or a new frame size.
class LibAVFilterVideo : public Filter, public LibAVFilter
{
    Q_OBJECT

public:
    explicit LibAVFilterVideo(QObject *parent = nullptr);
    ~LibAVFilterVideo() override;

protected:
    VideoFrame process(const VideoFrame &in) override;

private:
    struct Graph;
    Graph *graph_; // video thread only
};

} // namespace tqav

#endif // MEDIA_LIB_AV_FILTER_H
