#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "core/tq_player.h"
#include "library/tq_main_window_link.h"
#include "library/tq_video_item.h"
#include "media/widgets.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_graphic_dialog.h"
#include "playback/tq_image_widget.h"
#include "playback/tq_released_slider.h"
#include "services/tq_tool_button.h"
#include "support/fixture_files.h"
#include "tst_capture_outputs_driver.h"

#include "media_clips.h"

using namespace capture_test;

Q_DECLARE_METATYPE(QList<QString> *)

// The capture outputs on frames the player really captured from a recording
// made by the ffmpeg command: the road from the menu entry or the contrast
// button through the player's capture to the saved, printed or shown frame.
class tst_CaptureOutputsPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void nothingLoaded_data();
    void nothingLoaded();
    void noMenuLeftAfterNoPlayFile();
    void menuEntries();
    void positionZeroDoesNothing_data();
    void positionZeroDoesNothing();
    void saveCapturedFrame();
    void printCapturedFrame();
    void adjustAndSaveInDialog();

private:
    bool loadAndPlay();
    // Runs `request` and waits until the window is enabled again and every
    // expected dialog was answered.
    bool runCapture(void (TQControlWidget::*request)(), ModalDriver &driver);
    QList<QString> capturesLeft() const;

    QTranslator english;
    // The player writes its captures into the temporary folder; this run's
    // own one, so other tests capturing at the same time stay apart.
    QTemporaryDir ownTemp;
    QTemporaryDir recordings;
    QString avi;
    QTemporaryDir *targetDir = nullptr;
    TQPlayer *player = nullptr;
    TQMainWindowBase *window = nullptr;
    TQControlWidget *panel = nullptr;
    TQVideoItem *item = nullptr;
};

void tst_CaptureOutputsPlayer::initTestCase()
{
    qRegisterMetaType<QList<QString> *>();
    qRegisterMetaType<TQVideoItem *>();
    QVERIFY2(ownTemp.isValid() && recordings.isValid(), "folders for the captures and the recording");
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    QCOMPARE(QDir::tempPath(), ownTemp.path());
    TQ_REQUIRE_TOOL("ffmpeg", "it makes the test recording");
    QVERIFY2(english.load(QStringLiteral("lang_en.qm"), QStringLiteral(":/language")), "the English catalogue");
    QCoreApplication::installTranslator(&english);
    QVERIFY2(!documentsFolder().isEmpty() && QDir().mkpath(documentsFolder()), "a Documents folder");

    clips::ClipSpec clip;
    clip.kind = clips::Kind::MjpegPcmAvi;
    clip.frames = 100;
    clip.audio = false;
    QString error;
    avi = clips::makeClip(recordings.path(), QStringLiteral("20190101_120000.AVI"), clip, &error);
    QVERIFY2(!avi.isEmpty(), qPrintable(error));

    // One main window, panel and player for the whole run: the player is
    // the process-wide one and takes its control panel once.
    tqav::Widgets::registerRenderers();
    window = new TQMainWindowBase;
    mainWindow = window;
    panel = new TQControlWidget(window);
    window->setCentralWidget(panel);
    player = TQPlayer::instance();
    player->setControlWidget(panel);
    if (QWidget *video = player->videoWidget())
        video->resize(320, 180);
    window->show();
    item = new TQVideoItem(avi, nullptr, avi);
}

void tst_CaptureOutputsPlayer::cleanupTestCase()
{
    // The player, and the window it was given, live as long as the process,
    // as in the program; the recording item is the test's own.
    if (player != nullptr)
        player->onItemDeleted(item);
    delete item;
    item = nullptr;
}

void tst_CaptureOutputsPlayer::init()
{
    targetDir = new QTemporaryDir;
    QVERIFY2(targetDir->isValid(), "folder for the saved frames");
}

void tst_CaptureOutputsPlayer::cleanup()
{
    QSignalSpy cleared(player, &TQPlayer::playerClearedDone);
    player->stop();
    QVERIFY(cleared.count() > 0 || cleared.wait(10000));
    window->setEnabled(true);
    delete targetDir;
    for (const QString &left : capturesLeft())
        QDir(left).removeRecursively();
}

bool tst_CaptureOutputsPlayer::loadAndPlay()
{
    QSignalSpy loaded(player, &TQPlayer::mediaLoadEnd);
    player->load(item);
    if (!loaded.wait(10000) && loaded.isEmpty())
        return false;
    // A capture needs the position past 0.
    return QTest::qWaitFor([this] { return player->avPlayer()->position() >= 400; }, 10000);
}

bool tst_CaptureOutputsPlayer::runCapture(void (TQControlWidget::*request)(), ModalDriver &driver)
{
    (panel->*request)();
    if (window->isEnabled())
        return false; // no capture started
    return QTest::qWaitFor([&] { return window->isEnabled() && driver.done(); }, 15000);
}

QList<QString> tst_CaptureOutputsPlayer::capturesLeft() const
{
    // Each capture has a folder of its own there, which goes with it.
    QList<QString> left;
    const QDir temp(QDir::tempPath());
    for (const QString &name : temp.entryList({QStringLiteral("tovarek-capture-*")}, QDir::Dirs | QDir::Hidden))
        left << temp.filePath(name);
    return left;
}

