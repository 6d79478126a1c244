#ifndef SHELL_MAIN_WINDOW_H
#define SHELL_MAIN_WINDOW_H

// The program's one top-level window and the switchboard between the
// recording list, the list panel, the player, the position bar, the control
// panel and the map.
//
// Widget tree (initUi): a left column with the title picture, the player's
// video widget (the zoom overlay on it, the busy spinner in the overlay) and
// the control band (position bar over the control panel); a right column
// 320 px wide with the map box and the list panel. Full-screen mode is the
// right column being hidden: the control band then lies over the bottom of
// the picture and hides itself after 5 s without the cursor near it.
//
// Loading: a list file named on the command line, the detected memory card
// or the folder dialog at the first show; dropped files and folders; the
// panel's open actions. A load run (TQVideoFileList::addFiles on a pool
// thread) is shown by a progress dialog whose progress signal is delivered
// blocking-queued, so the GUI thread never waits for the pool while a run may
// be waiting for it. Opening a recording: stop the player, read the GPS track
// on the pool, load it into the player, update the map.
//
// GUI thread only. Made once by main and never deleted (see `mainWindow`).

#include <atomic>

#include <QList>
#include <QUrl>

#include "library/tq_main_window_link.h"

class QHBoxLayout;
class QLabel;
class QProgressDialog;
class QProgressIndicator;
class QTimer;
class QVBoxLayout;
class TQControlWidget;
class TQDrawRectWidget;
class TQMapWidget;
class TQToggleWidget;
class TQVideoItem;
class TQVideoListWidget;
class TQVideoSlider;

class MainWindow : public TQMainWindowBase
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Full-screen mode: the right column exists and is hidden.
    bool isFullScreenMode() const;
    // A load run has been announced and has not ended yet.
    bool isLoadRunning() const;
    // Repeat the enabling and busy steps of the slots; nothing calls them.
    void setPanelsEnabled(bool enabled);
    void setBusy(bool busy);

signals:
    // Emitted at every show; only the first is acted on.
    void windowLoaded();

public slots:
    void onEnable(bool enable);
    void onHideControl();
    void onWindowLoaded();
    void onVideoLoad(TQVideoItem *item);
    void onPlayerClearDone();
    void onVideoLoadingEnd();
    void onUpdateProgressBar(int percent);
    void onUpdateProgressMode(int mode);
    void onVideoPlayerLoadingEnd(TQVideoItem *item);
    void onLoadingListStart();
    void onLoadingListEnd(bool playFirst = false);
    void onNaturalEnd();
    void onListPlayEnd();
    void onFullScreen(QWidget *widget, bool force = false);
    void onCancelFullScreen();
    void onOpenFiles();
    void onOpenList();
    void onNextVideo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void restoreWindowSettings();
    void initUi();
    void connectAll();
    void startHideControlTimer();
    void stopHideControlTimer();
    void showControls(bool startTimer);
    void addDroppedUrls(const QList<QUrl> &urls, bool playFirst);
    // Key presses that belong to this window (not to a dialog or box of the
    // application that has the keyboard).
    bool isOwnObject(QObject *watched) const;
    // Cancels a running load run and lets it end (the GUI keeps serving its
    // progress meanwhile), so the list can be torn down under no thread.
    void finishLoadRuns();
    // Recordings and load runs asked for so far; the step after an ended
    // recording is taken only when nothing was asked for since the end.
    quint64 asksSoFar() const;

    TQVideoItem *pendingItem = nullptr;
    bool wasMaximized = false;
    bool firstShow = true;
    QHBoxLayout *mainLayout = nullptr;
    QWidget *leftColumn = nullptr;
    QVBoxLayout *leftLayout = nullptr;
    TQDrawRectWidget *roiWidget = nullptr;
    QVBoxLayout *overlayLayout = nullptr;
    QTimer *hideControlsTimer = nullptr;
    QWidget *rightColumn = nullptr;
    QLabel *titleLabel = nullptr;
    QWidget *controlBox = nullptr;
    QProgressIndicator *spinner = nullptr;
    TQVideoSlider *videoSlider = nullptr;
    QProgressDialog *progressDialog = nullptr;
    TQVideoListWidget *listWidget = nullptr;
    TQControlWidget *controlWidget = nullptr;
    TQToggleWidget *mapBox = nullptr;
    TQMapWidget *mapWidget = nullptr;

    // The recording the last onVideoLoad asked for: a track read for an
    // earlier choice that ends later must not replace it in the player.
    TQVideoItem *requestedItem = nullptr;
    // onVideoLoad calls so far (see asksSoFar).
    quint64 recordingsAsked = 0;
    // Load runs between their start and end signals, counted on the pool
    // thread the moment they begin (the queued start arrives later).
    std::atomic<int> activeRuns {0};
    // Set once the window has closed: a run that ends after it only tears
    // its dialog down.
    bool closing = false;
    // The run being shown reported progress: it was given files.
    bool runHadFiles = false;
};

#endif // SHELL_MAIN_WINDOW_H
