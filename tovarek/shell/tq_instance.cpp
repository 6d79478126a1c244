#include "shell/tq_instance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>

#include "services/tq_message_box.h"

namespace {

// How long the closing copy gets to let go of the lock before this process
// ends (and an uninstaller goes on).
constexpr unsigned long kCloseWaitMs = 200;

// Offers every top-level window to visit until it answers false, then waits
// until the display server has taken what was asked of it.
void forEachTopLevelWindow(bool (*visit)(platform::TQX11Windows &, platform::TQX11Windows::WindowId))
{
    platform::TQX11Windows windows;
    const auto list = windows.topLevelWindows();
    for (const auto window : list) {
        if (!visit(windows, window))
            break;
    }
    windows.sync();
}

} // namespace

QString instanceTitle()
{
    return QStringLiteral("ZK_Ostrel");
}

bool isInstanceWindow(platform::TQX11Windows &windows, platform::TQX11Windows::WindowId window)
{
    if (windows.title(window) != instanceTitle())
        return false;
    const QString executable = platform::TQX11Windows::processExecutable(windows.processId(window));
    if (executable.isEmpty())
        return true;
    const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return executable.contains(ownName, Qt::CaseInsensitive);
}

bool activateInstanceWindow(platform::TQX11Windows &windows, platform::TQX11Windows::WindowId window)
{
    if (!windows.isVisible(window) || !isInstanceWindow(windows, window))
        return true;
    if (windows.isIconic(window))
        windows.restore(window);
    windows.activate(window);
    return true;
}

bool closeInstanceWindow(platform::TQX11Windows &windows, platform::TQX11Windows::WindowId window)
{
    if (!windows.isVisible(window))
        return true;
    if (windows.title(window) == instanceTitle())
        windows.requestClose(window);
    return true;
}

void showAlreadyRunning(bool uninstall)
{
    if (uninstall) {
        TQMessageBox box(QMessageBox::Information, QString(), QObject::tr("TQSTRING_CLOSE_UNINSTALL"), QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QObject::tr("TQSTRING_OK"));
        box.exec();
        forEachTopLevelWindow(closeInstanceWindow);
        QThread::msleep(kCloseWaitMs);
    } else {
        TQMessageBox box(QMessageBox::Critical, QString(), QObject::tr("TQSTRING_ALREADY_RUNNING"), QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        forEachTopLevelWindow(activateInstanceWindow);
    }
}
