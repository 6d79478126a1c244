#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_private_folder.h"
#include "support/fixture_files.h"
#include "support/lock_place.h"
#include "support/scoped_env.h"

// The runtime folder comes from XDG_RUNTIME_DIR (or, without it, from
// runtime-USER in TMPDIR) and the settings folder from XDG_CONFIG_HOME, all
// aimed at folders of the test's own. Everything runs under umask 002, the
// one that leaves the settings folder open to the group.

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

QString userName()
{
    const struct passwd *user = ::getpwuid(::geteuid());
    return user ? QFile::decodeName(user->pw_name) : QString();
}

} // namespace

Q_DECLARE_METATYPE(platform::PrivateFileUse)

class tst_TQPrivateFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void privateFolder_data();
    void privateFolder();
    void openPrivateFile_data();
    void openPrivateFile();

private:
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<fixture::ScopedUmask> mask;
    // The rows aim these at their own folders, which cleanup removes; the
    // next row's temporary folder must not be made in a gone one.
    std::unique_ptr<fixture::SavedEnv> savedEnv;
};

void tst_TQPrivateFolder::init()
{
    savedEnv = std::make_unique<fixture::SavedEnv>(
        std::initializer_list<const char *> {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"});
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    mask = std::make_unique<fixture::ScopedUmask>(002);
}

void tst_TQPrivateFolder::cleanup()
{
    mask.reset();
    root.reset();
    savedEnv.reset();
}

void tst_TQPrivateFolder::privateFolder_data()
{
    QTest::addColumn<QString>("runtime"); // what XDG_RUNTIME_DIR names, or "unset"
    QTest::addColumn<QString>("settings"); // the settings folder as the start finds it
    QTest::addColumn<QString>("expected"); // runtime, elsewhere, own (settings/private) or none

    QTest::newRow("own runtime folder") << "own"
                                        << "missing"
                                        << "runtime";
    QTest::newRow("runtime folder missing: made for the user alone") << "missing"
                                                                     << "missing"
                                                                     << "runtime";
    // Qt gives up such a folder for runtime-USER in the temporary folder.
    QTest::newRow("runtime folder open to all") << "open"
                                                << "missing"
                                                << "elsewhere";
    // Links in the place of both: Qt takes the one of the temporary folder,
    // which might lead anywhere; the settings folder serves.
    QTest::newRow("links in the runtime folders' places") << "links"
                                                          << "missing"
                                                          << "own";
    // What umask 002 leaves: Qt refuses runtime-USER of mode 0775, and the
    // settings store made its folder 0775 too.
    QTest::newRow("runtime folder refused, settings folder open to the group") << "unset"
                                                                               << "group-writable"
                                                                               << "own";
    QTest::newRow("runtime folder refused, settings folder private") << "unset"
                                                                     << "private"
                                                                     << "own";
    QTest::newRow("own folder left open to others: put right") << "unset"
                                                               << "own folder open"
                                                               << "own";
    // What another account could plant in a settings folder it may write to.
    QTest::newRow("a link in the own folder's place") << "unset"
                                                      << "own folder link"
                                                      << "none";
    QTest::newRow("a file in the own folder's place") << "unset"
                                                      << "own folder file"
                                                      << "none";
    // No folder can be made at all (as on a read-only or full home).
    QTest::newRow("no settings folder can be made") << "unset"
                                                    << "config is a file"
                                                    << "none";
}

void tst_TQPrivateFolder::privateFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, settings);
    QFETCH(QString, expected);

    const QString runtimeFolder = root->filePath(QStringLiteral("runtime"));
    const QString temporary = root->filePath(QStringLiteral("tmp"));
    const QString target = root->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(temporary));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QFile::setPermissions(target, kOwnerOnly));
    if (runtime == QLatin1String("own") || runtime == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(runtimeFolder));
        QVERIFY(QFile::setPermissions(runtimeFolder,
                                      runtime == QLatin1String("own") ? kOwnerOnly : QFileDevice::Permissions(0x7777)));
    } else if (runtime == QLatin1String("links")) {
        QVERIFY(QFile::link(target, runtimeFolder));
        QVERIFY(QFile::link(target, temporary + QStringLiteral("/runtime-") + userName()));
    } else if (runtime == QLatin1String("unset")) {
        const QString refused = temporary + QStringLiteral("/runtime-") + userName();
        QVERIFY(QDir().mkpath(refused));
        QVERIFY(QFile::setPermissions(refused, QFileDevice::Permissions(0x7775)));
    }

    QString config = root->filePath(QStringLiteral("config"));
    const QString settingsFolder = config + QStringLiteral("/ZK_Ostrel");
    const QString own = settingsFolder + QStringLiteral("/private");
    if (settings == QLatin1String("config is a file")) {
        QVERIFY(fixture::writeFile(config, "not a folder"));
    } else if (settings != QLatin1String("missing")) {
        QVERIFY(QDir().mkpath(settingsFolder));
        QVERIFY(QFile::setPermissions(
            settingsFolder, settings == QLatin1String("private") ? kOwnerOnly : QFileDevice::Permissions(0x7775)));
        if (settings == QLatin1String("own folder open")) {
            QVERIFY(QDir().mkpath(own));
            QVERIFY(QFile::setPermissions(own, QFileDevice::Permissions(0x7777)));
        } else if (settings == QLatin1String("own folder link")) {
            QVERIFY(QFile::link(target, own));
        } else if (settings == QLatin1String("own folder file")) {
            QVERIFY(fixture::writeFile(own, "planted"));
        }
    }
    if (runtime == QLatin1String("unset"))
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("TMPDIR", QFile::encodeName(temporary));

    QString problem;
    const QString folder = platform::privateFolder(&problem);
    if (expected == QLatin1String("none")) {
        QCOMPARE(folder, QString());
        QVERIFY2(!problem.isEmpty() && !problem.contains(QLatin1Char('\n')), qPrintable(problem));
        // Nothing of another's is taken over or put right.
        QCOMPARE(fixture::modeOf(target), mode_t(0700));
        if (settings == QLatin1String("own folder file"))
            QCOMPARE(fixture::readFile(own), QByteArray("planted"));
        return;
    }
    if (expected == QLatin1String("runtime"))
        QCOMPARE(folder, runtimeFolder);
    else if (expected == QLatin1String("own"))
        QCOMPARE(folder, own);
    else
        QVERIFY2(!folder.isEmpty() && folder != runtimeFolder && !folder.startsWith(config), qPrintable(folder));
    QVERIFY2(!QFileInfo(folder).isSymLink(), qPrintable(folder));
    QCOMPARE(QFileInfo(folder).ownerId(), uint(::geteuid()));
    QCOMPARE(fixture::modeOf(folder) & 077, mode_t(0));
    if (expected == QLatin1String("own")) {
        QCOMPARE(fixture::modeOf(folder), mode_t(0700));
        // The settings folder is the settings store's; its mode stays.
        if (settings == QLatin1String("group-writable"))
            QCOMPARE(fixture::modeOf(settingsFolder), mode_t(0775));
    } else {
        QVERIFY2(!QFileInfo::exists(settingsFolder), "the settings folder is not made when the runtime folder serves");
    }
}

