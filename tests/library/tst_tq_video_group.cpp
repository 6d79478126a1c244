#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "library/tq_file_list_error.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "support/camera_recording.h"
#include "support/card_tree.h"
#include "support/fixture_files.h"
#include "support/iso_writer.h"

namespace {

using fixture::makeTree;
using fixture::Tree;

// 60 s of the supported camera, or of another one.
QByteArray aviFile(bool supported = true)
{
    return fixture::cameraRecording(supported ? fixture::kCameraModelLine : "OTHERCAM 1CH\r\n", 1800).build();
}

QByteArray mp4File()
{
    fixture::Mp4Builder b;
    b.emtoText = "rec-velkor-2";
    return b.build();
}

QString upper(const QTemporaryDir &dir, const QString &relative)
{
    return QDir::cleanPath(dir.filePath(relative)).toUpper();
}

QDateTime at(int minute)
{
    return QDateTime(QDate(1900, 9, 9), QTime(18, minute));
}

TQVideoFileList *list()
{
    return TQVideoFileList::instance();
}

} // namespace

Q_DECLARE_METATYPE(Tree)

class tst_TQVideoGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void folderType_data();
    void folderType();
    void collectFiles_data();
    void collectFiles();
    void addItemAcceptsAndKeepsBothPaths();
    void duplicateInAnotherCase_data();
    void duplicateInAnotherCase();
    void incompatibleFileRefused_data();
    void incompatibleFileRefused();
    void lastRefusalWins();
    void containsWithoutMatchLeavesError();
    void contains_data();
    void containsFollowsChangesFromOutside();
    void contains();
    void sortByTime();
    void findTag_data();
    void findTag();
    void folderConstructor();
};

void tst_TQVideoGroup::init()
{
    list()->lastError = TQ_FILE_ERROR_NONE;
    list()->lastErrorPath.clear();
}

void tst_TQVideoGroup::folderType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::newRow("dcim") << "dcim" << int(TQ_TYPE_NORMAL);
    QTest::newRow("Video_backup") << "/media/card/Video_backup" << int(TQ_TYPE_NORMAL);
    QTest::newRow("MYVIDEOS") << "MYVIDEOS" << int(TQ_TYPE_NORMAL);
    QTest::newRow("EVENT") << "/media/card/EVENT" << int(TQ_TYPE_EVENT);
    QTest::newRow("EVENT_DCIM is normal") << "EVENT_DCIM" << int(TQ_TYPE_NORMAL);
    QTest::newRow("MISC") << "MISC" << int(TQ_TYPE_NONE);
    QTest::newRow("forward slashes") << "E:/DCIM" << int(TQ_TYPE_NORMAL);
    QTest::newRow("backslashes") << "E:\\DCIM" << int(TQ_TYPE_NORMAL);
    QTest::newRow("only the last name counts") << "E:/DCIM/MISC" << int(TQ_TYPE_NONE);
    QTest::newRow("backslash, last name") << "E:\\EVENT\\MISC" << int(TQ_TYPE_NONE);
    QTest::newRow("empty") << "" << int(TQ_TYPE_NONE);
}

void tst_TQVideoGroup::folderType()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QCOMPARE(TQVideoGroup::folderType(path), type);
}

