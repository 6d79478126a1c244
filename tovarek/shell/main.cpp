#include <cstdio>

#include <QLocale>

#include "media/widgets.h"
#include "platform/tq_open_check.h"
#include "platform/tq_opengl_choice.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "services/tq_chipset.h"
#include "shell/tq_frame_less.h"
#include "shell/tq_instance.h"
#include "services/tq_language.h"
#include "services/tq_style_sheet.h"

int main(int argc, char *argv[])
{
    // Before any thread exists: a writer breaking the open test's lease must
    // not end the program.
    platform::ignoreLeaseBreakSignal();

    // Must be settled before any application object or GL context exists.
    platform::chooseOpenGL(checkIntelG4x());

    Application app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    loadTranslator(loadLanguage());

    // Only the first argument selects it, spelled exactly.
    const bool uninstall = argc >= 2 && QCoreApplication::arguments().value(1) == QLatin1String("uninstall");

    switch (app.lock()) {
    case platform::TQInstanceLock::Result::Locked:
        break;
    case platform::TQInstanceLock::Result::HeldByAnother:
        showAlreadyRunning(uninstall);
        return -42;
    case platform::TQInstanceLock::Result::Unavailable:
        // Nothing tells whether another copy runs; refusing would keep the
        // user out of the program for a fault of the disk, so it starts and
        // says why.
        std::fprintf(stderr, "ZK_Ostrel: starting without the single-instance lock: %s\n",
                     qPrintable(app.lockProblem()));
        break;
    }
    if (uninstall)
        return 0;

    tqav::Widgets::registerRenderers();
    app.setStyleSheet(readStyleSheet(QStringLiteral(":/ui/stylesheet.qss")));

    // Never deleted: the layers below reach the window through this pointer
    // until the process ends.
    auto *window = new MainWindow;
    mainWindow = window;
    app.installEventFilter(window);
    TQFrameLess frameLess(window);
    window->setWindowTitle(instanceTitle());
    window->show();
    return app.exec();
}
