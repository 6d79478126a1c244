#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include "library/tq_main_window_link.h"
#include "platform/tq_ax_object.h"
#include "platform/tq_settings_store.h"
#include "playback/tq_control_widget.h"
#include "support/fake_xdg_mime.h"
#include "support/fixture_files.h"
#include "support/office_picture.h"
#include "support/office_tools.h"
#include "support/scoped_env.h"
#include "panel_start_folder_rows.h"

namespace {

using fixture::ScopedEnv;

// Answers the report's dialogs as a user would, polling the windows: each
// save dialog with the next of saveAnswers (an empty path, or none left,
// cancels), each overwrite question with the next of overwriteAnswers (Yes
// when none are left), and each message with OK, noting its text and icon.
class ReportDialogs : public QObject
{
public:
    ReportDialogs(const QStringList &saveAnswers, const QList<bool> &overwriteAnswers)
        : saveAnswers(saveAnswers)
        , overwriteAnswers(overwriteAnswers)
    {
        connect(&timer, &QTimer::timeout, this, &ReportDialogs::poll);
        timer.start(20);
    }

    // What the first save dialog offered.
    QString caption;
    QString directory;
    QString proposed;
    QStringList filters;
    bool dialogConfirmsOverwrite = false;

    int saveDialogs = 0;
    int questions = 0;
    QStringList messages;
    QList<QMessageBox::Icon> icons;

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || widget->property("answered").toBool())
                continue;
            if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
                widget->setProperty("answered", true);
                if (saveDialogs == 0) {
                    caption = dialog->windowTitle();
                    directory = dialog->directory().absolutePath();
                    proposed = dialog->selectedFiles().value(0);
                    filters = dialog->nameFilters();
                    dialogConfirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                }
                const QString path = saveAnswers.value(saveDialogs++);
                if (path.isEmpty()) {
                    dialog->reject();
                } else {
                    // Typed whole into the name field, as a user may: the
                    // dialog takes it as it stands, whether or not the file
                    // or its folder exists; a bare name is taken in the
                    // folder shown.
                    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                    if (name != nullptr)
                        name->setText(path);
                    // Queued: accepting may run a loop of its own, and this
                    // timer does not fire again while its slot runs.
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
                return;
            }
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                widget->setProperty("answered", true);
                if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                    const bool answer = overwriteAnswers.value(questions++, true);
                    (answer ? yes : box->button(QMessageBox::No))->click();
                } else {
                    messages << box->text();
                    icons << box->icon();
                    box->button(QMessageBox::Ok)->click();
                }
                return;
            }
        }
    }

    QStringList saveAnswers;
    QList<bool> overwriteAnswers;
    QTimer timer;
};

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

// The form as printed: rendered at 50 dpi, it must be one page, and what is
// drawn must lie within the 1 cm margins and fill at least 85 % of the page
// in both directions (the source fills about 90 %; the form shrunk by lost
// margins or scale filled 77 %). Empty when it does, else what is wrong.
QString printedFormMismatch(const QString &pdf, const QString &workFolder)
{
    const int dpi = 50;
    const QString stem = QDir(workFolder).filePath(QStringLiteral("page"));
    QProcess render;
    render.start(fixture::findTool(QStringLiteral("pdftoppm")),
                 {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, stem});
    if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0)
        return QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(render.readAllStandardError());
    const QStringList pages = QDir(workFolder).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    if (pages.size() != 1)
        return QStringLiteral("%1 pages, not one").arg(pages.size());
    const QImage page = QImage(QDir(workFolder).filePath(pages.first())).convertToFormat(QImage::Format_Grayscale8);
    if (page.isNull())
        return QStringLiteral("no rendered page");
    QRect drawn;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] < 200)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    const double pixelsPerCm = dpi / 2.54;
    const int margin = static_cast<int>(0.9 * pixelsPerCm);
    const QString where = QStringLiteral("drawn (%1,%2 %3x%4) on a %5x%6 page")
                              .arg(drawn.x())
                              .arg(drawn.y())
                              .arg(drawn.width())
                              .arg(drawn.height())
                              .arg(page.width())
                              .arg(page.height());
    if (!page.rect().adjusted(margin, margin, -margin, -margin).contains(drawn))
        return QStringLiteral("outside the margins: ") + where;
    if (drawn.width() < 0.85 * page.width() || drawn.height() < 0.85 * page.height())
        return QStringLiteral("shrunk: ") + where;
    return QString();
}

