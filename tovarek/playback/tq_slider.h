#ifndef PLAYBACK_TQ_SLIDER_H
#define PLAYBACK_TQ_SLIDER_H

#include <QSlider>

// The slider of the whole interface: a click beside the handle jumps there
// (instead of paging toward it) and reports sliderPressed(), the mouse wheel
// never changes the value, and the slider takes no keyboard focus.
class TQSlider : public QSlider
{
    Q_OBJECT

public:
    explicit TQSlider(QWidget *parent = nullptr);

    // The value for a pixel position along the groove.
    int pixelPosToRangeValue(int pos) const;
    // The coordinate along the slider: x when horizontal, else y.
    int pick(const QPoint &point) const;

signals:
    // Left button released; only TQReleasedSlider emits it.
    void mouseReleased();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

#endif // PLAYBACK_TQ_SLIDER_H
