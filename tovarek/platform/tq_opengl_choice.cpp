#include "platform/tq_opengl_choice.h"

#include <QCoreApplication>

namespace platform {

void chooseOpenGL(bool software)
{
    if (!software)
        return;
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, true);
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
}

} // namespace platform
