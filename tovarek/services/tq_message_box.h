#ifndef SERVICES_TQ_MESSAGE_BOX_H
#define SERVICES_TQ_MESSAGE_BOX_H

#include <QMessageBox>

// The message box of the whole interface. Short texts ("Already running")
// would give a box narrower than its buttons look right in, so a message text
// measuring under 180 pixels gets that as its minimum width. A box made with
// an empty title carries the product's name ("ZK_Ostrel") as its title.
class TQMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    static constexpr int kMinimumTextWidth = 180;

    TQMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons = QMessageBox::NoButton, QWidget *parent = nullptr,
                 Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

protected:
    void showEvent(QShowEvent *event) override;
};

#endif // SERVICES_TQ_MESSAGE_BOX_H
