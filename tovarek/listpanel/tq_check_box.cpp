#include "listpanel/tq_check_box.h"

TQCheckBox::TQCheckBox(QWidget *parent)
    : QCheckBox(parent)
{ }