void tst_TQVideoGroup::collectFiles_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorFile");
    const QByteArray x = "x";
    const int none = TQ_FILE_ERROR_NONE;
    QTest::newRow("DCIM holding 100MEDIA lists only it")
        << Tree {{"card/DCIM/09091830.avi", x}, {"card/DCIM/100MEDIA/09091831.avi", x}} << "card/DCIM" << true
        << QStringList {"card/DCIM/100MEDIA/09091831.avi"} << none << QString();
    QTest::newRow("lower-case dcim and 100media")
        << Tree {{"card/dcim/09091830.avi", x}, {"card/dcim/100media/09091831.avi", x}} << "card/dcim" << true
        << QStringList {"card/dcim/100media/09091831.avi"} << none << QString();
    QTest::newRow("EVENT holding 100MEDIA")
        << Tree {{"card/Event/09091830.avi", x}, {"card/Event/100MEDIA/09091832.mp4", x}} << "card/Event" << true
        << QStringList {"card/Event/100MEDIA/09091832.mp4"} << none << QString();
    QTest::newRow("DCIM_OLD lists itself")
        << Tree {{"card/DCIM_OLD/09091830.avi", x}, {"card/DCIM_OLD/100MEDIA/09091831.avi", x}} << "card/DCIM_OLD"
        << true << QStringList {"card/DCIM_OLD/09091830.avi"} << none << QString();
    QTest::newRow("VIDEO lists itself") << Tree {{"card/VIDEO/09091830.avi", x},
                                                 {"card/VIDEO/100MEDIA/09091831.avi", x}}
                                        << "card/VIDEO" << true << QStringList {"card/VIDEO/09091830.avi"} << none
                                        << QString();
    QTest::newRow("MISC refused by the check")
        << Tree {{"card/MISC/09091830.avi", x}} << "card/MISC" << true << QStringList() << none << QString();
    QTest::newRow("MISC listed without the check") << Tree {{"card/MISC/09091830.avi", x}} << "card/MISC" << false
                                                   << QStringList {"card/MISC/09091830.avi"} << none << QString();
    QTest::newRow("suffixes, names, hidden files, name order")
        << Tree {{"card/DCIM/09091831.mp4", x},     {"card/DCIM/09091830.AVI", x},  {"card/DCIM/09091832.mov", x},
                 {"card/DCIM/09091833.avi.txt", x}, {"card/DCIM/.09091834.avi", x}, {"card/DCIM/holiday.avi", x}}
        << "card/DCIM" << true << QStringList {"card/DCIM/09091830.AVI", "card/DCIM/09091831.mp4"}
        << int(TQ_FILE_ERROR_NAME) << "card/DCIM/holiday.avi";
    QTest::newRow("missing folder") << Tree {} << "card/DCIM" << true << QStringList() << none << QString();
    QTest::newRow("folder named in another case") << Tree {{"card/dcim/09091830.avi", x}} << "CARD/DCIM" << true
                                                  << QStringList {"card/dcim/09091830.avi"} << none << QString();
}

void tst_TQVideoGroup::collectFiles()
{
    QFETCH(Tree, tree);
    QFETCH(QString, folder);
    QFETCH(bool, check);
    QFETCH(QStringList, files);
    QFETCH(int, error);
    QFETCH(QString, errorFile);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(), tree));

    QList<QUrl> urls {QUrl::fromLocalFile(QStringLiteral("/kept/first.avi"))};
    TQVideoGroup::collectFiles(dir.filePath(folder), &urls, check);
    QList<QUrl> expected {QUrl::fromLocalFile(QStringLiteral("/kept/first.avi"))};
    for (const QString &file : files)
        expected << QUrl::fromLocalFile(QDir::cleanPath(dir.filePath(file)));
    QCOMPARE(urls, expected);
    QCOMPARE(list()->lastError, error);
    QCOMPARE(list()->lastErrorPath, errorFile.isEmpty() ? QString() : QDir::cleanPath(dir.filePath(errorFile)));
}

void tst_TQVideoGroup::addItemAcceptsAndKeepsBothPaths()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString file = QStringLiteral("card/dcim/09091830_a.mp4");
    QVERIFY(makeTree(dir.path(), {{file, mp4File()}}));
    TQVideoGroup group(TQ_TYPE_NORMAL);
    // Accepted items outlive their group; here the test owns them.
    const auto freeGroup = qScopeGuard([&] { qDeleteAll(group.items); });
    QCOMPARE(group.type, int(TQ_TYPE_NORMAL));
    QVERIFY2(group.addItem(dir.filePath("card/./dcim//09091830_a.mp4"), at(30)), "a supported recording is taken");
    QCOMPARE(group.items.size(), 1);
    const TQVideoItem *item = group.items.first();
    QCOMPARE(item->path, upper(dir, file));
    QCOMPARE(item->diskPath, QDir::cleanPath(dir.filePath(file)));
    QCOMPARE(item->time, at(30));
    QCOMPARE(item->duration, 60000);
    QVERIFY2(item->accepted && item->isNew && !item->checked, "flags of an accepted item");
    QCOMPARE(list()->lastError, int(TQ_FILE_ERROR_NONE));
}

