#include "services/tq_message_box.h"

#include <QFontMetrics>
#include <QLabel>

TQMessageBox::TQMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                           QMessageBox::StandardButtons buttons, QWidget *parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags)
{
    // A window manager titles an untitled window with the executable's name.
    if (title.isEmpty())
        setWindowTitle(QStringLiteral("ZK_Ostrel"));
}

void TQMessageBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event);
    const QString message = text();
    const QList<QLabel *> labels = findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() != message)
            continue;
        if (label->fontMetrics().boundingRect(message).width() < kMinimumTextWidth)
            label->setStyleSheet(QStringLiteral("QLabel{min-width: %1px;}").arg(kMinimumTextWidth));
    }
}