// What a saved workbook is, read from its bytes: "ods" (a zip whose first
// entry is the OpenDocument spreadsheet mimetype), "xlsx" (a zip with
// [Content_Types].xml), "xls" (the compound-document signature), else
// "other".
QString workbookFormat(const QString &path)
{
    return QString::fromUtf8(
               fixture::runPython(QStringLiteral("import sys, zipfile\n"
                                                 "p = sys.argv[1]\n"
                                                 "head = open(p, 'rb').read(8)\n"
                                                 "kind = 'other'\n"
                                                 "if head == bytes.fromhex('D0CF11E0A1B11AE1'):\n"
                                                 "    kind = 'xls'\n"
                                                 "elif zipfile.is_zipfile(p):\n"
                                                 "    z = zipfile.ZipFile(p)\n"
                                                 "    names = z.namelist()\n"
                                                 "    if names[:1] == ['mimetype'] and z.read('mimetype') =="
                                                 " b'application/vnd.oasis.opendocument.spreadsheet':\n"
                                                 "        kind = 'ods'\n"
                                                 "    elif '[Content_Types].xml' in names:\n"
                                                 "        kind = 'xlsx'\n"
                                                 "print(kind)\n"),
                                  {path}))
        .trimmed();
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
    void unwritableTarget_data();
    void unwritableTarget();
    void savedWithoutProgram_data();
    void savedWithoutProgram();
    void suffixRule_data();
    void suffixRule();
    void startFolder_data();
    void startFolder();
    void waitCursorUntilTheDesktopAnswers();
    void messagesInBothLanguages_data();
    void messagesInBothLanguages();
    void windowRepaintsWhileTheProgramWorks();
    void noLibreOffice_data();
    void noLibreOffice();
    void fillsThroughLibreOffice();
    void formatFollowsTheName_data();
    void formatFollowsTheName();
    void templatePrintsWholeOnOnePage();

private:
    QStringList leftovers() const;
    // Runs the report for place, answering the save dialogs with saveAnswers
    // and the overwrite questions with overwriteAnswers.
    void runReport(const QString &place, const QStringList &saveAnswers, const QList<bool> &overwriteAnswers = {});
    // The message of a report that was not made, for the user's file.
    QString notMade(const QString &reason, const QString &target) const;

    TQMainWindowBase *window = nullptr;
    TQControlWidget *panel = nullptr;
    std::unique_ptr<ReportDialogs> dialogs;
    // The desktop has a program for .xls files: the handler below.
    std::unique_ptr<fixture::FakeXdgMime> xlsProgram;
    QTranslator english;
    QList<QUrl> openedUrls;
    QTemporaryDir dir;
    QTemporaryDir home; // the user's home and settings, this test's own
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
    // Documents and the stored folder come and go below: in a home of this
    // test's own, not one that tests running beside it share.
    QVERIFY2(home.isValid(), "a home of this test's own");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QVERIFY2(platform::openSettings()->fileName().startsWith(home.path()),
             qPrintable(platform::openSettings()->fileName()));
    // The messages are read in the words the user sees.
    QVERIFY2(english.load(QStringLiteral("lang_en.qm"), QStringLiteral(":/language")), "the English catalogue");
    QCoreApplication::installTranslator(&english);
    savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempRoot.path()));
    // The desktop's program for .xls files is this test.
    xlsProgram = std::make_unique<fixture::FakeXdgMime>(QStringLiteral("libreoffice-calc.desktop"));
    QVERIFY(xlsProgram->isValid());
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
    QCoreApplication::removeTranslator(&english);
    dialogs.reset();
    xlsProgram.reset();
    mainWindow = nullptr;
    delete window;
}

