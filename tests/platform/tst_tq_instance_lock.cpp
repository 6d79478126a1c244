#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include "platform/tq_instance_lock.h"
#include "support/fixture_files.h"

// The lock under test uses a key of its own per test, in a runtime folder of
// the test's own, so that neither a real running viewer nor another test
// program shares it.
//
// A second process is this test program started with "--hold KEY": it takes
// the lock, prints "locked" or "refused", and keeps it until its standard
// input closes or says anything. It finds the lock through XDG_RUNTIME_DIR,
// as the program does: a holder given another runtime folder stands for
// another account.

namespace {

int holdLock(const QString &key)
{
    platform::TQInstanceLock lock(key);
    const bool locked = lock.lock();
    std::fputs(locked ? "locked\n" : "refused\n", stdout);
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    return locked ? 0 : 1;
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

private:
    // A holder started with `runtime` as its runtime folder (the test's own
    // when empty).
    QProcess *startHolder(const QString &runtime = QString());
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
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!runtime.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process->setProcessEnvironment(environment);
    }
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
    QVERIFY2(first.lock(), "a free key gives the lock");
    QVERIFY(first.isLocked());

    platform::TQInstanceLock second(key);
    QVERIFY2(!second.lock(), "the holder refuses a second taker");
    QVERIFY(!second.isLocked());

    first.unlock();
    platform::TQInstanceLock third(key);
    QVERIFY2(third.lock(), "letting go frees the key");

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
        QVERIFY2(!probe.lock(), "a live holder keeps the lock");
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
    QVERIFY2(next.lock(), "the key is free once its holder has ended");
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
    QVERIFY2(mine.lock(), "another account's running instance does not refuse this user's start");
    QProcess *second = startHolder();
    QCOMPARE(answerOf(second), QByteArray("refused"));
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
