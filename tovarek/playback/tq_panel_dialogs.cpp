#include "playback/tq_panel_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "platform/tq_settings_store.h"

namespace {

const QString kFolderKey = QStringLiteral("folder");

} // namespace

QString panelOpenFolder()
{
    const auto settings = platform::openSettings();
    if (settings->contains(kFolderKey)) {
        const QString stored = settings->value(kFolderKey).toString();
        if (!stored.isEmpty() && QDir(stored).exists())
            return stored;
    }
    return panelSaveFolder();
}

QString panelSaveFolder()
{
    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents.first()).exists())
        return documents.first();
    return QDir::homePath();
}

void rememberLoadFolder(const QString &folder)
{
    platform::openSettings()->setValue(kFolderKey, folder);
}

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &proposedName,
                        const QString &filter)
{
    // Made here rather than through the static helper: that one takes a
    // single path and guesses which part is the folder, and leaves no way to
    // ask which folder the dialog ended in.
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty())
        return QString();
    if (QFileInfo(chosen).isRelative())
        return QDir::cleanPath(dialog.directory().absoluteFilePath(chosen));
    return chosen;
}
