#ifndef SUPPORT_PROCESS_WINDOW_H
#define SUPPORT_PROCESS_WINDOW_H

#include <QProcess>
#include <QString>

#include "platform/tq_x11_windows.h"

namespace fixture {

// The visible top-level window of `process` titled `title` (any title when
// null); 0 while it has none. Header-only, so that the support library itself
// needs no part of the viewer.
inline platform::TQX11Windows::WindowId processWindow(platform::TQX11Windows &windows, const QProcess &process,
                                                      const QString &title = QString())
{
    const auto pid = quint32(process.processId());
    if (pid == 0)
        return 0;
    for (const auto window : windows.topLevelWindows()) {
        if (windows.processId(window) == pid && windows.isVisible(window)
            && (title.isNull() || windows.title(window) == title))
            return window;
    }
    return 0;
}

} // namespace fixture

#endif // SUPPORT_PROCESS_WINDOW_H
