#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "library/tq_main_window_link.h"
#include "platform/tq_ax_object.h"
#include "playback/tq_control_widget.h"
#include "support/fixture_files.h"
#include "support/office_picture.h"
#include "support/office_tools.h"
#include "support/save_dialog_answer.h"
#include "support/scoped_env.h"

namespace {

using fixture::SaveDialogAnswer;
using fixture::ScopedEnv;

struct Call {
    QString op;
    QString name;
    QJsonArray args;
    QJsonObject raw;
};

QList<Call> readLog(const QString &path)
{
    QList<Call> calls;
    for (const QByteArray &line : fixture::readFile(path).split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty() || object.value(QLatin1String("op")).toString() == QLatin1String("release"))
            continue;
        calls.append({object.value(QLatin1String("op")).toString(), object.value(QLatin1String("name")).toString(),
                      object.value(QLatin1String("args")).toArray(), object});
    }
    return calls;
}

QStringList callNames(const QList<Call> &calls)
{
    QStringList names;
    for (const Call &call : calls) {
        QString text = call.op + QLatin1Char(' ') + call.name;
        if (call.name == QLatin1String("Range") || call.name == QLatin1String("Item"))
            text += QLatin1Char(' ') + call.args.at(0).toVariant().toString();
        names << text;
    }
    return names;
}

} // namespace

class tst_Report : public QObject
{
    Q_OBJECT

public slots:
    void openUrl(const QUrl &url) { openedUrls << url; }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void cancelStartsNothing();
    void callsInTheFormsOrder();
    void failureRoads_data();
    void failureRoads();
    void windowRepaintsWhileTheProgramWorks();
    void noLibreOffice_data();
    void noLibreOffice();
    void fillsThroughLibreOffice();

private:
    QStringList leftovers() const;
    // Runs the report for place, answering the dialog with target.
    void runReport(const QString &place, const QString &target, SaveDialogAnswer **answer = nullptr);

    TQMainWindowBase *window = nullptr;
    TQControlWidget *panel = nullptr;
    QList<QUrl> openedUrls;
    QTemporaryDir dir;
    // The tests run in parallel with others that start the office: each
    // looks only at its own temporary folder.
    QTemporaryDir tempRoot;
    QByteArray savedTmpDir;
    QString userFile;
    QString logFile;
};

void tst_Report::initTestCase()
{
    QVERIFY2(dir.isValid(), "a folder for the reports");
    QVERIFY2(tempRoot.isValid(), "a temporary folder of this test's own");
    savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempRoot.path()));
    // The desktop's program for .xls files is this test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    // The dialog proposes the Documents folder where there is one.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    window = new TQMainWindowBase;
    window->setFixedSize(1280, 800);
    window->setStyleSheet(QStringLiteral("background: #31334A"));
    panel = new TQControlWidget;
    window->setCentralWidget(panel);
    mainWindow = window;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_Report::cleanupTestCase()
{
    qputenv("TMPDIR", savedTmpDir);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    mainWindow = nullptr;
    delete window;
}

void tst_Report::init()
{
    openedUrls.clear();
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    userFile = dir.filePath(QStringLiteral("Accidents_report.xls"));
    QVERIFY(fixture::writeFile(userFile, "the user's earlier report"));
    logFile = dir.filePath(QStringLiteral("calls.log"));
    QFile::remove(logFile);
}

