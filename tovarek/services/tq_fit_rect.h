#ifndef SERVICES_TQ_FIT_RECT_H
#define SERVICES_TQ_FIT_RECT_H

#include <QRect>
#include <QSize>

// The largest rectangle of the content's proportions, centred in a box. The
// box is given by its inclusive corners (QRect's left/top and right/bottom).
//
// Printing, the report picture and the zoom overlay all place a picture with
// this one calculation, and the overlay's fractions must match the box the
// renderer drew, so the arithmetic is fixed: scales and scaled sizes are
// rounded to single precision, offsets and sizes truncated toward zero.
// 1920 x 1080 into (0, 0)-(999, 999) gives (0, 218) 999 x 562, not 1000 wide.
//
// An empty content size or box gives a null rectangle.
QRect fitRect(const QSize &content, const QRect &box);

// The scale of fitRect: the smaller of box width / content width and box
// height / content height, each rounded to single precision.
float fitScale(const QSize &content, const QRect &box);

#endif // SERVICES_TQ_FIT_RECT_H
