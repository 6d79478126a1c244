#ifndef SUPPORT_LOCK_PLACE_H
#define SUPPORT_LOCK_PLACE_H

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// Where a start keeps what it has for itself (the single-instance lock, the
// restart's list), set up by a test for the programs it starts or for
// itself. Header-only: nothing else of the support library needs it.

namespace fixture {

// The file mode bits of path itself (a link is not followed); 0 when it is
// not there.
inline mode_t modeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Puts at path what a private file may find in its place: "nothing", an
// older file open to everyone ("open file"), one of the user's alone, mode
// 0600 ("own file"), a link to linkTarget ("link"), a second name of
// linkTarget ("hard link"), or a folder ("folder"). False when it cannot be
// made.
inline bool plantInPlace(const QString &what, const QString &path, const QString &linkTarget)
{
    if (what == QLatin1String("open file") || what == QLatin1String("own file")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("older") == 5
            && file.setPermissions(what == QLatin1String("own file") ? QFileDevice::Permissions(0x6600)
                                                                     : QFileDevice::Permissions(0x6666));
    }
    if (what == QLatin1String("link"))
        return QFile::link(linkTarget, path);
    if (what == QLatin1String("hard link"))
        return ::link(QFile::encodeName(linkTarget).constData(), QFile::encodeName(path).constData()) == 0;
    if (what == QLatin1String("folder"))
        return QDir().mkpath(path);
    return what == QLatin1String("nothing");
}

// Sets the umask for one scope; children started meanwhile inherit it.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask)
        : old(::umask(mask))
    { }
    ~ScopedUmask() { ::umask(old); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t old;
};

// A start whose runtime folder is refused and whose settings folder is open
// to the group, as an account with umask 002 and no XDG_RUNTIME_DIR has it:
// the temporary folder holds runtime-USER of mode 0775 (Qt warns of its
// permissions and gives no runtime folder), and the settings folder
// ZK_Ostrel has mode 0775 (what QSettings leaves under that umask). Made
// under root.
class OpenSettingsPlace
{
public:
    explicit OpenSettingsPlace(const QString &root)
        : config(root + QStringLiteral("/config"))
        , temporary(root + QStringLiteral("/tmp"))
    {
        const struct passwd *user = ::getpwuid(::geteuid());
        const QString runtime = temporary + QStringLiteral("/runtime-")
            + (user ? QFile::decodeName(user->pw_name) : QString::number(::geteuid()));
        const auto groupOpen = QFileDevice::Permissions(0x7775);
        valid = user && QDir().mkpath(runtime) && QDir().mkpath(settingsFolder())
            && QFile::setPermissions(runtime, groupOpen) && QFile::setPermissions(settingsFolder(), groupOpen);
    }
    bool isValid() const { return valid; }
    QString settingsFolder() const { return config + QStringLiteral("/ZK_Ostrel"); }
    // The folder of the program's own that the start keeps its files in.
    QString ownFolder() const { return settingsFolder() + QStringLiteral("/private"); }
    void applyTo(QProcessEnvironment &environment) const
    {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("TMPDIR"), temporary);
    }
    // The same for this process (a SavedEnv puts the variables back).
    void applyHere() const
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("TMPDIR", QFile::encodeName(temporary));
    }

    const QString config;
    const QString temporary;

private:
    bool valid = false;
};

} // namespace fixture

#endif // SUPPORT_LOCK_PLACE_H
