#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_win_file.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"

class tst_TQWinFile : public QObject
{
    Q_OBJECT

private slots:
    void open_data();
    void open();
    void createHonoursUmask_data();
    void createHonoursUmask();
    void readWriteKeepsContent();
    void seek_data();
    void seek();
    void closedOrReadOnlyRefuses();
    void refusesLargeFiles_data();
    void refusesLargeFiles();
    void writeStopsAtThe32BitLimit();
    void failedWriteIsReported();
    void truncateKeepsPosition();
    void reopenClosesThePrevious();
};

enum Existing { Missing, RegularFile, Folder, Fifo };
Q_DECLARE_METATYPE(Existing)

void tst_TQWinFile::open_data()
{
    QTest::addColumn<Existing>("existing");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("createMissing");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("fileAfter");

    QTest::newRow("read-only, missing") << Missing << true << true << false << false;
    QTest::newRow("read-write, missing: created") << Missing << false << true << true << true;
    QTest::newRow("read-write, missing, no create") << Missing << false << false << false << false;
    QTest::newRow("read-only, existing") << RegularFile << true << true << true << true;
    QTest::newRow("read-write, existing") << RegularFile << false << true << true << true;
    QTest::newRow("read-only, folder") << Folder << true << true << false << false;
    QTest::newRow("read-write, folder") << Folder << false << true << false << false;
    QTest::newRow("read-only, fifo: no hang") << Fifo << true << true << false << false;
    QTest::newRow("read-write, fifo") << Fifo << false << true << false << false;
}

void tst_TQWinFile::open()
{
    QFETCH(Existing, existing);
    QFETCH(bool, readOnly);
    QFETCH(bool, createMissing);
    QFETCH(bool, opens);
    QFETCH(bool, fileAfter);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    if (existing == RegularFile)
        QVERIFY2(fixture::writeFile(path, "abc"), "fixture file");
    else if (existing == Folder)
        QVERIFY2(QDir(dir.path()).mkdir(QStringLiteral("f.bin")), "fixture folder");
    else if (existing == Fifo)
        QVERIFY2(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0, "fixture fifo");

    TQWinFile file;
    QCOMPARE(file.open(path, readOnly, createMissing), opens);
    QCOMPARE(file.isOpen(), opens);
    QVERIFY2(QFileInfo(path).isFile() == fileAfter, "a file exists afterwards exactly when expected");
    if (opens)
        QCOMPARE(file.size(), existing == RegularFile ? 3u : 0u);
}

void tst_TQWinFile::createHonoursUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("077") << 077 << 0600;
}

void tst_TQWinFile::createHonoursUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("new.bin"));

    const mode_t old = ::umask(mode_t(mask));
    TQWinFile file;
    const bool opened = file.open(path, false);
    ::umask(old);
    QVERIFY2(opened, "read-write creates a missing file");

    struct stat st;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), mode);
}

void tst_TQWinFile::readWriteKeepsContent()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    QVERIFY(fixture::writeFile(path, "0123456789"));

    TQWinFile file;
    QVERIFY2(file.open(path, false), "existing file opens read-write");
    QCOMPARE(file.size(), 10u); // opened without truncating
    QCOMPARE(file.seek(4, TQWinFile::Begin), 4u);
    QVERIFY(file.write("AB", 2));
    QCOMPARE(file.position(), 6u);
    // Writing past the end leaves a gap of zeros and grows the file.
    QCOMPARE(file.seek(12, TQWinFile::Begin), 12u);
    QVERIFY(file.write("Z", 1));
    QCOMPARE(file.size(), 13u);

    char buffer[32];
    QCOMPARE(file.seek(0, TQWinFile::Begin), 0u);
    QCOMPARE(file.read(buffer, sizeof buffer), 13u); // short at the end
    QCOMPARE(QByteArray(buffer, 13), QByteArray("0123AB6789\0\0Z", 13));
    QCOMPARE(file.read(buffer, sizeof buffer), 0u); // at the end
    file.close();
    QCOMPARE(fixture::readFile(path), QByteArray("0123AB6789\0\0Z", 13));
}

