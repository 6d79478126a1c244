#ifndef SHELL_TQ_FRAME_LESS_H
#define SHELL_TQ_FRAME_LESS_H

#include <memory>

#include <QObject>
#include <QPoint>
#include <QRect>

class QEvent;
class QMouseEvent;
class QRubberBand;
class QWidget;

// The edge or corner of the window under a point; one value at a time.
enum TQEdge {
    TQ_EDGE_NONE = 0,
    TQ_EDGE_LEFT = 1,
    TQ_EDGE_TOP = 2,
    TQ_EDGE_RIGHT = 4,
    TQ_EDGE_BOTTOM = 8,
    TQ_EDGE_TOP_LEFT = 16,
    TQ_EDGE_TOP_RIGHT = 32,
    TQ_EDGE_BOTTOM_LEFT = 64,
    TQ_EDGE_BOTTOM_RIGHT = 128,
};

// Gives a frameless window back what a system frame provides: dragging it by
// its title area and resizing it by its edges and corners, with the resize
// cursors. An event filter on the target: the mouse and hover events it
// handles never reach the target's own handlers. Neither works while the
// target is maximised or full screen.
class TQFrameLess : public QObject
{
    Q_OBJECT

public:
    // Makes target frameless and starts filtering its events; target must
    // outlive this object.
    explicit TQFrameLess(QWidget *target);
    ~TQFrameLess() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The edge or corner of frame (global coordinates) under the global
    // point. Sides win over corners on the lines they share.
    TQEdge hitTest(const QPoint &globalPos, const QRect &frame) const;
    int borderWidth() const { return border; }

signals:
    void dblClickOnHeader();

private:
    void onMousePress(QMouseEvent *event);
    void onMouseMove(QMouseEvent *event);
    void onMouseDoubleClick(QMouseEvent *event);
    void onHover(const QPoint &globalPos);
    bool inTitleBand(const QPoint &pos) const;

    QWidget *target;
    // Never shown: it holds the rectangle of a resize in progress. It has no
    // parent, so this object frees it.
    std::unique_ptr<QRubberBand> rubberBand;
    TQEdge pressEdges = TQ_EDGE_NONE;
    TQEdge hoverEdges = TQ_EDGE_NONE;
    bool dragging = false;
    bool cursorChanged = false;
    bool leftPressed = false;
    int border = 5;
    QPoint dragPosition; // window coordinates of the press that began a drag
};

#endif // SHELL_TQ_FRAME_LESS_H
