#ifndef PLATFORM_TQ_OPENGL_CHOICE_H
#define PLATFORM_TQ_OPENGL_CHOICE_H

#include <QString>

namespace platform {

// Chooses how the process's OpenGL contexts are made; call before the
// application object exists. `software` asks for a software rasteriser (a weak
// graphics chipset), otherwise the system's hardware OpenGL is used.
//
// Qt's two switches for this, AA_UseSoftwareOpenGL and AA_UseOpenGLES, only
// act where Qt loads its OpenGL library dynamically (Windows: opengl32sw or
// ANGLE). On Linux Qt's xcb platform links the system libGL:
// - software: Mesa's own switch, LIBGL_ALWAYS_SOFTWARE=1, selects llvmpipe for
//   every context of the process (a value the user already set is kept); the
//   Qt attribute is set as well for platforms that honour it;
// - otherwise: desktop OpenGL through GLX, which every Linux driver and Mesa's
//   software GL under Xvfb provide; OpenGL ES is not requested, since many
//   desktop drivers offer no ES profile through GLX.
void chooseOpenGL(bool software);

// The renderer string (GL_RENDERER) of a context made the way the process
// makes its contexts, current on an offscreen surface; empty when no context
// can be made current. Needs the GUI application object.
QString openGLRenderer();

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU
// (Mesa's llvmpipe, softpipe and swrast, Windows' GDI and basic render
// drivers). On one of them an OpenGL frame upload and shader cost far more
// CPU than painting the converted picture directly.
bool isSoftwareRasterizer(const QString &renderer);

} // namespace platform

#endif // PLATFORM_TQ_OPENGL_CHOICE_H