void tst_Report::init()
{
    platform::openSettings()->clear();
    openedUrls.clear();
    dialogs.reset();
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

void tst_Report::runReport(const QString &place, const QStringList &saveAnswers, const QList<bool> &overwriteAnswers)
{
    dialogs = std::make_unique<ReportDialogs>(saveAnswers, overwriteAnswers);
    panel->onSaveReportFile(place);
    QVERIFY2(dialogs->saveDialogs > 0, "the save dialog showed");
}

QString tst_Report::notMade(const QString &reason, const QString &target) const
{
    return QStringLiteral("The accident report was not made: ") + reason + QStringLiteral("\nThe file ") + target
        + QStringLiteral(" is untouched.");
}

void tst_Report::cancelStartsNothing()
{
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    runReport(QStringLiteral("Moscow"), QStringList());
    QVERIFY2(!QFile::exists(logFile), "no spreadsheet program was started");
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    QVERIFY(openedUrls.isEmpty());
    QCOMPARE(fixture::readFile(userFile), QByteArray("the user's earlier report"));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(dialogs->messages, QStringList());
    // What the dialog offered.
    QCOMPARE(dialogs->caption, QStringLiteral("Save file"));
    QCOMPARE(dialogs->filters, QStringList {QStringLiteral("Excel files (*.xls)")});
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    QCOMPARE(dialogs->proposed, QDir(documents).filePath(QStringLiteral("Accidents_report.xls")));
}

void tst_Report::callsInTheFormsOrder()
{
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    panel->reportTextH12.clear();
    panel->reportTextW12.clear();
    const QDate today = QDate::currentDate();
    runReport(QStringLiteral("Tverskaya 7, Moscow"), {userFile});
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
    QCOMPARE(dialogs->messages, QStringList());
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
    // Why the report was not made; empty when it was.
    QTest::addColumn<QString>("reason");

    const QString noProgram = QStringLiteral("the spreadsheet program (LibreOffice Calc) could not be started.");
    const QString notFilled = QStringLiteral("the report form could not be filled in and saved.");
    QTest::newRow("no spreadsheet program") << QByteArray("create") << QByteArray("true") << false << QStringList()
                                            << QStringList {"query Workbooks", "call Quit"} << noProgram;
    QTest::newRow("no workbooks") << QByteArray("Workbooks") << QByteArray("true") << false << QStringList()
                                  << QStringList {"query Open"} << noProgram;
    QTest::newRow("template does not open")
        << QByteArray("Open") << QByteArray("true") << false << QStringList {"call Quit"}
        << QStringList {"query Worksheets", "call SaveAs", "call Close"} << notFilled;
    QTest::newRow("no worksheets") << QByteArray("Worksheets") << QByteArray("true") << false
                                   << QStringList {"call Close", "call Quit"}
                                   << QStringList {"query Item 1", "call SaveAs"} << notFilled;
    QTest::newRow("no sheet") << QByteArray("Item") << QByteArray("true") << false
                              << QStringList {"call Close", "call Quit"}
                              << QStringList {"query Range AQ2", "call SaveAs"} << notFilled;
    QTest::newRow("a range missing is skipped")
        << QByteArray("Range:H12") << QByteArray("true") << true
        << QStringList {"query Range W12", "query Range H14", "call SaveAs", "call Quit"} << QStringList() << QString();
    QTest::newRow("no shapes: saved without the picture")
        << QByteArray("Shapes") << QByteArray("true") << true << QStringList {"call SaveAs", "call Quit"}
        << QStringList {"query AddPicture"} << QString();
    QTest::newRow("no picture object: saved") << QByteArray("AddPicture") << QByteArray("true") << true
                                              << QStringList {"call SaveAs", "call Quit"} << QStringList() << QString();
    QTest::newRow("save fails") << QByteArray() << QByteArray("false") << false
                                << QStringList {"call SaveAs", "call Close", "call Quit"} << QStringList() << notFilled;
    QTest::newRow("save says yes, file empty")
        << QByteArray() << QByteArray("empty") << false << QStringList {"call SaveAs", "call Close", "call Quit"}
        << QStringList() << notFilled;
}

void tst_Report::failureRoads()
{
    QFETCH(QByteArray, refuse);
    QFETCH(QByteArray, saveAnswer);
    QFETCH(bool, saved);
    QFETCH(QStringList, mustCall);
    QFETCH(QStringList, mustNotCall);
    QFETCH(QString, reason);
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    ScopedEnv refused("REPORT_FAKE_REFUSE", refuse);
    ScopedEnv save("REPORT_FAKE_SAVE", saveAnswer);
    runReport(QStringLiteral("Moscow"), {userFile});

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
    // A report not made says so once, as a warning.
    QCOMPARE(dialogs->messages, reason.isEmpty() ? QStringList() : QStringList {notMade(reason, userFile)});
    QCOMPARE(dialogs->icons,
             reason.isEmpty() ? QList<QMessageBox::Icon>() : QList<QMessageBox::Icon> {QMessageBox::Warning});
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_Report::unwritableTarget_data()
{
    QTest::addColumn<bool>("office");
    QTest::newRow("stand-in program") << false;
    QTest::newRow("LibreOffice") << true;
}

// The chosen file's folder is a file: the report is made but cannot be
// written there.
void tst_Report::unwritableTarget()
{
    QFETCH(bool, office);
    if (office)
        FIXTURE_REQUIRE_OFFICE(false);
    ScopedEnv helper("TOVAREK_AX_HELPER", office ? QByteArray() : QByteArray(REPORT_FAKE_HELPER));
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    const QString notAFolder = dir.filePath(QStringLiteral("not-a-folder"));
    QVERIFY(fixture::writeFile(notAFolder, "a file"));
    const QString target = notAFolder + QStringLiteral("/Accidents_report.xls");
    runReport(QStringLiteral("Moscow"), {target});
    QCOMPARE(dialogs->messages, QStringList {notMade(QStringLiteral("the chosen file cannot be written."), target)});
    QCOMPARE(fixture::readFile(notAFolder), QByteArray("a file"));
    QVERIFY(openedUrls.isEmpty());
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QFile::remove(notAFolder);
}

void tst_Report::savedWithoutProgram_data()
{
    QTest::addColumn<bool>("opener");
    QTest::addColumn<QString>("name"); // empty: over the user's .xls report
    // The desktop's opener starts, but the desktop names no program for the
    // type: the opener would find none after the report counted as opened.
    QTest::newRow("no program for .xls") << true << QString();
    // The message names the type the report was saved as.
    QTest::newRow("no program for .ods") << true << QStringLiteral("crash.ods");
    // Nothing here to hand a file to at all.
    QTest::newRow("no opener") << false << QString();
}

// Saved, but the desktop has no program for the report's type: the user is told
// where the report is.
void tst_Report::savedWithoutProgram()
{
    QFETCH(bool, opener);
    QFETCH(QString, name);
    const QString target = name.isEmpty() ? userFile : dir.filePath(name);
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    QTemporaryDir empty;
    QVERIFY2(empty.isValid(), "an empty folder to stand for PATH");
    if (opener) {
        fixture::FakeXdgMime noProgram {QString()};
        QVERIFY(noProgram.isValid());
        runReport(QStringLiteral("Moscow"), {target});
    } else {
        ScopedEnv path("PATH", empty.path().toLocal8Bit());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        runReport(QStringLiteral("Moscow"), {target});
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    }
    QVERIFY(openedUrls.isEmpty());
    QCOMPARE(fixture::readFile(target), QByteArray("new report"));
    QCOMPARE(dialogs->messages,
             QStringList {QStringLiteral("The accident report was saved as ") + target
                          + QStringLiteral(". There is no program here to open .") + QFileInfo(target).suffix()
                          + QStringLiteral(" files.")});
    QCOMPARE(dialogs->icons, QList<QMessageBox::Icon> {QMessageBox::Information});
    if (target != userFile)
        QFile::remove(target);
}

void tst_Report::suffixRule_data()
{
    QTest::addColumn<QStringList>("typed"); // one name per save dialog; empty cancels
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<bool>>("overwrite");
    QTest::addColumn<QString>("written"); // empty: nothing written
    QTest::addColumn<int>("questions");

    QTest::newRow("bare name gets .xls") << QStringList {"myreport"} << QStringList() << QList<bool>()
                                         << QStringLiteral("myreport.xls") << 0;
    QTest::newRow("trailing dot") << QStringList {"myreport."} << QStringList() << QList<bool>()
                                  << QStringLiteral("myreport.xls") << 0;
    QTest::newRow("bare name over a report: yes") << QStringList {"myreport"} << QStringList {"myreport.xls"}
                                                  << QList<bool> {true} << QStringLiteral("myreport.xls") << 1;
    QTest::newRow("bare name over a report: no, then cancel")
        << QStringList {"myreport", ""} << QStringList {"myreport.xls"} << QList<bool> {false} << QString() << 1;
    QTest::newRow("bare name beside a file of that name")
        << QStringList {"myreport"} << QStringList {"myreport"} << QList<bool>() << QStringLiteral("myreport.xls") << 0;
    QTest::newRow(".xls typed over a report: the program's question")
        << QStringList {"old.xls"} << QStringList {"old.xls"} << QList<bool> {true} << QStringLiteral("old.xls") << 1;
    QTest::newRow("a suffix typed stays")
        << QStringList {"myreport.ods"} << QStringList() << QList<bool>() << QStringLiteral("myreport.ods") << 0;
    QTest::newRow("spreadsheet suffixes in any case stay")
        << QStringList {"Sheet.XLSX"} << QStringList() << QList<bool>() << QStringLiteral("Sheet.XLSX") << 0;
    QTest::newRow("dots in a name are no suffix") << QStringList {"crash 05.03.2024"} << QStringList() << QList<bool>()
                                                  << QStringLiteral("crash 05.03.2024.xls") << 0;
    QTest::newRow("dotted name beside a file of that name")
        << QStringList {"crash 05.03.2024"} << QStringList {"crash 05.03.2024"} << QList<bool>()
        << QStringLiteral("crash 05.03.2024.xls") << 0;
    QTest::newRow("dotted name over a report: yes")
        << QStringList {"crash 05.03.2024"} << QStringList {"crash 05.03.2024.xls"} << QList<bool> {true}
        << QStringLiteral("crash 05.03.2024.xls") << 1;
    QTest::newRow("another file type is no workbook")
        << QStringList {"scene.png"} << QStringList() << QList<bool>() << QStringLiteral("scene.png.xls") << 0;
}

void tst_Report::suffixRule()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, existing);
    QFETCH(QList<bool>, overwrite);
    QFETCH(QString, written);
    QFETCH(int, questions);
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    QTemporaryDir folder(dir.filePath(QStringLiteral("names-XXXXXX")));
    QVERIFY(folder.isValid());
    for (const QString &name : existing)
        QVERIFY(fixture::writeFile(folder.filePath(name), "the user's file"));
    QStringList answers;
    for (const QString &name : typed)
        answers << (name.isEmpty() ? QString() : folder.filePath(name));

    runReport(QStringLiteral("Moscow"), answers, overwrite);
    QCOMPARE(dialogs->questions, questions);
    QCOMPARE(dialogs->saveDialogs, typed.size());
    QCOMPARE(dialogs->messages, QStringList());
    QStringList expected = existing;
    if (!written.isEmpty() && !expected.contains(written))
        expected << written;
    expected.sort();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), expected);
    for (const QString &name : existing) {
        QCOMPARE(fixture::readFile(folder.filePath(name)),
                 name == written ? QByteArray("new report") : QByteArray("the user's file"));
    }
    if (written.isEmpty()) {
        QVERIFY2(!QFile::exists(logFile), "no spreadsheet program was started");
        QVERIFY(openedUrls.isEmpty());
    } else {
        QCOMPARE(fixture::readFile(folder.filePath(written)), QByteArray("new report"));
        QCOMPARE(openedUrls, QList<QUrl> {QUrl::fromLocalFile(folder.filePath(written))});
    }
}

