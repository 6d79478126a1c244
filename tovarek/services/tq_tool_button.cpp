#include "services/tq_tool_button.h"

#include <QStyle>
#include <QVariant>

TQToolButton::TQToolButton(QWidget *parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TQToolButton::setStyleProperty(const char *name, bool value)
{
    setProperty(name, value);
    style()->unpolish(this);
    style()->polish(this);
    update();
}
