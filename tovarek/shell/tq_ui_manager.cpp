#include "shell/tq_ui_manager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include "library/tq_video_file_list.h"
#include "platform/tq_private_folder.h"
#include "shell/application.h"

namespace {

// Time for this process to let go of the card's files and the display before
// the new one starts.
constexpr unsigned long kRestartWaitMs = 2000;

} // namespace

void TQUIManager::restartApplication()
{
    // In the user's own folder: in the shared temporary folder another
    // account could make the file first and feed the new process its list.
    const QString path = TQVideoFileList::restartListPath();
    QStringList arguments;
    if (!path.isEmpty()) {
        // A list left by an earlier restart must not reach the new process
        // when this list is empty. Removed inside the checked folder, as it
        // is written and read there.
        platform::removePrivateFile(QFileInfo(path).fileName());
        if (TQVideoFileList::instance()->saveListFile(path))
            arguments << path;
    }

    QCoreApplication::quit();
    QThread::msleep(kRestartWaitMs);
    // The new process would take this one for a running copy and end itself:
    // the lock goes before it starts (this process only tears down from here).
    if (auto *application = qobject_cast<Application *>(QCoreApplication::instance()))
        application->unlock();
    QProcess::startDetached(QCoreApplication::arguments().value(0), arguments);
}
