#ifndef TESTS_PLAYBACK_PANEL_START_FOLDER_ROWS_H
#define TESTS_PLAYBACK_PANEL_START_FOLDER_ROWS_H

#include <QtTest>

namespace fixture {

// Where a control-panel file dialog starts: the stored load folder if it
// exists, else Documents if it exists, else home. Folders are relative to
// home; "-" stores none, and "" is home itself.
inline void addPanelStartFolderRows()
{
    QTest::addColumn<QString>("storedFolder");
    QTest::addColumn<bool>("documentsExists");
    QTest::addColumn<QString>("startFolder");

    QTest::newRow("no folder stored") << "-" << true << "Documents";
    QTest::newRow("stored folder") << "cards/june" << true << "cards/june";
    QTest::newRow("stored folder gone") << "cards/gone" << true << "Documents";
    QTest::newRow("fresh account: no Documents") << "-" << false << "";
    QTest::newRow("stored folder gone, no Documents") << "cards/gone" << false << "";
    QTest::newRow("stored folder, no Documents") << "cards/june" << false << "cards/june";
}

} // namespace fixture

#endif // TESTS_PLAYBACK_PANEL_START_FOLDER_ROWS_H
