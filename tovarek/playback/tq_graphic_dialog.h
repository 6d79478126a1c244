#ifndef PLAYBACK_TQ_GRAPHIC_DIALOG_H
#define PLAYBACK_TQ_GRAPHIC_DIALOG_H

#include <QDialog>
#include <QStringList>

#include "playback/tq_image_panel.h"

class TQControlWidget;

// What the user did last in the captured-image dialog; read by the control
// panel after exec() returns.
enum TQGraphicDialogResult : int {
    kGraphicDialogClosed = 0,
    kGraphicDialogSaved = 1,
    kGraphicDialogPrinted = 2,
};

// The frameless, fixed-size dialog that shows a captured frame with zoom and a
// brightness/contrast slider. Save and Print write the picture as shown back
// over the captured file and hand the list to the control panel's own save and
// print; the dialog stays open until Close, Escape or the window is closed.
class TQGraphicDialog : public QDialog
{
    Q_OBJECT

public:
    // `singleImage` is true when the control panel passes one file; the
    // dialog shows the first file either way.
    TQGraphicDialog(QWidget *parent, bool singleImage);
    ~TQGraphicDialog() override;

    // Stores `files` and shows the first; false for an empty list (nothing
    // changes) or an unreadable picture (the view stays empty).
    bool setImages(const QStringList &files);
    QStringList files() const { return imageFiles; }

    // Writes the shown picture over the first file, whole or not at all: the
    // captured file is never left empty or cut. Nothing is written while the
    // view holds no picture.
    bool saveAdjustedImage();

    // True once Save or Print handed the files to the control panel, which
    // then moved, printed or deliberately kept them.
    bool filesHandedOver() const { return handedOver; }

    QWidget *createImagePanel(QWidget *parent, TQImagePanel *panel, QString title);

    TQImageWidget *view() const { return imagePanel.view; }
    const TQImagePanel &panel() const { return imagePanel; }

public slots:
    void onZoomIn();
    void onZoomOut();
    void onFit();
    void showEvent(QShowEvent *event) override;
    void onReleasedSlider();
    void onClose();
    void onSave();
    void onPrint();

private:
    bool isPanelControl(QObject *object) const;

    TQImagePanel imagePanel;
    QStringList imageFiles;

public:
    // Not owned; set by the caller before exec(). Save and Print call its
    // saveImagesAs and printImages.
    TQControlWidget *controlWidget = nullptr;
    TQGraphicDialogResult dialogResult = kGraphicDialogClosed;

private:
    bool handedOver = false;
};

#endif // PLAYBACK_TQ_GRAPHIC_DIALOG_H
