#include <functional>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "map/tq_speed_label.h"
#include "platform/tq_settings_store.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_released_slider.h"
#include "playback/tq_slider.h"
#include "services/tq_tool_button.h"
#include "support/camera_recording.h"
#include "support/fixture_files.h"
#include "support/required_tool.h"
#include "support/video_list_reset.h"
#include "support/viewer_recordings.h"
#include "panel_start_folder_rows.h"

namespace {

constexpr int kRunTimeoutMs = 20000;

// What a test saw of a file dialog the panel opened.
struct DialogSeen {
    bool opened = false;
    QString title;
    QStringList nameFilters;
    QString directory;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool showDirsOnly = false;
    QStringList filterTexts; // as the filter box shows them
    bool acceptEnabled = false;
};

// The panel's dialogs block in exec(); this answers the next one from the
// event loop: records what it shows, then `answer` accepts or rejects it.
void answerNextDialog(DialogSeen *seen, std::function<void(QFileDialog *)> answer)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        seen->opened = true;
        seen->title = dialog->windowTitle();
        seen->nameFilters = dialog->nameFilters();
        seen->directory = QDir(dialog->directory()).absolutePath();
        seen->fileMode = dialog->fileMode();
        seen->showDirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
        if (auto *filterBox = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < filterBox->count(); ++i)
                seen->filterTexts << filterBox->itemText(i);
        }
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
            for (QAbstractButton *button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    seen->acceptEnabled = button->isEnabled();
            }
        }
        answer(dialog);
    });
    poll->start();
}

void reject(QFileDialog *dialog)
{
    dialog->reject();
}

QByteArray recording()
{
    return fixture::cameraRecording(fixture::kCameraModelLine, 300).build();
}

int itemCount()
{
    int count = 0;
    for (TQVideoGroup *group : TQVideoFileList::instance()->groups)
        count += group->items.size();
    return count;
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QWidgetList widgetsOf(QLayout *layout)
{
    QWidgetList widgets;
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *widget = layout->itemAt(i)->widget())
            widgets << widget;
    }
    return widgets;
}

} // namespace

class tst_TQControlWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void widgetTree();
    void buttons_data();
    void buttons();
    void sliders();
    void volumeRestored_data();
    void volumeRestored();
    void volumeStoredOnlyBySaveVolume();
    void playControlsEnabled();
    void allButtonsEnabled();
    void muteLook();
    void openFileDialog_data();
    void openFileDialog();
    void openFileDialogListsRecordings();
    void openFileStartsLoad();
    void cancelledDialogsChangeNothing();
    void openFolderScans_data();
    void openFolderScans();

private:
    void waitForRun(int runsBefore);
    // Opens the folder or the file dialog and cancels it, noting what it showed.
    void cancelOpenDialog(bool folderDialog, DialogSeen *seen);

    QTemporaryDir home;
    QString documents;
    QTranslator english;
    std::unique_ptr<TQControlWidget> panel;
    QSignalSpy *runEnds = nullptr;
};

void tst_TQControlWidget::initTestCase()
{
    QVERIFY2(home.isValid(), "a temporary home is needed for the settings and the dialogs' start folder");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    QVERIFY2(documents.startsWith(home.path()), qPrintable(documents));
    QVERIFY(QDir().mkpath(documents));
    QVERIFY2(english.load(QStringLiteral(":/language/lang_en.qm")), "the English catalogue is in the resources");
    QCoreApplication::installTranslator(&english);
    TQVideoFileList::instance(); // made on the GUI thread, as the main window does
    runEnds = new QSignalSpy(TQVideoFileList::instance(), &TQVideoFileList::listUpdateEnd);
}

void tst_TQControlWidget::init()
{
    platform::openSettings()->clear();
    panel = std::make_unique<TQControlWidget>();
}

void tst_TQControlWidget::cleanup()
{
    panel.reset();
    fixture::resetVideoFileList();
}

void tst_TQControlWidget::cancelOpenDialog(bool folderDialog, DialogSeen *seen)
{
    answerNextDialog(seen, reject);
    if (folderDialog)
        panel->onOpenFolder();
    else
        panel->onOpenFile();
}

