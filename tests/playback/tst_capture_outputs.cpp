#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include "library/tq_main_window_link.h"
#include "platform/tq_settings_store.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_graphic_dialog.h"
#include "playback/tq_image_widget.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"
#include "support/small_disk.h"
#include "panel_start_folder_rows.h"
#include "tst_capture_outputs_driver.h"

using namespace capture_test;

class tst_CaptureOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveSuffixRule_data();
    void saveSuffixRule();
    void saveCancelled();
    void saveStartFolder_data();
    void saveStartFolder();
    void overwrite_data();
    void overwrite();
    void targetCannotBeRemoved();
    void failedMoveIsReported();
    void goneCaptureKeepsExistingFile();
    void fullDiskKeepsBothFiles_data();
    void fullDiskKeepsBothFiles();
    void print_data();
    void print();
    void printCancelled();
    void imageDialogRoad_data();
    void imageDialogRoad();
    void captureDoneRoad_data();
    void captureDoneRoad();

private:
    QTranslator english;
    QTemporaryDir home; // the user's home and settings, this test's own
    QTemporaryDir *capturesDir = nullptr; // stands in for the temporary folder
    QTemporaryDir *targetDir = nullptr; // where the user saves
    TQMainWindowBase *window = nullptr;
    TQControlWidget *panel = nullptr;
};

void tst_CaptureOutputs::initTestCase()
{
    QVERIFY2(english.load(QStringLiteral("lang_en.qm"), QStringLiteral(":/language")), "the English catalogue");
    QCoreApplication::installTranslator(&english);
    // Documents and the stored folder come and go below: in a home of this
    // test's own, not one that tests running beside it share.
    QVERIFY2(home.isValid(), "a home of this test's own");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QVERIFY2(platform::openSettings()->fileName().startsWith(home.path()),
             qPrintable(platform::openSettings()->fileName()));
    // The save dialog starts there when no load folder is stored.
    QVERIFY2(documentsFolder().startsWith(home.path()) && QDir().mkpath(documentsFolder()), "a Documents folder");
}

void tst_CaptureOutputs::init()
{
    capturesDir = new QTemporaryDir;
    targetDir = new QTemporaryDir;
    QVERIFY2(capturesDir->isValid() && targetDir->isValid(), "folders for the captures and the saved files");
    window = new TQMainWindowBase;
    mainWindow = window;
    panel = new TQControlWidget(window);
    window->setCentralWidget(panel);
    window->show();
}

void tst_CaptureOutputs::cleanup()
{
    platform::openSettings()->clear();
    mainWindow = nullptr;
    delete window;
    window = nullptr;
    panel = nullptr;
    delete capturesDir;
    delete targetDir;
}

void tst_CaptureOutputs::saveSuffixRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("another suffix") << "report.png"
                                    << "report.jpg";
    QTest::newRow("any dot") << "a.b"
                             << "a.jpg";
    QTest::newRow("everything after the first dot") << "a.b.png"
                                                    << "a.jpg";
    QTest::newRow("no suffix") << "frame"
                               << "frame.jpg";
    QTest::newRow("already jpg") << "frame.jpg"
                                 << "frame.jpg";
    QTest::newRow("upper-case suffix") << "Frame.JPG"
                                       << "Frame.jpg";
}

void tst_CaptureOutputs::saveSuffixRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);

    const QString capture =
        writeCapture(capturesDir->path(), QStringLiteral("20190101_120000_CH1_12.345.jpg"), {320, 180}, Qt::red);
    const QByteArray hash = fileHash(capture);
    ModalDriver driver;
    FileDialogSeen seen;
    driver.expect("save", saveAs(targetDir->filePath(typed), &seen));
    panel->saveImagesAs({capture});

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QCOMPARE(seen.caption, QStringLiteral("Save as"));
    QCOMPARE(seen.filters, QStringList {QStringLiteral("JPEG file (*.jpg)")});
    QCOMPARE(seen.directory, QDir(documentsFolder()).absolutePath());
    QCOMPARE(QDir(targetDir->path()).entryList(QDir::Files), QStringList {written});
    QCOMPARE(fileHash(targetDir->filePath(written)), hash);
    QVERIFY2(!QFile::exists(capture), "the capture was moved, not copied");
}

void tst_CaptureOutputs::saveCancelled()
{
    const QString capture = writeCapture(capturesDir->path(), QStringLiteral("A_CH1_1.000.jpg"), {320, 180}, Qt::red);
    const QString other = writeCapture(capturesDir->path(), QStringLiteral("other.jpg"), {32, 18}, Qt::blue);
    ModalDriver driver;
    driver.expect("cancel", cancelSave());
    panel->saveImagesAs({capture});
    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QVERIFY2(!QFile::exists(capture), "a cancelled save removes the capture");
    QVERIFY2(QFile::exists(other), "files not in the list stay");
    QVERIFY(QDir(targetDir->path()).isEmpty());
}

