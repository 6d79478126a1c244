#include "core/tq_capture_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tq_capture_folder {

namespace {

const char kPrefix[] = "tovarek-capture-";

// Only a folder of ours is ever removed: one directly in the temporary
// folder whose name make() gave.
bool isCaptureFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.fileName().startsWith(QLatin1String(kPrefix)) && QDir(info.absolutePath()) == QDir(QDir::tempPath());
}

} // namespace

QString make()
{
    QTemporaryDir folder(QDir::temp().absoluteFilePath(QLatin1String(kPrefix) + QStringLiteral("XXXXXX")));
    if (!folder.isValid()) {
        qWarning("capture: no folder for the frame: %s", qUtf8Printable(folder.errorString()));
        return QString();
    }
    // It outlives this call: the panel removes it with the last capture.
    folder.setAutoRemove(false);
    return folder.path();
}

bool removeCapture(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    // rmdir takes only an empty folder: a frame kept after a failed save,
    // or the image dialog's file beside it, keeps the folder.
    if (isCaptureFolder(folder))
        QDir().rmdir(folder);
    return true;
}

} // namespace tq_capture_folder