void tst_Report::startFolder_data()
{
    fixture::addPanelStartFolderRows(fixture::PanelDialog::Save);
}

// The dialog opens in Documents (home without one), never on the stored load
// folder, proposing Accidents_report.xls there, and a bare name lands in the
// folder it showed, whatever the working folder.
void tst_Report::startFolder()
{
    QFETCH(QString, storedFolder);
    QFETCH(bool, documentsExists);
    QFETCH(QString, startFolder);
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());

    const QDir homeDir(home.path());
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    QVERIFY2(documents.startsWith(home.path()), qPrintable(documents));
    QVERIFY(homeDir.mkpath(QStringLiteral("cards/june")));
    fixture::storePanelFolder(homeDir, storedFolder);
    const QVariant storedBefore = platform::openSettings()->value(QStringLiteral("folder"));
    if (!documentsExists)
        QVERIFY(QDir(documents).removeRecursively());
    const auto restoreDocuments = qScopeGuard([documents] { QDir().mkpath(documents); });
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString workingBefore = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const auto restoreWorking = qScopeGuard([workingBefore] { QDir::setCurrent(workingBefore); });
    // Qt's dialogs fall back on the folder the last one visited, then on the
    // working folder; a program just started has visited none.
    QFileDialog().setDirectory(elsewhere.filePath(QStringLiteral("gone/too")));
    const QDir expected(startFolder == QLatin1String("Documents") ? documents : homeDir.filePath(startFolder));
    const QString written = expected.absoluteFilePath(QStringLiteral("bare.xls"));
    const auto removeWritten = qScopeGuard([written] { QFile::remove(written); });

    runReport(QStringLiteral("Moscow"), {QStringLiteral("bare")});
    QCOMPARE(dialogs->directory, expected.absolutePath());
    QCOMPARE(dialogs->proposed, expected.absoluteFilePath(QStringLiteral("Accidents_report.xls")));
    QCOMPARE(dialogs->messages, QStringList());
    QCOMPARE(fixture::readFile(written), QByteArray("new report"));
    QCOMPARE(openedUrls, QList<QUrl> {QUrl::fromLocalFile(written)});
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(documents).exists(), documentsExists);
    // A save does not move where the next dialog starts.
    QCOMPARE(platform::openSettings()->value(QStringLiteral("folder")), storedBefore);
}