QStringList tst_Report::leftovers() const
{
    return QDir::temp().entryList({QStringLiteral("tovarek-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

void tst_Report::runReport(const QString &place, const QString &target, SaveDialogAnswer **answer)
{
    auto *dialog = new SaveDialogAnswer(target);
    panel->onSaveReportFile(place);
    QVERIFY2(dialog->dialogSeen, "the save dialog showed");
    if (answer)
        *answer = dialog;
    else
        delete dialog;
}

void tst_Report::cancelStartsNothing()
{
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    SaveDialogAnswer *answer = nullptr;
    runReport(QStringLiteral("Moscow"), QString(), &answer);
    QScopedPointer<SaveDialogAnswer> owner(answer);
    QVERIFY2(!QFile::exists(logFile), "no spreadsheet program was started");
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    QVERIFY(openedUrls.isEmpty());
    QCOMPARE(fixture::readFile(userFile), QByteArray("the user's earlier report"));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // What the dialog offered.
    QCOMPARE(answer->caption, QStringLiteral("TQSTRING_SAVE_FILE"));
    QCOMPARE(answer->filters, QStringList {QStringLiteral("Excel files (*.xls)")});
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    QCOMPARE(answer->proposed, QDir(documents).filePath(QStringLiteral("Accidents_report.xls")));
}

void tst_Report::callsInTheFormsOrder()
{
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    panel->reportTextH12.clear();
    panel->reportTextW12.clear();
    const QDate today = QDate::currentDate();
    runReport(QStringLiteral("Tverskaya 7, Moscow"), userFile);
    const QList<Call> calls = readLog(logFile);
    const QStringList expected {
        "create Excel.Application",
        "set Visible",
        "set DisplayAlerts",
        "query Workbooks",
        "query Open",
        "set DisplayAlerts",
        "query Worksheets",
        "query Item 1",
        "query Range AQ2",
        "set Value",
        "query Range AU2",
        "set Value",
        "query Range AX2",
        "set Value",
        "query Range H12",
        "set Value",
        "query Range W12",
        "set Value",
        "query Range H14",
        "set Value",
        "query Shapes",
        "query AddPicture",
        "call SaveAs",
        "call Close",
        "call Quit",
    };
    QCOMPARE(callNames(calls), expected);
    QCOMPARE(calls.at(1).args, QJsonArray {false});
    QCOMPARE(calls.at(2).args, QJsonArray {false});
    // Unpadded date numbers, the empty date and time of the accident, the place.
    QCOMPARE(calls.at(9).args, QJsonArray {QString::number(today.year())});
    QCOMPARE(calls.at(11).args, QJsonArray {QString::number(today.month())});
    QCOMPARE(calls.at(13).args, QJsonArray {QString::number(today.day())});
    QCOMPARE(calls.at(15).args, QJsonArray {QString()});
    QCOMPARE(calls.at(17).args, QJsonArray {QString()});
    QCOMPARE(calls.at(19).args, QJsonArray {QStringLiteral("Tverskaya 7, Moscow")});
    // A 1280 x 800 window goes into the 550 x 350 pt box at (160, 650).
    const QJsonArray picture = calls.at(21).args;
    QCOMPARE(picture.size(), 7);
    QVERIFY2(picture.at(0).toString().endsWith(QLatin1String(".jpg")), qPrintable(picture.at(0).toString()));
    QCOMPARE(picture.at(1).toBool(), true);
    QCOMPARE(picture.at(2).toBool(), true);
    QCOMPARE(picture.at(3).toInt(), 160);
    QCOMPARE(picture.at(4).toInt(), 653);
    QCOMPARE(picture.at(5).toInt(), 550);
    QCOMPARE(picture.at(6).toInt(), 343);
    // The copy of the form the program opened lives in the private folder.
    QVERIFY(calls.at(4).args.at(0).toString().startsWith(QDir::temp().filePath(QStringLiteral("tovarek-report-"))));
    // The saved report replaced the user's file and was opened.
    QCOMPARE(fixture::readFile(userFile), QByteArray("new report"));
    QCOMPARE(openedUrls, QList<QUrl> {QUrl::fromLocalFile(userFile)});
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_Report::failureRoads_data()
{
    QTest::addColumn<QByteArray>("refuse");
    QTest::addColumn<QByteArray>("saveAnswer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("mustCall");
    QTest::addColumn<QStringList>("mustNotCall");

    QTest::newRow("no spreadsheet program") << QByteArray("create") << QByteArray("true") << false << QStringList()
                                            << QStringList {"query Workbooks", "call Quit"};
    QTest::newRow("template does not open")
        << QByteArray("Open") << QByteArray("true") << false << QStringList {"call Quit"}
        << QStringList {"query Worksheets", "call SaveAs", "call Close"};
    QTest::newRow("no worksheets") << QByteArray("Worksheets") << QByteArray("true") << false
                                   << QStringList {"call Close", "call Quit"}
                                   << QStringList {"query Item 1", "call SaveAs"};
    QTest::newRow("no sheet") << QByteArray("Item") << QByteArray("true") << false
                              << QStringList {"call Close", "call Quit"}
                              << QStringList {"query Range AQ2", "call SaveAs"};
    QTest::newRow("a range missing is skipped")
        << QByteArray("Range:H12") << QByteArray("true") << true
        << QStringList {"query Range W12", "query Range H14", "call SaveAs", "call Quit"} << QStringList();
    QTest::newRow("no shapes: saved without the picture")
        << QByteArray("Shapes") << QByteArray("true") << true << QStringList {"call SaveAs", "call Quit"}
        << QStringList {"query AddPicture"};
    QTest::newRow("no picture object: saved") << QByteArray("AddPicture") << QByteArray("true") << true
                                              << QStringList {"call SaveAs", "call Quit"} << QStringList();
    QTest::newRow("save fails") << QByteArray() << QByteArray("false") << false
                                << QStringList {"call SaveAs", "call Close", "call Quit"} << QStringList();
}

void tst_Report::failureRoads()
{
    QFETCH(QByteArray, refuse);
    QFETCH(QByteArray, saveAnswer);
    QFETCH(bool, saved);
    QFETCH(QStringList, mustCall);
    QFETCH(QStringList, mustNotCall);
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    ScopedEnv refused("REPORT_FAKE_REFUSE", refuse);
    ScopedEnv save("REPORT_FAKE_SAVE", saveAnswer);
    runReport(QStringLiteral("Moscow"), userFile);

    const QStringList calls = callNames(readLog(logFile));
    for (const QString &call : mustCall)
        QVERIFY2(calls.contains(call), qPrintable(call + QStringLiteral(" missing from: ") + calls.join(", ")));
    for (const QString &call : mustNotCall)
        QVERIFY2(!calls.contains(call), qPrintable(call + QStringLiteral(" made in: ") + calls.join(", ")));
    if (refuse == "Range:H12") {
        // The missing range gets no value; the next one gets its own.
        const int h12 = calls.indexOf(QStringLiteral("query Range H12"));
        QCOMPARE(calls.value(h12 + 1), QStringLiteral("query Range W12"));
    }
    QCOMPARE(fixture::readFile(userFile), saved ? QByteArray("new report") : QByteArray("the user's earlier report"));
    QCOMPARE(openedUrls, saved ? QList<QUrl> {QUrl::fromLocalFile(userFile)} : QList<QUrl>());
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// While the program works (here: a stand-in that takes a second to open the
// form) timers run and the window paints; the cursor shows the wait.
void tst_Report::windowRepaintsWhileTheProgramWorks()
{
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    ScopedEnv delay("REPORT_FAKE_DELAY", "1");

    class PaintCounter : public QWidget
    {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent *) override { ++paints; }
    };
    PaintCounter probe;
    probe.resize(50, 50);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));

    int ticksWhileWorking = 0;
    int paintsWhileWorking = 0;
    bool waitCursor = false;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (!QFile::exists(logFile))
            return; // the program is not running yet
        ++ticksWhileWorking;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        waitCursor = waitCursor || (cursor && cursor->shape() == Qt::WaitCursor);
        paintsWhileWorking = probe.paints;
        probe.update();
    });
    ticker.start(20);
    probe.paints = 0;
    runReport(QStringLiteral("Moscow"), userFile);
    ticker.stop();
    QVERIFY2(ticksWhileWorking > 1, "timers ran while the program worked");
    QVERIFY2(paintsWhileWorking > 0, "the window painted while the program worked");
    QVERIFY2(waitCursor, "the wait cursor showed while the program worked");
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(fixture::readFile(userFile), QByteArray("new report"));
}

void tst_Report::noLibreOffice_data()
{
    QTest::addColumn<QByteArray>("helper");
    QTest::addColumn<bool>("emptyPath");
    QTest::newRow("helper aimed at nothing") << QByteArray("/nonexistent/tq_ax_helper") << false;
    QTest::newRow("no soffice on PATH") << QByteArray() << true;
}

void tst_Report::noLibreOffice()
{
    QFETCH(QByteArray, helper);
    QFETCH(bool, emptyPath);
    QTemporaryDir empty;
    QVERIFY2(empty.isValid(), "an empty folder to stand for PATH");
    ScopedEnv helperEnv("TOVAREK_AX_HELPER", helper);
    ScopedEnv path("PATH", emptyPath ? empty.path().toLocal8Bit() : qgetenv("PATH"));
    runReport(QStringLiteral("Moscow"), userFile);
    QCOMPARE(fixture::readFile(userFile), QByteArray("the user's earlier report"));
    QVERIFY(openedUrls.isEmpty());
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_Report::fillsThroughLibreOffice()
{
    FIXTURE_REQUIRE_OFFICE(true);
    panel->reportTextH12.clear();
    panel->reportTextW12.clear();
    const QDate today = QDate::currentDate();
    const QString place = QStringLiteral("=HYPERLINK(\"x\") Тверская 7");
    runReport(place, userFile);
    QCOMPARE(openedUrls, QList<QUrl> {QUrl::fromLocalFile(userFile)});
    QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));

    const QByteArray cellsJson = fixture::runPython(
        QStringLiteral("import json, sys, xlrd\n"
                       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                       "print(json.dumps({a: s.cell_value(r, c) for a, r, c in (('AQ2', 1, 42), ('AU2', 1, 46),"
                       " ('AX2', 1, 49), ('H12', 11, 7), ('W12', 11, 22), ('H14', 13, 7))}))\n"),
        {userFile});
    const QJsonObject cells = QJsonDocument::fromJson(cellsJson).object();
    QVERIFY2(!cells.isEmpty(), "xlrd read the saved report");
    QCOMPARE(cells.value(QLatin1String("AQ2")).toString(), QString::number(today.year()));
    QCOMPARE(cells.value(QLatin1String("AU2")).toString(), QString::number(today.month()));
    QCOMPARE(cells.value(QLatin1String("AX2")).toString(), QString::number(today.day()));
    QCOMPARE(cells.value(QLatin1String("H12")).toString(), QString());
    QCOMPARE(cells.value(QLatin1String("W12")).toString(), QString());
    QCOMPARE(cells.value(QLatin1String("H14")).toString(), place);

    // The picture inside the report, where fitRect put it.
    fixture::verifyOnePicture(userFile, QRectF(160, 653, 550, 343));
}

QTEST_MAIN(tst_Report)
#include "tst_report.moc"
