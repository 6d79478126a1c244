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

// The settings' own folder, as the settings store names it.
QString settingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ZK_Ostrel");
}

// The program's own folder inside it, used when the runtime folder is not
// the user's alone.
QString ownSettingsFolder()
{
    return settingsFolder() + QStringLiteral("/private");
}

QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The private folder, opened and checked through its descriptor: -1 when
// there is none, with the reason in *problem.
int openCheckedFolder(QString *folder, QString *problem)
{
    *folder = privateFolder(problem);
    if (folder->isEmpty())
        return -1;
    const int descriptor = openFolder(*folder);
    if (descriptor == -1) {
        setProblem(problem, systemError(QStringLiteral("cannot open"), *folder, errno));
        return -1;
    }
    if (!isOwnPrivateFolder(descriptor, *folder, problem)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool isOwnFile(const struct stat &info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// What every running copy's lock is: no other account can have it open, and
// it is no other file's second name.
bool isOwnLockFile(const struct stat &info)
{
    return isOwnFile(info) && (info.st_mode & 07777) == kOwnerOnlyFile && info.st_nlink == 1;
}

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What is in the place of name, opened for reading without following a
// link, with its status in *info. O_NONBLOCK: a pipe there is opened to be
// refused by its kind, not waited on. -1 with *error set when nothing can be
// opened there (ENOENT: nothing is).
int openFound(int folder, const QByteArray &name, struct stat *info, int *error)
{
    const int file = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file == -1) {
        *error = errno;
        return -1;
    }
    if (::fstat(file, info) != 0) {
        *error = errno;
        ::close(file);
        return -1;
    }
    return file;
}

// A new file of the user's alone; EEXIST when something is in its place.
int makeFile(int folder, const QByteArray &name, int access, int *error)
{
    const int file =
        ::openat(folder, name.constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile);
    if (file == -1) {
        *error = errno;
        return -1;
    }
    // The umask may have taken bits of 0600 away; a lock file that is not
    // 0600 would be taken by the next start for a stale one.
    *error = makeOwnerOnly(file, S_IFREG, kOwnerOnlyFile);
    if (*error == 0)
        return file;
    ::close(file);
    return -1;
}

// The lock file as a running copy keeps it: found so, or made afresh in
// place of what is not so.
int openLockFile(int folder, const QByteArray &name, int *error)
{
    // A few rounds: a start of this user's racing this one may remove or
    // make the file between two steps.
    constexpr int kRounds = 4;
    *error = EAGAIN;
    for (int round = 0; round < kRounds; ++round) {
        // Read access is all flock needs, and a file of the user's that is
        // not writable is still had, to be made afresh.
        struct stat info;
        const int found = openFound(folder, name, &info, error);
        // A link in its place: not a file a lock is kept in.
        if (found == -1 && *error != ENOENT)
            return -1;
        if (found != -1) {
            if (isOwnLockFile(info))
                return found;
            ::close(found);
            if (!S_ISREG(info.st_mode)) {
                *error = EPERM;
                return -1;
            }
            // Removed only while the name still names what was looked at: a
            // sound lock made meanwhile by another start stays.
            struct stat named;
            if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && isSameFile(named, info)
                && ::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT) {
                *error = errno;
                return -1;
            }
        }
        const int made = makeFile(folder, name, O_RDONLY, error);
        if (made != -1 || *error != EEXIST)
            return made;
    }
    return -1;
}

} // namespace

QString privateFolder(QString *problem)
{
    const QString runtime = runtimeFolder();
    if (isOwnPrivateFolder(runtime))
        return runtime;
    const QString settings = settingsFolder();
    if (!QFileInfo::exists(settings)) {
        QDir().mkpath(QFileInfo(settings).absolutePath());
        if (::mkdir(QFile::encodeName(settings).constData(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
            setProblem(problem, systemError(QStringLiteral("cannot make"), settings, errno));
            return QString();
        }
    }
    const QString own = ownSettingsFolder();
    if (!makeOwnFolder(own, problem))
        return QString();
    return own;
}

int openPrivateFile(const QString &name, PrivateFileUse use, QString *problem)
{
    QString folder;
    const int folderDescriptor = openCheckedFolder(&folder, problem);
    if (folderDescriptor == -1)
        return -1;
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray encoded = QFile::encodeName(name);
    int error = 0;
    int file = -1;
    switch (use) {
    case PrivateFileUse::Lock:
        file = openLockFile(folderDescriptor, encoded, &error);
        break;
    case PrivateFileUse::Write:
        // unlinkat leaves a folder in place (EISDIR): nothing is made then.
        if (::unlinkat(folderDescriptor, encoded.constData(), 0) != 0 && errno != ENOENT)
            error = errno;
        else
            file = makeFile(folderDescriptor, encoded, O_WRONLY, &error);
        break;
    case PrivateFileUse::Read: {
        struct stat info;
        file = openFound(folderDescriptor, encoded, &info, &error);
        if (file != -1 && !isOwnFile(info)) {
            ::close(file);
            file = -1;
            error = EPERM;
        }
        break;
    }
    }
    ::close(folderDescriptor);
    if (file != -1)
        return file;
    if (error == EPERM)
        setProblem(problem, QStringLiteral("%1 is not a file of this user's").arg(path));
    else
        setProblem(problem, systemError(QStringLiteral("cannot open"), path, error));
    return -1;
}

bool openPrivateFile(QFile &file, const QString &name, PrivateFileUse use, QIODevice::OpenMode mode, QString *problem)
{
    const int descriptor = openPrivateFile(name, use, problem);
    if (descriptor == -1)
        return false;
    if (file.open(descriptor, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(descriptor);
    setProblem(problem, QStringLiteral("cannot open %1: %2").arg(name, file.errorString()));
    return false;
}

bool removePrivateFile(const QString &name, int descriptor)
{
    QString folder;
    const int folderDescriptor = openCheckedFolder(&folder, nullptr);
    if (folderDescriptor == -1)
        return false;
    const QByteArray encoded = QFile::encodeName(name);
    struct stat named;
    struct stat opened;
    bool gone;
    if (::fstatat(folderDescriptor, encoded.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        gone = errno == ENOENT;
    else if (S_ISDIR(named.st_mode))
        gone = false;
    else if (descriptor != -1 && (::fstat(descriptor, &opened) != 0 || !isSameFile(named, opened)))
        gone = false;
    else
        gone = ::unlinkat(folderDescriptor, encoded.constData(), 0) == 0 || errno == ENOENT;
    ::close(folderDescriptor);
    return gone;
}

bool namesPrivateFile(const QString &path, const QString &name)
{
    if (path.isEmpty())
        return false;
    const QFileInfo named(path);
    // The path as given, through the links of its folders, and through a
    // link at its end.
    const QString realFolder = QFileInfo(named.absolutePath()).canonicalFilePath();
    const QStringList forms = {QDir::cleanPath(named.absoluteFilePath()),
                               realFolder.isEmpty() ? QString() : realFolder + QLatin1Char('/') + named.fileName(),
                               named.canonicalFilePath()};
    for (const QString &place : {runtimeFolder(), ownSettingsFolder()}) {
        if (place.isEmpty())
            continue;
        for (const QString &folder : {QDir::cleanPath(place), QFileInfo(place).canonicalFilePath()}) {
            if (folder.isEmpty())
                continue;
            if (forms.contains(folder + QLatin1Char('/') + name))
                return true;
        }
    }
    return false;
}

} // namespace platform