void tst_TQVideoGroup::duplicateInAnotherCase_data()
{
    QTest::addColumn<bool>("twoFiles");
    // The same file through its own and its upper-case path, and two files
    // that only a case-sensitive disk tells apart: both are one recording
    // on a card.
    QTest::newRow("same file") << false;
    QTest::newRow("two files differing in case") << true;
}

void tst_TQVideoGroup::duplicateInAnotherCase()
{
    QFETCH(bool, twoFiles);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    const QString first = QStringLiteral("card/dcim/09091830.avi");
    const QString second = twoFiles ? QStringLiteral("card/dcim/09091830.AVI") : QString();
    Tree tree {{first, aviFile()}};
    if (twoFiles)
        tree.insert(second, aviFile());
    QVERIFY(makeTree(dir.path(), tree));

    TQVideoGroup group(TQ_TYPE_NORMAL);
    // Accepted items outlive their group; here the test owns them.
    const auto freeGroup = qScopeGuard([&] { qDeleteAll(group.items); });
    QVERIFY(group.addItem(dir.filePath(first), at(30)));
    const TQVideoItem *kept = group.items.first();
    const QString again = twoFiles ? dir.filePath(second) : upper(dir, first);
    QVERIFY2(!group.addItem(again, at(30)), "a duplicate is refused");
    QCOMPARE(group.items.size(), 1);
    QVERIFY2(group.items.first() == kept, "the first item stays");
    QCOMPARE(list()->lastError, int(TQ_FILE_ERROR_DUPLICATED));
    // The registered file as it lies on disk, not the key that names none.
    QCOMPARE(list()->lastErrorPath, QDir::cleanPath(dir.filePath(first)));
}

void tst_TQVideoGroup::incompatibleFileRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("other camera") << "card/dcim/09091830.avi" << aviFile(false);
    QTest::newRow("mov") << "card/dcim/09091830_a.mov" << mp4File();
    QTest::newRow("empty file") << "card/dcim/09091830.avi" << QByteArray("");
    QTest::newRow("folder") << "card/dcim/09091830.avi" << QByteArray();
    QTest::newRow("missing") << "card/dcim/09091830.avi" << QByteArray("-");
}

void tst_TQVideoGroup::incompatibleFileRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    if (bytes != "-")
        QVERIFY(makeTree(dir.path(), {{file, bytes}}));

    TQVideoGroup group(TQ_TYPE_NORMAL);
    // Accepted items outlive their group; here the test owns them.
    const auto freeGroup = qScopeGuard([&] { qDeleteAll(group.items); });
    QVERIFY2(!group.addItem(dir.filePath(file), at(30)), "an incompatible file is refused");
    QVERIFY(group.items.isEmpty());
    QCOMPARE(list()->lastError, int(TQ_FILE_ERROR_COMPATIBILITY));
    QCOMPARE(list()->lastErrorPath, QDir::cleanPath(dir.filePath(file)));
}

void tst_TQVideoGroup::lastRefusalWins()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(),
                     {{"card/dcim/09091830.avi", aviFile()},
                      {"card/dcim/09091831.avi", aviFile(false)},
                      {"card/dcim/09091832.avi", aviFile(false)}}));
    TQVideoGroup group(TQ_TYPE_NORMAL);
    // Accepted items outlive their group; here the test owns them.
    const auto freeGroup = qScopeGuard([&] { qDeleteAll(group.items); });
    QVERIFY(group.addItem(dir.filePath("card/dcim/09091830.avi"), at(30)));
    QVERIFY(!group.addItem(dir.filePath("card/dcim/09091830.avi"), at(30)));
    QVERIFY(!group.addItem(dir.filePath("card/dcim/09091831.avi"), at(31)));
    QVERIFY(!group.addItem(dir.filePath("card/DCIM/09091830.AVI"), at(30)));
    QCOMPARE(list()->lastError, int(TQ_FILE_ERROR_DUPLICATED));
    QVERIFY(!group.addItem(dir.filePath("card/dcim/09091832.avi"), at(32)));
    QCOMPARE(list()->lastError, int(TQ_FILE_ERROR_COMPATIBILITY));
    QCOMPARE(list()->lastErrorPath, QDir::cleanPath(dir.filePath("card/dcim/09091832.avi")));
    // Accepting a file does not clear the slot.
    QVERIFY(makeTree(dir.path(), {{"card/dcim/09091834.avi", aviFile()}}));
    QVERIFY(group.addItem(dir.filePath("card/dcim/09091834.avi"), at(34)));
    QCOMPARE(list()->lastError, int(TQ_FILE_ERROR_COMPATIBILITY));
    QCOMPARE(group.items.size(), 2);
}

