// The control panel's capture outputs: the capture menu and the contrast
// button ask the player for the frame on screen; the JPEG files it delivers
// (in a capture folder of the user's own) are saved under a chosen name,
// printed, or shown in the captured-image dialog, whose own Save and Print
// come back here.

#include "playback/tq_control_widget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include "core/tq_capture_folder.h"
#include "core/tq_player.h"
#include "library/tq_main_window_link.h"
#include "playback/tq_file_copy.h"
#include "playback/tq_graphic_dialog.h"
#include "playback/tq_overwrite_question.h"
#include "playback/tq_panel_dialogs.h"
#include "services/tq_fit_rect.h"
#include "services/tq_message_box.h"

namespace {

bool playerHasFile(TQPlayer *player)
{
    return player->avPlayer() != nullptr && player->avPlayer()->isLoaded();
}

// Sets the output for the coming result and has the player take the frame.
// The main window stays disabled until onRequestVideoCaptureDone (or the
// player's capture time-out) enables it again.
void requestCapture(TQControlWidget *panel, TQCaptureMode mode)
{
    panel->captureMode = mode;
    TQPlayer *player = TQPlayer::instance();
    if (player->startCapture()) {
        if (mainWindow != nullptr)
            mainWindow->setEnabled(false);
        return;
    }
    // Refused with a recording loaded: a capture is pending or playback has
    // not moved yet; neither is worth a message.
    if (!playerHasFile(player))
        panel->showNoPlayFileMessage();
}

void enableMainWindow()
{
    if (mainWindow != nullptr)
        mainWindow->setEnabled(true);
}

// The save dialog takes the folder and the name; the frame is always a JPEG,
// so whatever the user typed after the first dot gives way to ".jpg".
QString jpegTarget(const QString &chosen)
{
    const QFileInfo info(chosen);
    return info.absolutePath() + QDir::separator() + info.baseName() + QStringLiteral(".jpg");
}

// The frame did not reach `target`; the user must not believe it did. When
// the captured file is still there it stays, and the message says where.
void reportSaveFailure(QWidget *parent, const QString &target, const QString &source)
{
    QString text = QObject::tr("TQSTRING_SAVE_FAILED").arg(QDir::toNativeSeparators(target));
    if (QFile::exists(source))
        text += QLatin1Char('\n') + QObject::tr("TQSTRING_SAVE_KEPT").arg(QDir::toNativeSeparators(source));
    TQMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QObject::tr("TQSTRING_OK"));
    box.exec();
}

// The page holds the pictures one under the other in equal bands, inside a
// margin of 5 % of the page width on every side; each picture keeps its
// proportions and sits centred in its band.
void paintImages(QPainter &painter, const QList<QString> &files)
{
    const int width = painter.device()->width();
    const int height = painter.device()->height();
    const int margin = static_cast<int>(width * 0.05);
    const int innerWidth = width - 2 * margin;
    const int band = (height - 2 * margin) / files.size();
    int y = margin;
    for (const QString &path : files) {
        const QImage image(path);
        if (!image.isNull()) {
            const QRect box(QPoint(margin, y), QPoint(margin + innerWidth - 1, y + band - 1));
            painter.drawImage(fitRect(image.size(), box), image);
        }
        y += band;
    }
}

} // namespace

void TQControlWidget::onSaveFile()
{
    requestCapture(this, TQ_CAPTURE_FILE);
}

void TQControlWidget::onPrintFile()
{
    requestCapture(this, TQ_CAPTURE_PRINT);
}

void TQControlWidget::onCaptureContrast()
{
    requestCapture(this, TQ_CAPTURE_DIALOG);
}

void TQControlWidget::onAboutToShowCaptureMenu()
{
    if (!playerHasFile(TQPlayer::instance())) {
        captureMenu->clear();
        showNoPlayFileMessage();
        // The menu opens once this returns: empty, it has no size and is
        // never seen, yet as the open popup it would take the user's next
        // press (say the first of a double-click on the list) to close
        // itself. Closed as soon as it has opened.
        QTimer::singleShot(0, captureMenu, &QMenu::close);
        return;
    }
    if (!captureMenu->isEmpty())
        return;
    auto *asFile = new QAction(QObject::tr("TQSTRING_AS_FILE"), captureMenu);
    connect(asFile, &QAction::triggered, this, &TQControlWidget::onSaveFile);
    captureMenu->addAction(asFile);
    auto *asPrint = new QAction(QObject::tr("TQSTRING_AS_PRINT"), captureMenu);
    connect(asPrint, &QAction::triggered, this, &TQControlWidget::onPrintFile);
    captureMenu->addAction(asPrint);
    // The accident report is asked for here too, beside the other uses of
    // the frame on screen.
    auto *report = new QAction(QObject::tr("TQSTRING_REPORT"), captureMenu);
    connect(report, &QAction::triggered, this, &TQControlWidget::onRequestReport);
    captureMenu->addAction(report);
}

