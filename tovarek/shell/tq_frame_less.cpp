#include "shell/tq_frame_less.h"

#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>

namespace {

bool within(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

TQFrameLess::TQFrameLess(QWidget *target)
    : target(target)
    , rubberBand(new QRubberBand(QRubberBand::Rectangle))
{
    // Hover events drive the resize cursors; mouse tracking delivers moves
    // with no button held.
    target->setAttribute(Qt::WA_MouseTracking);
    target->setAttribute(Qt::WA_Hover);
    target->installEventFilter(this);
    target->setWindowFlags(target->windowFlags() | Qt::FramelessWindowHint);
}

TQFrameLess::~TQFrameLess() = default;

bool TQFrameLess::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != target)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        onMousePress(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        // pressEdges stays: the next press sets it again.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            leftPressed = false;
            dragging = false;
        }
        return true;
    case QEvent::MouseButtonDblClick:
        onMouseDoubleClick(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        onMouseMove(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::Leave:
        // A resize dragged past the window keeps its cursor.
        if (!leftPressed)
            target->unsetCursor();
        return true;
    case QEvent::HoverMove:
        onHover(target->mapToGlobal(static_cast<QHoverEvent *>(event)->pos()));
        return true;
    default:
        return false;
    }
}

TQEdge TQFrameLess::hitTest(const QPoint &globalPos, const QRect &frame) const
{
    const int b = border;
    const int x = globalPos.x() - frame.x();
    const int y = globalPos.y() - frame.y();
    const int w = frame.width();
    const int h = frame.height();
    // The order makes the sides win on the lines they share with the
    // corners: a corner answers only where no side does.
    if (within(x, 0, b) && within(y, b, h - b))
        return TQ_EDGE_LEFT;
    if (within(x, w - b, w - 1) && within(y, b, h - b))
        return TQ_EDGE_RIGHT;
    if (within(x, b, w - b) && within(y, h - b, h - 1))
        return TQ_EDGE_BOTTOM;
    if (within(x, b, w - b) && within(y, 0, b))
        return TQ_EDGE_TOP;
    if (within(x, 0, b) && within(y, h - b, h - 1))
        return TQ_EDGE_BOTTOM_LEFT;
    if (within(x, w - b, w - 1) && within(y, h - b, h - 1))
        return TQ_EDGE_BOTTOM_RIGHT;
    if (within(x, w - b, w - 1) && within(y, 0, b))
        return TQ_EDGE_TOP_RIGHT;
    if (within(x, 0, b) && within(y, 0, b))
        return TQ_EDGE_TOP_LEFT;
    return TQ_EDGE_NONE;
}

bool TQFrameLess::inTitleBand(const QPoint &pos) const
{
    // Within the 26-pixel title picture, clear of the 27 pixels at each end.
    const int w = target->width();
    return pos.y() >= 6 && pos.y() <= 25 && pos.x() >= 27 && pos.x() <= w - 27
        && target->rect().adjusted(border, border, -border, -border).contains(pos);
}

void TQFrameLess::onMousePress(QMouseEvent *event)
{
    if (target->isMaximized() || event->button() != Qt::LeftButton || target->isFullScreen())
        return;
    leftPressed = true;
    pressEdges = hitTest(event->globalPos(), target->frameGeometry());
    if (pressEdges != TQ_EDGE_NONE)
        rubberBand->setGeometry(target->frameGeometry());
    if (inTitleBand(event->pos())) {
        dragging = true;
        dragPosition = event->pos();
    }
}

void TQFrameLess::onMouseMove(QMouseEvent *event)
{
    if (target->isMaximized())
        return;
    if (!leftPressed) {
        onHover(event->globalPos());
        return;
    }
    if (dragging)
        target->move(target->frameGeometry().topLeft() + (event->pos() - dragPosition));
    if (pressEdges == TQ_EDGE_NONE)
        return;

    // Each corner moves its two sides; the flags say which sides this press
    // moves.
    const bool movesLeft = pressEdges & (TQ_EDGE_LEFT | TQ_EDGE_TOP_LEFT | TQ_EDGE_BOTTOM_LEFT);
    const bool movesRight = pressEdges & (TQ_EDGE_RIGHT | TQ_EDGE_TOP_RIGHT | TQ_EDGE_BOTTOM_RIGHT);
    const bool movesTop = pressEdges & (TQ_EDGE_TOP | TQ_EDGE_TOP_LEFT | TQ_EDGE_TOP_RIGHT);
    const bool movesBottom = pressEdges & (TQ_EDGE_BOTTOM | TQ_EDGE_BOTTOM_LEFT | TQ_EDGE_BOTTOM_RIGHT);

    const QRect band = rubberBand->geometry();
    const QPoint global = event->globalPos();
    int left = movesLeft ? global.x() : band.left();
    int top = movesTop ? global.y() : band.top();
    int right = movesRight ? global.x() : band.right();
    int bottom = movesBottom ? global.y() : band.bottom();

    // Below the minimum the moved side stops; the opposite side never moves.
    const QSize minimum = target->minimumSize();
    if (bottom - top + 1 < minimum.height()) {
        if (movesTop)
            top = bottom - minimum.height();
        else
            bottom = top + minimum.height();
    }
    if (right - left + 1 < minimum.width()) {
        if (movesLeft)
            left = right - minimum.width();
        else
            right = left + minimum.width();
    }

    const QRect geometry(QPoint(left, top), QPoint(right, bottom));
    target->setGeometry(geometry);
    rubberBand->setGeometry(geometry);
}

void TQFrameLess::onMouseDoubleClick(QMouseEvent *event)
{
    // Only reported: a double click does not maximise this window.
    if (event->button() == Qt::LeftButton && inTitleBand(event->pos()))
        emit dblClickOnHeader();
}

void TQFrameLess::onHover(const QPoint &globalPos)
{
    if (target->isFullScreen() || target->isMaximized()) {
        if (cursorChanged)
            target->unsetCursor();
        return;
    }
    if (leftPressed)
        return;
    hoverEdges = hitTest(globalPos, target->frameGeometry());
    cursorChanged = true;
    switch (hoverEdges) {
    case TQ_EDGE_TOP:
    case TQ_EDGE_BOTTOM:
        target->setCursor(Qt::SizeVerCursor);
        break;
    case TQ_EDGE_LEFT:
    case TQ_EDGE_RIGHT:
        target->setCursor(Qt::SizeHorCursor);
        break;
    case TQ_EDGE_TOP_LEFT:
    case TQ_EDGE_BOTTOM_RIGHT:
        target->setCursor(Qt::SizeFDiagCursor);
        break;
    case TQ_EDGE_TOP_RIGHT:
    case TQ_EDGE_BOTTOM_LEFT:
        target->setCursor(Qt::SizeBDiagCursor);
        break;
    case TQ_EDGE_NONE:
        target->unsetCursor();
        cursorChanged = false;
        break;
    }
}
