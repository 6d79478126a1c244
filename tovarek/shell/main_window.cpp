#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/tq_player.h"
#include "library/tq_file_list_error.h"
#include "library/tq_video_file.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_file_list_loader.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_item_loader.h"
#include "library/tq_windows_disk.h"
#include "listpanel/tq_video_list_widget.h"
#include "map/tq_map_widget.h"
#include "map/tq_speed_label.h"
#include "media/av_player.h"
#include "platform/tq_settings_store.h"
#include "platform/tq_window_above.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_draw_rect_widget.h"
#include "playback/tq_slider.h"
#include "playback/tq_video_slider.h"
#include "services/q_progress_indicator.h"
#include "services/tq_language.h"
#include "services/tq_screen_saver.h"
#include "services/tq_tool_button.h"
#include "shell/tq_instance.h"
#include "shell/tq_toggle_widget.h"
#include "shell/tq_window_geometry.h"
#include "shell/tq_window_widget.h"

namespace {

constexpr int kLoaderPriority = 5;
constexpr int kFirstShowDelayMs = 100;
constexpr int kNextVideoDelayMs = 300;
constexpr int kHideControlsMs = 5000;
// The control band's height: the cursor below this line shows it.
constexpr int kControlBandHeight = 90;
constexpr int kFullScreenMinimumBandWidth = 800;
// Closing waits this long at most for a cancelled load run to end.
constexpr int kRunDrainLimitMs = 30000;
// The error box's window flags: dialog, title, maximise button, customised.
constexpr Qt::WindowFlags kErrorBoxFlags = Qt::WindowFlags(0x2009003);

void startListLoader(const QList<QUrl> &urls, bool playFirst)
{
    QThreadPool::globalInstance()->start(new TQVideoFileListLoader(urls, playFirst), kLoaderPriority);
}

// The recordings and folders named on the command line (what a desktop's
// "Open with" passes, a card's folder among them): every argument after the
// program names an existing folder, or an existing file with a recording's
// suffix; otherwise none, and the arguments are not what a drop would be.
QList<QUrl> commandLineDrop()
{
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        if (!(info.isFile() || info.isDir()) || !tq_video_file::isVideoFile(url))
            return QList<QUrl>();
        urls.append(url);
    }
    return urls;
}

// The load run's dialog: the bar raised by half the cancel button's height and
// the button centred below it. The dialog lays its children out afresh at
// every resize (under a window manager the first one comes after the show),
// so the moves are made again after each of its own layouts.
class LoadProgressDialog : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;

    // Grows the dialog by the button's height and makes the moves hold.
    void raiseBarOverButton()
    {
        QPushButton *button = cancelButton();
        if (!button)
            return;
        setFixedHeight(height() + button->height());
        raised = true;
        QResizeEvent again(size(), size());
        QProgressDialog::resizeEvent(&again);
        moveBarAndButton();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QProgressDialog::resizeEvent(event);
        moveBarAndButton();
    }

    void changeEvent(QEvent *event) override
    {
        QProgressDialog::changeEvent(event);
        if (event->type() == QEvent::StyleChange)
            moveBarAndButton();
    }

private:
    QPushButton *cancelButton() const
    {
        const QList<QPushButton *> buttons = findChildren<QPushButton *>();
        return buttons.isEmpty() ? nullptr : buttons.first();
    }

    void moveBarAndButton()
    {
        QPushButton *button = raised ? cancelButton() : nullptr;
        if (!button)
            return;
        const QList<QProgressBar *> bars = findChildren<QProgressBar *>();
        if (!bars.isEmpty()) {
            QProgressBar *bar = bars.first();
            bar->move(bar->x(), bar->y() - int(button->height() * 0.5));
        }
        button->move((width() - button->width()) / 2, button->y());
    }

    bool raised = false;
};

bool hasNewItem(const TQVideoFileList *list)
{
    for (const TQVideoGroup *group : list->groups)
        for (const TQVideoItem *item : group->items)
            if (item->isNew)
                return true;
    return false;
}

