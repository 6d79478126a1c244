#ifndef PLAYBACK_TQ_RELEASED_SLIDER_H
#define PLAYBACK_TQ_RELEASED_SLIDER_H

#include "playback/tq_slider.h"

// A TQSlider that also reports the release of the left button
// (mouseReleased()), also after a click beside the handle, which emits no
// sliderReleased(). The speed slider applies its speed there.
class TQReleasedSlider : public TQSlider
{
public:
    explicit TQReleasedSlider(QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

#endif // PLAYBACK_TQ_RELEASED_SLIDER_H
