#ifndef SHELL_TQ_WINDOW_GEOMETRY_H
#define SHELL_TQ_WINDOW_GEOMETRY_H

// The main window's saved geometry: what the window stores on close and
// restores on start, and the rectangle kept while it is maximised or in full
// screen. Shared by the window and its title bar's maximise button, so
// neither reaches into the other for it.

#include <QByteArray>

class QWidget;

// The geometry to restore on the next start: a QWidget::saveGeometry blob
// with its maximised and full-screen flags and its screen width zeroed, so the
// window comes back as a normal window at its stored rectangle. An empty blob
// for anything that is not a readable geometry.
QByteArray normalizeGeometry(const QByteArray &geometry);

// QWidget::restoreGeometry for the frameless window: a normal rectangle that
// lies on a screen comes back exactly. restoreGeometry alone keeps room for a
// 20 px title bar above it, moving a window at the top edge down.
bool restoreWindowGeometry(QWidget *window, const QByteArray &geometry);

// The geometry from before full-screen mode or maximising; stored on close
// instead of the current one while the window is in either state.
extern QByteArray savedGeometry;

#endif // SHELL_TQ_WINDOW_GEOMETRY_H