// The viewer only reads what is dropped on it. A source offering copy, move
// and link proposes a move, and a file manager told "moved" may delete the
// recordings: every drag and drop the window takes ends as a copy, and one
// that offers no copy (a move alone) is refused.
bool takeAsCopy(QDropEvent *event)
{
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : TQMainWindowBase(parent)
{
    setMinimumSize(1088, 758);
    restoreWindowSettings();
    initUi();
    // The window opens idle.
    controlWidget->setPlayControlsEnabled(false);
    videoSlider->enableSlider(false);
    mapWidget->setMapVisible(false);
    connect(this, &MainWindow::windowLoaded, this, &MainWindow::onWindowLoaded,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    setAcceptDrops(true);
}

void MainWindow::restoreWindowSettings()
{
    const auto settings = platform::openSettings();
    if (settings->contains(QStringLiteral("geometry"))) {
        restoreWindowGeometry(this, normalizeGeometry(settings->value(QStringLiteral("geometry")).toByteArray()));
        restoreState(settings->value(QStringLiteral("windowState")).toByteArray(), 0);
    } else {
        // The minimum size raises this to 1088 x 758.
        resize(800, 600);
    }
}

void MainWindow::initUi()
{
    TQPlayer *player = TQPlayer::instance();

    auto *central = new QWidget(this);
    setCentralWidget(central);
    mainLayout = new QHBoxLayout(central);
    mainLayout->setContentsMargins(5, 5, 5, 5);
    mainLayout->setSpacing(0);

    leftColumn = new QWidget(central);
    leftColumn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    leftLayout = new QVBoxLayout(leftColumn);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);

    titleLabel = new QLabel(leftColumn);
    titleLabel->setPixmap(QPixmap(QStringLiteral(":/icons/title_helvaro.png")));
    titleLabel->setFixedHeight(26);
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    leftLayout->addWidget(titleLabel);

    QWidget *video = player->videoWidget();
    leftLayout->addWidget(video);
    // The zoom overlay lies on the player's video widget, which is one for
    // the process. Only tests make a second window: the widget then still
    // carries an earlier window's overlay, or went with that window, and this
    // window's overlay goes on a hidden stand-in of its own instead of being
    // left unowned.
    QWidget *overlayHost = video && !video->layout() ? video : new QWidget(this);
    if (overlayHost != video)
        overlayHost->hide();
    auto *videoLayout = new QHBoxLayout(overlayHost);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLayout->setSpacing(0);

    roiWidget = new TQDrawRectWidget(overlayHost);
    videoLayout->addWidget(roiWidget);
    overlayLayout = new QVBoxLayout(roiWidget);
    overlayLayout->setContentsMargins(0, 0, 0, 0);
    overlayLayout->setSpacing(0);
    overlayLayout->setAlignment(Qt::AlignHCenter);

    auto *spinnerBox = new QWidget(roiWidget);
    spinnerBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    overlayLayout->addWidget(spinnerBox);
    auto *spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setAlignment(Qt::AlignHCenter);
    spinner = new QProgressIndicator(spinnerBox);
    spinnerLayout->addWidget(spinner);
    spinner->hide();

    controlBox = new QWidget(leftColumn);
    controlBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    controlBox->setFixedHeight(kControlBandHeight);
    leftLayout->addWidget(controlBox);
    auto *bandLayout = new QVBoxLayout(controlBox);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->setSpacing(0);
    bandLayout->setAlignment(Qt::AlignHCenter);

    videoSlider = new TQVideoSlider(controlBox);
    videoSlider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    videoSlider->setFixedHeight(20);
    bandLayout->addWidget(videoSlider);
    player->setPositionSlider(videoSlider->slider);

    controlWidget = new TQControlWidget(controlBox);
    bandLayout->addWidget(controlWidget);

    rightColumn = new QWidget(central);
    rightColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    rightColumn->setFixedWidth(320);
    auto *rightLayout = new QVBoxLayout(rightColumn);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    mapWidget = new TQMapWidget(rightColumn);
    QString mapTitle = QStringLiteral(":/icons/title_map.png");
    if (currentLanguage == 2)
        mapTitle = QStringLiteral(":/icons/title_map_en.png");
    else if (currentLanguage == 1)
        mapTitle = QStringLiteral(":/icons/title_map_ru.png");
    mapBox = new TQToggleWidget(this, mapTitle, mapWidget, true, false);
    mapBox->setFixedWidth(320);
    mapBox->setFixedHeight(360);
    mapBox->expandedHeight = 360;
    mapBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rightLayout->addWidget(mapBox);

    listWidget = new TQVideoListWidget(rightColumn);
    listWidget->setFixedWidth(320);
    listWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    rightLayout->addWidget(listWidget);

    mainLayout->addWidget(leftColumn);
    mainLayout->addWidget(rightColumn);

    connectAll();
}

void MainWindow::connectAll()
{
    TQVideoFileList *list = TQVideoFileList::instance();
    TQPlayer *player = TQPlayer::instance();
    player->setControlWidget(controlWidget);
    player->setROIWidget(roiWidget);

    connect(controlWidget->nextFileButton, &QToolButton::clicked, list, &TQVideoFileList::playNextVideo);
    connect(controlWidget->previousFileButton, &QToolButton::clicked, list, &TQVideoFileList::playPreviousVideo);
    connect(player, &TQPlayer::cancelFullScreen, this, &MainWindow::onCancelFullScreen);
    connect(list, &TQVideoFileList::playItemFound, listWidget, &TQVideoListWidget::onPlayItemFound);
    connect(list, &TQVideoFileList::noMoreItems, this, &MainWindow::onListPlayEnd);
    connect(player, &TQPlayer::enabled, this, &MainWindow::onEnable);
    connect(player, &TQPlayer::mediaLoadEnd, this, &MainWindow::onVideoPlayerLoadingEnd);
    connect(list, &TQVideoFileList::listUpdateStarted, this, &MainWindow::onLoadingListStart);
    connect(list, &TQVideoFileList::listUpdateEnd, this, &MainWindow::onLoadingListEnd);
    connect(listWidget, &TQVideoListWidget::listSelected, this, &MainWindow::onVideoLoad);
    connect(listWidget, &TQVideoListWidget::itemDeleted, player, &TQPlayer::onItemDeleted);
    connect(player, &TQPlayer::onNatualEnd, this, &MainWindow::onNextVideo);
    connect(player, &TQPlayer::onNatualEnd, this, &MainWindow::onNaturalEnd);
    connect(player, &TQPlayer::positionChanged, videoSlider, &TQVideoSlider::onPositionChanged);
    connect(player, &TQPlayer::positionChanged, mapWidget, &TQMapWidget::positionChanged);
    mapWidget->speedReadout = controlWidget->speedReadout;
    connect(player, &TQPlayer::tryToPlaySelected, listWidget, &TQVideoListWidget::onTryToPlaySelected);
    controlWidget->setMapWidget(mapWidget);
    connect(mapWidget, &TQMapWidget::updateSpeed, controlWidget->speedReadout, &TQSpeedLabel::onUpdateSpeed);
    connect(player, &TQPlayer::userStop, listWidget, &TQVideoListWidget::onUserStop);
    connect(listWidget->openFileAction, &QAction::triggered, controlWidget, &TQControlWidget::onOpenFile);
    connect(listWidget->openFolderAction, &QAction::triggered, controlWidget, &TQControlWidget::onOpenFolder);

    // Counted on the pool thread as the run announces itself: the queued
    // start reaches the window later, and a drop or a close in between must
    // already know that the list is being written.
    connect(
        list, &TQVideoFileList::listUpdateStarted, this, [this] { ++activeRuns; }, Qt::DirectConnection);
    connect(
        list, &TQVideoFileList::listUpdateEnd, this, [this] { --activeRuns; }, Qt::DirectConnection);
}

bool MainWindow::isFullScreenMode() const
{
    return rightColumn && rightColumn->isHidden();
}

bool MainWindow::isLoadRunning() const
{
    return activeRuns.load() > 0 || progressDialog != nullptr;
}

void MainWindow::setPanelsEnabled(bool enabled)
{
    listWidget->setEnabled(enabled);
    videoSlider->setEnabled(enabled);
    controlWidget->setAllButtonsEnabled(enabled);
    mapWidget->setEnabled(enabled);
}

void MainWindow::setBusy(bool busy)
{
    if (busy) {
        spinner->show();
        spinner->startAnimation();
    } else {
        spinner->stopAnimation();
        spinner->hide();
    }
}

void MainWindow::onEnable(bool enable)
{
    controlWidget->setPlayControlsEnabled(enable);
    videoSlider->enableSlider(enable);
    if (!enable)
        mapWidget->setMapVisible(false);
}

void MainWindow::onHideControl()
{
    if (hideControlsTimer) {
        hideControlsTimer->stop();
        delete hideControlsTimer;
        hideControlsTimer = nullptr;
    }
    if (!isFullScreenMode())
        return;
    if (controlWidget->captureMenu && QApplication::widgetAt(QCursor::pos()) == controlWidget->captureMenu)
        return;
    if (controlBox->isVisible()) {
        controlWidget->closeCaptureMenu();
        controlBox->hide();
    }
}

void MainWindow::onWindowLoaded()
{
    if (!firstShow)
        return;
    const QStringList arguments = QCoreApplication::arguments();
    if (!commandLineDrop().isEmpty() || (arguments.size() == 2 && QFile::exists(arguments.at(1))))
        QTimer::singleShot(kFirstShowDelayMs, this, &MainWindow::onOpenList);
    else
        QTimer::singleShot(kFirstShowDelayMs, this, &MainWindow::onOpenFiles);
    firstShow = false;
}

void MainWindow::onOpenList()
{
    // Recordings and folders are never read as a list: they load and play as
    // a drop of them would (a folder without recordings says so).
    const QList<QUrl> dropped = commandLineDrop();
    if (!dropped.isEmpty()) {
        addDroppedUrls(dropped, true);
        return;
    }
    const QString path = QCoreApplication::arguments().value(1);
    if (!QFile::exists(path))
        return;
    QList<QUrl> urls;
    TQVideoFileList::loadListFile(path, &urls);
    // Also an empty list: the run shows what the list now holds.
    startListLoader(urls, false);
}

void MainWindow::onOpenFiles()
{
    const QString card = TQWindowsDisk::findCard();
    if (card.isEmpty()) {
        controlWidget->onOpenFolder();
        return;
    }
    QList<QUrl> urls;
    TQVideoFileList::scanFolders(card, &urls);
    startListLoader(urls, true);
}

void MainWindow::onLoadingListStart()
{
    // A run that begins while the window closes gets no dialog and no
    // receiver for its progress, so it never waits for the GUI.
    if (closing)
        return;
    // A run announced while the dialog of an earlier one still shows (its
    // end not yet handled) takes that dialog over.
    if (progressDialog) {
        progressDialog->hide();
        progressDialog->deleteLater();
        progressDialog = nullptr;
        disconnect(this, &MainWindow::updateProgressBar, this, &MainWindow::onUpdateProgressBar);
        disconnect(this, &MainWindow::updateProgressMode, this, &MainWindow::onUpdateProgressMode);
    }
    runHadFiles = false;
    connect(this, &MainWindow::updateProgressBar, this, &MainWindow::onUpdateProgressBar, Qt::BlockingQueuedConnection);
    connect(this, &MainWindow::updateProgressMode, this, &MainWindow::onUpdateProgressMode);

    auto *dialog = new LoadProgressDialog(this);
    progressDialog = dialog;
    connect(progressDialog, &QProgressDialog::canceled, TQVideoFileList::instance(), &TQVideoFileList::onCancel);
    progressDialog->setWindowFlags(progressDialog->windowFlags() | Qt::FramelessWindowHint);
    progressDialog->setLabelText(QObject::tr("TQSTRING_LOADING_FILES"));
    progressDialog->setWindowModality(Qt::WindowModal);
    progressDialog->setCancelButton(nullptr);
    progressDialog->setCancelButtonText(QObject::tr("TQSTRING_CANCEL"));
    progressDialog->setMinimum(0);
    progressDialog->setMaximum(100);
    progressDialog->show();

    // Below the bar, centred, with the dialog grown to make room.
    dialog->raiseBarOverButton();
    progressDialog->raise();
    progressDialog->activateWindow();

    setBusy(true);
    listWidget->setEnabled(false);
    videoSlider->setEnabled(false);
    controlWidget->setAllButtonsEnabled(false);
    mapWidget->setEnabled(false);
    TQPlayer::instance()->stop();
    TQVideoFileList *list = TQVideoFileList::instance();
    list->playingGroup = nullptr;
    list->playingItem = nullptr;
}

void MainWindow::onUpdateProgressBar(int percent)
{
    runHadFiles = true;
    if (progressDialog)
        progressDialog->setValue(percent);
}

void MainWindow::onUpdateProgressMode(int mode)
{
    if (progressDialog)
        progressDialog->setLabelText(mode == 0 ? QObject::tr("TQSTRING_PREPARING_FILES")
                                               : QObject::tr("TQSTRING_LOADING_FILES"));
}

void MainWindow::onLoadingListEnd(bool playFirst)
{
    // The dialog and the progress connection go first: the box below runs an
    // event loop of its own, in which another run may start and set up its
    // own dialog, which this run must then leave alone.
    QProgressDialog *dialog = progressDialog;
    progressDialog = nullptr;
    disconnect(this, &MainWindow::updateProgressBar, this, &MainWindow::onUpdateProgressBar);
    disconnect(this, &MainWindow::updateProgressMode, this, &MainWindow::onUpdateProgressMode);
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    if (closing)
        return;

    setBusy(false);
    listWidget->setEnabled(true);
    videoSlider->setEnabled(true);
    controlWidget->setAllButtonsEnabled(true);
    mapWidget->setEnabled(true);
    listWidget->fillTable(1, nullptr);

    TQVideoFileList *list = TQVideoFileList::instance();
    const bool cancelled = TQVideoFileList::cancelRequested;
    if (playFirst)
        list->playFirstAdded();

    // Taken before the box: a run that ends inside the box's event loop
    // must not show this run's error a second time.
    const int error = list->lastError;
    list->lastError = TQ_FILE_ERROR_NONE;
    QString text;
    switch (error) {
    case TQ_FILE_ERROR_NONE:
        // A run that was asked to open something (a folder, files, the
        // card) or given files, and added none, would otherwise end without
        // a word, as if they had been loaded. An empty list file asks for
        // nothing.
        if (!cancelled && (playFirst || runHadFiles) && !hasNewItem(list))
            controlWidget->showNoPlayFileMessage();
        return;
    case TQ_FILE_ERROR_DUPLICATED:
        text = QObject::tr("TQSTRING_DUPLICATED_FILE");
        break;
    case TQ_FILE_ERROR_NAME:
        text = QObject::tr("TQSTRING_NAMERROR_FILE");
        break;
    default:
        text = QObject::tr("TQSTRING_COMPATIBILITY_FILE");
        break;
    }
    if (!list->lastErrorPath.isEmpty())
        text += QStringLiteral("\n(") + list->lastErrorPath + QLatin1Char(')');
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setWindowFlags(kErrorBoxFlags);
    box.setWindowTitle(instanceTitle());
    box.addButton(QMessageBox::Yes)->setText(QObject::tr("TQSTRING_OK"));
    box.exec();
}

void MainWindow::onVideoLoad(TQVideoItem *item)
{
    ++recordingsAsked;
    listWidget->setEnabled(false);
    videoSlider->setEnabled(false);
    controlWidget->setAllButtonsEnabled(false);
    mapWidget->setEnabled(false);
    setBusy(true);
    connect(TQPlayer::instance(), &TQPlayer::playerClearedDone, this, &MainWindow::onPlayerClearDone);
    pendingItem = item;
    requestedItem = item;
    TQPlayer::instance()->stop();
}

void MainWindow::onPlayerClearDone()
{
    disconnect(TQPlayer::instance(), &TQPlayer::playerClearedDone, this, &MainWindow::onPlayerClearDone);
    if (!pendingItem)
        return;
    connect(pendingItem, &TQVideoItem::loadAVIInfoEnd, this, &MainWindow::onVideoLoadingEnd, Qt::UniqueConnection);
    QThreadPool::globalInstance()->start(new TQVideoItemLoader(pendingItem), kLoaderPriority);
    pendingItem = nullptr;
}

void MainWindow::onVideoLoadingEnd()
{
    auto *item = qobject_cast<TQVideoItem *>(sender());
    if (!item)
        return;
    disconnect(item, &TQVideoItem::loadAVIInfoEnd, this, &MainWindow::onVideoLoadingEnd);
    // A track read for an earlier choice that finishes after a later one was
    // made: the later one is what the user asked for.
    if (item != requestedItem)
        return;
    TQPlayer::instance()->load(item);
}

void MainWindow::onVideoPlayerLoadingEnd(TQVideoItem *item)
{
    if (item)
        emit mapWidget->updateMap(item);
    setBusy(false);
    listWidget->setEnabled(true);
    videoSlider->setEnabled(true);
    controlWidget->setAllButtonsEnabled(true);
    mapWidget->setEnabled(true);
}

void MainWindow::onNextVideo()
{
    // The step belongs to the recording that ended: whatever is asked for
    // after the end (a row, next or previous, a file opened or dropped, the
    // same recording again) is what plays, and a run writing the list is
    // not to be read meanwhile.
    const quint64 asked = asksSoFar();
    QCoreApplication::processEvents();
    QTimer::singleShot(kNextVideoDelayMs, this, [this, asked] {
        if (asksSoFar() == asked && !isLoadRunning())
            TQVideoFileList::instance()->playNextVideo();
    });
}

quint64 MainWindow::asksSoFar() const
{
    return recordingsAsked + TQVideoFileListLoader::made.load();
}

void MainWindow::onNaturalEnd()
{
    videoSlider->reset();
}

void MainWindow::onListPlayEnd()
{
    TQPlayer::instance()->stop();
    if (isFullScreenMode())
        onFullScreen(nullptr, true);
    TQVideoFileList *list = TQVideoFileList::instance();
    list->playingGroup = nullptr;
    list->playingItem = nullptr;
    listWidget->fillTable(0, nullptr);
    TQScreenSaver::setScreenSaverEnabled(true);
    controlWidget->setPlayControlsEnabled(false);
    videoSlider->enableSlider(false);
    mapWidget->setMapVisible(false);
}

void MainWindow::onFullScreen(QWidget *widget, bool force)
{
    Q_UNUSED(widget);
    TQPlayer *player = TQPlayer::instance();
    if (!force && !player->avPlayer()->isLoaded())
        return;
    player->cancelROIDrawing();
    hide();
    QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;

    if (isFullScreenMode()) {
        videoSlider->setMaximumWidth(screenWidth);
        controlWidget->setMaximumWidth(screenWidth);
        rightColumn->show();
        overlayLayout->removeWidget(controlBox);
        controlBox->setParent(leftColumn);
        leftLayout->insertWidget(2, controlBox);
        titleLabel->show();
        controlBox->show();
        mainLayout->setContentsMargins(3, 3, 3, 3);
        stopHideControlTimer();
        platform::setWindowAbove(winId(), false);
        restoreWindowGeometry(this, savedGeometry);
        if (wasMaximized) {
            showNormal();
            showMaximized();
        }
        if (windowWidget)
            windowWidget->refreshMaximizeButton();
    } else {
        wasMaximized = isMaximized();
        if (!wasMaximized)
            savedGeometry = saveGeometry();
        const int limit = qMax(screenWidth / 2, kFullScreenMinimumBandWidth);
        videoSlider->setMaximumWidth(limit);
        controlWidget->setMaximumWidth(limit);
        mainLayout->setContentsMargins(0, 0, 0, 0);
        titleLabel->hide();
        rightColumn->hide();
        platform::setWindowAbove(winId(), true);
        showFullScreen();
        leftLayout->removeWidget(controlBox);
        controlBox->setParent(roiWidget);
        overlayLayout->insertWidget(1, controlBox);
        controlBox->show();
        startHideControlTimer();
    }
    show();
    // A window manager may drop the state of a window while it is withdrawn;
    // asked again now that the window is mapped (the same state again is a
    // no-op).
    platform::setWindowAbove(winId(), isFullScreenMode());
}

void MainWindow::onCancelFullScreen()
{
    if (isFullScreenMode())
        onFullScreen(nullptr, false);
}

void MainWindow::startHideControlTimer()
{
    stopHideControlTimer();
    hideControlsTimer = new QTimer(this);
    hideControlsTimer->setSingleShot(true);
    hideControlsTimer->setInterval(kHideControlsMs);
    connect(hideControlsTimer, &QTimer::timeout, this, &MainWindow::onHideControl);
    hideControlsTimer->start();
}

void MainWindow::stopHideControlTimer()
{
    if (!hideControlsTimer)
        return;
    hideControlsTimer->stop();
    delete hideControlsTimer;
    hideControlsTimer = nullptr;
}

void MainWindow::showControls(bool startTimer)
{
    stopHideControlTimer();
    controlBox->show();
    if (startTimer)
        startHideControlTimer();
}

bool MainWindow::isOwnObject(QObject *watched) const
{
    if (watched == this)
        return true;
    if (watched->isWidgetType())
        return static_cast<QWidget *>(watched)->window() == this;
    if (watched->isWindowType())
        return watched == windowHandle();
    return false;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Runs for every event of the application: type tests first.
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (testAttribute(Qt::WA_Disabled))
            break;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space) {
            if (watched == this) {
                TQPlayer::instance()->onPlayOrPause();
                return true;
            }
        } else if (key == Qt::Key_Escape) {
            // Escape and Delete belong to this window: in a dialog or a box
            // of the application they keep their usual meaning.
            if (!isOwnObject(watched))
                break;
            if (isFullScreenMode())
                onFullScreen(qobject_cast<QWidget *>(watched), false);
            else if (TQPlayer::instance()->hasROI())
                TQPlayer::instance()->onClearROI();
            return true;
        } else if (key == Qt::Key_Delete) {
            if (!isOwnObject(watched))
                break;
            listWidget->onDeleteList();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        TQPlayer *player = TQPlayer::instance();
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && watched == player->videoWidget()
            && player->avPlayer()->isLoaded())
            onFullScreen(static_cast<QWidget *>(watched), false);
        break;
    }
    case QEvent::MouseMove: {
        if (!isFullScreenMode())
            break;
        const int y = QCursor::pos().y();
        if (y > height() - kControlBandHeight) {
            if (controlBox->isHidden()) {
                stopHideControlTimer();
                controlBox->show();
            } else if (hideControlsTimer) {
                stopHideControlTimer();
            }
        } else if (controlBox->isVisible() && !hideControlsTimer) {
            startHideControlTimer();
        }
        break;
    }
    default:
        break;
    }
    return TQMainWindowBase::eventFilter(watched, event);
}

