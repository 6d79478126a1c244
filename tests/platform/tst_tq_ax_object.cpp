#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/tq_ax_object.h"
#include "support/fixture_files.h"
#include "support/office_picture.h"
#include "support/office_tools.h"
#include "support/scoped_env.h"

using fixture::ScopedEnv;

// Gone, or a zombie waiting for the parent it was handed to.
static bool hasEnded(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    return fixture::readFile(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z ");
}

class tst_TQAxObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void parseSignature_data();
    void parseSignature();
    void helperMissing();
    void officeMissing();
    void hangEndsHelperAndOffice();
    void fillSaveAndReadBack();
    void droppedWithoutQuitEndsOffice();

private:
    QStringList privateFolders() const;
    // The tests run in parallel with others that start the office: each
    // looks only at its own temporary folder.
    QTemporaryDir tempRoot;
    QByteArray savedTmpDir;
    QString templateCopy(const QString &dir) const;
};

void tst_TQAxObject::initTestCase()
{
    QVERIFY2(tempRoot.isValid(), "a temporary folder of this test's own");
    savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempRoot.path()));
}

void tst_TQAxObject::cleanupTestCase()
{
    qputenv("TMPDIR", savedTmpDir);
}

void tst_TQAxObject::init()
{
    QVERIFY2(privateFolders().isEmpty(), "an earlier run left a private folder");
}

QStringList tst_TQAxObject::privateFolders() const
{
    return QDir::temp().entryList({QStringLiteral("tovarek-ax-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

QString tst_TQAxObject::templateCopy(const QString &dir) const
{
    const QString path = dir + QStringLiteral("/template.xls");
    if (!QFile::copy(QStringLiteral(":/others/report.xls"), path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void tst_TQAxObject::parseSignature_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("property") << QByteArray("Workbooks") << QVariantList() << "Workbooks" << QVariantList();
    QTest::newRow("literal argument") << QByteArray("Range(AQ2)") << QVariantList() << "Range"
                                      << QVariantList {QStringLiteral("AQ2")};
    QTest::newRow("typed argument") << QByteArray("Open(const QString&)") << QVariantList {QStringLiteral("/a.xls")}
                                    << "Open" << QVariantList {QStringLiteral("/a.xls")};
    QTest::newRow("spaces inside") << QByteArray("Item( int )") << QVariantList {1} << "Item" << QVariantList {1};
    QTest::newRow("space before the list")
        << QByteArray("SaveAs (const QString&)") << QVariantList {QStringLiteral("/o.xls")} << "SaveAs"
        << QVariantList {QStringLiteral("/o.xls")};
    QTest::newRow("empty list") << QByteArray("Close()") << QVariantList() << "Close" << QVariantList();
    QTest::newRow("seven typed") << QByteArray("AddPicture( QString&, bool, bool, double, double, double, double)")
                                 << QVariantList {QStringLiteral("p.jpg"), true, true, 160, 653, 550, 343}
                                 << "AddPicture"
                                 << QVariantList {QStringLiteral("p.jpg"), true, true, 160, 653, 550, 343};
    QTest::newRow("quoted literal") << QByteArray("Range(\"B3\")") << QVariantList() << "Range"
                                    << QVariantList {QStringLiteral("B3")};
    QTest::newRow("missing argument is null")
        << QByteArray("Item(int)") << QVariantList() << "Item" << QVariantList {QVariant()};
}

void tst_TQAxObject::parseSignature()
{
    QFETCH(QByteArray, signature);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, name);
    QFETCH(QVariantList, values);
    QVariantList bound;
    QCOMPARE(TQAxObject::parseSignature(signature.constData(), arguments, &bound), name);
    QCOMPARE(bound, values);
}

void tst_TQAxObject::helperMissing()
{
    ScopedEnv helper("TOVAREK_AX_HELPER", "/nonexistent/tq_ax_helper");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^spreadsheet automation: cannot start")));
    TQAxObject excel(QStringLiteral("Excel.Application"));
    QVERIFY(excel.isNull());
    excel.setProperty("Visible", false);
    QCOMPARE(excel.querySubObject("Workbooks"), nullptr);
    QVERIFY(!excel.dynamicCall("Quit()").isValid());
    QVERIFY2(privateFolders().isEmpty(), "the private folder goes with a failed start");
}

void tst_TQAxObject::officeMissing()
{
    QTemporaryDir empty;
    QVERIFY2(empty.isValid(), "an empty folder to stand for PATH");
    ScopedEnv path("PATH", empty.path().toLocal8Bit());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("soffice not found")));
    QElapsedTimer clock;
    clock.start();
    TQAxObject excel(QStringLiteral("Excel.Application"));
    QVERIFY(excel.isNull());
    QVERIFY2(excel.errorString().contains(QLatin1String("soffice")), qPrintable(excel.errorString()));
    QCOMPARE(excel.querySubObject("Workbooks"), nullptr);
    QVERIFY2(privateFolders().isEmpty(), "the private folder goes with a failed start");
    QVERIFY2(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()));
}

// A helper that starts a child (the office's stand-in) and never answers:
// the time-out must end both.
void tst_TQAxObject::hangEndsHelperAndOffice()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "a folder for the stand-in helper");
    const QString pidFile = dir.filePath(QStringLiteral("office.pid"));
    const QString script = dir.filePath(QStringLiteral("hanging-helper"));
    QVERIFY(fixture::writeFile(script,
                               QByteArrayLiteral("#!/bin/sh\nsleep 1000 &\necho $! > \"") + pidFile.toLocal8Bit()
                                   + QByteArrayLiteral("\"\nexec sleep 1000\n")));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnv helper("TOVAREK_AX_HELPER", script.toLocal8Bit());
    ScopedEnv timeout("TOVAREK_AX_TIMEOUT_MS", "1500");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer within 1500 ms")));
    TQAxObject excel(QStringLiteral("Excel.Application"));
    QVERIFY(excel.isNull());
    const QByteArray pidText = fixture::readFile(pidFile).trimmed();
    QVERIFY2(!pidText.isEmpty(), "the stand-in helper started its child");
    const pid_t office = static_cast<pid_t>(pidText.toLong());
    // The child is reparented once the helper is gone; it must be gone too
    // (a zombie waiting for its new parent counts as ended).
    QTRY_VERIFY2_WITH_TIMEOUT(hasEnded(office), "the office's stand-in still runs after the time-out", 5000);
    QVERIFY2(privateFolders().isEmpty(), "the private folder goes after a time-out");
}

