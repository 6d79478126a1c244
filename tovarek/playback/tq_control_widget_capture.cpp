#include "playback/tq_control_widget.h"

void TQControlWidget::onSaveFile() { }

void TQControlWidget::onPrintFile() { }

void TQControlWidget::onCaptureContrast() { }

void TQControlWidget::onAboutToShowCaptureMenu() { }

void TQControlWidget::onRequestVideoCaptureDone(QList<QString> *files)
{
    Q_UNUSED(files);
}

void TQControlWidget::saveImagesAs(const QList<QString> &files)
{
    Q_UNUSED(files);
}

void TQControlWidget::printImages(const QList<QString> &files)
{
    Q_UNUSED(files);
}

void TQControlWidget::deleteImages(const QList<QString> &files)
{
    Q_UNUSED(files);
}

void TQControlWidget::showImageDialog(QList<QString> *files)
{
    Q_UNUSED(files);
}
