#include "platform/tq_private_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/tq_file_ops.h"

namespace platform {

namespace {

constexpr mode_t kOwnerOnlyFolder = 0700;
constexpr mode_t kOwnerOnlyFile = 0600;

QString systemError(const QString &what, const QString &path, int error)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error)));
}

void setProblem(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
}

// A directory of this user's that nobody else may write to.
bool isOwnPrivateFolder(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder itself, not a link in its place, owned by this user, and no
// write permission for group or others.
bool isOwnPrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return isOwnPrivateFolder(info);
}

// What an opened folder must be: a directory of this user's that nobody else
// may write to.
bool isOwnPrivateFolder(int descriptor, const QString &folder, QString *problem)
{
    struct stat info;
    if (::fstat(descriptor, &info) != 0) {
        setProblem(problem, systemError(QStringLiteral("cannot examine"), folder, errno));
        return false;
    }
    if (!isOwnPrivateFolder(info)) {
        setProblem(problem, QStringLiteral("%1 is not a folder of this user's alone").arg(folder));
        return false;
    }
    return true;
}

// Opens a folder without following a link in its place.
int openFolder(const QString &folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The program's own folder inside the settings folder. mkdir gives 0700
// whatever the umask (it only takes bits away); a folder that was there
// already is looked at through what was opened, without following a link:
// one of this user's is put right to 0700, one of another account's (made
// first in a settings folder the group may write to) is refused.
bool makeOwnFolder(const QString &folder, QString *problem)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
        setProblem(problem, systemError(QStringLiteral("cannot make"), folder, errno));
        return false;
    }
    const int descriptor = openFolder(folder);
    if (descriptor == -1) {
        const int error = errno;
        setProblem(problem,
                   error == ELOOP || error == ENOTDIR
                       ? QStringLiteral("%1 is not a folder (a link or a file is in its place)").arg(folder)
                       : systemError(QStringLiteral("cannot open"), folder, error));
        return false;
    }
    // Opened as a directory, so EPERM can only mean another account's.
    const int error = makeOwnerOnly(descriptor, S_IFDIR, kOwnerOnlyFolder);
    ::close(descriptor);
    if (error == EPERM)
        setProblem(problem, QStringLiteral("%1 belongs to another account").arg(folder));
    else if (error != 0)
        setProblem(problem, systemError(QStringLiteral("cannot make private"), folder, error));
    return error == 0;
}

} // namespace

QString privateFolder(QString *problem)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isOwnPrivateFolder(runtime))
        return runtime;
    // The settings' own folder, as the settings store names it.
    const QString settings =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ZK_Ostrel");
    if (!QFileInfo::exists(settings)) {
        QDir().mkpath(QFileInfo(settings).absolutePath());
        if (::mkdir(QFile::encodeName(settings).constData(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
            setProblem(problem, systemError(QStringLiteral("cannot make"), settings, errno));
            return QString();
        }
    }
    const QString own = settings + QStringLiteral("/private");
    if (!makeOwnFolder(own, problem))
        return QString();
    return own;
}

int openPrivateFile(const QString &name, QString *problem)
{
    const QString folder = privateFolder(problem);
    if (folder.isEmpty())
        return -1;
    const int folderDescriptor = openFolder(folder);
    if (folderDescriptor == -1) {
        setProblem(problem, systemError(QStringLiteral("cannot open"), folder, errno));
        return -1;
    }
    if (!isOwnPrivateFolder(folderDescriptor, folder, problem)) {
        ::close(folderDescriptor);
        return -1;
    }
    const QString path = folder + QLatin1Char('/') + name;
    // O_NOFOLLOW: the file is this one, never what a link in its place
    // points at.
    const int file = ::openat(folderDescriptor, QFile::encodeName(name).constData(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile);
    const int openError = errno;
    ::close(folderDescriptor);
    if (file == -1) {
        setProblem(problem, systemError(QStringLiteral("cannot open"), path, openError));
        return -1;
    }
    const int error = makeOwnerOnly(file, S_IFREG, kOwnerOnlyFile);
    if (error == 0)
        return file;
    ::close(file);
    if (error == EPERM)
        setProblem(problem, QStringLiteral("%1 is not a file of this user's").arg(path));
    else
        setProblem(problem, systemError(QStringLiteral("cannot make private"), path, error));
    return -1;
}

} // namespace platform