void tst_CaptureOutputsPlayer::nothingLoaded_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("mode");

    QTest::newRow("capture menu opened") << "menu" << int(TQ_CAPTURE_NONE);
    QTest::newRow("File") << "file" << int(TQ_CAPTURE_FILE);
    QTest::newRow("Print") << "print" << int(TQ_CAPTURE_PRINT);
    QTest::newRow("contrast button") << "contrast" << int(TQ_CAPTURE_DIALOG);
}

// With nothing loaded every capture request warns, and the menu stays empty.
void tst_CaptureOutputsPlayer::nothingLoaded()
{
    QFETCH(QString, request);
    QFETCH(int, mode);

    panel->captureMode = TQ_CAPTURE_NONE;
    QVERIFY(!player->avPlayer()->isLoaded());
    ModalDriver driver;
    QStringList warning;
    driver.expect("warning", answer(QStringLiteral("OK"), &warning));
    if (request == QLatin1String("menu")) {
        panel->captureMenu->popup(QPoint(10, 10));
        QVERIFY(panel->captureMenu->actions().isEmpty());
        panel->captureMenu->close();
    } else if (request == QLatin1String("file")) {
        panel->onSaveFile();
    } else if (request == QLatin1String("print")) {
        panel->onPrintFile();
    } else {
        panel->contrastButton->click();
    }
    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QCOMPARE(warning, (QStringList {QStringLiteral("No play file"), QStringLiteral("OK")}));
    QVERIFY(window->isEnabled());
    QCOMPARE(int(panel->captureMode), mode);
}

// The capture button pressed with nothing loaded, as the window system
// delivers it: once the warning is answered no menu is left open, so the
// next double-click on the recording list is the list's (an open popup
// would take its first press to close itself, and the list would see only
// the second press, which selects without playing).
void tst_CaptureOutputsPlayer::noMenuLeftAfterNoPlayFile()
{
    QVERIFY(!player->avPlayer()->isLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTableWidget list(3, 2);
    for (int row = 0; row < 3; ++row)
        list.setItem(row, 1, new QTableWidgetItem(QStringLiteral("recording %1").arg(row)));
    list.move(window->frameGeometry().topRight() + QPoint(20, 0));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy doubleClicked(&list, &QTableWidget::cellDoubleClicked);

    ModalDriver driver;
    QStringList warning;
    driver.expect("warning", answer(QStringLiteral("OK"), &warning));
    // A menu left open runs an event loop of its own under the press on the
    // button, so the double-click is sent from a timer once the box is gone
    // (and the menu too, or a moment later if it stays).
    QPointer<QWidget> popupAtClick;
    bool clicked = false;
    int ticksWithMenu = 0;
    QTimer user;
    connect(&user, &QTimer::timeout, &list, [&] {
        if (clicked || !driver.done() || QApplication::activeModalWidget() != nullptr)
            return;
        if (QApplication::activePopupWidget() != nullptr && ++ticksWithMenu < 5)
            return;
        clicked = true;
        popupAtClick = QApplication::activePopupWidget();
        const QPoint cell = list.visualItemRect(list.item(1, 1)).center();
        QTest::mouseDClick(list.windowHandle(), Qt::LeftButton, Qt::NoModifier, list.viewport()->mapTo(&list, cell));
    });
    user.start(20);
    const QPoint button = panel->captureButton->mapTo(window, panel->captureButton->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, button);
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 10000);

    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QCOMPARE(warning, (QStringList {QStringLiteral("No play file"), QStringLiteral("OK")}));
    QVERIFY2(popupAtClick.isNull(), "the capture menu stayed open after the warning");
    QTRY_COMPARE(doubleClicked.count(), 1);
    QCOMPARE(doubleClicked.at(0).at(0).toInt(), 1);
    QVERIFY(panel->captureMenu->actions().isEmpty());
    QVERIFY(window->isEnabled());
}

void tst_CaptureOutputsPlayer::menuEntries()
{
    QVERIFY(loadAndPlay());
    ModalDriver driver;
    panel->captureMenu->popup(QPoint(10, 10));
    panel->captureMenu->close();
    QStringList texts;
    for (QAction *action : panel->captureMenu->actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList {QStringLiteral("File"), QStringLiteral("Print"), QStringLiteral("Accident report")}));
    panel->captureMenu->popup(QPoint(10, 10));
    panel->captureMenu->close();
    QCOMPARE(panel->captureMenu->actions().size(), 3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
}

void tst_CaptureOutputsPlayer::positionZeroDoesNothing_data()
{
    QTest::addColumn<QString>("request");

    QTest::newRow("File") << "file";
    QTest::newRow("Print") << "print";
    QTest::newRow("contrast button") << "contrast";
}