void tst_CaptureOutputs::saveStartFolder_data()
{
    fixture::addPanelStartFolderRows(fixture::PanelDialog::Save);
}

// The save dialog opens in Documents (home without one), never on the stored
// load folder, with an empty name field, and a bare name lands in the folder
// it showed, whatever the working folder.
void tst_CaptureOutputs::saveStartFolder()
{
    QFETCH(QString, storedFolder);
    QFETCH(bool, documentsExists);
    QFETCH(QString, startFolder);

    const QDir homeDir(home.path());
    QVERIFY(homeDir.mkpath(QStringLiteral("cards/june")));
    fixture::storePanelFolder(homeDir, storedFolder);
    const QVariant storedBefore = platform::openSettings()->value(QStringLiteral("folder"));
    if (!documentsExists)
        QVERIFY(QDir(documentsFolder()).removeRecursively());
    const auto restoreDocuments = qScopeGuard([] { QDir().mkpath(documentsFolder()); });
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString workingBefore = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const auto restoreWorking = qScopeGuard([workingBefore] { QDir::setCurrent(workingBefore); });
    const QString expected =
        QDir(startFolder == QLatin1String("Documents") ? documentsFolder() : homeDir.filePath(startFolder))
            .absolutePath();

    const QString written = QDir(expected).filePath(QStringLiteral("bare.jpg"));
    const auto removeWritten = qScopeGuard([written] { QFile::remove(written); });

    const QString capture = writeCapture(capturesDir->path(), QStringLiteral("A_CH1_1.000.jpg"), {320, 180}, Qt::red);
    const QByteArray hash = fileHash(capture);
    ModalDriver driver;
    FileDialogSeen seen;
    driver.expect("bare name", typeName(QStringLiteral("bare"), &seen));
    panel->saveImagesAs({capture});

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QCOMPARE(seen.directory, expected);
    QCOMPARE(seen.nameField, QString());
    QCOMPARE(fileHash(written), hash);
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(homeDir.entryList({QStringLiteral("Documents*")}, QDir::Files), QStringList());
    QCOMPARE(QDir(documentsFolder()).exists(), documentsExists);
    // A save does not move where the next dialog starts.
    QCOMPARE(platform::openSettings()->value(QStringLiteral("folder")), storedBefore);
}

void tst_CaptureOutputs::overwrite_data()
{
    QTest::addColumn<QString>("answerText");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("Yes replaces the file") << "Yes" << true;
    QTest::newRow("No brings the dialog back") << "No" << false;
}

void tst_CaptureOutputs::overwrite()
{
    QFETCH(QString, answerText);
    QFETCH(bool, replaced);

    const QString capture = writeCapture(capturesDir->path(), QStringLiteral("A_CH1_1.000.jpg"), {320, 180}, Qt::red);
    const QByteArray captureHash = fileHash(capture);
    const QString existing = writeCapture(targetDir->path(), QStringLiteral("report.jpg"), {64, 36}, Qt::green);
    const QByteArray existingHash = fileHash(existing);

    ModalDriver driver;
    QStringList question;
    FileDialogSeen second;
    driver.expect("save over", saveAs(targetDir->filePath(QStringLiteral("report.png"))));
    driver.expect("question", answer(answerText, &question));
    if (!replaced)
        driver.expect("dialog again, cancelled", cancelSave(&second));
    panel->saveImagesAs({capture});

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QCOMPARE(question, (QStringList {QStringLiteral("Overwrite?"), QStringLiteral("Yes"), QStringLiteral("No")}));
    if (replaced) {
        QCOMPARE(fileHash(existing), captureHash);
    } else {
        QCOMPARE(fileHash(existing), existingHash);
        // Back in Documents, not in the folder chosen the first time.
        QCOMPARE(second.directory, QDir(documentsFolder()).absolutePath());
    }
    QVERIFY(!QFile::exists(capture));
}

