#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "library/tq_video_file.h"
#include "support/fixture_files.h"

class tst_tq_video_file : public QObject
{
    Q_OBJECT

private slots:
    void isVideoFile_data();
    void isVideoFile();
};

void tst_tq_video_file::isVideoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("video");
    QTest::newRow("empty folder") << "folder" << true;
    QTest::newRow("folder with a dot") << "folder.mov" << true;
    QTest::newRow("clip.MP4") << "clip.MP4" << true;
    QTest::newRow("clip.avi") << "clip.avi" << true;
    QTest::newRow("missing .AVI file") << "missing.AVI" << true;
    QTest::newRow("clip.mov") << "clip.mov" << false;
    QTest::newRow("last dot counts") << "clip.avi.txt" << false;
    QTest::newRow("earlier dots ignored") << "a.b.mp4" << true;
    QTest::newRow("no dot") << "clipavi" << false;
    QTest::newRow("dot only") << "clip." << false;
}

void tst_tq_video_file::isVideoFile()
{
    QFETCH(QString, name);
    QFETCH(bool, video);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.mov")));
    for (const char *file : {"clip.MP4", "clip.avi", "clip.mov", "clip.avi.txt", "clipavi"})
        QVERIFY(fixture::writeFile(dir.filePath(file), "x"));
    QCOMPARE(tq_video_file::isVideoFile(QUrl::fromLocalFile(dir.filePath(name))), video);
}

QTEST_GUILESS_MAIN(tst_tq_video_file)

#include "tst_tq_video_file.moc"