// The desktop is asked for its .xls program after the report is saved, which
// may take seconds: the wait cursor stays up until it has answered, and the
// window keeps repainting meanwhile. The stand-in desktop answers only once
// the window's own timer has looked at the cursor.
void tst_Report::waitCursorUntilTheDesktopAnswers()
{
    ScopedEnv helper("TOVAREK_AX_HELPER", REPORT_FAKE_HELPER);
    ScopedEnv log("REPORT_FAKE_LOG", logFile.toLocal8Bit());
    QTemporaryDir gate;
    QVERIFY(gate.isValid());
    fixture::FakeXdgMime slowDesktop(QStringLiteral("libreoffice-calc.desktop"), gate.path());
    QVERIFY(slowDesktop.isValid());

    bool seenAsking = false;
    bool waitCursorWhileAsking = false;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (seenAsking || !QFile::exists(gate.filePath(QStringLiteral("asked"))))
            return;
        seenAsking = true;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        waitCursorWhileAsking = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        QVERIFY(fixture::writeFile(gate.filePath(QStringLiteral("answer")), QByteArray()));
    });
    watcher.start(10);
    runReport(QStringLiteral("Moscow"), {userFile});
    watcher.stop();

    QVERIFY2(seenAsking, "the window's timers ran while the desktop was asked");
    QVERIFY2(waitCursorWhileAsking, "the wait cursor showed while the desktop was asked");
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(openedUrls, QList<QUrl> {QUrl::fromLocalFile(userFile)});
    QCOMPARE(dialogs->messages, QStringList());
}