// A target that cannot be removed after Yes (here a folder of that name)
// brings the dialog back; the second name is then used.
void tst_CaptureOutputs::targetCannotBeRemoved()
{
    const QString capture = writeCapture(capturesDir->path(), QStringLiteral("A_CH1_1.000.jpg"), {320, 180}, Qt::red);
    const QByteArray hash = fileHash(capture);
    QVERIFY(QDir(targetDir->path()).mkdir(QStringLiteral("taken.jpg")));

    ModalDriver driver;
    driver.expect("save over a folder", saveAs(targetDir->filePath(QStringLiteral("taken.png"))));
    driver.expect("yes", answer(QStringLiteral("Yes")));
    driver.expect("another name", saveAs(targetDir->filePath(QStringLiteral("free"))));
    panel->saveImagesAs({capture});

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QVERIFY(QFileInfo(targetDir->filePath(QStringLiteral("taken.jpg"))).isDir());
    QCOMPARE(fileHash(targetDir->filePath(QStringLiteral("free.jpg"))), hash);
}

// The chosen folder vanishes before the move: the user is told, and the
// frame stays where the player wrote it.
void tst_CaptureOutputs::failedMoveIsReported()
{
    const QString capture = writeCapture(capturesDir->path(), QStringLiteral("A_CH1_1.000.jpg"), {320, 180}, Qt::red);
    const QByteArray hash = fileHash(capture);
    const QString folder = targetDir->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));

    ModalDriver driver;
    QStringList message;
    driver.expect(
        "save", saveAs(folder + QStringLiteral("/frame.jpg"), nullptr, [folder] { QDir(folder).removeRecursively(); }));
    driver.expect("failure", answer(QStringLiteral("OK"), &message));
    panel->saveImagesAs({capture});

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QCOMPARE(fileHash(capture), hash);
    QVERIFY(!message.isEmpty());
    QVERIFY2(message.first().contains(QDir::toNativeSeparators(folder + QStringLiteral("/frame.jpg")))
                 && message.first().contains(QDir::toNativeSeparators(capture)),
             qPrintable(message.first()));
}

// Yes to the question removes the user's file only when the frame can take
// its place: with the capture gone (already moved by an earlier save) the
// file stays and the user is told.
void tst_CaptureOutputs::goneCaptureKeepsExistingFile()
{
    const QString capture = capturesDir->filePath(QStringLiteral("A_CH1_1.000.jpg"));
    const QString existing = writeCapture(targetDir->path(), QStringLiteral("report.jpg"), {64, 36}, Qt::green);
    const QByteArray hash = fileHash(existing);

    ModalDriver driver;
    QStringList message;
    driver.expect("save over", saveAs(targetDir->filePath(QStringLiteral("report"))));
    driver.expect("yes", answer(QStringLiteral("Yes")));
    driver.expect("failure", answer(QStringLiteral("OK"), &message));
    panel->saveImagesAs({capture});

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QCOMPARE(fileHash(existing), hash);
    QVERIFY(!message.isEmpty());
    QVERIFY2(message.first().contains(QDir::toNativeSeparators(existing)), qPrintable(message.first()));
}

void tst_CaptureOutputs::fullDiskKeepsBothFiles_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QSize>("pictureSize");

    // A small picture stays in the write buffer until the last flush; a
    // large one meets the full disk on its first write.
    const QSize small(64, 36);
    const QSize large(320, 180);
    QTest::newRow("new file, small picture") << false << small;
    QTest::newRow("new file, large picture") << false << large;
    QTest::newRow("over an existing file, Yes, small picture") << true << small;
    QTest::newRow("over an existing file, Yes, large picture") << true << large;
}

// Saving onto a full disk (another file system than the capture's, so the
// frame is copied, not renamed): nothing is half written, a file there keeps
// every byte, the captured frame stays, and the user is told where it is.
void tst_CaptureOutputs::fullDiskKeepsBothFiles()
{
    QFETCH(bool, existing);
    QFETCH(QSize, pictureSize);

    fixture::SmallDisk disk(64);
    if (!disk.isValid())
        TQ_SKIP_OR_FAIL(QStringLiteral("a full disk is needed: ") + disk.errorString());
    // Noise, so that the picture's size follows its dimensions.
    QImage noise(pictureSize, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.setPixel(x, y, seed >> 8);
        }
    const QString capture = capturesDir->filePath(QStringLiteral("A_CH1_1.000.jpg"));
    QVERIFY(noise.save(capture, "JPG", 95));
    const QByteArray captureHash = fileHash(capture);
    const QString target = disk.filePath(QStringLiteral("report.jpg"));
    QByteArray existingHash;
    if (existing) {
        QVERIFY(!writeCapture(disk.path(), QStringLiteral("report.jpg"), {64, 36}, Qt::green).isEmpty());
        existingHash = fileHash(target);
    }
    QVERIFY2(disk.fill(QStringLiteral("filler")), "the disk is full");

    ModalDriver driver;
    QStringList message;
    driver.expect("save", saveAs(target));
    if (existing)
        driver.expect("yes", answer(QStringLiteral("Yes")));
    driver.expect("failure", answer(QStringLiteral("OK"), &message));
    panel->saveImagesAs({capture});

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(),
             qPrintable(
                 QStringLiteral("seen: %1; unexpected: %2").arg(driver.seen.join(", "), driver.unexpected.join(", "))));
    QCOMPARE(fileHash(capture), captureHash);
    if (existing)
        QCOMPARE(fileHash(target), existingHash);
    const QStringList expectedFiles = existing ? QStringList {QStringLiteral("filler"), QStringLiteral("report.jpg")}
                                               : QStringList {QStringLiteral("filler")};
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
    QVERIFY(!message.isEmpty());
    QVERIFY2(message.first().contains(QDir::toNativeSeparators(target))
                 && message.first().contains(QDir::toNativeSeparators(capture)),
             qPrintable(message.first()));
}

