#include "listpanel/tq_table_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>

TQTableWidget::TQTableWidget(QWidget *parent)
    : QTableWidget(parent)
{ }

void TQTableWidget::mousePressEvent(QMouseEvent *event)
{
    // The check boxes take their own clicks; a press beside them must not
    // move the selection either.
    if (event->button() == Qt::RightButton || event->pos().x() < kCheckBoxColumnEdge)
        return;
    QTableWidget::mousePressEvent(event);
}

void TQTableWidget::keyPressEvent(QKeyEvent *event)
{
    // Space, the arrows and Delete belong to the main window's shortcuts.
    event->ignore();
}
