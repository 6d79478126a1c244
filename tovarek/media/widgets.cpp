#include "media/widgets.h"

#include <mutex>

#include "media/opengl_widget_renderer.h"
#include "media/widget_renderer.h"

namespace tqav {

void Widgets::registerRenderers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        VideoRenderer::registerRenderer(QStringLiteral("OpenGLWidget"), [] { return new OpenGLWidgetRenderer; });
        VideoRenderer::registerRenderer(QStringLiteral("Widget"), [] { return new WidgetRenderer; });
    });
}

} // namespace tqav
