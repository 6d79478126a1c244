#ifndef PLAYBACK_TQ_IMAGE_WIDGET_H
#define PLAYBACK_TQ_IMAGE_WIDGET_H

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>

// The zoomable view of one captured picture. The picture read from the file is
// kept untouched; every brightness/contrast change starts again from it, so
// moving the slider back and forth never accumulates rounding.
class TQImageWidget : public QGraphicsView
{
    Q_OBJECT

public:
    TQImageWidget();
    ~TQImageWidget() override;

    // Reads the picture (its orientation tag applied); false leaves the view
    // showing what it showed before.
    bool loadImage(const QString &path);

    // Stretches the picture over the whole view; the scale found is the
    // lowest that zooming out reaches.
    void fitToView();

    // Zooms by `factor`, never above twice the picture's pixel size and never
    // below the fitted scale (a zoom out past it fits again).
    void scaleView(double factor);

    // The source picture with brightness (0..30, percent of full scale added)
    // and contrast (percent, 100 = unchanged) applied; always opaque when
    // changed. Pictures that do not decode to 32-bit pixels are converted
    // first.
    QPixmap adjustedPixmap(int brightness, int contrast);

    // Shows the picture adjusted for the dialog's slider position 0..100.
    void applySliderValue(int value);

    // What the view shows now (adjusted or not); null before a picture loads.
    QPixmap pixmap() const;

    QSize sizeHint() const override;

private:
    QGraphicsScene scene;
    QGraphicsPixmapItem pixmapItem;
    double minScale = 0.1;
    double maxScale = 2.0;
    QImage sourceImage;
};

#endif // PLAYBACK_TQ_IMAGE_WIDGET_H
