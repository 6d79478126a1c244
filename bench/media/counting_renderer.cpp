#include "counting_renderer.h"

#include "bench_util.h"

namespace bench {

void CountingRenderer::receiveFrame(const tqav::VideoFrame &frame)
{
    tqav::WidgetRenderer::receiveFrame(frame);
    lastReceivedNs = nowNs();
    ++received;
}

void CountingRenderer::paintEvent(QPaintEvent *event)
{
    ++paints;
    tqav::WidgetRenderer::paintEvent(event);
}

} // namespace bench
