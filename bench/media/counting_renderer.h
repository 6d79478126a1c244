#ifndef BENCH_COUNTING_RENDERER_H
#define BENCH_COUNTING_RENDERER_H

#include <atomic>

#include <QtGlobal>

#include "media/widget_renderer.h"

namespace bench {

// The "Widget" renderer, counting the frames that reach it (and when the last
// did) and what it paints. Frames arrive on the decoder's thread, hence the
// atomics.
class CountingRenderer : public tqav::WidgetRenderer
{
public:
    std::atomic<int> received {0};
    std::atomic<qint64> lastReceivedNs {0};
    int paints = 0;

protected:
    void receiveFrame(const tqav::VideoFrame &frame) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace bench

#endif // BENCH_COUNTING_RENDERER_H