void tst_TQAxObject::fillSaveAndReadBack()
{
    FIXTURE_REQUIRE_OFFICE(true);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "a folder for the workbooks");
    const QString workbook = templateCopy(dir.path());
    QVERIFY2(!workbook.isEmpty(), "the template is in the resource bundle");
    const QString picture = dir.filePath(QStringLiteral("shot.jpg"));
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture, "JPG"));
    const QString output = dir.filePath(QStringLiteral("out.xls"));

    {
        TQAxObject excel(QStringLiteral("Excel.Application"));
        QVERIFY2(!excel.isNull(), qPrintable(excel.errorString()));
        excel.setProperty("Visible", false);
        excel.setProperty("DisplayAlerts", false);
        TQAxObject *books = excel.querySubObject("Workbooks");
        QVERIFY(books);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^spreadsheet automation: Open")));
        QCOMPARE(books->querySubObject("Open(const QString&)", dir.filePath(QStringLiteral("missing.xls"))), nullptr);
        TQAxObject *book = books->querySubObject("Open(const QString&)", workbook);
        QVERIFY2(book, qPrintable(books->errorString()));
        TQAxObject *sheets = book->querySubObject("Worksheets");
        QVERIFY(sheets);
        QCOMPARE(sheets->querySubObject("Item( int )", 2), nullptr);
        TQAxObject *sheet = sheets->querySubObject("Item( int )", 1);
        QVERIFY(sheet);
        const QList<QPair<const char *, QString>> cells {
            {"Range(AQ2)", QStringLiteral("2019")},
            {"Range(AU2)", QStringLiteral("3")},
            {"Range(AX2)", QStringLiteral("5")},
            {"Range(H12)", QString()},
            {"Range(W12)", QString()},
            {"Range(H14)", QStringLiteral("=1+1 Tverskaya, 7")},
        };
        for (const auto &cell : cells) {
            TQAxObject *range = sheet->querySubObject(cell.first);
            QVERIFY2(range, cell.first);
            range->setProperty("Value", QVariant(cell.second));
            QVERIFY2(range->errorString().isEmpty(), qPrintable(range->errorString()));
            delete range;
        }
        QCOMPARE(sheet->querySubObject("Range(not a cell)"), nullptr);
        TQAxObject *shapes = sheet->querySubObject("Shapes");
        QVERIFY(shapes);
        QCOMPARE(shapes->querySubObject("AddPicture( QString&, bool, bool, double, double, double, double)",
                                        dir.filePath(QStringLiteral("missing.jpg")), true, true, 0, 0, 10, 10),
                 nullptr);
        TQAxObject *shot = shapes->querySubObject("AddPicture( QString&, bool, bool, double, double, double, double)",
                                                  picture, true, true, 160, 653, 550, 343);
        QVERIFY2(shot, qPrintable(shapes->errorString()));
        delete shot;
        delete shapes;
        QCOMPARE(book->dynamicCall("SaveAs (const QString&)", output), QVariant(true));
        book->dynamicCall("Close()");
        excel.dynamicCall("Quit()");
        // Quit has killed the office's process group; a busy machine may
        // take a moment to end its members.
        QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
    }
    QVERIFY2(privateFolders().isEmpty(), "the private folder goes with the office");

    // The cells as another reader sees them; text stays text.
    const QByteArray cellsJson = fixture::runPython(
        QStringLiteral("import json, sys, xlrd\n"
                       "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                       "s = book.sheet_by_index(0)\n"
                       "cells = {a: s.cell(r, c) for a, r, c in (('AQ2', 1, 42), ('AU2', 1, 46), ('AX2', 1, 49),"
                       " ('H12', 11, 7), ('W12', 11, 22), ('H14', 13, 7))}\n"
                       "out = {a: [c.ctype, c.value] for a, c in cells.items()}\n"
                       "out['merged'] = [[r0, r1, c0, c1] for r0, r1, c0, c1 in s.merged_cells]\n"
                       "print(json.dumps(out))\n"),
        {output});
    const QJsonObject read = QJsonDocument::fromJson(cellsJson).object();
    QVERIFY2(!read.isEmpty(), "xlrd read the saved workbook");
    const auto text = [&](const char *cell) { return read.value(QLatin1String(cell)).toArray().at(1).toString(); };
    QCOMPARE(text("AQ2"), QStringLiteral("2019"));
    QCOMPARE(text("AU2"), QStringLiteral("3"));
    QCOMPARE(text("AX2"), QStringLiteral("5"));
    QCOMPARE(text("H12"), QString());
    QCOMPARE(text("W12"), QString());
    QCOMPARE(text("H14"), QStringLiteral("=1+1 Tverskaya, 7"));
    QCOMPARE(read.value(QLatin1String("H14")).toArray().at(0).toInt(), 1); // XL_CELL_TEXT
    const QJsonArray merged = read.value(QLatin1String("merged")).toArray();
    // The filled cells are the top-left corners of merged ranges.
    for (const auto &corner : {QPair<int, int>(1, 42), {1, 46}, {1, 49}, {11, 7}, {11, 22}, {13, 7}}) {
        bool found = false;
        for (const QJsonValue &range : merged) {
            const QJsonArray r = range.toArray();
            found = found || (r.at(0).toInt() == corner.first && r.at(2).toInt() == corner.second);
        }
        QVERIFY2(found,
                 qPrintable(QStringLiteral("no merged range starts at row %1, column %2")
                                .arg(corner.first + 1)
                                .arg(corner.second + 1)));
    }

    // The picture where it was put, read back through a second run.
    fixture::verifyOnePicture(output, QRectF(160, 653, 550, 343));
}

void tst_TQAxObject::droppedWithoutQuitEndsOffice()
{
    FIXTURE_REQUIRE_OFFICE(false);
    {
        TQAxObject excel(QStringLiteral("Excel.Application"));
        QVERIFY2(!excel.isNull(), qPrintable(excel.errorString()));
        QVERIFY(excel.querySubObject("Workbooks"));
        QVERIFY2(!fixture::officeProcesses().isEmpty(), "the office runs in the private folder");
    }
    QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
    QVERIFY2(privateFolders().isEmpty(), "the private folder goes with the office");
}

QTEST_GUILESS_MAIN(tst_TQAxObject)
#include "tst_tq_ax_object.moc"
