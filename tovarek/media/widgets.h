#ifndef MEDIA_WIDGETS_H
#define MEDIA_WIDGETS_H

namespace tqav {

// The widget renderers of this library.
class Widgets
{
public:
    // GUI thread, once a QApplication exists: registers the renderer ids
    // "OpenGLWidget" and "Widget" with VideoRenderer. Calling it again does
    // nothing.
    static void registerRenderers();
};

} // namespace tqav

#endif // MEDIA_WIDGETS_H
