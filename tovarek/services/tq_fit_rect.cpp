#include "services/tq_fit_rect.h"

namespace {

// The rounding every step of the calculation goes through: a value held as
// a float, as the callers' pictures were always placed.
float single(double value)
{
    return static_cast<float>(value);
}

} // namespace

float fitScale(const QSize &content, const QRect &box)
{
    if (content.width() <= 0 || content.height() <= 0)
        return 0.0f;
    const int bw = box.right() - box.left() + 1;
    const int bh = box.bottom() - box.top() + 1;
    const float sx = single(double(bw) / double(content.width()));
    const float sy = single(double(bh) / double(content.height()));
    return sx < sy ? sx : sy;
}

QRect fitRect(const QSize &content, const QRect &box)
{
    const int bw = box.right() - box.left() + 1;
    const int bh = box.bottom() - box.top() + 1;
    if (content.width() <= 0 || content.height() <= 0 || bw <= 0 || bh <= 0)
        return QRect();
    const float s = fitScale(content, box);
    const float mw = single(double(content.width()) * double(s));
    const float mh = single(double(content.height()) * double(s));
    const float halfW = single(double(single(double(bw) - double(mw))) * 0.5);
    const float halfH = single(double(single(double(bh) - double(mh))) * 0.5);
    const int left = static_cast<int>(single(double(halfW) + double(box.left())));
    const int top = static_cast<int>(single(double(halfH) + double(box.top())));
    return QRect(left, top, static_cast<int>(mw), static_cast<int>(mh));
}
