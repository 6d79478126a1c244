#ifndef SHELL_MAIN_WINDOW_H
#define SHELL_MAIN_WINDOW_H

#include <QByteArray>

#include "library/tq_main_window_link.h"

// The program's one top-level window. Frame: construction order, the window
// geometry kept in the settings ("geometry", "windowState") and the signal of
// its first show; the widget tree grows in initUi.
class MainWindow : public TQMainWindowBase
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

signals:
    // Emitted at every show; only the first is acted on.
    void windowLoaded();

public slots:
    void onWindowLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void restoreWindowSettings();
    void initUi();
    // Full-screen mode is the right column being hidden.
    bool isFullScreenMode() const;

    bool firstShow = true;
    QWidget *rightColumn = nullptr;
};

// The geometry to restore on the next start: a QWidget::saveGeometry blob
// with its maximised and full-screen flags and its screen width zeroed, so the
// window comes back as a normal window at its stored rectangle. An empty blob
// for anything that is not a readable geometry.
QByteArray normalizeGeometry(const QByteArray &geometry);

// The geometry from before full-screen mode or maximising; stored on close
// instead of the current one while the window is in either state.
extern QByteArray savedGeometry;

#endif // SHELL_MAIN_WINDOW_H
