#pragma once
// The page's WebGL 2 context, which the browser host makes and the offscreen pictures share.
#include <emscripten/html5_webgl.h>

namespace gf::web {

// 0 until the host has made it.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE PageContext();
void SetPageContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context);

}  // namespace gf::web
