#pragma once
// OpenGL for the renderer and the hosts: libepoxy on the desktop; in the browser WebGL 2, which is
// OpenGL ES 3.0, through Emscripten's headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

namespace gf {
constexpr bool kGlEs = true;
inline int GlVersion() { return 30; }
}  // namespace gf
// ES names the double-precision clear after its float argument.
inline void glClearDepth(double depth) { glClearDepthf(static_cast<GLfloat>(depth)); }
#else
#include <epoxy/gl.h>

namespace gf {
constexpr bool kGlEs = false;
// The context's version times ten (33 for 3.3).
inline int GlVersion() { return epoxy_gl_version(); }
}  // namespace gf
#endif