void tst_TQWinFile::seek_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("distance");
    QTest::addColumn<int>("method");
    QTest::addColumn<uint>("expected"); // also the position afterwards, or kInvalid (then stays at start)

    const uint invalid = TQWinFile::kInvalid;
    QTest::newRow("begin") << qint64(3) << qint64(7) << int(TQWinFile::Begin) << 7u;
    QTest::newRow("current forward") << qint64(3) << qint64(4) << int(TQWinFile::Current) << 7u;
    QTest::newRow("current back") << qint64(8) << qint64(-5) << int(TQWinFile::Current) << 3u;
    QTest::newRow("end") << qint64(0) << qint64(-2) << int(TQWinFile::End) << 8u;
    QTest::newRow("end, beyond") << qint64(0) << qint64(6) << int(TQWinFile::End) << 16u;
    QTest::newRow("other method counts from the start") << qint64(5) << qint64(2) << 7 << 2u;
    QTest::newRow("before the start") << qint64(3) << qint64(-4) << int(TQWinFile::Current) << invalid;
    QTest::newRow("to kMaxSize") << qint64(0) << qint64(TQWinFile::kMaxSize) << int(TQWinFile::Begin)
                                 << uint(TQWinFile::kMaxSize);
    QTest::newRow("past the 32-bit range") << qint64(0) << qint64(0xFFFFFFFFll) << int(TQWinFile::Begin) << invalid;
    QTest::newRow("far past, from the end")
        << qint64(0) << qint64(0x7FFFFFFFFFFFFFFFll) << int(TQWinFile::End) << invalid;
    QTest::newRow("far before") << qint64(3) << qint64(-0x7FFFFFFFFFFFFFFFll - 1) << int(TQWinFile::Current) << invalid;
}

void tst_TQWinFile::seek()
{
    QFETCH(qint64, start);
    QFETCH(qint64, distance);
    QFETCH(int, method);
    QFETCH(uint, expected);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("ten.bin"));
    QVERIFY(fixture::writeFile(path, "0123456789"));
    TQWinFile file;
    QVERIFY(file.open(path, true));
    QCOMPARE(file.seek(start, TQWinFile::Begin), uint32_t(start));

    QCOMPARE(file.seek(distance, method), uint32_t(expected));
    QCOMPARE(file.position(), expected == TQWinFile::kInvalid ? uint32_t(start) : uint32_t(expected));
    QCOMPARE(file.size(), 10u); // seeking alone never grows the file
}

void tst_TQWinFile::closedOrReadOnlyRefuses()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    QVERIFY(fixture::writeFile(path, "keep"));

    TQWinFile closed;
    char b[4];
    QCOMPARE(closed.read(b, 4), 0u);
    QVERIFY(!closed.write("x", 1));
    QCOMPARE(closed.size(), TQWinFile::kInvalid);
    QCOMPARE(closed.position(), TQWinFile::kInvalid);
    QCOMPARE(closed.seek(0, TQWinFile::Begin), TQWinFile::kInvalid);
    QVERIFY(!closed.truncate(0));
    closed.close(); // closing a closed wrapper is harmless

    TQWinFile readOnly;
    QVERIFY(readOnly.open(path, true));
    QVERIFY2(!readOnly.write("xx", 2), "a read-only handle must not report a write as done");
    QVERIFY(!readOnly.truncate(0));
    readOnly.close();
    QVERIFY(!readOnly.isOpen());
    QCOMPARE(fixture::readFile(path), QByteArray("keep"));
}

