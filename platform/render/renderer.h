#pragma once
// The OpenGL renderer: draws the scene from the live camera, then the overlay, into the current
// framebuffer. It only reads the scene. Needs a current OpenGL 3.3 core (or ES 3.0) context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gf {

class Engine;

struct RenderStats {
    int meshes = 0;
    int particles = 0;
    int overlayQuads = 0;
    int drawCalls = 0;
    int triangles = 0;
};

class Renderer {
public:
    explicit Renderer(Engine& engine);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders and makes the buffers; false (with a log line) when the context cannot.
    bool Init();
    // One frame into the framebuffer bound now, of `width` × `height` pixels.
    void Render(int width, int height);
    // The pixels of the framebuffer bound now, RGBA8, top row first.
    std::vector<uint8_t> ReadPixels(int width, int height) const;
    const RenderStats& stats() const { return stats_; }
    // Waits until the driver has drawn everything asked so far (benchmarks time whole frames with it).
    void Finish() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

// Writes RGBA8 pixels (top row first) as a PNG; false (with a log line) on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace gf
