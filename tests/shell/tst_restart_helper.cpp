// The first process of the restart test: a window carrying the title-bar
// buttons over the shell's own start-up steps (lock, language), with the
// given recordings in the list. It picks a language from the menu, answers
// the restart prompt with OK and so restarts through the real path.
//
// Usage: tovarek_restart_helper PROGRAM OPTION [RECORDING...]
// Qt is given PROGRAM as this process's name, so the restart starts the real
// program, as it would restart itself.

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdlib>

#include "library/tq_main_window_link.h"
#include "library/tq_video_file_list.h"
#include "library/tq_video_group.h"
#include "library/tq_video_item.h"
#include "library/tq_video_type.h"
#include "services/tq_language.h"
#include "shell/application.h"
#include "shell/tq_toggle_widget.h"
#include "shell/tq_window_widget.h"

namespace {

// Exit codes the test tells apart from a restart (0).
constexpr int kUsage = 2;
constexpr int kLocked = 3;
constexpr int kNoRestart = 4;
constexpr int kGiveUpMs = 60000;
// Longer than the new process needs to reach the lock.
constexpr unsigned long kSlowTeardownMs = 5000;

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return kUsage;
    char *qtArgv[] = {argv[1], nullptr};
    int qtArgc = 1;
    Application app(qtArgc, qtArgv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    loadTranslator(loadLanguage());
    if (app.lock() == platform::TQInstanceLock::Result::HeldByAnother)
        return kLocked;

    const int option = std::atoi(argv[2]);
    TQVideoGroup *normal = TQVideoFileList::instance()->findGroup(TQ_TYPE_NORMAL);
    for (int i = 3; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        normal->items.append(new TQVideoItem(path.toUpper(), nullptr, path));
    }

    TQMainWindowBase window;
    mainWindow = &window;
    window.setWindowTitle(QStringLiteral("restart helper"));
    window.setCentralWidget(new TQToggleWidget(&window, QStringLiteral(":/icons/title_map.png"), nullptr, true, false));
    window.resize(400, 300);
    window.show();

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &window, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    QTimer::singleShot(0, &window, [option] {
        QAction *entry = option == TQ_LANGUAGE_RUSSIAN ? windowWidget->russianAction
            : option == TQ_LANGUAGE_ENGLISH            ? windowWidget->englishAction
                                                       : windowWidget->autoLanguageAction;
        entry->trigger();
    });
    // A pick that needs no restart leaves the event loop running.
    QTimer::singleShot(kGiveUpMs, &window, [] { QCoreApplication::exit(kNoRestart); });
    // This process tears down after the new one has started (in the program
    // the player stops and the settings are written): the new process must
    // not find the lock still held by it.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { QThread::msleep(kSlowTeardownMs); });
    return app.exec();
}
