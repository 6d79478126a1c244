#ifndef PLAYBACK_TQ_VIDEO_SLIDER_H
#define PLAYBACK_TQ_VIDEO_SLIDER_H

#include <QWidget>

class QHBoxLayout;
class QLabel;
class TQSlider;

// The position bar under the video: "current / total" and the position
// slider. The player moves the slider (TQPlayer::setPositionSlider takes
// `slider`); the bar itself only shows the times it is sent.
class TQVideoSlider : public QWidget
{
    Q_OBJECT

public:
    explicit TQVideoSlider(QWidget *parent = nullptr);

    // Slider at 0, both times "00:00".
    void reset();
    // false also resets the bar.
    void enableSlider(bool enable);

public slots:
    // Times only; a negative position shows as 00:00.
    void onPositionChanged(qlonglong position, qlonglong duration);

protected:
    void paintEvent(QPaintEvent *event) override;

public:
    // Children of the bar.
    QHBoxLayout *boxLayout = nullptr;
    TQSlider *slider = nullptr; // "videoSlider", range 0..1000 until a recording starts
    QLabel *totalLabel = nullptr; // "timeLabelTotal"
    QLabel *currentLabel = nullptr; // "timeLabel"
};

#endif // PLAYBACK_TQ_VIDEO_SLIDER_H
