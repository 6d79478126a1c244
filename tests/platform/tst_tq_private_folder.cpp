#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_private_folder.h"

// The runtime folder comes from XDG_RUNTIME_DIR and the settings folder from
// XDG_CONFIG_HOME, both aimed at folders of the test's own.

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

mode_t modeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

} // namespace

class tst_TQPrivateFolder : public QObject
{
    Q_OBJECT

private slots:
    void privateFolder_data();
    void privateFolder();
};

void tst_TQPrivateFolder::privateFolder_data()
{
    QTest::addColumn<QString>("runtime"); // what XDG_RUNTIME_DIR names
    QTest::addColumn<QString>("expected");

    QTest::newRow("own runtime folder") << "own"
                                        << "runtime";
    QTest::newRow("runtime folder missing: made for the user alone") << "missing"
                                                                     << "runtime";
    // Qt gives up such a folder for runtime-USER in the temporary folder.
    QTest::newRow("runtime folder open to all") << "open"
                                                << "elsewhere";
    // Links in the place of both: Qt takes the one of the temporary folder,
    // which might lead anywhere; the settings folder serves.
    QTest::newRow("links in the runtime folders' places") << "links"
                                                          << "settings";
}

void tst_TQPrivateFolder::privateFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString runtimeFolder = root.filePath(QStringLiteral("runtime"));
    const QString temporary = root.filePath(QStringLiteral("tmp"));
    const QString target = root.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(temporary));
    if (runtime == QLatin1String("own") || runtime == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(runtimeFolder));
        QVERIFY(QFile::setPermissions(runtimeFolder,
                                      runtime == QLatin1String("own") ? kOwnerOnly : QFileDevice::Permissions(0x7777)));
    } else if (runtime == QLatin1String("links")) {
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::setPermissions(target, kOwnerOnly));
        QVERIFY(QFile::link(target, runtimeFolder));
        const struct passwd *user = ::getpwuid(::geteuid());
        QVERIFY(user);
        QVERIFY(QFile::link(target, temporary + QStringLiteral("/runtime-") + QFile::decodeName(user->pw_name)));
    }
    const QString config = root.filePath(QStringLiteral("config"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("TMPDIR", QFile::encodeName(temporary));

    const QString folder = platform::privateFolder();
    const QString settings = config + QStringLiteral("/ZK_Ostrel");
    if (expected == QLatin1String("runtime"))
        QCOMPARE(folder, runtimeFolder);
    else if (expected == QLatin1String("settings"))
        QCOMPARE(folder, settings);
    else
        QVERIFY2(!folder.isEmpty() && folder != runtimeFolder, qPrintable(folder));
    QVERIFY2(!QFileInfo(folder).isSymLink(), qPrintable(folder));
    QCOMPARE(QFileInfo(folder).ownerId(), uint(::geteuid()));
    QCOMPARE(modeOf(folder) & 077, mode_t(0));
    if (expected != QLatin1String("settings"))
        QVERIFY2(!QFileInfo::exists(settings), "the settings folder is not made when the runtime folder serves");
}

QTEST_GUILESS_MAIN(tst_TQPrivateFolder)
#include "tst_tq_private_folder.moc"
