#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include "platform/tq_instance_lock.h"
#include "support/fixture_files.h"
#include "support/lock_place.h"
#include "support/scoped_env.h"

// The lock under test uses a key of its own per test, in a runtime folder of
// the test's own, so that neither a real running viewer nor another test
// program shares it.
//
// A second process is this test program started with "--hold KEY": it takes
// the lock, prints "locked", "refused" (held by another) or "unavailable",
// and keeps it until its standard input closes or says anything. It finds
// the lock through XDG_RUNTIME_DIR, as the program does: a holder given
// another runtime folder stands for another account.

using Result = platform::TQInstanceLock::Result;
Q_DECLARE_METATYPE(Result)

namespace {

const char *answerFor(Result result)
{
    switch (result) {
    case Result::Locked:
        return "locked";
    case Result::HeldByAnother:
        return "refused";
    case Result::Unavailable:
        break;
    }
    return "unavailable";
}

int holdLock(const QString &key)
{
    platform::TQInstanceLock lock(key);
    const Result result = lock.lock();
    std::fputs(answerFor(result), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    return result == Result::Locked ? 0 : 1;
}

} // namespace

class tst_TQInstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void freeKeyIsTakenOnce();
    void liveHolderRefusesEveryProbe();
    void endedHolderFreesTheKey_data();
    void endedHolderFreesTheKey();
    void racingStartsGiveOneHolder();
    void anotherAccountsLockIsApart();
    void resultTellsTheCause_data();
    void resultTellsTheCause();
    void lockFileFoundInPlace_data();
    void lockFileFoundInPlace();

private:
    // A holder started with `runtime` as its runtime folder (the test's own
    // when empty).
    QProcess *startHolder(const QString &runtime = QString());
    QProcess *startHolder(const QProcessEnvironment &environment);
    QByteArray answerOf(QProcess *holder);
    QString key;
    std::vector<std::unique_ptr<QProcess>> holders;
};

void tst_TQInstanceLock::init()
{
    static int counter = 0;
    key = QStringLiteral("tst_lock_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

void tst_TQInstanceLock::cleanup()
{
    for (auto &holder : holders) {
        holder->kill();
        holder->waitForFinished();
    }
    holders.clear();
}

QProcess *tst_TQInstanceLock::startHolder(const QString &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!runtime.isEmpty())
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return startHolder(environment);
}

QProcess *tst_TQInstanceLock::startHolder(const QProcessEnvironment &environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), key});
    holders.push_back(std::move(process));
    return holders.back().get();
}

QByteArray tst_TQInstanceLock::answerOf(QProcess *holder)
{
    while (!holder->canReadLine()) {
        if (!holder->waitForReadyRead(30000))
            return QByteArray("no answer");
    }
    return holder->readLine().trimmed();
}

void tst_TQInstanceLock::freeKeyIsTakenOnce()
{
    platform::TQInstanceLock first(key);
    QCOMPARE(first.lock(), Result::Locked);
    QVERIFY(first.isLocked());

    platform::TQInstanceLock second(key);
    QCOMPARE(second.lock(), Result::HeldByAnother);
    QVERIFY(!second.isLocked());

    first.unlock();
    platform::TQInstanceLock third(key);
    QCOMPARE(third.lock(), Result::Locked);

    // Everything lives in the user's own folder; the shared temporary folder
    // stays as it was.
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + key + ".lock"));
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_TQInstanceLock::liveHolderRefusesEveryProbe()
{
    QProcess *holder = startHolder();
    QCOMPARE(answerOf(holder), QByteArray("locked"));

    // Refused at once, however often: a probe never waits for the holder.
    for (int i = 0; i < 3; ++i) {
        platform::TQInstanceLock probe(key);
        QCOMPARE(probe.lock(), Result::HeldByAnother);
    }
    QCOMPARE(holder->state(), QProcess::Running);
}

void tst_TQInstanceLock::endedHolderFreesTheKey_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("exited") << false;
    QTest::newRow("killed") << true;
}