void tst_TQWinFile::refusesLargeFiles_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("opens");
    QTest::newRow("kMaxSize") << qint64(TQWinFile::kMaxSize) << true;
    QTest::newRow("0xFFFFFFFF: the failure marker") << qint64(0xFFFFFFFFll) << false;
    QTest::newRow("4 GiB") << (qint64(1) << 32) << false;
    QTest::newRow("4 GiB + 100") << (qint64(1) << 32) + 100 << false;
}

void tst_TQWinFile::refusesLargeFiles()
{
    QFETCH(qint64, length);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    if (!fixture::makeSparse(path, length))
        TQ_SKIP_OR_FAIL("the temporary folder cannot hold a sparse file of this length");

    for (bool readOnly : {true, false}) {
        TQWinFile file;
        QVERIFY2(file.open(path, readOnly) == opens,
                 "sizes that do not fit 32 bits (minus the failure marker) must not open");
        if (opens) {
            QCOMPARE(file.size(), uint32_t(length));
            QCOMPARE(file.seek(0, TQWinFile::End), uint32_t(length));
        }
    }
    QCOMPARE(QFileInfo(path).size(), length);
}

void tst_TQWinFile::writeStopsAtThe32BitLimit()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("edge.bin"));
    TQWinFile file;
    QVERIFY(file.open(path, false));

    QCOMPARE(file.seek(TQWinFile::kMaxSize - 1, TQWinFile::Begin), TQWinFile::kMaxSize - 1);
    QVERIFY2(!file.write("ab", 2), "a write ending past kMaxSize must fail, not wrap");
    QCOMPARE(file.size(), 0u); // and write nothing
    QVERIFY2(file.write("a", 1), "a write ending exactly at kMaxSize fits");
    QCOMPARE(file.size(), TQWinFile::kMaxSize);
    QCOMPARE(file.position(), TQWinFile::kMaxSize);
    QVERIFY(!file.write("b", 1));
    QCOMPARE(file.size(), TQWinFile::kMaxSize);
}

void tst_TQWinFile::failedWriteIsReported()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("full.bin"));
    QVERIFY(fixture::writeFile(path, QByteArray(100, 'a')));
    TQWinFile file;
    QVERIFY(file.open(path, false));
    QCOMPARE(file.seek(0, TQWinFile::End), 100u);

    bool written = true;
    {
        fixture::FileSizeLimit limit(110);
        if (!limit.isActive())
            TQ_SKIP_OR_FAIL("cannot lower the file size limit here");
        written = file.write(QByteArray(20, 'b').constData(), 20);
    }
    QVERIFY2(!written, "a write the file system took only partly must be reported as failed");
}

void tst_TQWinFile::truncateKeepsPosition()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString path = dir.filePath(QStringLiteral("t.bin"));
    QVERIFY(fixture::writeFile(path, "0123456789"));
    TQWinFile file;
    QVERIFY(file.open(path, false));
    QCOMPARE(file.seek(7, TQWinFile::Begin), 7u);
    QVERIFY(file.truncate(4));
    QCOMPARE(file.size(), 4u);
    QCOMPARE(file.position(), 7u);
    QVERIFY(file.truncate(6));
    file.close();
    QCOMPARE(fixture::readFile(path), QByteArray("0123\0\0", 6));
}

void tst_TQWinFile::reopenClosesThePrevious()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file under test");
    const QString a = dir.filePath(QStringLiteral("a.bin"));
    const QString b = dir.filePath(QStringLiteral("b.bin"));
    QVERIFY(fixture::writeFile(a, "aaaa"));
    QVERIFY(fixture::writeFile(b, "bb"));
    TQWinFile file;
    QVERIFY(file.open(a, true));
    QVERIFY(file.open(b, true));
    QCOMPARE(file.size(), 2u);
    QVERIFY2(!file.open(dir.filePath(QStringLiteral("none")), true), "missing file");
    QVERIFY2(!file.isOpen(), "a failed open leaves the wrapper closed");
}

QTEST_GUILESS_MAIN(tst_TQWinFile)
#include "tst_tq_win_file.moc"