void tst_TQVideoGroup::containsWithoutMatchLeavesError()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(), {{"card/dcim/09091830.avi", aviFile()}}));
    TQVideoGroup group(TQ_TYPE_NORMAL);
    // Accepted items outlive their group; here the test owns them.
    const auto freeGroup = qScopeGuard([&] { qDeleteAll(group.items); });
    QVERIFY(group.addItem(dir.filePath("card/dcim/09091830.avi"), at(30)));
    list()->lastError = TQ_FILE_ERROR_NAME;
    list()->lastErrorPath = QStringLiteral("earlier");
    QVERIFY(!group.contains(upper(dir, "card/dcim/09091831.avi")));
    QCOMPARE(list()->lastError, int(TQ_FILE_ERROR_NAME));
    QCOMPARE(list()->lastErrorPath, QStringLiteral("earlier"));
    QVERIFY(group.contains(dir.filePath("card/dcim/09091830.avi")));
    QCOMPARE(list()->lastError, int(TQ_FILE_ERROR_DUPLICATED));
    QCOMPARE(list()->lastErrorPath, QDir::cleanPath(dir.filePath("card/dcim/09091830.avi")));
}

void tst_TQVideoGroup::contains_data()
{
    QTest::addColumn<QString>("itemPath");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << "/C/DCIM/0909.AVI"
                          << "/C/DCIM/0909.AVI" << true;
    QTest::newRow("lower case") << "/C/DCIM/0909.AVI"
                                << "/c/dcim/0909.avi" << true;
    QTest::newRow("differs at the start") << "/C/DCIM/0909.AVI"
                                          << "/D/DCIM/0909.AVI" << false;
    QTest::newRow("differs in the name") << "/C/DCIM/0909.AVI"
                                         << "/C/DCIM/0908.AVI" << false;
    QTest::newRow("longer") << "/C/DCIM/0909.AVI"
                            << "/C/DCIM/0909.AVI1" << false;
    QTest::newRow("prefix") << "/C/DCIM/0909.AVI"
                            << "/C/DCIM/0909" << false;
    QTest::newRow("accented letters") << QString::fromUtf8("/C/ÄRGER/0909.AVI")
                                      << QString::fromUtf8("/c/ärger/0909.avi") << true;
    // Deseret capital and small long I: one letter as a surrogate pair.
    QTest::newRow("letters beyond the basic plane") << QString::fromUtf8("/C/\xF0\x90\x90\x80/0909.AVI")
                                                    << QString::fromUtf8("/C/\xF0\x90\x90\xA8/0909.AVI") << true;
    QTest::newRow("different letters beyond the basic plane")
        << QString::fromUtf8("/C/\xF0\x90\x90\x80/0909.AVI") << QString::fromUtf8("/C/\xF0\x90\x90\xA9/0909.AVI")
        << false;
}

void tst_TQVideoGroup::contains()
{
    QFETCH(QString, itemPath);
    QFETCH(QString, path);
    QFETCH(bool, found);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    TQVideoGroup group(TQ_TYPE_NORMAL);
    // Only the path takes part: a refused item from a missing file will do.
    TQVideoItem item(dir.filePath("missing.avi"), nullptr);
    item.path = itemPath;
    group.items << &item;
    QCOMPARE(group.contains(path), found);
    QCOMPARE(list()->lastError, int(found ? TQ_FILE_ERROR_DUPLICATED : TQ_FILE_ERROR_NONE));
}

