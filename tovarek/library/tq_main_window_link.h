#ifndef TOVAREK_LIBRARY_TQ_MAIN_WINDOW_LINK_H
#define TOVAREK_LIBRARY_TQ_MAIN_WINDOW_LINK_H

#include <QMainWindow>

// The part of the main window that the layers below the shell reach through
// `mainWindow`: its signals and its QWidget side (enable, dialog parent). The
// shell's MainWindow derives from it, so the dependency keeps pointing up.
class TQMainWindowBase : public QMainWindow
{
    Q_OBJECT

public:
    explicit TQMainWindowBase(QWidget *parent = nullptr);

signals:
    // Percentage of a load run, emitted on the pool thread by the list.
    void updateProgressBar(int percent);
    void updateProgressMode(int mode);
};

// The one main window; null until the shell creates it, never deleted.
extern TQMainWindowBase *mainWindow;

#endif