void tst_Report::messagesInBothLanguages_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("takesPath");
    QTest::newRow("no program") << QStringLiteral("TQSTRING_REPORT_NO_PROGRAM") << false;
    QTest::newRow("not filled") << QStringLiteral("TQSTRING_REPORT_FAILED") << false;
    QTest::newRow("not written") << QStringLiteral("TQSTRING_REPORT_NOT_WRITTEN") << false;
    QTest::newRow("untouched") << QStringLiteral("TQSTRING_REPORT_UNTOUCHED") << true;
    QTest::newRow("saved") << QStringLiteral("TQSTRING_REPORT_SAVED") << true;
}

void tst_Report::messagesInBothLanguages()
{
    QFETCH(QString, key);
    QFETCH(bool, takesPath);
    QTranslator russian;
    QVERIFY2(russian.load(QStringLiteral("lang_ru.qm"), QStringLiteral(":/language")), "the Russian catalogue");
    const QByteArray source = key.toLatin1();
    for (const QTranslator *catalogue : {&english, &russian}) {
        const QString text = catalogue->translate("QObject", source.constData());
        QVERIFY2(!text.isEmpty(), qPrintable(catalogue->language() + QStringLiteral(" lacks ") + key));
        QCOMPARE(text.contains(QLatin1String("%1")), takesPath);
    }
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
    runReport(QStringLiteral("Moscow"), {userFile});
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
    runReport(QStringLiteral("Moscow"), {userFile});
    QCOMPARE(fixture::readFile(userFile), QByteArray("the user's earlier report"));
    QVERIFY(openedUrls.isEmpty());
    QCOMPARE(dialogs->messages,
             QStringList {notMade(QStringLiteral("the spreadsheet program (LibreOffice Calc) could not be started."),
                                  userFile)});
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
    runReport(place, {userFile});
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

    // Printed, the report is the form at its full size on one page.
    TQ_REQUIRE_TOOL("pdftoppm", "it renders the printed report");
    QTemporaryDir print(dir.filePath(QStringLiteral("print-XXXXXX")));
    QVERIFY(print.isValid());
    const QString pdf = fixture::printToPdf(userFile, print.path());
    QVERIFY2(!pdf.isEmpty(), "the office printed the saved report");
    const QString mismatch = printedFormMismatch(pdf, print.path());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void tst_Report::formatFollowsTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("existing"); // an earlier file of that name, replaced after Yes
    QTest::addColumn<QString>("format");

    QTest::newRow("a.ods") << QStringLiteral("a.ods") << QStringLiteral("a.ods") << false << QStringLiteral("ods");
    QTest::newRow("b.xlsx over an earlier file")
        << QStringLiteral("b.xlsx") << QStringLiteral("b.xlsx") << true << QStringLiteral("xlsx");
    QTest::newRow("c.xls") << QStringLiteral("c.xls") << QStringLiteral("c.xls") << false << QStringLiteral("xls");
    QTest::newRow("bare name given .xls")
        << QStringLiteral("crash 05.03") << QStringLiteral("crash 05.03.xls") << false << QStringLiteral("xls");
    QTest::newRow("suffix in capitals") << QStringLiteral("D.ODS") << QStringLiteral("D.ODS") << false
                                        << QStringLiteral("ods");
}

