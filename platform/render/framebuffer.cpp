/*
 * Makes and frees an offscreen render target whose colour and depth-stencil storage are
 * renderbuffers, so it can be drawn to and blitted from but not sampled as a texture.
 */
#include "platform/render/framebuffer.h"

#include <algorithm>

namespace gf {

bool MakeFramebuffer(int width, int height, int samples, Framebuffer& fb) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
    if (samples == 1) samples = 0;
    glGenFramebuffers(1, &fb.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
    glGenRenderbuffers(1, &fb.color);
    glBindRenderbuffer(GL_RENDERBUFFER, fb.color);
    // Both storages take the same sample count, since attachments that differ in it make the
    // framebuffer incomplete; 0 gives plain single-sampled storage.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fb.color);
    glGenRenderbuffers(1, &fb.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, fb.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fb.depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Zeroing the names at the end makes a second release do nothing.
void ReleaseFramebuffer(Framebuffer& fb) {
    if (fb.fbo) glDeleteFramebuffers(1, &fb.fbo);
    if (fb.color) glDeleteRenderbuffers(1, &fb.color);
    if (fb.depth) glDeleteRenderbuffers(1, &fb.depth);
    fb = {};
}

}  // namespace gf