void tst_TQControlWidget::waitForRun(int runsBefore)
{
    QTRY_VERIFY_WITH_TIMEOUT(runEnds->count() > runsBefore, kRunTimeoutMs);
    QCOMPARE(runEnds->count(), runsBefore + 1);
    QCOMPARE(runEnds->last().at(0).toBool(), true); // every open plays the first new recording
}

void tst_TQControlWidget::widgetTree()
{
    QCOMPARE(panel->objectName(), QStringLiteral("controlPanel"));
    QCOMPARE(panel->height(), 70);
    QCOMPARE(panel->minimumHeight(), 70);
    QCOMPARE(panel->maximumHeight(), 70);
    QCOMPARE(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);

    // Left to right: the read-out, the transport row, the side row.
    auto *main = qobject_cast<QHBoxLayout *>(panel->layout());
    QVERIFY(main);
    QCOMPARE(main->count(), 3);
    QCOMPARE(main->itemAt(0)->widget(), static_cast<QWidget *>(panel->speedReadout));
    QLayout *transport = main->itemAt(1)->layout();
    QLayout *side = main->itemAt(2)->layout();
    QVERIFY(transport && side);
    QCOMPARE(widgetsOf(transport),
             (QWidgetList {panel->previousFileButton, panel->playButton, panel->stopButton, panel->nextFrameButton,
                           panel->nextFileButton, panel->captureButton, panel->contrastButton}));
    QCOMPARE(transport->itemAt(6)->spacerItem()->sizeHint(), QSize(10, 0));
    QCOMPARE(transport->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(side->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    const QWidgetList sideWidgets = widgetsOf(side);
    QCOMPARE(sideWidgets.size(), 1);
    QWidget *box = sideWidgets.first();
    QCOMPARE(box->width(), 190);
    QCOMPARE(box->maximumWidth(), 190);
    QLayout *boxLayout = box->layout();
    QCOMPARE(boxLayout->count(), 2);
    QCOMPARE(widgetsOf(boxLayout->itemAt(0)->layout()), (QWidgetList {panel->muteButton, panel->volumeSlider}));
    const QWidgetList speedRow = widgetsOf(boxLayout->itemAt(1)->layout());
    QCOMPARE(speedRow.size(), 3);
    auto *speedIcon = qobject_cast<QLabel *>(speedRow.at(0));
    QVERIFY(speedIcon && !speedIcon->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(speedIcon->size(), QSize(26, 26));
    QCOMPARE(speedRow.at(1), static_cast<QWidget *>(panel->speedSlider));
    QCOMPARE(speedRow.at(2), static_cast<QWidget *>(panel->speedBadge));

    // Every widget the player and the window reach belongs to the panel.
    const QList<QWidget *> reached = {panel->speedReadout,   panel->volumeSlider,   panel->previousFileButton,
                                      panel->playButton,     panel->stopButton,     panel->nextFrameButton,
                                      panel->nextFileButton, panel->contrastButton, panel->captureButton,
                                      panel->speedSlider,    panel->speedBadge,     panel->muteButton};
    for (QWidget *widget : reached) {
        QVERIFY(widget);
        QVERIFY2(panel->isAncestorOf(widget), qPrintable(widget->objectName()));
    }
    QCOMPARE(panel->findChildren<TQToolButton *>(QStringLiteral("controlButton")).size(), 8);

    QCOMPARE(panel->captureButton->menu(), panel->captureMenu);
    QCOMPARE(panel->captureButton->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(panel->captureButton->arrowType(), Qt::NoArrow);
    QVERIFY2(!panel->captureMenu->parent(), "the menu is a popup of its own");
    QCOMPARE(panel->captureMode, TQ_CAPTURE_NONE);
    QVERIFY(!panel->mapWidget);
}

void tst_TQControlWidget::buttons_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("previous file") << "previousFileButton" << 58 << "icon_skip_previous"
                                   << "Move to the previous file";
    QTest::newRow("play") << "playButton" << 58 << "icon_play"
                          << "Play";
    QTest::newRow("stop") << "stopButton" << 58 << "icon_stop"
                          << "Stop";
    QTest::newRow("next frame") << "nextFrameButton" << 58 << "icon_fast_forward"
                                << "Move to the next frame";
    QTest::newRow("next file") << "nextFileButton" << 58 << "icon_skip_next"
                               << "Move to the next file";
    QTest::newRow("capture") << "captureButton" << 36 << "icon_capture"
                             << "Capture";
    QTest::newRow("contrast") << "contrastButton" << 36 << "icon_contrast"
                              << "Contrast";
    QTest::newRow("mute") << "muteButton" << 26 << "icon_volume_on"
                          << "Mute";
}

void tst_TQControlWidget::buttons()
{
    QFETCH(QString, member);
    QFETCH(int, side);
    QFETCH(QString, icon);
    QFETCH(QString, tooltip);
    const QHash<QString, TQToolButton *> byName = {{"previousFileButton", panel->previousFileButton},
                                                   {"playButton", panel->playButton},
                                                   {"stopButton", panel->stopButton},
                                                   {"nextFrameButton", panel->nextFrameButton},
                                                   {"nextFileButton", panel->nextFileButton},
                                                   {"captureButton", panel->captureButton},
                                                   {"contrastButton", panel->contrastButton},
                                                   {"muteButton", panel->muteButton}};
    TQToolButton *button = byName.value(member);
    QVERIFY(button);
    QCOMPARE(button->objectName(), QStringLiteral("controlButton"));
    QCOMPARE(button->minimumSize(), QSize(side, side));
    QCOMPARE(button->maximumSize(), QSize(side, side));
    QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(button->toolTip(), tooltip);
    QVERIFY2(!button->icon().isNull(), "the picture is in the resources");
    QVERIFY(button->iconSize().width() <= side - 4 && button->iconSize().height() <= side - 4);
    const QPixmap picture(QStringLiteral(":/icons/%1.png").arg(icon));
    QVERIFY(!picture.isNull());
    QCOMPARE(iconImage(button->icon()), iconImage(QIcon(picture)));
    QCOMPARE(button->isCheckable(), member == QLatin1String("muteButton"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void tst_TQControlWidget::sliders()
{
    QCOMPARE(panel->volumeSlider->orientation(), Qt::Horizontal);
    QCOMPARE(panel->volumeSlider->minimum(), 0);
    QCOMPARE(panel->volumeSlider->maximum(), 100);
    QCOMPARE(panel->volumeSlider->maximumWidth(), 88);
    QCOMPARE(panel->volumeSlider->minimumWidth(), 80);

    QCOMPARE(panel->speedSlider->minimum(), 0);
    QCOMPARE(panel->speedSlider->maximum(), 6);
    QCOMPARE(panel->speedSlider->value(), 3);
    QCOMPARE(panel->speedSlider->tickInterval(), 1);
    QCOMPARE(panel->speedSlider->maximumWidth(), 88);
    QCOMPARE(panel->speedSlider->toolTip(), QStringLiteral("Paly back speed"));

    QCOMPARE(panel->speedBadge->text(), QStringLiteral("1x"));
    QCOMPARE(panel->speedBadge->objectName(), QStringLiteral("speedX"));
    QCOMPARE(panel->speedBadge->size(), QSize(26, 17));
    QCOMPARE(panel->speedBadge->alignment(), Qt::AlignCenter);

    // The read-out starts without data: "---" in the small style.
    auto *number = panel->speedReadout->findChildren<QLabel *>().value(0);
    QVERIFY(number);
    QCOMPARE(number->text(), QStringLiteral("---"));
}

void tst_TQControlWidget::volumeRestored_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("volume");
    QTest::newRow("no setting") << QVariant() << 10;
    QTest::newRow("full") << QVariant(100) << 100;
    QTest::newRow("silent") << QVariant(0) << 0;
    QTest::newRow("stored as text") << QVariant(QStringLiteral("42")) << 42;
    QTest::newRow("above the range is clamped") << QVariant(250) << 100;
    QTest::newRow("below the range is clamped") << QVariant(-5) << 0;
}

void tst_TQControlWidget::volumeRestored()
{
    QFETCH(QVariant, stored);
    QFETCH(int, volume);
    if (stored.isValid())
        platform::openSettings()->setValue(QStringLiteral("volume"), stored);
    TQControlWidget restored;
    QCOMPARE(restored.volumeSlider->value(), volume);
}

void tst_TQControlWidget::volumeStoredOnlyBySaveVolume()
{
    panel->volumeSlider->setValue(73);
    QVERIFY2(!platform::openSettings()->contains(QStringLiteral("volume")), "moving the slider stores nothing");
    panel->saveVolume();
    QCOMPARE(platform::openSettings()->value(QStringLiteral("volume")).toInt(), 73);
    TQControlWidget next;
    QCOMPARE(next.volumeSlider->value(), 73);
}

void tst_TQControlWidget::playControlsEnabled()
{
    panel->playButton->setIcon(QIcon(QStringLiteral(":/icons/icon_pause.png")));
    panel->setPlayControlsEnabled(false);
    QCOMPARE(iconImage(panel->playButton->icon()), iconImage(QIcon(QStringLiteral(":/icons/icon_play.png"))));
    QVERIFY(!panel->previousFileButton->isEnabled());
    QVERIFY(!panel->nextFrameButton->isEnabled());
    QVERIFY(!panel->nextFileButton->isEnabled());
    // Left alone:
    QVERIFY(panel->playButton->isEnabled());
    QVERIFY(panel->stopButton->isEnabled());
    QVERIFY(panel->captureButton->isEnabled());
    QVERIFY(panel->contrastButton->isEnabled());
    auto *number = panel->speedReadout->findChildren<QLabel *>().value(0);
    QCOMPARE(number->text(), QStringLiteral("---"));

    panel->playButton->setIcon(QIcon(QStringLiteral(":/icons/icon_pause.png")));
    panel->setPlayControlsEnabled(true);
    QCOMPARE(iconImage(panel->playButton->icon()), iconImage(QIcon(QStringLiteral(":/icons/icon_pause.png"))));
    QVERIFY(panel->previousFileButton->isEnabled());
    QVERIFY(panel->nextFrameButton->isEnabled());
    QVERIFY(panel->nextFileButton->isEnabled());
    QVERIFY2(number->isEnabled(), "the read-out shows data again");
}

void tst_TQControlWidget::allButtonsEnabled()
{
    const QList<QWidget *> switched = {panel->playButton,     panel->previousFileButton, panel->nextFrameButton,
                                       panel->nextFileButton, panel->contrastButton,     panel->captureButton,
                                       panel->stopButton};
    const QList<QWidget *> untouched = {panel->muteButton, panel->volumeSlider, panel->speedSlider,
                                        panel->speedReadout};
    panel->setAllButtonsEnabled(false);
    for (QWidget *widget : switched)
        QVERIFY(!widget->isEnabled());
    for (QWidget *widget : untouched)
        QVERIFY(widget->isEnabled());
    panel->setAllButtonsEnabled(true);
    for (QWidget *widget : switched)
        QVERIFY(widget->isEnabled());
}

void tst_TQControlWidget::muteLook()
{
    // The style sheet colours a muted slider by its dynamic property; the
    // look must change at once, not at the next unrelated polish.
    panel->setStyleSheet(QStringLiteral("TQSlider { color: rgb(10, 20, 30); }"
                                        "TQSlider[muted=true] { color: rgb(200, 0, 0); }"));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    const QColor plain(10, 20, 30);
    const QColor muted(200, 0, 0);
    QCOMPARE(panel->volumeSlider->palette().color(QPalette::WindowText), plain);

    panel->setMuteLook(true);
    QCOMPARE(panel->muteButton->toolTip(), QStringLiteral("Unmute"));
    QCOMPARE(iconImage(panel->muteButton->icon()), iconImage(QIcon(QStringLiteral(":/icons/icon_volume_off.png"))));
    QVERIFY(panel->muteButton->iconSize().width() <= 22 && panel->muteButton->iconSize().height() <= 22);
    QCOMPARE(panel->volumeSlider->property("muted"), QVariant(true));
    QCOMPARE(panel->volumeSlider->palette().color(QPalette::WindowText), muted);
    QVERIFY2(!panel->muteButton->isChecked(), "the check state is the player's");

    panel->muteButton->setChecked(true);
    panel->setMuteLook(false);
    QCOMPARE(panel->muteButton->toolTip(), QStringLiteral("Mute"));
    QCOMPARE(iconImage(panel->muteButton->icon()), iconImage(QIcon(QStringLiteral(":/icons/icon_volume_on.png"))));
    QCOMPARE(panel->volumeSlider->palette().color(QPalette::WindowText), plain);
    QVERIFY(panel->muteButton->isChecked());
}

void tst_TQControlWidget::openFileDialog_data()
{
    fixture::addPanelStartFolderRows(fixture::PanelDialog::Open);
}

void tst_TQControlWidget::openFileDialog()
{
    QFETCH(QString, storedFolder);
    QFETCH(bool, documentsExists);
    QFETCH(QString, startFolder);
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("cards/june")));
    fixture::storePanelFolder(QDir(home.path()), storedFolder);
    if (!documentsExists)
        QVERIFY(QDir(documents).removeRecursively());
    const auto restoreDocuments = qScopeGuard([this] { QDir().mkpath(documents); });
    const QString expectedStart = startFolder == QLatin1String("Documents") ? documents : home.filePath(startFolder);

    for (const bool folderDialog : {false, true}) {
        DialogSeen seen;
        cancelOpenDialog(folderDialog, &seen);
        QVERIFY(seen.opened);
        QCOMPARE(seen.directory, QDir(expectedStart).absolutePath());
        if (folderDialog) {
            QVERIFY2(seen.acceptEnabled, "Choose takes the folder the dialog opens in");
            QCOMPARE(seen.title, QStringLiteral("Select the Folder"));
            QVERIFY(seen.fileMode != QFileDialog::ExistingFiles && seen.showDirsOnly);
        } else {
            QCOMPARE(seen.title, QStringLiteral("Open File"));
            QCOMPARE(seen.nameFilters.size(), 1);
            // No space before the bracket; the dialog splits patterns at spaces only.
            QVERIFY2(seen.nameFilters.first().startsWith(QLatin1String("Video File(")),
                     qPrintable(seen.nameFilters.first()));
            QVERIFY2(!seen.nameFilters.first().contains(QLatin1Char(';')), qPrintable(seen.nameFilters.first()));
            QCOMPARE(seen.filterTexts, QStringList {QStringLiteral("Video File")});
            QCOMPARE(seen.fileMode, QFileDialog::ExistingFiles);
        }
    }
}

void tst_TQControlWidget::openFileDialogListsRecordings()
{
    TQ_REQUIRE_TOOL("ffmpeg", "the recordings the dialog lists");
    QTemporaryDir card;
    QVERIFY(card.isValid());
    const QString made = card.filePath(QStringLiteral("made.bin"));
    QString error;
    QVERIFY2(fixture::makeViewerRecording(made, fixture::ViewerRecording(), &error), qPrintable(error));
    const QStringList recordings = {"09091830.MP4", "09091831.AVI", "clip.mp4", "clip.avi", "Mixed.Mp4"};
    for (const QString &name : recordings)
        QVERIFY(QFile::copy(made, card.filePath(name)));
    QVERIFY(QFile::remove(made));
    QVERIFY(fixture::writeFile(card.filePath(QStringLiteral("notes.txt")), QByteArray("not a recording")));
    platform::openSettings()->setValue(QStringLiteral("folder"), card.path());

    // Reads what the dialog's view lists once the folder is loaded, then cancels.
    QStringList listed;
    bool timedOut = false;
    DialogSeen seen;
    answerNextDialog(&seen, [&listed, &timedOut](QFileDialog *dialog) {
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        auto *model = dialog->findChild<QFileSystemModel *>();
        if (!view || !model) {
            dialog->reject();
            return;
        }
        auto *poll = new QTimer(dialog);
        auto *clock = new QElapsedTimer;
        clock->start();
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, dialog, [=, &listed, &timedOut] {
            QStringList names;
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                names << view->model()->index(row, 0, root).data().toString();
            // Five recordings listed, and the gatherer has finished the folder.
            const bool loaded = names.size() >= 5 && !model->canFetchMore(root);
            if (!loaded && clock->elapsed() < kRunTimeoutMs)
                return;
            timedOut = !loaded;
            names.sort();
            listed = names;
            poll->stop();
            delete clock;
            dialog->reject();
        });
        poll->start();
    });
    panel->onOpenFile();
    QVERIFY(seen.opened);
    QVERIFY2(!timedOut, qPrintable(listed.join(QLatin1Char(','))));
    QStringList expected = recordings;
    expected.sort();
    QCOMPARE(listed, expected);
}

void tst_TQControlWidget::openFileStartsLoad()
{
    QTemporaryDir card;
    QVERIFY(card.isValid());
    const QStringList files = {card.filePath(QStringLiteral("DCIM/09091830.AVI")),
                               card.filePath(QStringLiteral("DCIM/09091831.AVI"))};
    for (const QString &file : files) {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(fixture::writeFile(file, recording()));
    }
    const QString storedBefore = QStringLiteral("untouched");
    platform::openSettings()->setValue(QStringLiteral("folder"), storedBefore);

    const int runsBefore = runEnds->count();
    DialogSeen seen;
    answerNextDialog(&seen, [&files](QFileDialog *dialog) {
        dialog->setDirectory(QFileInfo(files.first()).absolutePath());
        // Typed as the user would pick two files: quoted names in the name box.
        auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (nameBox) {
            nameBox->setText(QStringLiteral("\"%1\" \"%2\"")
                                 .arg(QFileInfo(files.at(0)).fileName(), QFileInfo(files.at(1)).fileName()));
        }
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept, through QDialog's public one
    });
    panel->onOpenFile();
    QVERIFY(seen.opened);
    waitForRun(runsBefore);
    QCOMPARE(itemCount(), 2);
    QCOMPARE(platform::openSettings()->value(QStringLiteral("folder")).toString(), storedBefore);
}

void tst_TQControlWidget::cancelledDialogsChangeNothing()
{
    QSignalSpy runStarts(TQVideoFileList::instance(), &TQVideoFileList::listUpdateStarted);
    for (const bool folderDialog : {false, true}) {
        DialogSeen seen;
        cancelOpenDialog(folderDialog, &seen);
        QVERIFY(seen.opened);
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(runStarts.count(), 0);
    QVERIFY2(!platform::openSettings()->contains(QStringLiteral("folder")), "a cancelled folder is not stored");
}

void tst_TQControlWidget::openFolderScans_data()
{
    QTest::addColumn<QStringList>("files"); // relative to the card
    QTest::addColumn<QString>("chosen"); // relative to the card
    QTest::addColumn<int>("loaded");
    const QStringList card = {"DCIM/09091830.AVI", "DCIM/09091831.AVI", "EVENT/09091900.AVI", "09091950.AVI"};
    QTest::newRow("card root: its recording folders") << card << "" << 3;
    QTest::newRow("a recording folder itself") << card << "EVENT" << 1;
    QTest::newRow("any other folder: its own recordings")
        << QStringList {"clips/09091830.AVI", "clips/notes.txt"} << "clips" << 1;
    QTest::newRow("no recordings still runs a load") << QStringList {"empty/readme.txt"} << "empty" << 0;
}

void tst_TQControlWidget::openFolderScans()
{
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    QFETCH(int, loaded);
    QTemporaryDir card;
    QVERIFY(card.isValid());
    for (const QString &relative : files) {
        const QString path = card.filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(fixture::writeFile(path, relative.endsWith(QLatin1String(".AVI")) ? recording() : QByteArray("x")));
    }
    const QString folder = chosen.isEmpty() ? card.path() : card.filePath(chosen);

    const int runsBefore = runEnds->count();
    DialogSeen seen;
    answerNextDialog(&seen, [folder](QFileDialog *dialog) {
        dialog->setDirectory(folder);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept, through QDialog's public one
    });
    panel->onOpenFolder();
    QVERIFY(seen.opened);
    QVERIFY2(seen.fileMode != QFileDialog::ExistingFiles && seen.showDirsOnly, "folders only");
    waitForRun(runsBefore);
    QCOMPARE(itemCount(), loaded);
    QCOMPARE(QDir(platform::openSettings()->value(QStringLiteral("folder")).toString()).absolutePath(),
             QDir(folder).absolutePath());
}

QTEST_MAIN(tst_TQControlWidget)
#include "tst_tq_control_widget.moc"
