#ifndef SUPPORT_VIEWER_START_H
#define SUPPORT_VIEWER_START_H

#include <QApplication>

#include "media/widgets.h"
#include "services/tq_style_sheet.h"
#include "shell/main_window.h"
#include "shell/tq_frame_less.h"
#include "shell/tq_instance.h"

namespace fixture {

// What main does after the lock: renderers, style sheet, the window as the
// application's event filter, frameless, titled and shown. The window is
// never deleted, as in the program. Header-only, so that the support library
// itself needs no part of the viewer.
inline MainWindow *startViewer()
{
    tqav::Widgets::registerRenderers();
    qApp->setStyleSheet(readStyleSheet(QStringLiteral(":/ui/stylesheet.qss")));
    auto *window = new MainWindow;
    mainWindow = window;
    qApp->installEventFilter(window);
    new TQFrameLess(window);
    window->setWindowTitle(instanceTitle());
    window->show();
    return window;
}

} // namespace fixture

#endif // SUPPORT_VIEWER_START_H
