// The playback pieces in one window, to try the controls on real recordings
// before the main window exists:
//   tovarek_player_window RECORDING...
// Without arguments it asks for recordings with the open-file dialog.
// Recordings enter the recording list as they would from the card, so a
// file the list refuses (name without a time, incompatible) does not play.

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "core/tq_player.h"
#include "media/widgets.h"
#include "playback/tq_control_widget.h"
#include "services/tq_language.h"
#include "services/tq_style_sheet.h"

#include "player_window.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadTranslator(loadLanguage());
    tqav::Widgets::registerRenderers();
    app.setStyleSheet(readStyleSheet(QStringLiteral(":/ui/stylesheet.qss")));

    PlayerWindow window;
    window.setWindowTitle(QStringLiteral("Player window"));
    window.show();

    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty())
        QTimer::singleShot(0, window.controlPanel, &TQControlWidget::onOpenFile);
    else
        window.openFiles(files);
    return app.exec();
}
