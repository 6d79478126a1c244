#ifndef PLAYBACK_TQ_CONTROL_WIDGET_H
#define PLAYBACK_TQ_CONTROL_WIDGET_H

#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QMenu;
class TQMapWidget;
class TQReleasedSlider;
class TQSlider;
class TQSpeedLabel;
class TQToolButton;

// What the control panel does with the next capture result.
enum TQCaptureMode {
    TQ_CAPTURE_NONE = 0,
    TQ_CAPTURE_FILE = 1, // save as a JPEG file
    TQ_CAPTURE_PRINT = 2,
    TQ_CAPTURE_DIALOG = 3 // the captured-image dialog
};

// The 70-pixel bar under the video: the speed read-out, the transport and
// capture buttons, mute with volume, and the speed slider with its badge.
//
// The panel only builds the controls and handles a few itself (volume
// setting, open file/folder, capture outputs). The player wires play, stop,
// next frame, mute and both sliders in TQPlayer::setControlWidget and later
// changes the play icon, the badge and the mute look; the main window wires
// the previous/next-file buttons and the speed read-out. Both reach the
// widgets through the public members below. GUI thread only.
class TQControlWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TQControlWidget(QWidget *parent = nullptr);
    ~TQControlWidget() override;

    // A "controlButton" of side 58 (kind 0), 36 (1), 26 (2) or 66 (other),
    // with the picture at most 4 pixels smaller, added to layout.
    TQToolButton *createButton(QBoxLayout *layout, int kind, const QString &iconPath);
    void closeCaptureMenu();
    void setMapWidget(TQMapWidget *widget);
    // Stores the volume slider as "volume"; only when the main window closes.
    void saveVolume();
    // false also shows the play icon; play, stop and the capture buttons are
    // left alone.
    void setPlayControlsEnabled(bool enabled);
    void setAllButtonsEnabled(bool enabled);
    // Look only (tooltip, icon, the slider's "muted" style); the check state
    // and the sound are the player's.
    void setMuteLook(bool muted);
    void showNoPlayFileMessage();

    // Capture outputs, also called by the image dialog's Save and Print.
    // The file lists are read during the call only.
    void saveImagesAs(const QList<QString> &files);
    void printImages(const QList<QString> &files);
    static void deleteImages(const QList<QString> &files);
    void showImageDialog(QList<QString> *files);

public slots:
    void onSaveFile();
    void onPrintFile();
    void onCaptureContrast();
    void onAboutToShowCaptureMenu();
    void onOpenFolder();
    void onOpenFile();
    void onSaveReportFile(QString place);
    // Asks the map for the place name (or takes the fix's coordinates) and
    // then writes the accident report (onSaveReportFile).
    void onRequestReport();
    void onRequestVideoCaptureDone(QList<QString> *files);

protected:
    void paintEvent(QPaintEvent *event) override;

public:
    TQSpeedLabel *speedReadout = nullptr;
    TQMapWidget *mapWidget = nullptr; // not owned; read by the report writer
    QMenu *captureMenu = nullptr; // no Qt parent (a popup); deleted with the panel
    TQCaptureMode captureMode = TQ_CAPTURE_NONE;
    QString reportTextH12; // report cells nothing fills yet
    QString reportTextW12;
    TQSlider *volumeSlider = nullptr; // 0..100, 10 is the library's normal level
    TQToolButton *previousFileButton = nullptr;
    TQToolButton *playButton = nullptr;
    TQToolButton *stopButton = nullptr;
    TQToolButton *nextFrameButton = nullptr;
    TQToolButton *nextFileButton = nullptr;
    TQToolButton *contrastButton = nullptr; // capture into the image dialog
    TQToolButton *captureButton = nullptr; // opens captureMenu
    TQReleasedSlider *speedSlider = nullptr; // speed index 0..6, 3 is 1x
    QLabel *speedBadge = nullptr; // "speedX"
    TQToolButton *muteButton = nullptr; // checkable
};

#endif // PLAYBACK_TQ_CONTROL_WIDGET_H
