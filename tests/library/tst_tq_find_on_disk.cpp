#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "library/tq_find_on_disk.h"
#include "support/fixture_files.h"

class tst_TQFindOnDisk : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void followsChangesRightAfterALookup();
};

void tst_TQFindOnDisk::find_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("foundFromUpper"); // the query all in upper case
    QTest::newRow("as written") << "card/dcim/a.avi"
                                << "card/dcim/a.avi"
                                << "card/dcim/a.avi";
    QTest::newRow("all upper case") << "CARD/DCIM/A.AVI"
                                    << "card/dcim/a.avi"
                                    << "card/dcim/a.avi";
    QTest::newRow("folder only") << "Card/DCIM"
                                 << "card/dcim"
                                 << "card/dcim";
    QTest::newRow("unclean") << "CARD/./DCIM/../DCIM//A.avi"
                             << "card/dcim/a.avi"
                             << "card/dcim/a.avi";
    QTest::newRow("missing name") << "CARD/DCIM/B.AVI"
                                  << ""
                                  << "";
    QTest::newRow("missing folder") << "CARD/EVENT/A.AVI"
                                    << ""
                                    << "";
    QTest::newRow("below a file") << "CARD/DCIM/A.AVI/X"
                                  << ""
                                  << "";
    QTest::newRow("exact name wins") << "card/Event/clip.avi"
                                     << "card/Event/clip.avi"
                                     << "card/Event/Clip.avi";
    QTest::newRow("else the first by name") << "CARD/EVENT/CLIP.AVI"
                                            << "card/Event/Clip.avi"
                                            << "card/Event/Clip.avi";
    const QString strasse = QString::fromUtf8("card/straße.avi");
    QTest::newRow("upper case longer than the name") << "CARD/STRASSE.AVI" << strasse << strasse;
    const QString aerger = QString::fromUtf8("card/ärger.avi");
    QTest::newRow("accented") << QString::fromUtf8("CARD/ÄRGER.AVI") << aerger << aerger;
}

void tst_TQFindOnDisk::find()
{
    QFETCH(QString, query);
    QFETCH(QString, found);
    QFETCH(QString, foundFromUpper);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    for (const QString &file : {QStringLiteral("card/dcim/a.avi"), QStringLiteral("card/Event/Clip.avi"),
                                QStringLiteral("card/Event/clip.avi"), QString::fromUtf8("card/straße.avi"),
                                QString::fromUtf8("card/ärger.avi")}) {
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(file)).absolutePath()));
        QVERIFY(fixture::writeFile(dir.filePath(file), "x"));
    }
    // The temporary folder's own path has lower-case letters: upper case
    // all of it as the library's paths are.
    const auto expected = [&](const QString &relative) {
        return relative.isEmpty() ? QString() : QDir::cleanPath(dir.filePath(relative));
    };
    QCOMPARE(findOnDisk(dir.filePath(query)), expected(found));
    QCOMPARE(findOnDisk(dir.filePath(query).toUpper()), expected(foundFromUpper));
}

void tst_TQFindOnDisk::followsChangesRightAfterALookup()
{
    // Each step follows the one before within the same time-stamp step of
    // the folder; the answers must still follow the disk.
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(fixture::writeFile(dir.filePath("a.avi"), "x"));
    const QString query = dir.filePath("A.DAT");
    QCOMPARE(findOnDisk(query), QString());

    QVERIFY(fixture::writeFile(dir.filePath("a.dat"), "x"));
    QCOMPARE(findOnDisk(query), dir.filePath("a.dat"));

    QVERIFY(QFile::rename(dir.filePath("a.dat"), dir.filePath("A.Dat")));
    QCOMPARE(findOnDisk(query), dir.filePath("A.Dat"));

    QVERIFY(QFile::remove(dir.filePath("A.Dat")));
    QCOMPARE(findOnDisk(query), QString());

    QVERIFY(QDir(dir.path()).mkdir("Sub"));
    QCOMPARE(findOnDisk(dir.filePath("SUB")), dir.filePath("Sub"));
}

QTEST_GUILESS_MAIN(tst_TQFindOnDisk)

#include "tst_tq_find_on_disk.moc"
