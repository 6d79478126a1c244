#include "services/tq_screen_saver.h"

#include "platform/tq_display_awake.h"

void TQScreenSaver::setScreenSaverEnabled(bool enabled)
{
    platform::keepDisplayAwake(!enabled);
}
