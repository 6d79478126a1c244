#include "platform/tq_private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// The folder itself, not a link in its place, owned by this user, and no
// write permission for group or others.
bool isOwnPrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

QString privateFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isOwnPrivateFolder(runtime))
        return runtime;
    // The settings' own folder, as the settings store names it.
    const QString settings =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ZK_Ostrel");
    if (!QFileInfo::exists(settings)) {
        QDir().mkpath(QFileInfo(settings).absolutePath());
        ::mkdir(QFile::encodeName(settings).constData(), 0700);
    }
    if (isOwnPrivateFolder(settings))
        return settings;
    return QString();
}

} // namespace platform