void tst_TQInstanceLock::endedHolderFreesTheKey()
{
    QFETCH(bool, killed);
    QProcess *holder = startHolder();
    QCOMPARE(answerOf(holder), QByteArray("locked"));
    if (killed) {
        holder->kill();
    } else {
        holder->write("exit\n");
        holder->closeWriteChannel();
    }
    QVERIFY(holder->waitForFinished());

    platform::TQInstanceLock next(key);
    QCOMPARE(next.lock(), Result::Locked);
}

void tst_TQInstanceLock::racingStartsGiveOneHolder()
{
    // A holder killed first leaves its lock file behind, as a crash would.
    QProcess *killed = startHolder();
    QCOMPARE(answerOf(killed), QByteArray("locked"));
    killed->kill();
    QVERIFY(killed->waitForFinished());

    constexpr int starts = 6;
    std::vector<QProcess *> racing;
    for (int i = 0; i < starts; ++i)
        racing.push_back(startHolder());
    int locked = 0;
    for (QProcess *holder : racing) {
        const QByteArray answer = answerOf(holder);
        QVERIFY2(answer == "locked" || answer == "refused", answer.constData());
        locked += answer == "locked";
    }
    QCOMPARE(locked, 1);
}

void tst_TQInstanceLock::anotherAccountsLockIsApart()
{
    // Another account's instance: the same key under its own runtime folder.
    QTemporaryDir otherRuntime;
    QVERIFY(otherRuntime.isValid());
    QVERIFY(fixture::makeOwnerOnlyFolder(otherRuntime.path()));
    QProcess *other = startHolder(otherRuntime.path());
    QCOMPARE(answerOf(other), QByteArray("locked"));

    platform::TQInstanceLock mine(key);
    QCOMPARE(mine.lock(), Result::Locked);
    QProcess *second = startHolder();
    QCOMPARE(answerOf(second), QByteArray("refused"));
}

void tst_TQInstanceLock::resultTellsTheCause_data()
{
    QTest::addColumn<QString>("place"); // where the lock is kept
    QTest::addColumn<bool>("held"); // another process of this user's holds it
    QTest::addColumn<Result>("expected");

    QTest::newRow("own runtime folder, free") << "runtime" << false << Result::Locked;
    QTest::newRow("own runtime folder, held by another process") << "runtime" << true << Result::HeldByAnother;
    // umask 002 and no XDG_RUNTIME_DIR: Qt refuses runtime-USER of mode
    // 0775, and the settings folder is open to the group.
    QTest::newRow("runtime folder refused, settings folder open to the group, free")
        << "open settings" << false << Result::Locked;
    QTest::newRow("runtime folder refused, settings folder open to the group, held by another process")
        << "open settings" << true << Result::HeldByAnother;
    // Nowhere to keep a lock (the settings home cannot hold a folder): no
    // copy is known to run, and none is claimed.
    QTest::newRow("no folder at all") << "none" << false << Result::Unavailable;
    QTest::newRow("no folder at all, another start alike") << "none" << true << Result::Unavailable;
}

void tst_TQInstanceLock::resultTellsTheCause()
{
    QFETCH(QString, place);
    QFETCH(bool, held);
    QFETCH(Result, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    fixture::ScopedUmask mask(002);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    fixture::OpenSettingsPlace open(root.path());
    QString lockFile = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + key + QStringLiteral(".lock");
    if (place == QLatin1String("open settings")) {
        QVERIFY(open.isValid());
        open.applyTo(environment);
        lockFile = open.ownFolder() + QLatin1Char('/') + key + QStringLiteral(".lock");
    } else if (place == QLatin1String("none")) {
        QVERIFY(open.isValid());
        open.applyTo(environment);
        const QString file = root.filePath(QStringLiteral("config-file"));
        QVERIFY(fixture::writeFile(file, "not a folder"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), file);
    }
    if (held) {
        QProcess *holder = startHolder(environment);
        QCOMPARE(answerOf(holder), QByteArray(expected == Result::Unavailable ? "unavailable" : "locked"));
    }

    // This process in the same place.
    platform::TQInstanceLock lock(key);
    Result result;
    {
        const std::initializer_list<const char *> names = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "TMPDIR"};
        const fixture::SavedEnv savedEnv(names);
        for (const char *name : names) {
            if (environment.contains(QLatin1String(name)))
                qputenv(name, QFile::encodeName(environment.value(QLatin1String(name))));
            else
                qunsetenv(name);
        }
        result = lock.lock();
    }

    QCOMPARE(result, expected);
    QCOMPARE(lock.isLocked(), expected == Result::Locked);
    if (expected == Result::Unavailable) {
        QVERIFY2(!lock.problem().isEmpty() && !lock.problem().contains(QLatin1Char('\n')), qPrintable(lock.problem()));
    } else {
        QCOMPARE(lock.problem(), QString());
        // Made by this user's first start, under the umask that opens files
        // to the group: the lock file is the user's alone.
        QCOMPARE(fixture::modeOf(lockFile), mode_t(0600));
    }
}

