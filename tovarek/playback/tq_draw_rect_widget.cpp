#include "playback/tq_draw_rect_widget.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include "services/tq_fit_rect.h"

namespace {

// Proportions of the video area: 16:9, as large numbers so that fitRect's
// single-precision scale gives the same box the renderer uses.
const QSize kVideoAspect(160000, 90000);
// Smaller rectangles are taken for a slip of the hand, not a zoom.
constexpr int kMinimumSelection = 5;

} // namespace

TQDrawRectWidget::TQDrawRectWidget(QWidget *parent)
    : QWidget(parent)
    , magnifierCursor(QPixmap(QStringLiteral(":/icons/cursor_magnify.png")), -1, -1)
{ }

void TQDrawRectWidget::setSelectionEnabled(bool enabled)
{
    selectionEnabled = enabled;
}

void TQDrawRectWidget::cancelDrawing()
{
    dragging = false;
}

QRect TQDrawRectWidget::videoArea() const
{
    return fitRect(kVideoAspect, QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
}

QPoint TQDrawRectWidget::clampToVideoArea(const QPoint &point) const
{
    const QRect area = videoArea();
    if (area.contains(point))
        return point;
    return QPoint(qBound(area.left(), point.x(), area.right()), qBound(area.top(), point.y(), area.bottom()));
}

void TQDrawRectWidget::mousePressEvent(QMouseEvent *event)
{
    if (selectionEnabled && event->button() == Qt::LeftButton) {
        dragging = true;
        const QPoint start = clampToVideoArea(event->pos());
        selection.setTopLeft(start);
        selection.setBottomRight(start);
    }
    QWidget::mousePressEvent(event);
}

void TQDrawRectWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (selectionEnabled) {
        selection.setBottomRight(clampToVideoArea(event->pos()));
        // The corners as dragged, before normalising: a drag up or left
        // counts by its size too.
        const double spanX = std::fabs(double(selection.right() - selection.left() + 1));
        const double spanY = std::fabs(double(selection.bottom() - selection.top() + 1));
        if (spanX > kMinimumSelection && spanY > kMinimumSelection)
            setCursor(magnifierCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TQDrawRectWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (dragging) {
        painter.drawRect(selection);
        painted = true;
    }
}

void TQDrawRectWidget::mouseReleaseEvent(QMouseEvent *event)
{
    bool emitted = false;
    if (selectionEnabled) {
        if (painted) {
            emitSelection();
            selection = QRect();
            update();
            emitted = true;
        }
        unsetCursor();
    }
    dragging = false;
    painted = false;
    if (!emitted)
        emit ROICleared();
    QWidget::mouseReleaseEvent(event);
}

void TQDrawRectWidget::emitSelection()
{
    const QRect area = videoArea();
    selection = selection.normalized();
    const int selectionWidth = selection.right() - selection.left() + 1;
    const int selectionHeight = selection.bottom() - selection.top() + 1;
    if (selectionWidth < kMinimumSelection || selectionHeight < kMinimumSelection)
        return;
    const float areaWidth = float(area.right() - area.left() + 1);
    const float areaHeight = float(area.bottom() - area.top() + 1);
    emit ROISelected(float(selection.left() - area.left()) / areaWidth,
                     float(selection.top() - area.top()) / areaHeight, float(selectionWidth) / areaWidth,
                     float(selectionHeight) / areaHeight);
}
