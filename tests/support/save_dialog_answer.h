#ifndef SUPPORT_SAVE_DIALOG_ANSWER_H
#define SUPPORT_SAVE_DIALOG_ANSWER_H

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace fixture {

// Answers a save dialog once it shows, polling the top-level widgets every
// intervalMs: with a path, or cancels when the path is empty; and says yes to
// the overwrite question after it. Notes what the dialog offered.
// Header-only: only the widget tests and benchmarks use it.
class SaveDialogAnswer : public QObject
{
public:
    explicit SaveDialogAnswer(const QString &path, int intervalMs = 20)
        : path(path)
    {
        connect(&timer, &QTimer::timeout, this, &SaveDialogAnswer::poll);
        timer.start(intervalMs);
    }

    QString caption;
    QString proposed;
    QStringList filters;
    bool dialogSeen = false;

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
                if (dialogSeen)
                    continue;
                dialogSeen = true;
                caption = dialog->windowTitle();
                proposed = dialog->selectedFiles().value(0);
                filters = dialog->nameFilters();
                if (path.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(path);
                    // Queued: the overwrite question runs its own loop, and this
                    // timer does not fire again while its slot runs.
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
                return;
            }
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                    yes->click();
                return;
            }
        }
    }

    QString path;
    QTimer timer;
};

} // namespace fixture

#endif // SUPPORT_SAVE_DIALOG_ANSWER_H
