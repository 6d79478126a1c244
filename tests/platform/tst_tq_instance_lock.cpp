#include <sys/ipc.h>
#include <sys/shm.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "platform/tq_instance_lock.h"
#include "support/lock_leftovers.h"

// The lock under test uses a key of its own per run, so that neither a real
// running viewer nor another test program shares its segment.
//
// A second process is this test program started with "--hold KEY": it takes
// the lock, prints "locked" or "refused", and keeps it until its standard
// input closes or says anything.

namespace {

int holdLock(const QString &key)
{
    QSharedMemory memory(key);
    const bool locked = platform::lockInstance(&memory);
    std::fputs(locked ? "locked\n" : "refused\n", stdout);
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    return locked ? 0 : 1;
}

// Attachments of the System V segment behind `key`, or -1 when it does not
// exist. Asked of the kernel directly: attaching through Qt would change what
// is being looked at.
int attachmentCount(const QString &key)
{
    QSharedMemory memory(key);
    const QByteArray path = QFile::encodeName(memory.nativeKey());
    const key_t ipcKey = ::ftok(path.constData(), 'Q');
    if (ipcKey == -1)
        return -1;
    const int id = ::shmget(ipcKey, 0, 0400);
    if (id == -1)
        return -1;
    struct shmid_ds info;
    if (::shmctl(id, IPC_STAT, &info) != 0)
        return -1;
    return int(info.shm_nattch);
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
    void exitedHolderFreesTheKey();
    void killedHolderLeavesNoLock();
    void racingStartsOverALeftoverGiveOneHolder();

private:
    std::unique_ptr<QProcess> startHolder();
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
    fixture::removeLockLeftovers(QDir::tempPath());
}

std::unique_ptr<QProcess> tst_TQInstanceLock::startHolder()
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), key});
    return process;
}

void tst_TQInstanceLock::freeKeyIsTakenOnce()
{
    QSharedMemory first(key);
    QVERIFY2(platform::lockInstance(&first), "a free key gives the lock");
    QCOMPARE(first.size(), 1);

    QSharedMemory second(key);
    QVERIFY2(!platform::lockInstance(&second), "the holder's segment refuses a second taker");
    QVERIFY2(!second.isAttached(), "a refused probe keeps no attachment");

    first.detach();
    QCOMPARE(attachmentCount(key), -1);
    QSharedMemory third(key);
    QVERIFY2(platform::lockInstance(&third), "detaching the holder frees the key");
}

void tst_TQInstanceLock::liveHolderRefusesEveryProbe()
{
    holders.push_back(startHolder());
    QProcess *holder = holders.back().get();
    QVERIFY2(holder->waitForReadyRead(), "the holder reports");
    QCOMPARE(holder->readLine().trimmed(), QByteArray("locked"));

    // The stale-segment sweep must not take a live holder's segment away:
    // every probe is refused, however often.
    for (int i = 0; i < 3; ++i) {
        QSharedMemory probe(key);
        QVERIFY2(!platform::lockInstance(&probe), "a live holder keeps the lock");
    }
    QCOMPARE(attachmentCount(key), 1);
}

void tst_TQInstanceLock::exitedHolderFreesTheKey()
{
    holders.push_back(startHolder());
    QProcess *holder = holders.back().get();
    QVERIFY(holder->waitForReadyRead());
    QCOMPARE(holder->readLine().trimmed(), QByteArray("locked"));
    holder->write("exit\n");
    holder->closeWriteChannel();
    QVERIFY(holder->waitForFinished());
    QCOMPARE(holder->exitCode(), 0);

    QCOMPARE(attachmentCount(key), -1);
    QSharedMemory next(key);
    QVERIFY2(platform::lockInstance(&next),
             qPrintable(QStringLiteral("the key is free after the holder ended: ") + next.errorString()));
}

void tst_TQInstanceLock::killedHolderLeavesNoLock()
{
    holders.push_back(startHolder());
    QProcess *holder = holders.back().get();
    QVERIFY(holder->waitForReadyRead());
    QCOMPARE(holder->readLine().trimmed(), QByteArray("locked"));
    holder->kill();
    QVERIFY(holder->waitForFinished());

    QCOMPARE(attachmentCount(key), 0);
    QSharedMemory next(key);
    QVERIFY2(platform::lockInstance(&next), "a segment left by a killed holder does not refuse the next start");
    QCOMPARE(attachmentCount(key), 1);
}

void tst_TQInstanceLock::racingStartsOverALeftoverGiveOneHolder()
{
    {
        holders.push_back(startHolder());
        QProcess *holder = holders.back().get();
        QVERIFY(holder->waitForReadyRead());
        QCOMPARE(holder->readLine().trimmed(), QByteArray("locked"));
        holder->kill();
        QVERIFY(holder->waitForFinished());
        holders.clear();
        QCOMPARE(attachmentCount(key), 0);
    }

    constexpr int starts = 6;
    for (int i = 0; i < starts; ++i)
        holders.push_back(startHolder());
    int locked = 0;
    for (auto &holder : holders) {
        QVERIFY(holder->waitForReadyRead());
        const QByteArray answer = holder->readLine().trimmed();
        QVERIFY2(answer == "locked" || answer == "refused", answer.constData());
        locked += answer == "locked";
    }
    QCOMPARE(locked, 1);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdLock(QString::fromLocal8Bit(argv[2]));
    // A temporary folder of the test's own for the key files, inherited by
    // the holders, so that the cleanup sweeps only what this run made.
    QTemporaryDir keyFolder;
    if (!keyFolder.isValid())
        return 1;
    qputenv("TMPDIR", QFile::encodeName(keyFolder.path()));
    QCoreApplication app(argc, argv);
    tst_TQInstanceLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tq_instance_lock.moc"
