#ifndef SERVICES_TQ_SCREEN_SAVER_H
#define SERVICES_TQ_SCREEN_SAVER_H

#include <QObject>

// The switch that keeps the display on while a recording plays. Never
// instantiated; the player and the main window call the static function.
class TQScreenSaver : public QObject
{
    Q_OBJECT

public:
    // false keeps the display on and the screen saver away until the next
    // call with true, which allows them again. Repeated calls with the same
    // value change nothing. GUI thread only.
    static void setScreenSaverEnabled(bool enabled);
};

#endif // SERVICES_TQ_SCREEN_SAVER_H