void tst_TQPrivateFolder::openPrivateFile_data()
{
    QTest::addColumn<platform::PrivateFileUse>("use");
    QTest::addColumn<QString>("before"); // what is in the file's place
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("fresh"); // a new file is made in its place

    using Use = platform::PrivateFileUse;
    QTest::newRow("lock: no file yet") << Use::Lock << "nothing" << true << true;
    QTest::newRow("lock: the user's alone, kept") << Use::Lock << "own file" << true << false;
    // Another account may hold a descriptor opened while it was readable.
    QTest::newRow("lock: an older file open to others, made afresh") << Use::Lock << "open file" << true << true;
    QTest::newRow("lock: a second name of the user's file, made afresh") << Use::Lock << "hard link" << true << true;
    QTest::newRow("lock: a link in its place") << Use::Lock << "link" << false << false;
    QTest::newRow("lock: a folder in its place") << Use::Lock << "folder" << false << false;
    QTest::newRow("write: no file yet") << Use::Write << "nothing" << true << true;
    QTest::newRow("write: an older file") << Use::Write << "own file" << true << true;
    QTest::newRow("write: a link in its place, never written through") << Use::Write << "link" << true << true;
    QTest::newRow("write: a folder in its place") << Use::Write << "folder" << false << false;
    QTest::newRow("read: the user's file") << Use::Read << "own file" << true << false;
    QTest::newRow("read: no file") << Use::Read << "nothing" << false << false;
    QTest::newRow("read: a link in its place") << Use::Read << "link" << false << false;
    QTest::newRow("read: a folder in its place") << Use::Read << "folder" << false << false;
}

void tst_TQPrivateFolder::openPrivateFile()
{
    QFETCH(platform::PrivateFileUse, use);
    QFETCH(QString, before);
    QFETCH(bool, opened);
    QFETCH(bool, fresh);

    // The settings folder serves, open to the group; the umask would let
    // the group read a file made with the default mode.
    fixture::OpenSettingsPlace place(root->path());
    QVERIFY(place.isValid());
    place.applyHere();
    QCOMPARE(platform::privateFolder(), place.ownFolder());

    const QString file = place.ownFolder() + QStringLiteral("/kept.txt");
    // A file of the user's, beside the private folder on the same disk.
    const QString target = place.settingsFolder() + QStringLiteral("/target.txt");
    QVERIFY(fixture::writeFile(target, "elsewhere"));
    QVERIFY(fixture::plantInPlace(before, file, target));
    struct stat found = {};
    const bool wasThere = ::lstat(QFile::encodeName(file).constData(), &found) == 0;
    // Held meanwhile, so that a file made in its place cannot be given the
    // same inode number.
    const int holding = ::open(QFile::encodeName(file).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);

    QString problem;
    const int descriptor = platform::openPrivateFile(QStringLiteral("kept.txt"), use, &problem);
    struct stat openedInfo = {};
    const bool isOpen = descriptor != -1 && ::fstat(descriptor, &openedInfo) == 0;
    if (descriptor != -1)
        ::close(descriptor);
    if (holding != -1)
        ::close(holding);
    QCOMPARE(descriptor != -1, opened);
    if (opened) {
        struct stat now;
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &now), 0);
        QVERIFY(isOpen && S_ISREG(now.st_mode) && now.st_ino == openedInfo.st_ino);
        QCOMPARE(!wasThere || now.st_ino != found.st_ino, fresh);
        if (use != platform::PrivateFileUse::Read) {
            QCOMPARE(now.st_mode & 07777, mode_t(0600));
            QCOMPARE(now.st_nlink, nlink_t(1));
        } else {
            QCOMPARE(fixture::readFile(file), QByteArray("older"));
        }
    } else {
        QVERIFY2(!problem.isEmpty(), "the reason is given");
        QVERIFY2(problem.contains(file), qPrintable(problem));
    }
    // What a link pointed at, or the file a second name stood for, is
    // neither written nor made private.
    QCOMPARE(fixture::readFile(target), QByteArray("elsewhere"));
    QCOMPARE(fixture::modeOf(target), mode_t(0664));
    struct stat kept;
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &kept), 0);
    QCOMPARE(kept.st_nlink, nlink_t(1));
}

QTEST_GUILESS_MAIN(tst_TQPrivateFolder)
#include "tst_tq_private_folder.moc"
