#ifndef TESTS_PLAYBACK_PLAYER_WINDOW_H
#define TESTS_PLAYBACK_PLAYER_WINDOW_H

#include <QStringList>

#include "library/tq_main_window_link.h"

class TQControlWidget;
class TQDrawRectWidget;
class TQVideoGroup;
class TQVideoItem;
class TQVideoSlider;

// The playback pieces on their own, before the main window exists: the
// player's video with the zoom overlay laid over it, the position bar and
// the control panel, wired to the player and the recording list the way the
// main window wires them (open, stop, read the track, load, play, next
// recording at the end). No list panel and no map: the recording chosen is
// the first one of a load, then the group's next or previous one.
//
// It stands in for the main window (`mainWindow`), so capture disables and
// enables it as it would the real one.
class PlayerWindow : public TQMainWindowBase
{
    Q_OBJECT

public:
    explicit PlayerWindow(QWidget *parent = nullptr);
    ~PlayerWindow() override;

    // Loads recordings into the list and plays the first of them, as the
    // open-file action does once its dialog is answered.
    void openFiles(const QStringList &paths);

    QWidget *videoArea = nullptr;
    TQDrawRectWidget *overlay = nullptr;
    TQVideoSlider *positionBar = nullptr;
    TQControlWidget *controlPanel = nullptr;

private slots:
    void onLoadingListEnd(bool playFirst);
    void onPlayItemFound(TQVideoGroup *group, TQVideoItem *item, int previousIndex);
    void onPlayerClearDone();
    void onVideoLoadingEnd();
    void onVideoPlayerLoadingEnd(TQVideoItem *item);
    void onEnable(bool enable);
    void onNextVideo();
    void onNaturalEnd();
    void onListPlayEnd();
    void onTryToPlaySelected();

private:
    // Stops the player and plays item once it is clear and its track is read.
    void playItem(TQVideoItem *item);

    TQVideoItem *pendingItem = nullptr;
};

#endif // TESTS_PLAYBACK_PLAYER_WINDOW_H
