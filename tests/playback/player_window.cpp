#include "player_window.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/tq_player.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_file_list_loader.h"
#include "library/tq_video_item.h"
#include "library/tq_video_item_loader.h"
#include "playback/tq_control_widget.h"
#include "playback/tq_draw_rect_widget.h"
#include "playback/tq_slider.h"
#include "playback/tq_video_slider.h"
#include "services/tq_screen_saver.h"
#include "services/tq_tool_button.h"

namespace {

constexpr int kLoaderPriority = 5;
constexpr int kNextRecordingMs = 300;
constexpr int kPositionBarHeight = 30;

} // namespace

PlayerWindow::PlayerWindow(QWidget *parent)
    : TQMainWindowBase(parent)
{
    mainWindow = this;
    TQPlayer *player = TQPlayer::instance();
    TQVideoFileList *list = TQVideoFileList::instance();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("playerWindow"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The overlay covers the whole video widget, as in the main window.
    videoArea = player->videoWidget();
    videoArea->setMinimumSize(320, 180);
    auto *videoLayout = new QGridLayout(videoArea);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    overlay = new TQDrawRectWidget(videoArea);
    videoLayout->addWidget(overlay, 0, 0);
    column->addWidget(videoArea, 1);

    positionBar = new TQVideoSlider(central);
    positionBar->setObjectName(QStringLiteral("videoSliderBar"));
    positionBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    positionBar->setFixedHeight(kPositionBarHeight);
    column->addWidget(positionBar);

    controlPanel = new TQControlWidget(central);
    column->addWidget(controlPanel);
    setCentralWidget(central);

    player->setPositionSlider(positionBar->slider);
    player->setControlWidget(controlPanel);
    player->setROIWidget(overlay);

    connect(list, &TQVideoFileList::listUpdateEnd, this, &PlayerWindow::onLoadingListEnd);
    connect(list, &TQVideoFileList::playItemFound, this, &PlayerWindow::onPlayItemFound);
    connect(list, &TQVideoFileList::noMoreItems, this, &PlayerWindow::onListPlayEnd);
    connect(player, &TQPlayer::enabled, this, &PlayerWindow::onEnable);
    connect(player, &TQPlayer::mediaLoadEnd, this, &PlayerWindow::onVideoPlayerLoadingEnd);
    connect(player, &TQPlayer::onNatualEnd, this, &PlayerWindow::onNextVideo);
    connect(player, &TQPlayer::onNatualEnd, this, &PlayerWindow::onNaturalEnd);
    connect(player, &TQPlayer::tryToPlaySelected, this, &PlayerWindow::onTryToPlaySelected);
    connect(player, &TQPlayer::positionChanged, positionBar, &TQVideoSlider::onPositionChanged);
    connect(controlPanel->previousFileButton, &QAbstractButton::clicked, list, &TQVideoFileList::playPreviousVideo);
    connect(controlPanel->nextFileButton, &QAbstractButton::clicked, list, &TQVideoFileList::playNextVideo);

    controlPanel->setPlayControlsEnabled(false);
    positionBar->enableSlider(false);
    resize(800, 560);
}

PlayerWindow::~PlayerWindow()
{
    // The player is never destroyed and keeps its renderer: the video widget
    // leaves the window instead of dying with it, while the library may still
    // be stopping. The player is not meant to be used after this.
    TQPlayer::instance()->stop();
    videoArea->hide();
    videoArea->setParent(nullptr);
    if (mainWindow == this)
        mainWindow = nullptr;
}

void PlayerWindow::openFiles(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    QThreadPool::globalInstance()->start(new TQVideoFileListLoader(urls, true), kLoaderPriority);
}

void PlayerWindow::onLoadingListEnd(bool playFirst)
{
    if (playFirst)
        TQVideoFileList::instance()->playFirstAdded();
}

void PlayerWindow::onPlayItemFound(TQVideoGroup *group, TQVideoItem *item, int previousIndex)
{
    Q_UNUSED(previousIndex);
    TQVideoFileList *list = TQVideoFileList::instance();
    list->playingGroup = group;
    list->playingItem = item;
    playItem(item);
}

void PlayerWindow::playItem(TQVideoItem *item)
{
    positionBar->setEnabled(false);
    controlPanel->setAllButtonsEnabled(false);
    connect(TQPlayer::instance(), &TQPlayer::playerClearedDone, this, &PlayerWindow::onPlayerClearDone,
            Qt::UniqueConnection);
    pendingItem = item;
    TQPlayer::instance()->stop();
}

void PlayerWindow::onPlayerClearDone()
{
    disconnect(TQPlayer::instance(), &TQPlayer::playerClearedDone, this, &PlayerWindow::onPlayerClearDone);
    if (!pendingItem)
        return;
    connect(pendingItem, &TQVideoItem::loadAVIInfoEnd, this, &PlayerWindow::onVideoLoadingEnd, Qt::UniqueConnection);
    QThreadPool::globalInstance()->start(new TQVideoItemLoader(pendingItem), kLoaderPriority);
    pendingItem = nullptr;
}

void PlayerWindow::onVideoLoadingEnd()
{
    auto *item = qobject_cast<TQVideoItem *>(sender());
    if (!item)
        return;
    disconnect(item, &TQVideoItem::loadAVIInfoEnd, this, &PlayerWindow::onVideoLoadingEnd);
    TQPlayer::instance()->load(item);
}

void PlayerWindow::onVideoPlayerLoadingEnd(TQVideoItem *item)
{
    Q_UNUSED(item);
    positionBar->setEnabled(true);
    controlPanel->setAllButtonsEnabled(true);
}

void PlayerWindow::onEnable(bool enable)
{
    controlPanel->setPlayControlsEnabled(enable);
    positionBar->enableSlider(enable);
}

void PlayerWindow::onNextVideo()
{
    QCoreApplication::processEvents();
    QTimer::singleShot(kNextRecordingMs, TQVideoFileList::instance(), &TQVideoFileList::playNextVideo);
}

void PlayerWindow::onNaturalEnd()
{
    positionBar->reset();
}

void PlayerWindow::onListPlayEnd()
{
    TQPlayer::instance()->stop();
    TQVideoFileList *list = TQVideoFileList::instance();
    list->playingGroup = nullptr;
    list->playingItem = nullptr;
    TQScreenSaver::setScreenSaverEnabled(true);
    controlPanel->setPlayControlsEnabled(false);
    positionBar->enableSlider(false);
}

void PlayerWindow::onTryToPlaySelected()
{
    // The list panel would play its selected row; here that is the
    // recording last played, else the first one of the last load.
    TQVideoFileList *list = TQVideoFileList::instance();
    if (list->playingItem)
        playItem(list->playingItem);
    else
        list->playFirstAdded();
}