// The report holds the format its name says, whatever the form was.
void tst_Report::formatFollowsTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, existing);
    QFETCH(QString, format);
    FIXTURE_REQUIRE_OFFICE(false);
    QTemporaryDir folder(dir.filePath(QStringLiteral("formats-XXXXXX")));
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(written);
    if (existing)
        QVERIFY(fixture::writeFile(target, "the user's earlier report"));

    runReport(QStringLiteral("Moscow"), {folder.filePath(typed)}, {true});
    QCOMPARE(dialogs->messages, QStringList());
    QCOMPARE(dialogs->questions, existing ? 1 : 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {written});
    QCOMPARE(workbookFormat(target), format);
    QCOMPARE(openedUrls, QList<QUrl> {QUrl::fromLocalFile(target)});
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    QTRY_VERIFY2_WITH_TIMEOUT(fixture::officeProcesses().isEmpty(), qPrintable(fixture::officeProcesses()), 10000);
}

// The form as shipped, printed: one page at full size, and every text of the
// sheet whole on it (a label too wide for its cell is cut on paper and
// missing from the page's text).
void tst_Report::templatePrintsWholeOnOnePage()
{
    FIXTURE_REQUIRE_OFFICE(true);
    TQ_REQUIRE_TOOL("pdftoppm", "it renders the printed form");
    TQ_REQUIRE_TOOL("pdftotext", "it reads the printed form's words");
    QTemporaryDir print(dir.filePath(QStringLiteral("print-XXXXXX")));
    QVERIFY(print.isValid());
    const QString form = print.filePath(QStringLiteral("report.xls"));
    QVERIFY(QFile::copy(QStringLiteral(":/others/report.xls"), form));
    QFile::setPermissions(form, QFile::ReadOwner | QFile::WriteOwner);

    const QByteArray textsJson = fixture::runPython(
        QStringLiteral("import json, sys, xlrd\n"
                       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                       "print(json.dumps([s.cell_value(r, c) for r in range(s.nrows) for c in range(s.ncols)"
                       " if s.cell_type(r, c) == xlrd.XL_CELL_TEXT and s.cell_value(r, c).strip()]))\n"),
        {form});
    const QJsonArray texts = QJsonDocument::fromJson(textsJson).array();
    QVERIFY2(texts.size() > 10, textsJson.constData());

    const QString pdf = fixture::printToPdf(form, print.path());
    QVERIFY2(!pdf.isEmpty(), "the office printed the form");
    const QString mismatch = printedFormMismatch(pdf, print.path());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    QProcess words;
    words.start(fixture::findTool(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(words.waitForFinished(60000));
    const QString page = QString::fromUtf8(words.readAllStandardOutput()).simplified();
    for (const QJsonValue &text : texts) {
        const QString label = text.toString().simplified();
        QVERIFY2(page.contains(label),
                 qPrintable(QStringLiteral("\"%1\" is not whole on the page: %2").arg(label, page)));
    }
}

QTEST_MAIN(tst_Report)
#include "tst_report.moc"
