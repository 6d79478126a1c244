#include "platform/tq_opengl_choice.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace platform {

void chooseOpenGL(bool software)
{
    if (!software)
        return;
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, true);
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
}

QString openGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return QString();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QString();
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context.doneCurrent();
    return renderer;
}

bool isSoftwareRasterizer(const QString &renderer)
{
    // Names as the drivers report them; zink over lavapipe reports
    // "zink (llvmpipe ...)" and is caught by the same word.
    static const char *const software[] = {"llvmpipe",    "softpipe",           "swrast", "software rasterizer",
                                           "gdi generic", "basic render driver"};
    for (const char *word : software) {
        if (renderer.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace platform
