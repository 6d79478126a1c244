#include <sys/resource.h>

#include <csignal>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "support/fixture_files.h"
#include "support/required_tool.h"

// What the support promises the other tests, where a broken promise would
// show up far from its cause.
class tst_FixtureFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileSizeLimitRestores_data();
    void fileSizeLimitRestores();
};

namespace {

using Handler = void (*)(int);

void ownHandler(int) { }

const Handler kHandlers[] = {SIG_DFL, SIG_IGN, ownHandler};

} // namespace

void tst_FixtureFiles::fileSizeLimitRestores_data()
{
    QTest::addColumn<int>("before");
    QTest::newRow("default action") << 0;
    QTest::newRow("ignored") << 1;
    QTest::newRow("a handler of the test's own") << 2;
}

// A limit that left SIGXFSZ ignored or the soft limit lowered would change
// how every later test in the process meets a full disk.
void tst_FixtureFiles::fileSizeLimitRestores()
{
    QFETCH(int, before);
    const Handler outer = std::signal(SIGXFSZ, kHandlers[before]);
    QVERIFY2(outer != SIG_ERR, "cannot set the SIGXFSZ handler");
    rlimit limitBefore {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &limitBefore) == 0);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the file written under the limit");
    qint64 written = 0;
    {
        fixture::FileSizeLimit limit(100);
        if (!limit.isActive()) {
            std::signal(SIGXFSZ, outer);
            TQ_SKIP_OR_FAIL("cannot lower the file size limit here");
        }
        QFile file(dir.filePath(QStringLiteral("full.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        written = file.write(QByteArray(200, 'x'));
    }
    const Handler after = std::signal(SIGXFSZ, outer);
    rlimit limitAfter {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &limitAfter) == 0);

    QVERIFY2(written < 200, qPrintable(QStringLiteral("a write past the limit took %1 bytes").arg(written)));
    QVERIFY2(after == kHandlers[before], "SIGXFSZ's handler is not the one from before the limit");
    QVERIFY2(limitAfter.rlim_cur == limitBefore.rlim_cur, "the soft file size limit was not put back");
}

QTEST_GUILESS_MAIN(tst_FixtureFiles)
#include "tst_fixture_files.moc"
