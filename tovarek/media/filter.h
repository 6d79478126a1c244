#ifndef MEDIA_FILTER_H
#define MEDIA_FILTER_H

#include <QObject>

#include "media/video_frame.h"

namespace tqav {

class AVPlayer;

// A stage every decoded video frame passes on the player's video thread,
// before the frame-skip decision: skipped frames are filtered too.
// installTo and uninstall belong to the GUI thread and take effect from the
// next frame, while playing or paused.
class Filter : public QObject
{
    Q_OBJECT

public:
    explicit Filter(QObject *parent = nullptr);
    ~Filter() override; // uninstalls itself first

    // False when `player` is null; installing again elsewhere moves it.
    bool installTo(AVPlayer *player);
    // False when it was not installed.
    bool uninstall();
    AVPlayer *installedPlayer() const { return player_; }

protected:
    friend class AVPlayer;
    // Video thread: the frame after this stage. Return `in` unchanged when
    // the stage cannot work, so a bad option never stops playback.
    virtual VideoFrame process(const VideoFrame &in) = 0;

private:
    AVPlayer *player_ = nullptr;
};

} // namespace tqav

#endif // MEDIA_FILTER_H
