#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "library/tq_models.h"
#include "support/fixture_files.h"

class tst_TQModels : public QObject
{
    Q_OBJECT

private slots:
    void filtersFollowSuffixes();
    void filtersSelectRecordings();
};

void tst_TQModels::filtersFollowSuffixes()
{
    QCOMPARE(videoSuffixes, QStringList({"mp4", "avi"}));
    QCOMPARE(TQModels::videoNameFilters(), QStringList({"*.mp4", "*.avi"}));
}

void tst_TQModels::filtersSelectRecordings()
{
    // As a folder listing uses them: suffixes in any case, nothing else.
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    for (const char *file : {"a.AVI", "b.mp4", "c.Mp4", "d.mov", "e.avi.bak", "f.txt"})
        QVERIFY(fixture::writeFile(dir.filePath(file), "x"));
    QCOMPARE(QDir(dir.path()).entryList(TQModels::videoNameFilters()), QStringList({"a.AVI", "b.mp4", "c.Mp4"}));
}

QTEST_GUILESS_MAIN(tst_TQModels)

#include "tst_tq_models.moc"