void TQControlWidget::onRequestVideoCaptureDone(QList<QString> *files)
{
    if (files == nullptr || files->isEmpty()) {
        enableMainWindow();
        return;
    }
    switch (captureMode) {
    case TQ_CAPTURE_PRINT:
        printImages(*files);
        break;
    case TQ_CAPTURE_FILE:
        saveImagesAs(*files);
        break;
    case TQ_CAPTURE_DIALOG:
        showImageDialog(files);
        break;
    default:
        break;
    }
    enableMainWindow();
    captureMode = TQ_CAPTURE_NONE;
}

void TQControlWidget::saveImagesAs(const QList<QString> &files)
{
    if (files.isEmpty())
        return;
    const QString source = files.first();
    // Every pass starts in the save folder, not where the last one was; the
    // name field starts empty.
    const QString startFolder = panelSaveFolder();
    const QString filter = QStringLiteral("JPEG file (*.jpg)");
    for (;;) {
        const QString chosen = askSaveFileName(this, QObject::tr("TQSTRING_SAVE_AS"), startFolder, QString(), filter);
        if (chosen.isEmpty()) {
            deleteImages(files);
            return;
        }
        const QString target = jpegTarget(chosen);
        if (QFile::exists(target)) {
            if (!askOverwrite(this))
                continue;
            // The user's file goes only when the frame can take its place.
            if (!QFile::exists(source)) {
                reportSaveFailure(this, target, source);
                return;
            }
            // Only a file is replaced; a folder of that name asks again.
            if (!QFileInfo(target).isFile())
                continue;
        }
        // The existing file stays until the complete frame replaces it, and
        // the captured frame stays until it is saved.
        if (!replaceWithCopy(target, source)) {
            reportSaveFailure(this, target, source);
            return;
        }
        tq_capture_folder::removeCapture(source);
        return;
    }
}

void TQControlWidget::printImages(const QList<QString> &files)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setDocName(QStringLiteral("ZOZ"));
    auto *dialog = new QPrintDialog(&printer, this);
    if (printer.isValid() && !files.isEmpty() && dialog->exec() == QDialog::Accepted) {
        QPainter painter;
        if (painter.begin(&printer)) {
            paintImages(painter, files);
            painter.end();
        }
    }
    for (const QString &path : files)
        tq_capture_folder::removeCapture(path);
    dialog->close();
    delete dialog;
}

void TQControlWidget::deleteImages(const QList<QString> &files)
{
    for (const QString &path : files)
        tq_capture_folder::removeCapture(path);
}

void TQControlWidget::showImageDialog(QList<QString> *files)
{
    if (files == nullptr || files->isEmpty())
        return;
    // Made on the heap and deleted on return (nothing reads it after exec()):
    // should the panel go while the dialog runs, Qt deletes it as a child and
    // the guard sees that.
    QPointer<TQGraphicDialog> dialog = new TQGraphicDialog(this, files->size() == 1);
    dialog->setImages(*files);
    dialog->controlWidget = this;
    dialog->exec();
    if (dialog.isNull())
        return;
    const QList<QString> copy = dialog->files();
    const TQGraphicDialogResult result = dialog->dialogResult;
    const bool handedOver = dialog->filesHandedOver();
    delete dialog;
    // Save or Print inside the dialog already moved, printed or (after a
    // reported failure) kept the files; Escape after them must not run the
    // output a second time on files that are gone.
    if (handedOver)
        return;
    switch (result) {
    case kGraphicDialogSaved:
        saveImagesAs(copy);
        break;
    case kGraphicDialogPrinted:
        printImages(copy);
        break;
    default:
        deleteImages(*files);
        break;
    }
}
