#ifndef PLAYBACK_TQ_IMAGE_PANEL_H
#define PLAYBACK_TQ_IMAGE_PANEL_H

class TQImageWidget;
class TQReleasedSlider;
class TQToolButton;

// The picture area of the captured-image dialog: the view with its zoom
// buttons and the brightness/contrast slider. The widgets belong to their Qt
// parents; the record only points at them.
struct TQImagePanel {
    TQImageWidget *view = nullptr;
    TQToolButton *zoomInButton = nullptr;
    TQToolButton *zoomOutButton = nullptr;
    TQToolButton *fitButton = nullptr;
    TQReleasedSlider *contrastSlider = nullptr;
};

#endif // PLAYBACK_TQ_IMAGE_PANEL_H
