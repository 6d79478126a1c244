#ifndef TESTS_PLAYBACK_PANEL_START_FOLDER_ROWS_H
#define TESTS_PLAYBACK_PANEL_START_FOLDER_ROWS_H

#include <QDir>
#include <QSettings>
#include <QtTest>

#include "platform/tq_settings_store.h"

namespace fixture {

enum class PanelDialog { Open, Save };

// Where a control-panel file dialog starts: an open dialog in the stored load
// folder if it exists, else Documents if it exists, else home; a save dialog
// in Documents if it exists, else home, whatever folder is stored. Folders
// are relative to home; "-" stores none, and "" is home itself (stored: an
// empty value).
inline void addPanelStartFolderRows(PanelDialog dialog)
{
    QTest::addColumn<QString>("storedFolder");
    QTest::addColumn<bool>("documentsExists");
    QTest::addColumn<QString>("startFolder");

    const bool open = dialog == PanelDialog::Open;
    QTest::newRow("no folder stored") << "-" << true << "Documents";
    QTest::newRow("stored folder") << "cards/june" << true << (open ? "cards/june" : "Documents");
    QTest::newRow("stored folder gone") << "cards/gone" << true << "Documents";
    QTest::newRow("empty stored folder") << "" << true << "Documents";
    QTest::newRow("fresh account: no Documents") << "-" << false << "";
    QTest::newRow("stored folder gone, no Documents") << "cards/gone" << false << "";
    QTest::newRow("stored folder, no Documents") << "cards/june" << false << (open ? "cards/june" : "");
}

// Stores a row's load folder as the open-folder dialog would.
inline void storePanelFolder(const QDir &home, const QString &storedFolder)
{
    if (storedFolder != QLatin1String("-"))
        platform::openSettings()->setValue(QStringLiteral("folder"),
                                           storedFolder.isEmpty() ? QString() : home.filePath(storedFolder));
}

} // namespace fixture

#endif // TESTS_PLAYBACK_PANEL_START_FOLDER_ROWS_H
