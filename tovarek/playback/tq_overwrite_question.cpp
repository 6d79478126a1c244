#include "playback/tq_overwrite_question.h"

#include <QObject>
#include <QPushButton>

#include "services/tq_message_box.h"

bool askOverwrite(QWidget *parent)
{
    TQMessageBox box(QMessageBox::Warning, QString(), QObject::tr("TQSTRING_OVERWRITE"),
                     QMessageBox::Yes | QMessageBox::No, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // A title bar without a close button: the user answers Yes or No.
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
    box.button(QMessageBox::Yes)->setText(QObject::tr("TQSTRING_YES"));
    box.button(QMessageBox::No)->setText(QObject::tr("TQSTRING_NO"));
    return box.exec() == QMessageBox::Yes;
}