void tst_CaptureOutputs::print_data()
{
    QTest::addColumn<QList<QSize>>("pictures");

    QTest::newRow("one wide picture") << QList<QSize> {{320, 180}};
    QTest::newRow("one tall picture") << QList<QSize> {{180, 320}};
    QTest::newRow("two pictures, two bands") << QList<QSize> {{320, 180}, {320, 180}};
    QTest::newRow("two shapes, two bands") << QList<QSize> {{320, 180}, {100, 300}};
}

// Printed to a PDF through the print dialog, rendered back, and the red
// pictures found where the 5 % margin and the bands put them.
void tst_CaptureOutputs::print()
{
    QFETCH(QList<QSize>, pictures);
    TQ_REQUIRE_TOOL("pdftoppm", "it renders the printed page");

    QStringList captures;
    for (int i = 0; i < pictures.size(); ++i) {
        captures.append(writeCapture(capturesDir->path(), QStringLiteral("A_CH1_%1.000.jpg").arg(i), pictures[i],
                                     QColor(220, 20, 20)));
    }
    const QString pdf = targetDir->filePath(QStringLiteral("page.pdf"));
    ModalDriver driver;
    driver.expect("print", printToPdf(pdf));
    panel->printImages(captures);
    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    for (const QString &capture : captures)
        QVERIFY2(!QFile::exists(capture), "printed captures are removed");
    QVERIFY2(QFileInfo(pdf).size() > 0, "the page was printed");

    const QString mismatch = printedPageMismatch(pdf, pictures, targetDir->path());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // The print job carries the document name "ZOZ".
    QProcess info;
    info.start(fixture::findTool(QStringLiteral("pdfinfo")), {pdf});
    QVERIFY(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(QRegularExpression(QStringLiteral("^Title:\\s+ZOZ$"), QRegularExpression::MultilineOption)
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

void tst_CaptureOutputs::printCancelled()
{
    const QString capture = writeCapture(capturesDir->path(), QStringLiteral("A_CH1_1.000.jpg"), {320, 180}, Qt::red);
    ModalDriver driver;
    driver.expect("cancel print", rejectDialog());
    panel->printImages({capture});
    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QVERIFY2(!QFile::exists(capture), "a cancelled print still removes the capture");
    QVERIFY(QDir(targetDir->path()).isEmpty());
}

void tst_CaptureOutputs::imageDialogRoad_data()
{
    QTest::addColumn<QStringList>("presses"); // in the image dialog
    QTest::addColumn<QString>("saved"); // file expected in the target folder, or empty
    QTest::addColumn<bool>("printed");

    QTest::newRow("Close removes the capture") << QStringList {"Close"} << QString() << false;
    QTest::newRow("Escape removes the capture") << QStringList {"escape"} << QString() << false;
    QTest::newRow("Save, then Escape: saved once") << QStringList {"Save", "escape"} << "shot.jpg" << false;
    QTest::newRow("Save, then Close: saved once") << QStringList {"Save", "Close"} << "shot.jpg" << false;
    QTest::newRow("Print, then Escape: printed once") << QStringList {"Print", "escape"} << QString() << true;
}

void tst_CaptureOutputs::imageDialogRoad()
{
    QFETCH(QStringList, presses);
    QFETCH(QString, saved);
    QFETCH(bool, printed);

    const QString capture =
        writeCapture(capturesDir->path(), QStringLiteral("A_CH1_1.000.jpg"), {320, 180}, QColor(220, 20, 20));
    QList<QString> files {capture};
    const QString pdf = targetDir->filePath(QStringLiteral("page.pdf"));

    ModalDriver driver;
    driver.expect("image dialog", [&](QWidget *modal) {
        auto *dialog = qobject_cast<TQGraphicDialog *>(modal);
        QVERIFY2(dialog != nullptr, "the image dialog");
        QCOMPARE(dialog->files(), QStringList {capture});
        QVERIFY(!dialog->view()->pixmap().isNull());
        for (const QString &press : presses) {
            if (press == QLatin1String("Save"))
                driver.expect("save from the dialog", saveAs(targetDir->filePath(QStringLiteral("shot"))));
            if (press == QLatin1String("Print"))
                driver.expect("print from the dialog", printToPdf(pdf));
        }
        // Save and Print open their own modal dialogs; press after this step.
        QTimer::singleShot(0, dialog, [dialog, presses] {
            for (const QString &press : presses) {
                if (press == QLatin1String("escape")) {
                    QTest::keyClick(dialog, Qt::Key_Escape);
                    continue;
                }
                for (QPushButton *button : dialog->findChildren<QPushButton *>())
                    if (button->text() == press)
                        button->click();
            }
        });
    });
    panel->showImageDialog(&files);

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(),
             qPrintable(
                 QStringLiteral("seen: %1; unexpected: %2").arg(driver.seen.join(", "), driver.unexpected.join(", "))));
    QVERIFY2(!QFile::exists(capture), "no capture is left in the temporary folder");
    QStringList expectedFiles;
    if (!saved.isEmpty())
        expectedFiles << saved;
    if (printed)
        expectedFiles << QStringLiteral("page.pdf");
    QCOMPARE(QDir(targetDir->path()).entryList(QDir::Files), expectedFiles);
    if (!saved.isEmpty())
        QCOMPARE(QImage(targetDir->filePath(saved)).size(), QSize(320, 180));
    QVERIFY2(panel->findChildren<TQGraphicDialog *>().isEmpty(), "the dialog is gone once the road is over");
}

void tst_CaptureOutputs::captureDoneRoad_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("listSize"); // -1: no list at all
    QTest::addColumn<bool>("captureStays");
    QTest::addColumn<int>("modeAfter");

    QTest::newRow("no list only enables the window") << int(TQ_CAPTURE_FILE) << -1 << true << int(TQ_CAPTURE_FILE);
    QTest::newRow("empty list only enables the window") << int(TQ_CAPTURE_PRINT) << 0 << true << int(TQ_CAPTURE_PRINT);
    QTest::newRow("save: cancelled dialog") << int(TQ_CAPTURE_FILE) << 1 << false << int(TQ_CAPTURE_NONE);
    QTest::newRow("print: cancelled dialog") << int(TQ_CAPTURE_PRINT) << 1 << false << int(TQ_CAPTURE_NONE);
    QTest::newRow("image dialog: closed") << int(TQ_CAPTURE_DIALOG) << 1 << false << int(TQ_CAPTURE_NONE);
    QTest::newRow("no output pending: the file stays") << int(TQ_CAPTURE_NONE) << 1 << true << int(TQ_CAPTURE_NONE);
}

void tst_CaptureOutputs::captureDoneRoad()
{
    QFETCH(int, mode);
    QFETCH(int, listSize);
    QFETCH(bool, captureStays);
    QFETCH(int, modeAfter);

    const QString capture = writeCapture(capturesDir->path(), QStringLiteral("A_CH1_1.000.jpg"), {320, 180}, Qt::red);
    QList<QString> files;
    if (listSize > 0)
        files << capture;
    panel->captureMode = TQCaptureMode(mode);
    window->setEnabled(false); // as during a pending capture

    ModalDriver driver;
    bool enabledDuringOutput = false;
    if (listSize > 0 && mode != TQ_CAPTURE_NONE) {
        driver.expect("cancel the output", [&](QWidget *modal) {
            enabledDuringOutput = window->isEnabled();
            if (auto *dialog = qobject_cast<TQGraphicDialog *>(modal)) {
                QTimer::singleShot(0, dialog, [dialog] {
                    for (QPushButton *button : dialog->findChildren<QPushButton *>())
                        if (button->text() == QLatin1String("Close"))
                            button->click();
                });
                return;
            }
            qobject_cast<QDialog *>(modal)->reject();
        });
    }
    panel->onRequestVideoCaptureDone(listSize < 0 ? nullptr : &files);

    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QVERIFY2(!enabledDuringOutput, "the main window stays disabled while the output's dialogs are open");
    QVERIFY(window->isEnabled());
    QCOMPARE(QFile::exists(capture), captureStays);
    QCOMPARE(int(panel->captureMode), modeAfter);
}

QTEST_MAIN(tst_CaptureOutputs)
#include "tst_capture_outputs.moc"
