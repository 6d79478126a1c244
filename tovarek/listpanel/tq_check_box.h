#ifndef LISTPANEL_TQ_CHECK_BOX_H
#define LISTPANEL_TQ_CHECK_BOX_H

#include <QCheckBox>

class TQVideoItem;

// The check box of one table row; knows the recording of its row. Made by the
// list panel's fillTable and deleted with the row's cells at the next fill.
class TQCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TQCheckBox(QWidget *parent = nullptr);

    TQVideoItem *item = nullptr; // not owned
};

#endif // LISTPANEL_TQ_CHECK_BOX_H
