#include "library/tq_main_window_link.h"

TQMainWindowBase *mainWindow = nullptr;

TQMainWindowBase::TQMainWindowBase(QWidget *parent)
    : QMainWindow(parent)
{ }
