/*
 * Opens a double-buffered OpenGL 3.3 core window through SDL and paints it with a clear and a
 * swap. Open must succeed before Frame or Idle, since both end in Paint, which needs a current
 * context. DrawInFirstFrame leaves a count that the next Paint uses up by building and drawing
 * that many shader programs.
 */
#include "bench/bare/bare_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

namespace gf::bench {

// Released in reverse order of creation. Each guard covers an Open that failed partway, so only
// what was really made is released.
BareWindow::~BareWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool BareWindow::Open(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    video_ = true;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window_ = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return false;
    SDL_GL_MakeCurrent(window_, context_);
    // Interval 0 lets the swap return without waiting for the display's refresh, which would
    // otherwise set the frame time.
    SDL_GL_SetSwapInterval(0);
    return true;
}

namespace {

// About the weight of a lit, fogged mesh: light per vertex, a highlight and fog per pixel.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform vec3 uSun;
out vec3 vColor;
out vec3 vWorld;
void main() {
    vec3 n = normalize(vec3(aPos, 1.0));
    vColor = vec3(0.5) * clamp(dot(n, uSun) * 0.8 + 0.2, 0.0, 1.0);
    vWorld = vec3(aPos, 0.5);
    gl_Position = vec4(aPos, 0.5, 1.0);
}
)";

// Has no version line of its own: Paint puts one in front, followed by the SHADE define, because
// GLSL wants the version first. The three squarings raise x to the eighth power, so 0.9 becomes
// about 0.43.
const char* kFs = R"(
in vec3 vColor;
in vec3 vWorld;
uniform vec3 uCam;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 toCam = uCam - vWorld;
    float dist = length(toCam);
    float x = max(dot(normalize(toCam), vec3(0.0, 1.0, 0.0)), 0.0);
    x = x * x; x = x * x; x = x * x;
    float f = clamp(dist * uFog.x + uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(vColor + x * 0.2, vec3(0.7, 0.8, 0.9), f), SHADE);
}
)";

// glShaderSource copies the text, so src need not outlive the call.
GLuint Shader(GLenum type, const std::string& src) {
    const GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

}  // namespace

void BareWindow::DrawInFirstFrame(int programs) { programs_ = programs; }

void BareWindow::Frame() {
    SDL_Event e;
    // Events are drained and dropped, which keeps the queue from filling up.
    while (SDL_PollEvent(&e)) {
    }
    Paint();
}

void BareWindow::Idle() {
    SDL_Event e;
    // SDL_WaitEvent blocks until something arrives and returns 0 on an error, which also ends the
    // loop.
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT) return;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            Paint();
    }
}

void BareWindow::Paint() {
    int w = 0, h = 0;
    // The size in pixels, which on a high-DPI display can exceed the size the window was opened
    // with.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.4f, 0.7f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (programs_ > 0) {
        // Built here, once: what the first picture of a program with that many looks pays for.
        GLuint vao = 0, vbo = 0;
        // A core profile draws nothing without a bound vertex array object.
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const float tri[6] = {-0.05f, -0.05f, 0.05f, -0.05f, 0.0f, 0.05f};
        glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        const GLuint vs = Shader(GL_VERTEX_SHADER, kVs);
        // With 4 programs SHADE runs 0.5, 0.625, 0.75, 0.875. It is the output alpha, so it
        // matters where blending is on.
        for (int i = 0; i < programs_; ++i) {
            // A different constant makes a different program; blend and depth vary as a scene's do.
            const std::string fs = "#version 330 core\n#define SHADE " + std::to_string(0.5 + 0.5 * i / programs_) + "\n" + kFs;
            const GLuint f = Shader(GL_FRAGMENT_SHADER, fs);
            const GLuint p = glCreateProgram();
            glAttachShader(p, vs);
            glAttachShader(p, f);
            glLinkProgram(p);
            glUseProgram(p);
            // glUniform writes to the program in use, so these calls must follow glUseProgram.
            glUniform3f(glGetUniformLocation(p, "uSun"), 0.3f, 0.8f, 0.5f);
            glUniform3f(glGetUniformLocation(p, "uCam"), 0.0f, 1.0f, -2.0f);
            glUniform2f(glGetUniformLocation(p, "uFog"), 0.01f, 0.0f);
            // Remainders by 2 and by 3 together repeat every six programs and go through all four
            // pairs of blend and depth state.
            if (i % 2) glEnable(GL_BLEND); else glDisable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (i % 3 == 0) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            // The shader is still attached, so GL only marks it and keeps it as long as the
            // program needs it.
            glDeleteShader(f);
        }
        glDeleteShader(vs);
        // Back to zero, so later paints are a clear and a swap again.
        programs_ = 0;
    }
    SDL_GL_SwapWindow(window_);
}

}  // namespace gf::bench
