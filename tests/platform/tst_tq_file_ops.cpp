#include <cerrno>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_file_ops.h"
#include "support/fixture_files.h"

class tst_TQFileOps : public QObject
{
    Q_OBJECT

private slots:
    void moveFileNoReplace_data();
    void moveFileNoReplace();
};

void tst_TQFileOps::moveFileNoReplace_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<bool>("destinationExists");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<int>("error");

    QTest::newRow("free destination") << "a_EXIT.AVI"
                                      << "a_RCVR.AVI" << true << false << true << 0;
    QTest::newRow("existing destination is never replaced") << "a_EXIT.AVI"
                                                            << "a_RCVR.AVI" << true << true << false << EEXIST;
    QTest::newRow("missing source") << "a_EXIT.AVI"
                                    << "a_RCVR.AVI" << false << false << false << ENOENT;
    QTest::newRow("onto itself") << "a_EXIT.AVI"
                                 << "a_EXIT.AVI" << true << true << false << EEXIST;
    // On Linux a backslash is part of the name, not a folder separator.
    QTest::newRow("backslash in the name") << "DCIM\\a_EXIT.AVI"
                                           << "DCIM\\a_RCVR.AVI" << true << false << true << 0;
}

void tst_TQFileOps::moveFileNoReplace()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, sourceExists);
    QFETCH(bool, destinationExists);
    QFETCH(bool, moves);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder needed for the files under test");
    const QString src = dir.filePath(from);
    const QString dst = dir.filePath(to);
    if (sourceExists)
        QVERIFY(fixture::writeFile(src, "source"));
    if (destinationExists && dst != src)
        QVERIFY(fixture::writeFile(dst, "destination"));
    const QByteArray destinationBefore = fixture::readFile(dst);

    int code = 0;
    QCOMPARE(platform::moveFileNoReplace(src, dst, &code), moves);
    if (moves) {
        QVERIFY2(!QFileInfo::exists(src), "the old name is gone after a move");
        QCOMPARE(fixture::readFile(dst), QByteArray("source"));
    } else {
        QCOMPARE(code, error);
        QCOMPARE(fixture::readFile(dst), destinationBefore);
        QCOMPARE(QFileInfo::exists(src), sourceExists);
    }
}

QTEST_GUILESS_MAIN(tst_TQFileOps)
#include "tst_tq_file_ops.moc"