// Loaded but back at 0: the player refuses the capture, and the user sees
// nothing at all (no warning, no dialog, the window stays enabled).
void tst_CaptureOutputsPlayer::positionZeroDoesNothing()
{
    QFETCH(QString, request);

    QVERIFY(loadAndPlay());
    player->onPlayOrPause();
    QVERIFY(QTest::qWaitFor([this] { return player->avPlayer()->isPaused(); }, 5000));
    player->onPlotMove(0.0);
    QVERIFY(QTest::qWaitFor([this] { return player->avPlayer()->position() == 0; }, 5000));

    ModalDriver driver;
    if (request == QLatin1String("file"))
        panel->onSaveFile();
    else if (request == QLatin1String("print"))
        panel->onPrintFile();
    else
        panel->contrastButton->click();
    QVERIFY(window->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QVERIFY(capturesLeft().isEmpty());
}

void tst_CaptureOutputsPlayer::saveCapturedFrame()
{
    QVERIFY(loadAndPlay());
    ModalDriver driver;
    QList<QString> delivered;
    connect(player, &TQPlayer::videoCaptureDone, &driver, [&](QList<QString> *files) { delivered = *files; });
    driver.expect("save", saveAs(targetDir->filePath(QStringLiteral("evidence.png"))));
    // Through the menu entry, as the user picks it.
    panel->captureMenu->popup(QPoint(10, 10));
    panel->captureMenu->close();
    QCOMPARE(panel->captureMenu->actions().size(), 3);
    QVERIFY(runCapture(&TQControlWidget::onSaveFile, driver));

    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QCOMPARE(delivered.size(), 1);
    QVERIFY2(QFileInfo(delivered.first()).fileName().startsWith(QStringLiteral("20190101_120000_CH1_")),
             qPrintable(delivered.first()));
    const QString saved = targetDir->filePath(QStringLiteral("evidence.jpg"));
    const QImage frame(saved);
    QCOMPARE(frame.size(), QSize(160, 96));
    QVERIFY2(clips::frameNumber(frame) > 0, "the saved file holds a frame of the recording");
    QVERIFY2(capturesLeft().isEmpty(), "the capture was moved out of the temporary folder");
    QCOMPARE(int(panel->captureMode), int(TQ_CAPTURE_NONE));
    QVERIFY2(player->avPlayer()->isPaused(), "a capture pauses playback");
}

void tst_CaptureOutputsPlayer::printCapturedFrame()
{
    TQ_REQUIRE_TOOL("pdftoppm", "it renders the printed page");
    QVERIFY(loadAndPlay());
    ModalDriver driver;
    const QString pdf = targetDir->filePath(QStringLiteral("page.pdf"));
    driver.expect("print", printToPdf(pdf));
    QVERIFY(runCapture(&TQControlWidget::onPrintFile, driver));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(", ")));
    QVERIFY2(capturesLeft().isEmpty(), "printed captures are removed");

    // The recording's pictures are mid-grey with black and white blocks in
    // the upper half; the leftmost block is black for the first frames, so
    // everything darker than the paper spans the whole picture.
    const QString mismatch =
        printedPageMismatch(pdf, {QSize(160, 96)}, targetDir->path(), [](QRgb p) { return qGray(p) < 200; });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void tst_CaptureOutputsPlayer::adjustAndSaveInDialog()
{
    QVERIFY(loadAndPlay());
    ModalDriver driver;
    QImage shown;
    driver.expect("image dialog", [&](QWidget *modal) {
        auto *dialog = qobject_cast<TQGraphicDialog *>(modal);
        QVERIFY2(dialog != nullptr, "the image dialog");
        driver.expect("save from the dialog", saveAs(targetDir->filePath(QStringLiteral("bright"))));
        QTimer::singleShot(0, dialog, [dialog, &shown] {
            TQReleasedSlider *slider = dialog->panel().contrastSlider;
            slider->setValue(100);
            QTest::mouseRelease(slider, Qt::LeftButton);
            shown = dialog->view()->pixmap().toImage();
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QLatin1String("Save"))
                    button->click();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    });
    QVERIFY(runCapture(&TQControlWidget::onCaptureContrast, driver));
    QVERIFY2(driver.unexpected.isEmpty(),
             qPrintable(
                 QStringLiteral("seen: %1; unexpected: %2").arg(driver.seen.join(", "), driver.unexpected.join(", "))));

    QCOMPARE(shown.size(), QSize(160, 96));
    const QImage saved(targetDir->filePath(QStringLiteral("bright.jpg")));
    QCOMPARE(saved.size(), QSize(160, 96));
    // Brightness 30 and contrast 300 leave no mid-grey: what was saved is the
    // adjusted picture, not the frame as captured.
    int extreme = 0;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x) {
            const int grey = qGray(saved.pixel(x, y));
            if (grey < 30 || grey > 225)
                ++extreme;
        }
    QVERIFY2(extreme > saved.width() * saved.height() * 9 / 10, qPrintable(QString::number(extreme)));
    QVERIFY2(capturesLeft().isEmpty(), "nothing is left in the temporary folder");
    QCOMPARE(QDir(targetDir->path()).entryList(QDir::Files), QStringList {QStringLiteral("bright.jpg")});
}

QTEST_MAIN(tst_CaptureOutputsPlayer)
#include "tst_capture_outputs_player.moc"