void tst_TQInstanceLock::lockFileFoundInPlace_data()
{
    QTest::addColumn<QString>("found"); // what is in the lock file's place
    QTest::addColumn<Result>("expected");

    // Left by an older start under a umask that let others read it: another
    // account may have opened it then and hold its flock ever since.
    QTest::newRow("open to others, held through a descriptor opened then") << "open to others" << Result::Locked;
    // A second name of a file of the user's: taking it for the lock would
    // change that file's mode.
    QTest::newRow("a hard link to the user's notes") << "hard link" << Result::Locked;
    // What a running copy keeps: it still keeps the next start out.
    QTest::newRow("the user's alone, held by a running copy") << "running copy's" << Result::HeldByAnother;
}

void tst_TQInstanceLock::lockFileFoundInPlace()
{
    QFETCH(QString, found);
    QFETCH(Result, expected);

    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QByteArray lockFile = QFile::encodeName(folder + QLatin1Char('/') + key + QStringLiteral(".lock"));
    const QByteArray notes = QFile::encodeName(folder + QStringLiteral("/notes.txt"));
    QFile held(QFile::decodeName(lockFile));
    if (found == QLatin1String("hard link")) {
        QVERIFY(fixture::writeFile(QFile::decodeName(notes), "the user's notes"));
        QCOMPARE(::chmod(notes.constData(), 0666), 0);
        QCOMPARE(::link(notes.constData(), lockFile.constData()), 0);
    } else {
        QVERIFY(fixture::writeFile(held.fileName(), QByteArray()));
        QCOMPARE(::chmod(lockFile.constData(), found == QLatin1String("open to others") ? 0644 : 0600), 0);
        // Another open of the file, with its own flock.
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    }
    struct stat before;
    QCOMPARE(::stat(lockFile.constData(), &before), 0);

    platform::TQInstanceLock lock(key);
    const Result result = lock.lock();
    struct stat after;
    QCOMPARE(::lstat(lockFile.constData(), &after), 0);
    QCOMPARE(result, expected);
    QCOMPARE(after.st_mode & 07777, mode_t(0600));
    QCOMPARE(after.st_nlink, nlink_t(1));
    // A lock file found so is made afresh; a running copy's stays.
    QCOMPARE(after.st_ino != before.st_ino, expected == Result::Locked);
    if (found == QLatin1String("hard link")) {
        struct stat kept;
        QCOMPARE(::stat(notes.constData(), &kept), 0);
        QCOMPARE(kept.st_ino, before.st_ino);
        QCOMPARE(kept.st_mode & 07777, mode_t(0666));
        QCOMPARE(kept.st_nlink, nlink_t(1));
        QCOMPARE(fixture::readFile(QFile::decodeName(notes)), QByteArray("the user's notes"));
        QFile::remove(QFile::decodeName(notes));
    }
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdLock(QString::fromLocal8Bit(argv[2]));
    }
    // A runtime folder and a temporary folder of the test's own, inherited by
    // the holders.
    QTemporaryDir runtime;
    QTemporaryDir temporary;
    if (!runtime.isValid() || !temporary.isValid() || !fixture::makeOwnerOnlyFolder(runtime.path()))
        return 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    QCoreApplication app(argc, argv);
    tst_TQInstanceLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tq_instance_lock.moc"
