#ifndef PLAYBACK_TQ_DRAW_RECT_WIDGET_H
#define PLAYBACK_TQ_DRAW_RECT_WIDGET_H

#include <QCursor>
#include <QRect>
#include <QWidget>

// The transparent overlay over the video on which the user drags a zoom
// rectangle. Fractions are of the video area: the largest 16:9 rectangle
// centred in the overlay (fitRect of 160000 x 90000), which is where the
// renderer draws the picture while no zoom is shown.
//
// With selection on, a left drag draws a red rectangle; its release reports
// ROISelected() when the rectangle is at least 5 x 5 pixels, nothing when it
// is smaller. Every other release (a click, any release with selection off)
// reports ROICleared(), which ends a zoom.
class TQDrawRectWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TQDrawRectWidget(QWidget *parent = nullptr);

    // The player turns selection on when playback starts from idle or a zoom
    // ends, and off while a zoom is shown.
    void setSelectionEnabled(bool enabled);
    // Ends a drag without reporting (the window is switching full screen).
    void cancelDrawing();
    // The point, moved into the video area where it lies outside.
    QPoint clampToVideoArea(const QPoint &point) const;
    // Normalises `selection` and reports it as fractions of the video area,
    // unless it is under 5 pixels in either direction.
    void emitSelection();

signals:
    void ROISelected(float x, float y, float width, float height);
    void ROICleared();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect videoArea() const;

    bool dragging = false;
    bool painted = false; // drawn at least once during this drag
    bool selectionEnabled = false;
    QCursor magnifierCursor; // shown once the rectangle is large enough
    QRect selection; // widget coordinates; null when none
};

#endif // PLAYBACK_TQ_DRAW_RECT_WIDGET_H
