#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_open_check.h"
#include "support/file_holder.h"
#include "support/fixture_files.h"

using fixture::FileHolder;

class tst_TQOpenCheck : public QObject
{
    Q_OBJECT

private slots:
    void checkOpenForReading_data();
    void checkOpenForReading();
    void writerGoneOpensAgain();
    void writerBreakingTheLeaseLeavesUsRunning();
};

namespace {

enum Setup { Plain, Missing, HeldForWriting, HeldForReading, NoReadPermission };

// Whether this process reads a file without read permission anyway (root).
bool readsWithoutPermission(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

void tst_TQOpenCheck::checkOpenForReading_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("error");

    QTest::newRow("plain file") << int(Plain) << true << 0;
    QTest::newRow("missing file") << int(Missing) << false << ENOENT;
    QTest::newRow("another process writes it") << int(HeldForWriting) << false << EAGAIN;
    QTest::newRow("another process reads it") << int(HeldForReading) << true << 0;
    QTest::newRow("no read permission") << int(NoReadPermission) << false << EACCES;
}

void tst_TQOpenCheck::checkOpenForReading()
{
    QFETCH(int, setup);
    QFETCH(bool, opens);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording under test");
    const QString path = dir.filePath(QStringLiteral("20240101_120000.AVI"));
    const QByteArray bytes("RIFF recording bytes");
    if (setup != Missing)
        QVERIFY(fixture::writeFile(path, bytes));

    FileHolder holder;
    if (setup == HeldForWriting)
        QVERIFY2(holder.hold(path, FileHolder::Writing), qPrintable(holder.errorString()));
    if (setup == HeldForReading)
        QVERIFY2(holder.hold(path, FileHolder::Reading), qPrintable(holder.errorString()));
    if (setup == NoReadPermission) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Root reads every file: then the open itself succeeds, and so must
        // the check.
        if (readsWithoutPermission(path)) {
            opens = true;
            error = 0;
        }
    }

    int code = -1;
    const bool result = platform::checkOpenForReading(path, &code);
    QCOMPARE(result, opens);
    if (!opens)
        QCOMPARE(code, error);
    else
        QCOMPARE(code, -1); // untouched on success

    holder.release();
    if (setup != Missing) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fixture::readFile(path), bytes);
    }
}

void tst_TQOpenCheck::writerGoneOpensAgain()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording under test");
    const QString path = dir.filePath(QStringLiteral("20240101_120000.MP4"));
    QVERIFY(fixture::writeFile(path, "ftyp"));

    FileHolder holder;
    QVERIFY2(holder.hold(path, FileHolder::Writing), qPrintable(holder.errorString()));
    int code = 0;
    QVERIFY(!platform::checkOpenForReading(path, &code));
    QCOMPARE(code, EAGAIN);

    // The lease taken by the check must not outlive it: the writer's end
    // is enough for the next check to pass, and twice in a row.
    holder.release();
    QVERIFY2(platform::checkOpenForReading(path, &code), "the file was let go by its writer");
    QVERIFY(platform::checkOpenForReading(path, nullptr));
    // A writer of our own after the check is not refused by a leftover lease.
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::Append));
}

void tst_TQOpenCheck::writerBreakingTheLeaseLeavesUsRunning()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the recording under test");
    const QString path = dir.filePath(QStringLiteral("20240101_120000.AVI"));
    QVERIFY(fixture::writeFile(path, "RIFF"));

    // What the program does at start; the check's lease is held for too short
    // a moment to be broken on purpose, so the test holds one the same way
    // and keeps it until a writer has broken it.
    platform::ignoreLeaseBreakSignal();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd != -1);
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        ::close(fd);
        QFAIL("a read lease on a file of our own in the temporary folder");
    }

    // The writer's open waits for the lease to go; the kernel sends SIGIO to
    // this process as the break begins, and the lease then reads as going.
    QProcess writer;
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$1\" && echo opened"), QStringLiteral("sh"), path});
    QVERIFY(writer.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(::fcntl(fd, F_GETLEASE), F_UNLCK, 20000);

    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    QVERIFY2(writer.waitForFinished(20000), "the writer gets the file once the lease is gone");
    QCOMPARE(writer.readAllStandardOutput().trimmed(), QByteArray("opened"));
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(fixture::readFile(path), QByteArray("RIFF"));
}

QTEST_GUILESS_MAIN(tst_TQOpenCheck)
#include "tst_tq_open_check.moc"
