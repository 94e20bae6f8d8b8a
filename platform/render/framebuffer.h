#pragma once
// The framebuffer of an offscreen picture: RGBA8 colour and depth with stencil, multisampled when
// asked and the driver has the samples. Needs a current context; the desktop's offscreen context and
// the page's WebGL 2 context both make theirs here.
#include "platform/render/gl.h"

namespace gf {

struct Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
};

// Makes `fb` (`samples` clamped to what the driver offers, 1 meaning none) and leaves it bound; false
// when the driver calls it incomplete. Whatever was made is in `fb` either way, for ReleaseFramebuffer.
bool MakeFramebuffer(int width, int height, int samples, Framebuffer& fb);
void ReleaseFramebuffer(Framebuffer& fb);

}  // namespace gf