void MainWindow::finishLoadRuns()
{
    if (!isLoadRunning())
        return;
    // The run may be waiting for the GUI to show its progress: serve it
    // (but no user input) until it has ended, with a limit in case a file
    // system does not answer.
    QTimer wake;
    wake.start(50);
    QElapsedTimer waited;
    waited.start();
    while (isLoadRunning() && waited.elapsed() < kRunDrainLimitMs) {
        TQVideoFileList::cancelRequested = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    closing = true;
    // The list's groups are being written while a run goes on.
    finishLoadRuns();
    TQVideoFileList::instance()->clear();
    controlWidget->saveVolume();

    const auto settings = platform::openSettings();
    const QByteArray geometry = isMaximized() || isFullScreenMode() ? savedGeometry : saveGeometry();
    settings->setValue(QStringLiteral("geometry"), normalizeGeometry(geometry));
    settings->setValue(QStringLiteral("windowState"), saveState(0));
    TQMainWindowBase::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // A second run beside the one going on would write the list from two
    // threads at once.
    if (isLoadRunning())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls)
        if (!tq_video_file::isVideoFile(url))
            return;
    takeAsCopy(event);
}

// Qt answers each move with the action the source proposes unless told
// otherwise; the answer must stay a copy all the way to the drop.
void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    takeAsCopy(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls() || isLoadRunning() || !takeAsCopy(event))
        return;
    if (isFullScreenMode())
        onFullScreen(nullptr, false);
    addDroppedUrls(event->mimeData()->urls(), true);
}

void MainWindow::addDroppedUrls(const QList<QUrl> &urls, bool playFirst)
{
    for (const QUrl &url : urls)
        if (!tq_video_file::isVideoFile(url))
            return;
    QList<QUrl> recordings;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) {
            if (TQVideoFileList::hasRecordingFolder(path))
                TQVideoFileList::scanFolders(path, &recordings);
            else
                TQVideoGroup::collectFiles(path, &recordings, false);
        } else {
            recordings.append(url);
        }
    }
    // Folders without a recording: say so rather than do nothing. When their
    // files were refused (a name that gives no time), the reason is the
    // answer: a run, even of nothing, reports it at its end and clears it, so
    // it is not shown after a later load.
    if (recordings.isEmpty() && TQVideoFileList::instance()->lastError == TQ_FILE_ERROR_NONE) {
        controlWidget->showNoPlayFileMessage();
        return;
    }
    startListLoader(recordings, playFirst);
}

void MainWindow::showEvent(QShowEvent *event)
{
    TQMainWindowBase::showEvent(event);
    emit windowLoaded();
}