void tst_TQVideoGroup::containsFollowsChangesFromOutside()
{
    // The list panel removes items from a group by itself; a removed
    // recording may be added again.
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(), {{"card/dcim/09091830.avi", aviFile()}, {"card/dcim/09091831.avi", aviFile()}}));
    TQVideoGroup group(TQ_TYPE_NORMAL);
    QList<TQVideoItem *> owned;
    const auto freeOwned = qScopeGuard([&] { qDeleteAll(owned); });
    QVERIFY(group.addItem(dir.filePath("card/dcim/09091830.avi"), at(30)));
    QVERIFY(group.addItem(dir.filePath("card/dcim/09091831.avi"), at(31)));
    owned = group.items;
    QVERIFY(group.contains(upper(dir, "card/dcim/09091830.avi")));

    group.items.removeFirst();
    QVERIFY2(!group.contains(upper(dir, "card/dcim/09091830.avi")), "a removed item is no duplicate");
    QVERIFY2(group.contains(upper(dir, "card/dcim/09091831.avi")), "the one left still is");
    QVERIFY2(group.addItem(dir.filePath("card/dcim/09091830.avi"), at(30)), "the removed recording comes back");
    owned << group.items.last();

    group.items.clear();
    group.items << owned.first();
    QVERIFY2(group.contains(upper(dir, "card/dcim/09091830.avi")), "an item put in from outside is found");
    QVERIFY(!group.contains(upper(dir, "card/dcim/09091831.avi")));
}

void tst_TQVideoGroup::sortByTime()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    TQVideoGroup group(TQ_TYPE_EVENT);
    // Accepted items outlive their group; here the test owns them.
    const auto freeGroup = qScopeGuard([&] { qDeleteAll(group.items); });
    // Added out of order; the names do not decide, the handed times do.
    const QList<int> minutes {45, 5, 30, 59, 0};
    for (int i = 0; i < minutes.size(); ++i) {
        const QString file = QStringLiteral("card/event/0909%1.avi").arg(1800 + i);
        QVERIFY(makeTree(dir.path(), {{file, aviFile()}}));
        QVERIFY(group.addItem(dir.filePath(file), at(minutes.at(i))));
    }
    group.sort();
    QList<QDateTime> times;
    for (const TQVideoItem *item : qAsConst(group.items))
        times << item->time;
    QCOMPARE(times, QList<QDateTime>({at(0), at(5), at(30), at(45), at(59)}));
}

void tst_TQVideoGroup::findTag_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("tag");
    QTest::newRow("none") << "09091830.AVI" << false << "";
    QTest::newRow("exit, lower case") << "09091830_exit.avi" << true << "_EXIT";
    QTest::newRow("first in table order wins") << "A_RCVR_FILE.AVI" << true << "_FILE";
    QTest::newRow("menu") << "X_MENU" << true << "_MENU";
    QTest::newRow("parking time") << "x_pktm_1" << true << "_PKTM";
}

void tst_TQVideoGroup::findTag()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QString, tag);
    QString got = QStringLiteral("stale");
    QCOMPARE(TQVideoGroup::findTag(name, &got), found);
    QCOMPARE(got, tag);
}

void tst_TQVideoGroup::folderConstructor()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "temporary folder");
    QVERIFY(makeTree(dir.path(),
                     {{"card/Event/09091830.avi", aviFile()},
                      {"card/Event/09091831.AVI", aviFile(false)},
                      {"card/Event/09091832_x.mp4", mp4File()},
                      {"card/Event/badname.avi", aviFile()},
                      {"card/Event/09091833.mov", mp4File()}}));
    TQVideoGroup group(dir.filePath("card/Event"));
    // Accepted items outlive their group; here the test owns them.
    const auto freeGroup = qScopeGuard([&] { qDeleteAll(group.items); });
    QCOMPARE(group.type, int(TQ_TYPE_EVENT));
    QStringList paths;
    for (const TQVideoItem *item : qAsConst(group.items))
        paths << item->diskPath;
    QCOMPARE(paths,
             QStringList({QDir::cleanPath(dir.filePath("card/Event/09091830.avi")),
                          QDir::cleanPath(dir.filePath("card/Event/09091832_x.mp4"))}));

    TQVideoGroup none(dir.filePath("card"));
    // Accepted items outlive their group; here the test owns them.
    const auto freeNone = qScopeGuard([&] { qDeleteAll(none.items); });
    QCOMPARE(none.type, int(TQ_TYPE_NONE));
    QVERIFY(none.items.isEmpty());
}

QTEST_GUILESS_MAIN(tst_TQVideoGroup)

#include "tst_tq_video_group.moc"
