#include "platform/render/renderer.h"

#include "platform/camera/main_camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/font.h"
#include "platform/render/gl.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen_labels.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_ahead.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen_box.h"
#include "platform/ui/text.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace gf {

namespace {

// Shaders keep to what OpenGL ES 3.0 accepts; only the version line differs between the two.
const char* kVersionDesktop = "#version 330 core\n";
const char* kVersionEs = "#version 300 es\n";

// Light is worked out per vertex (faces of the primitives are flat or gently curved, and the look is
// soft); fog per pixel, since a ground plane has only four vertices.
// Meshes reach the GPU already placed in the world: the renderer transforms them on the CPU into one
// vertex stream a frame, drawn in one call for the opaque ones and one for the see-through ones. On
// Mesa's software renderer this costs about what instancing did, with a lighter vertex shader and no
// attribute changes between runs.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;        // world space
layout(location = 1) in vec3 aNormal;     // world space, not normalised
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aEmissionGloss;  // gloss < 0: unlit
uniform mat4 uViewProj;
uniform vec3 uSunDir;      // towards the sun
uniform vec3 uSunColor;    // colour times intensity
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
out vec3 vWorld;
out vec4 vColor;
out vec3 vNormal;
flat out float vUnlit;
flat out float vGloss;
void main() {
    vNormal = vec3(0.0, 1.0, 0.0);
    vWorld = aPos;
    float unlit = aEmissionGloss.w < 0.0 ? 1.0 : 0.0;
    vUnlit = unlit;
    if (unlit > 0.5) {
        vColor = aColor;
    } else {
        vec3 n = normalize(aNormal);
        float ndl = dot(n, uSunDir);
        // A wrapped diffuse keeps shaded sides readable rather than black.
        float diff = clamp(ndl * 0.8 + 0.2, 0.0, 1.0);
        vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
        vColor = vec4(aColor.rgb * (amb * 0.7 + uSunColor * diff * 0.7) + aEmissionGloss.xyz, aColor.a);
        vNormal = n;
    }
    vGloss = unlit > 0.5 ? 0.0 : aEmissionGloss.w;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Written without branches: a software rasteriser pays for both sides of one anyway. Unlit meshes
// have no gloss and skip fog by their weight.
const char* kMeshFs = R"(
precision highp float;
in vec3 vWorld;
in vec4 vColor;
in vec3 vNormal;
flat in float vUnlit;
flat in float vGloss;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec4 uFogColor;
uniform vec2 uFog;         // distance scale and offset; both 0 without fog
out vec4 fragColor;
void main() {
    vec3 toCam = uCamPos - vWorld;
    float dist = length(toCam);
    // The sun's highlight per pixel (per vertex it would crease big flat faces):
    // x^8 for matte, x^32 for shiny, by squaring.
    vec3 n = normalize(vNormal);
    vec3 h = normalize(toCam / max(dist, 1e-6) + uSunDir);
    float x = max(dot(n, h), 0.0);
    float x8 = x * x; x8 *= x8; x8 *= x8;
    float x32 = x8 * x8; x32 *= x32;
    vec3 c = vColor.rgb + uSunColor * (mix(x8, x32, vGloss) * vGloss * 0.5 * step(0.0, dot(n, uSunDir)));
    float f = clamp(dist * uFog.x + uFog.y, 0.0, 1.0) * (1.0 - vUnlit);
    fragColor = vec4(mix(c, uFogColor.rgb, f), vColor.a);
}
)";

// Water: the mesh stream's water surfaces, drawn after the opaque meshes with their own light. Two
// sets of waves scroll across the surface in world space; bright crests run where they meet; looking
// down the water is deep and dark, at a glance it takes the sky's colour.
const char* kWaterVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kWaterFs = R"(
precision highp float;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uCamPos;
uniform vec4 uSky;
uniform vec4 uFogColor;
uniform vec2 uFog;
uniform float uTime;
out vec4 fragColor;
void main() {
    vec2 p = vWorld.xz;
    float a = sin(p.x * 0.8 + p.y * 0.3 + uTime * 1.6) + sin(p.y * 1.1 - p.x * 0.2 - uTime * 1.2);
    float b = sin((p.x - p.y) * 1.7 + uTime * 2.3) * 0.6 + sin(p.x * 2.6 - uTime * 1.9) * 0.4;
    float w = (a + b) * 0.25;
    float crest = 1.0 - smoothstep(0.0, 0.09, abs(w - 0.35));
    vec3 toCam = uCamPos - vWorld;
    float dist = length(toCam);
    float glance = 1.0 - clamp(toCam.y / max(dist, 1e-4), 0.0, 1.0);
    glance = glance * glance * glance;
    vec3 deep = vColor.rgb * vec3(0.45, 0.62, 0.78);
    vec3 c = mix(deep, vColor.rgb, 0.55 + 0.25 * w);
    c = mix(c, uSky.rgb, glance * 0.55);
    c += vec3(0.85, 0.95, 1.0) * crest * 0.35;
    float f = clamp(dist * uFog.x + uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor.rgb, f), mix(vColor.a, 1.0, glance * 0.5));
}
)";

// The sky: a grid of strips over the screen at the far plane; the gradient is worked out per vertex
// (it is smooth), and drawn after the opaque meshes so covered pixels cost nothing.
const char* kSkyVs = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec4 uTop;
uniform vec4 uHorizon;
out vec3 vColor;
void main() {
    vec4 w = uInvViewProj * vec4(aPos, 1.0, 1.0);
    vec3 d = normalize(w.xyz / w.w - uCamPos);
    float t = clamp(d.y / 0.55, 0.0, 1.0);
    vColor = mix(uHorizon.rgb, uTop.rgb, pow(t, 0.8));
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
precision highp float;
in vec3 vColor;
out vec4 fragColor;
void main() {
    // A touch of noise keeps the gradient from banding.
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    fragColor = vec4(vColor + (n - 0.5) / 255.0, 1.0);
}
)";

constexpr int kSkyCols = 8, kSkyRows = 48;

// Textured quads for sprites, particles, lines, blob shadows and text. aExtra.x picks the kind:
// 0 sprite atlas, 1 distance-field text with aExtra.y the edge value.
const char* kQuadVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aExtra;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec2 vExtra;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vExtra = aExtra;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Compiled four ways (picture or text, with or without fog), so that no pixel pays for the paths it
// does not take: a software rasteriser runs both sides of a branch.
const char* kQuadFs = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vExtra;
in vec3 vWorld;
uniform sampler2D uSprites;
uniform float uSpriteRows;  // the atlas's uv unit over the rows the texture holds
uniform sampler2D uFont;
uniform vec3 uCamPos;
uniform vec4 uFogColor;
uniform vec2 uFog;         // distance scale and offset
out vec4 fragColor;
void main() {
#if TEXT
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d) * 0.75, 0.02);
    float a = smoothstep(vExtra.y - w, vExtra.y + w, d);
    vec4 c = vec4(vColor.rgb, vColor.a * a);
#else
    vec4 c = texture(uSprites, vec2(vUv.x, vUv.y * uSpriteRows)) * vColor;
#endif
#if FOG
    float f = clamp(length(vWorld - uCamPos) * uFog.x + uFog.y, 0.0, 1.0);
    c.rgb = mix(c.rgb, uFogColor.rgb, f);
#endif
    if (c.a <= 0.003) discard;
    fragColor = c;
}
)";

// GF_GLSL=es compiles the same shaders as OpenGL ES 3.0 ones (desktop drivers with ES 3 compatibility
// accept them), which is how the tests keep them within what a phone or browser takes.
const char* VersionLine() {
    if (kGlEs) return kVersionEs;
    const char* v = std::getenv("GF_GLSL");
    return v && std::string(v) == "es" ? kVersionEs : kVersionDesktop;
}

constexpr const char* kNoRenderer = "the renderer does not start";

// One shader; on failure the log says which, why and what follows from it.
GLuint Compile(GLenum type, const char* body, const char* name, const char* defines = "", const char* then = kNoRenderer) {
    const GLuint s = glCreateShader(type);
    const char* parts[3] = {VersionLine(), defines, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("renderer: shader ") + name + " does not compile: " + log + "; " + then);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A fragment shader linked to an already compiled vertex shader, which stays for the caller to delete
// (0: none, as when that one failed).
GLuint LinkWith(GLuint v, const char* fs, const char* name, const char* fsDefines = "", const char* then = kNoRenderer) {
    if (!v) return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name, fsDefines, then);
    if (!f) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("renderer: shader ") + name + " does not link: " + log + "; " + then);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint Link(const char* vs, const char* fs, const char* name, const char* then = kNoRenderer) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, name, "", then);
    const GLuint p = LinkWith(v, fs, name, "", then);
    if (v) glDeleteShader(v);
    return p;
}

// Fog as the shaders take it: distance scale and offset, both 0 without fog.
void FogUniform(GLint location, const RenderSettings& rs) {
    if (rs.fog && rs.fogEnd > rs.fogStart) {
        const float k = 1.0f / (rs.fogEnd - rs.fogStart);
        glUniform2f(location, k, -rs.fogStart * k);
    } else {
        glUniform2f(location, 0.0f, 0.0f);
    }
}

struct QuadVertex {
    glm::vec3 pos;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec2 extra;
};

// One vertex of the frame's mesh stream, in world space.
struct MeshVertex {
    glm::vec3 pos;
    glm::vec3 normal;
    glm::vec4 color;
    glm::vec4 emissionGloss;  // gloss < 0: unlit
};

struct MeshDraw {
    const MeshRenderer* mr;
    glm::mat4 model;
    float depth;
    int detail;  // a MeshDetail
};

// A batch of quads with one blend mode.
// Quads are kept in the order given; runs of pictures and of text are drawn with their own shader.
struct QuadBatch {
    std::vector<QuadVertex> verts;
    std::vector<size_t> textRuns;  // start vertices where the kind flips, picture first
    void Kind(bool text) {
        if ((textRuns.size() % 2 == 1) != text) textRuns.push_back(verts.size());
    }
    void Quad(const glm::vec3 p[4], const glm::vec2 uv[4], const Color& c, glm::vec2 extra = {0, 0}) {
        Kind(extra.x > 0.5f);
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) verts.push_back({p[i], uv[i], c, extra});
    }
    void Tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec2& ua, const glm::vec2& ub,
             const glm::vec2& uc, const Color& col) {
        Kind(false);
        verts.push_back({a, ua, col, {0, 0}});
        verts.push_back({b, ub, col, {0, 0}});
        verts.push_back({c, uc, col, {0, 0}});
    }
};


// Angles in degrees, in a rectangle normalised to the unit square: the filled fan of a radial fill.
struct Fan {
    glm::vec2 center;
    float from, to;  // from <= to
};

Fan RadialFan(Image::FillMethod m, int origin, bool clockwise, float f) {
    origin &= 3;
    const float k = static_cast<float>(origin);
    switch (m) {
    case Image::FillMethod::Radial90: {
        const glm::vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const float base = -90.0f * k;
        return clockwise ? Fan{corners[origin], base + 90.0f - f * 90.0f, base + 90.0f}
                         : Fan{corners[origin], base, base + f * 90.0f};
    }
    case Image::FillMethod::Radial180: {
        const glm::vec2 mids[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        const float base = -90.0f * k;
        return clockwise ? Fan{mids[origin], base + 180.0f - f * 180.0f, base + 180.0f}
                         : Fan{mids[origin], base, base + f * 180.0f};
    }
    default: {
        const float start = -90.0f + 90.0f * k;
        return clockwise ? Fan{{0.5f, 0.5f}, start - f * 360.0f, start} : Fan{{0.5f, 0.5f}, start, start + f * 360.0f};
    }
    }
}


// A sprite's corners pulled in by half a texel, so linear filtering never reads the gap around it.
glm::vec4 InsetUv(const SpriteInfo& si) {
    const float h = 0.5f / static_cast<float>(Sprites::kAtlasSize);
    return {si.uv.x + h, si.uv.y + h, si.uv.z - h, si.uv.w - h};
}

// Where a ray from c inside the unit square leaves it.
glm::vec2 RayExit(glm::vec2 c, float deg) {
    const glm::vec2 d(std::cos(glm::radians(deg)), std::sin(glm::radians(deg)));
    float t = 1e9f;
    for (int a = 0; a < 2; ++a) {
        if (std::abs(d[a]) < 1e-7f) continue;
        const float edge = d[a] > 0 ? 1.0f : 0.0f;
        t = std::min(t, (edge - c[a]) / d[a]);
    }
    return c + d * std::max(t, 0.0f);
}

}  // namespace

struct Renderer::Impl {
    Engine& engine;
    bool ready = false;
    GLuint meshProg = 0, skyProg = 0, waterProg = 0;
    bool waterTried = false;  // the water program is built when water is first drawn
    bool aheadSent = false;   // the pictures painted ahead are in the texture
    std::array<GLuint, 4> quadProgs{};  // picture, text; then both with fog
    bool quadFog = false;
    std::array<MeshData, 40> meshes{};  // 8 shapes in each MeshDetail: fine, medium, coarse, tiny, smooth
    std::array<glm::vec3, 8> boundsMin{}, boundsMax{};
    GLuint skyVao = 0, skyVbo = 0;
    // Streamed vertices: each frame writes to buffers of its own, used again kFramesInFlight frames
    // later, when the frame that drew from them is done. Storage is made anew only to grow: made
    // each frame, it is an allocation in some drivers, and writing a buffer still being drawn from
    // makes the driver wait or copy. The quads take one buffer per batch drawn in the frame.
    static constexpr size_t kFramesInFlight = 3;
    struct StreamBuffer {
        GLuint vao = 0, vbo = 0, ibo = 0;
        size_t vboCapacity = 0, iboCapacity = 0;
    };
    std::array<StreamBuffer, kFramesInFlight> meshStreams{};
    std::array<std::vector<StreamBuffer>, kFramesInFlight> quadStreams;
    size_t frameSlot = 0, quadStreamsUsed = 0;
    std::vector<MeshVertex> meshVerts;
    std::vector<uint32_t> meshIndices;
    GLuint spriteTex = 0, fontTex = 0;
    uint64_t fontVersion = 0;
    // The sprite texture holds the atlas's top spriteRows rows; each sprite is painted and sent the
    // first time it is drawn (spriteSent: the generation sent, by index), the rest one a frame after.
    Sprites& spriteReg;
    int spriteRows = 0;
    std::vector<uint32_t> spriteSent;
    std::vector<uint8_t> spritePixels;
    int nextSpriteToSend = 0;
    uint64_t framesRendered = 0;
    FontAtlas& font;
    SpritesAhead* ahead;  // pictures a start-up job painted before the first frame, if any
    // Uniform locations.
    struct {
        GLint viewProj, sunDir, sunColor, ambSky, ambGround, camPos,
            fogColor, fog;
    } mu{};
    struct {
        GLint invViewProj, camPos, top, horizon;
    } su{};
    struct {
        GLint viewProj, camPos, sky, fogColor, fog, time;
    } wu{};
    struct QuadUniforms {
        GLint viewProj, sprites, font, camPos, fogColor, fog, spriteRows;
    };
    std::array<QuadUniforms, 4> qus{};

    // Gathered each frame.
    std::vector<MeshDraw> opaque, transparent, water, offscreenCasters;
    std::array<glm::vec4, 6> frustum{};  // planes, normals pointing inwards
    float pixelsPerUnitAtOne = 500.0f;     // screen pixels of one world unit at a depth of one
    std::vector<const MeshRenderer*> receivers;
    std::vector<glm::mat4> receiverModels;
    std::vector<const ParticleSystem*> particles;
    std::vector<const LineRenderer*> lines;
    std::vector<const SpriteRenderer*> sprites;
    std::vector<const Text*> worldTexts;
    const DirectionalLight* sun = nullptr;
    std::vector<GlyphQuad> glyphScratch;
    std::vector<float> lineWidthScratch;
    std::vector<int> lineOfScratch;
    std::string fieldShown;  // a long name shortened to fit its field
    // Kept from frame to frame, so a steady frame allocates nothing: the text being laid out, the
    // batches, the receivers' tops, a line's points, the canvases and the sprites in depth order.
    std::vector<std::pair<glm::vec2, glm::vec2>> textPos;
    std::vector<glm::vec4> textUvs;
    QuadBatch shadowBatch, normalBatch, onTopBatch, additiveBatch, overlayBatch, overlayAdditive;
    struct Top {
        glm::vec2 min, max;
        float y;
    };
    std::vector<Top> tops;
    std::vector<glm::vec3> linePts, lineSides;
    std::vector<float> lineDist;
    std::vector<Canvas*> canvases;
    struct SpriteAtDepth {
        float depth;
        size_t index;
        const SpriteRenderer* sprite;
    };
    std::vector<SpriteAtDepth> spriteOrder;

    // Per-frame view.
    glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
    glm::vec3 camPos{0.0f}, camRight{1, 0, 0}, camUp{0, 1, 0}, camFwd{0, 0, 1};
    Sprite white, softCircle;

    explicit Impl(Engine& e)
        : engine(e), spriteReg(e.System<Sprites>()), font(e.System<Fonts>().atlas), ahead(e.FindSystem<SpritesAhead>()) {}
    ~Impl() {
        if (!ready) return;
        for (StreamBuffer& m : meshStreams) DeleteStream(m);
        for (auto& pool : quadStreams)
            for (StreamBuffer& q : pool) DeleteStream(q);
        glDeleteVertexArrays(1, &skyVao);
        glDeleteBuffers(1, &skyVbo);
        glDeleteTextures(1, &spriteTex);
        glDeleteTextures(1, &fontTex);
        glDeleteProgram(meshProg);
        glDeleteProgram(skyProg);
        glDeleteProgram(waterProg);
        for (GLuint p : quadProgs) glDeleteProgram(p);
    }

    bool Init();
    bool WaterProgram();
    static void DeleteStream(StreamBuffer& s) {
        glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(1, &s.vbo);
        if (s.ibo) glDeleteBuffers(1, &s.ibo);
    }
    static StreamBuffer NewQuadStream();
    void UploadTextures();
    // Makes sure the sprite's pixels are in the texture; its uv pulled in by half a texel.
    glm::vec4 SpriteUv(const SpriteInfo& si) {
        if (!SpriteSent(si)) SendSprite(si);
        return InsetUv(si);
    }
    bool SpriteSent(const SpriteInfo& si) const;
    void SendSprite(const SpriteInfo& si);
    void SendOne(const SpriteInfo& si);
    void GrowSpriteTexture(int rows);
    void SendNextSprite();
    void SendAhead();
    void Gather();
    void DrawSky(const RenderSettings& rs);
    void DrawMeshes(const RenderSettings& rs, RenderStats& stats);
    void BlobShadows(const RenderSettings& rs, QuadBatch& b);
    void WorldSprites(QuadBatch& normal, QuadBatch& onTop);
    void Particles(const ParticleSystem& ps, QuadBatch& b, bool overlay, const glm::mat3* toCanvas = nullptr);
    void Lines(QuadBatch& b);
    void WorldText(const Text& t, QuadBatch& b);
    void ScreenLabelQuads(int width, int height, QuadBatch& b);
    void Flush(QuadBatch& b, bool additive, RenderStats& stats);
    void SetQuadView(const glm::mat4& vp, const RenderSettings* fogFrom);
    bool OverlayHidesWorld() const;
    void Overlay(RenderStats& stats);

    // Overlay helpers.
    void DrawImage(const Image& img, const RectTransform& rt, const glm::mat3& m, const Color& tint, QuadBatch& b);
    void DrawText(const Text& t, const std::string& s, const Color& color, const RectTransform& rt, const glm::mat3& m,
                  QuadBatch& b, float scaleFactor);
    void DrawField(const InputField& f, const RectTransform& rt, const glm::mat3& m, QuadBatch& b, float scaleFactor);
    void TextQuads(const std::string& s, bool bold, float size, float lineSpacing, float wrapWidth, TextAlign align,
                   glm::vec2 rectMin, glm::vec2 rectSize, bool autoSize, std::vector<std::pair<glm::vec2, glm::vec2>>& pos,
                   std::vector<glm::vec4>& uvs, float* usedSize);
    template <class Place>
    void EmitText(const std::vector<std::pair<glm::vec2, glm::vec2>>& pos, const std::vector<glm::vec4>& uvs,
                  const Place& place, const Text* style, const Color& color, float size, float pixelsPerEm, QuadBatch& b);
};

namespace {
// A new texture, left bound, filtered linearly and clamped at its edges, as both atlases want.
GLuint NewAtlasTexture() {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

}  // namespace

bool Renderer::Impl::Init() {
    meshProg = Link(kMeshVs, kMeshFs, "mesh");
    skyProg = Link(kSkyVs, kSkyFs, "sky");
    const char* quadDefines[4] = {"#define TEXT 0\n#define FOG 0\n", "#define TEXT 1\n#define FOG 0\n",
                                  "#define TEXT 0\n#define FOG 1\n", "#define TEXT 1\n#define FOG 1\n"};
    // The four share one vertex shader, compiled once.
    const GLuint quadVs = Compile(GL_VERTEX_SHADER, kQuadVs, "quad");
    for (size_t i = 0; i < 4; ++i) quadProgs[i] = LinkWith(quadVs, kQuadFs, "quad", quadDefines[i]);
    if (quadVs) glDeleteShader(quadVs);
    if (!meshProg || !skyProg || std::find(quadProgs.begin(), quadProgs.end(), 0u) != quadProgs.end()) return false;

    mu.viewProj = glGetUniformLocation(meshProg, "uViewProj");
    mu.sunDir = glGetUniformLocation(meshProg, "uSunDir");
    mu.sunColor = glGetUniformLocation(meshProg, "uSunColor");
    mu.ambSky = glGetUniformLocation(meshProg, "uAmbSky");
    mu.ambGround = glGetUniformLocation(meshProg, "uAmbGround");
    mu.camPos = glGetUniformLocation(meshProg, "uCamPos");  // used by the fragment shader
    mu.fogColor = glGetUniformLocation(meshProg, "uFogColor");
    mu.fog = glGetUniformLocation(meshProg, "uFog");
    su.invViewProj = glGetUniformLocation(skyProg, "uInvViewProj");
    su.camPos = glGetUniformLocation(skyProg, "uCamPos");
    su.top = glGetUniformLocation(skyProg, "uTop");
    su.horizon = glGetUniformLocation(skyProg, "uHorizon");
    for (size_t i = 0; i < 4; ++i) {
        const GLuint p = quadProgs[i];
        qus[i] = {glGetUniformLocation(p, "uViewProj"), glGetUniformLocation(p, "uSprites"),
                  glGetUniformLocation(p, "uFont"),     glGetUniformLocation(p, "uCamPos"),
                  glGetUniformLocation(p, "uFogColor"), glGetUniformLocation(p, "uFog"),
                  glGetUniformLocation(p, "uSpriteRows")};
        glUseProgram(p);
        glUniform1i(qus[i].sprites, 0);
        glUniform1i(qus[i].font, 1);
        glUniform1f(qus[i].spriteRows, 1.0f);
    }

    for (int i = 0; i < 40; ++i) {
        const auto shape = static_cast<MeshShape>(i % 8);
        meshes[static_cast<size_t>(i)] = BuildPrimitive(shape, static_cast<MeshDetail>(i / 8));
        if (i < 8) PrimitiveBounds(shape, boundsMin[static_cast<size_t>(i)], boundsMax[static_cast<size_t>(i)]);
    }
    for (StreamBuffer& ms : meshStreams) {
        glGenVertexArrays(1, &ms.vao);
        glBindVertexArray(ms.vao);
        glGenBuffers(1, &ms.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, ms.vbo);
        glGenBuffers(1, &ms.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ms.ibo);
        const GLsizei st = sizeof(MeshVertex);
        auto at = [](size_t field) { return reinterpret_cast<const void*>(field); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, at(offsetof(MeshVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st, at(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, st, at(offsetof(MeshVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, st, at(offsetof(MeshVertex, emissionGloss)));
    }

    std::vector<float> grid;
    for (int r = 0; r < kSkyRows; ++r)
        for (int c = 0; c < kSkyCols; ++c) {
            const float x0 = -1.0f + 2.0f * static_cast<float>(c) / kSkyCols, x1 = x0 + 2.0f / kSkyCols;
            const float y0 = -1.0f + 2.0f * static_cast<float>(r) / kSkyRows, y1 = y0 + 2.0f / kSkyRows;
            grid.insert(grid.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        }
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(skyVao);
    glGenBuffers(1, &skyVbo);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    // Enough quad buffers for the batches of a usual frame; more are made if a frame needs them.
    for (auto& pool : quadStreams) {
        pool.reserve(16);
        for (int i = 0; i < 8; ++i) pool.push_back(NewQuadStream());
    }
    glBindVertexArray(0);

    fontTex = NewAtlasTexture();

    Sprites& reg = engine.System<Sprites>();
    white = reg.Get("white");
    softCircle = reg.Get("soft_circle");
    ready = true;
    return true;
}

// Most screens show no water, so its program is built when water is first drawn. Without it (a driver
// that will not build it) water is drawn as plain see-through meshes.
bool Renderer::Impl::WaterProgram() {
    if (!waterTried) {
        waterTried = true;
        waterProg = Link(kWaterVs, kWaterFs, "water", "water is drawn plain");
        if (waterProg)
            wu = {glGetUniformLocation(waterProg, "uViewProj"), glGetUniformLocation(waterProg, "uCamPos"),
                  glGetUniformLocation(waterProg, "uSky"),      glGetUniformLocation(waterProg, "uFogColor"),
                  glGetUniformLocation(waterProg, "uFog"),      glGetUniformLocation(waterProg, "uTime")};
    }
    return waterProg != 0;
}

Renderer::Impl::StreamBuffer Renderer::Impl::NewQuadStream() {
    StreamBuffer q;
    glGenVertexArrays(1, &q.vao);
    glBindVertexArray(q.vao);
    glGenBuffers(1, &q.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, q.vbo);
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, extra)));
    return q;
}

namespace {
// Writes `bytes` at the start of the bound buffer, growing its storage (doubling) when too small.
void StreamUpload(GLenum target, size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
}  // namespace

// A texture as tall as the atlas's rows in use, not the whole atlas: on a software renderer a texture's
// storage is the process's own memory. Grown by a quarter at least, as pictures are added.
void Renderer::Impl::GrowSpriteTexture(int rows) {
    constexpr int kStep = 8;
    const int want = std::min(Sprites::kAtlasSize, (std::max(rows, spriteRows + spriteRows / 4) + kStep - 1) / kStep * kStep);
    const GLuint tex = NewAtlasTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Sprites::kAtlasSize, want, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Clear, so the gaps between sprites are transparent whatever the driver left there.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    constexpr int kBand = 32;
    const std::vector<uint8_t> zeros(static_cast<size_t>(Sprites::kAtlasSize) * kBand * 4, 0);
    for (int y = spriteTex ? spriteRows : 0; y < want; y += kBand)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, Sprites::kAtlasSize, std::min(kBand, want - y), GL_RGBA, GL_UNSIGNED_BYTE,
                        zeros.data());
    if (spriteTex) {
        // The rows already there, copied on the GPU side.
        GLint readFbo = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, spriteTex, 0);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, Sprites::kAtlasSize, spriteRows);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &spriteTex);
    }
    spriteTex = tex;
    spriteRows = want;
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    for (size_t i = 0; i < quadProgs.size(); ++i) {
        glUseProgram(quadProgs[i]);
        glUniform1f(qus[i].spriteRows, static_cast<float>(Sprites::kAtlasSize) / static_cast<float>(spriteRows));
    }
    glUseProgram(static_cast<GLuint>(program));
}

bool Renderer::Impl::SpriteSent(const SpriteInfo& si) const {
    return static_cast<size_t>(si.index) < spriteSent.size() && spriteSent[static_cast<size_t>(si.index)] == si.generation + 1;
}

void Renderer::Impl::SendOne(const SpriteInfo& si) {
    const glm::ivec2 o = si.corner();
    // The first texture holds only what the first picture sent needs (the loading screen's plain
    // white, say); the next is made for the whole atlas.
    if (o.y + si.pixelSize.y > spriteRows)
        GrowSpriteTexture(spriteTex ? std::max(spriteReg.usedHeight(), o.y + si.pixelSize.y) : o.y + si.pixelSize.y);
    if (!ahead || !ahead->Take(si, spritePixels)) spriteReg.Paint(si, spritePixels);
    glBindTexture(GL_TEXTURE_2D, spriteTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, o.x, o.y, si.pixelSize.x, si.pixelSize.y, GL_RGBA, GL_UNSIGNED_BYTE, spritePixels.data());
    if (spriteSent.size() < static_cast<size_t>(spriteReg.count())) spriteSent.resize(static_cast<size_t>(spriteReg.count()), 0);
    spriteSent[static_cast<size_t>(si.index)] = si.generation + 1;
}

// A sprite and the ones beside it, as they would be in an atlas painted whole.
void Renderer::Impl::SendSprite(const SpriteInfo& si) {
    SendOne(si);
    spriteReg.ForEachNeighbour(si, [this](const SpriteInfo& n) {
        if (!SpriteSent(n)) SendOne(n);
    });
}

// The first screen's pictures, painted ahead, all into the texture before the first frame that draws
// the world draws anything with it: on a renderer that draws later than it is asked to (a software
// one, say), changing a texture that queued drawing still reads waits for that drawing to finish.
void Renderer::Impl::SendAhead() {
    if (aheadSent || !ahead || ahead->count() == 0) return;
    aheadSent = true;
    for (const int i : ahead->indices()) {
        if (i >= spriteReg.count()) continue;
        const SpriteInfo& si = spriteReg.ByIndex(i);
        if (!SpriteSent(si)) SendOne(si);
    }
}

// One sprite not yet drawn, so that a screen opened later finds its pictures ready.
void Renderer::Impl::SendNextSprite() {
    for (; nextSpriteToSend < spriteReg.count(); ++nextSpriteToSend) {
        const SpriteInfo& si = spriteReg.ByIndex(nextSpriteToSend);
        if (SpriteSent(si)) continue;
        SendSprite(si);
        ++nextSpriteToSend;
        return;
    }
}

void Renderer::Impl::UploadTextures() {
    // Glyphs: the whole atlas once, then only the rows that changed.
    if (font.version() != fontVersion) {
        glBindTexture(GL_TEXTURE_2D, fontTex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const glm::ivec2 rows = font.RowsChangedSince(fontVersion);
        if (fontVersion == 0)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                         font.pixels().data());
        else if (rows.y > rows.x)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.x, FontAtlas::kSize, rows.y - rows.x, GL_RED, GL_UNSIGNED_BYTE,
                            font.pixels().data() + static_cast<size_t>(rows.x) * FontAtlas::kSize);
        fontVersion = font.version();
    }
}

void Renderer::Impl::Gather() {
    opaque.clear();
    transparent.clear();
    water.clear();
    offscreenCasters.clear();
    receivers.clear();
    receiverModels.clear();
    particles.clear();
    lines.clear();
    sprites.clear();
    worldTexts.clear();
    sun = nullptr;
    const float alpha = engine.time().interpolationAlpha();
    auto walk = [&](auto& self, Transform& t, bool underCanvas) -> void {
        GameObject& obj = t.gameObject();
        if (!obj.activeSelf() || obj.destroyed()) return;
        for (const auto& c : obj.components()) {
            Component* comp = c.get();
            // Whatever is under a canvas belongs to the overlay, drawn or not.
            if (dynamic_cast<Canvas*>(comp)) underCanvas = true;
            if (underCanvas || !c->enabled() || c->destroyed()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                const glm::mat4 model = t.DrawMatrix(alpha);
                if (mr->receivesBlobShadow) {
                    receivers.push_back(mr);
                    receiverModels.push_back(model);
                }
                // A bounding sphere: skipped when outside the view, coarse when small on screen.
                const size_t si = static_cast<size_t>(mr->shape);
                const glm::vec3 lc = (boundsMin[si] + boundsMax[si]) * 0.5f, lh = (boundsMax[si] - boundsMin[si]) * 0.5f;
                const glm::vec3 centre(model * glm::vec4(lc, 1.0f));
                const float radius = glm::length(glm::vec3(model[0]) * lh.x) + glm::length(glm::vec3(model[1]) * lh.y) +
                                     glm::length(glm::vec3(model[2]) * lh.z);
                bool visible = true;
                for (const glm::vec4& pl : frustum)
                    if (glm::dot(glm::vec3(pl), centre) + pl.w < -radius) visible = false;
                const float depth = glm::dot(centre - camPos, camFwd);
                if (!visible) {
                    // Still casts its blob if it has one (the shadow can be in view while the body is not).
                    if (mr->castsBlobShadow) offscreenCasters.push_back({mr, model, depth, 3});
                    continue;
                }
                // Each level keeps a round outline within about 0.8 px of the true one at its largest
                // (radius overstates a round shape's size on screen about 1.7 times).
                const float px = depth > 0.0f ? radius / depth * pixelsPerUnitAtOne : 1e9f;
                int detail = mr->smooth ? static_cast<int>(MeshDetail::Smooth)
                                        : px < 14.0f ? 3 : px < 28.0f ? 2 : px < 54.0f ? 1 : 0;
                if (mr->coarse && detail < 2) detail = 2;
                if (mr->material.water) water.push_back({mr, model, depth, detail});
                else (mr->material.color.a < 0.999f ? transparent : opaque).push_back({mr, model, depth, detail});
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
                if (!ps->inOverlay()) particles.push_back(ps);
            } else if (auto* lr = dynamic_cast<LineRenderer*>(comp)) {
                lines.push_back(lr);
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
                // A flag on a screen label is drawn with its label.
                const Transform* parent = t.parent();
                if (!parent || !parent->gameObject().GetComponent<ScreenLabel>()) sprites.push_back(sr);
            } else if (auto* tx = dynamic_cast<Text*>(comp)) {
                if (!obj.GetComponent<ScreenLabel>()) worldTexts.push_back(tx);
            } else if (auto* dl = dynamic_cast<DirectionalLight*>(comp)) {
                if (!sun) sun = dl;
            }
        }
        if (underCanvas) return;
        for (Transform* child : t.children()) self(self, *child, false);
    };
    for (GameObject* root : engine.scene().roots()) walk(walk, root->transform(), false);
}

void Renderer::Impl::DrawSky(const RenderSettings& rs) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(skyProg);
    const glm::mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(su.camPos, 1, glm::value_ptr(camPos));
    glUniform4fv(su.top, 1, glm::value_ptr(rs.skyTop));
    glUniform4fv(su.horizon, 1, glm::value_ptr(rs.skyHorizon));
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, kSkyCols * kSkyRows * 6);
}

void Renderer::Impl::DrawMeshes(const RenderSettings& rs, RenderStats& stats) {
    glUseProgram(meshProg);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glm::vec3 sunDir = rs.sunDirection;
    glm::vec3 sunColor = rs.sunColor * rs.sunIntensity;
    // An active sun in the scene wins over the settings.
    if (sun) {
        sunDir = sun->transform().forward();
        sunColor = sun->color * sun->intensity;
    }
    const glm::vec3 toSun = -glm::normalize(glm::length(sunDir) > 1e-6f ? sunDir : glm::vec3(0, -1, 0));
    glUniform3fv(mu.sunDir, 1, glm::value_ptr(toSun));
    glUniform3fv(mu.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(mu.ambSky, 1, glm::value_ptr(rs.ambientSky));
    glUniform3fv(mu.ambGround, 1, glm::value_ptr(rs.ambientGround));
    glUniform3fv(mu.camPos, 1, glm::value_ptr(camPos));
    glUniform4fv(mu.fogColor, 1, glm::value_ptr(rs.fogColor));
    FogUniform(mu.fog, rs);

    auto meshIndex = [](const MeshDraw& d) { return static_cast<size_t>(d.mr->shape) + static_cast<size_t>(d.detail) * 8; };
    // Each mesh's vertices, placed in the world, appended to the frame's stream in drawing order.
    auto fill = [&](const std::vector<MeshDraw>& list) {
        for (const MeshDraw& d : list) {
            const MeshData& g = meshes[meshIndex(d)];
            const Material& m = d.mr->material;
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
            const glm::vec4 eg(m.emission, m.unlit ? -1.0f : glm::clamp(m.gloss, 0.0f, 1.0f));
            const uint32_t base = static_cast<uint32_t>(meshVerts.size());
            for (size_t v = 0; v < g.positions.size(); ++v)
                meshVerts.push_back({glm::vec3(d.model * glm::vec4(g.positions[v], 1.0f)), nm * g.normals[v], m.color, eg});
            for (uint16_t i : g.indices) meshIndices.push_back(base + i);
            ++stats.meshes;
            stats.triangles += static_cast<int>(g.indices.size() / 3);
        }
    };
    // Opaque: grouped by mesh, front to back inside a group so hidden pixels are skipped early.
    std::sort(opaque.begin(), opaque.end(), [&](const MeshDraw& a, const MeshDraw& b) {
        const size_t ma = meshIndex(a), mb = meshIndex(b);
        return ma != mb ? ma < mb : a.depth < b.depth;
    });
    // Transparent: back to front. Triangles are drawn in the order they are given, so one draw keeps it.
    std::sort(transparent.begin(), transparent.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
    meshVerts.clear();
    meshIndices.clear();
    fill(opaque);
    const size_t opaqueIndices = meshIndices.size();
    fill(water);
    const size_t waterEnd = meshIndices.size();
    fill(transparent);

    StreamBuffer& ms = meshStreams[frameSlot];
    glBindVertexArray(ms.vao);
    glBindBuffer(GL_ARRAY_BUFFER, ms.vbo);
    StreamUpload(GL_ARRAY_BUFFER, ms.vboCapacity, meshVerts.data(), meshVerts.size() * sizeof(MeshVertex));
    StreamUpload(GL_ELEMENT_ARRAY_BUFFER, ms.iboCapacity, meshIndices.data(), meshIndices.size() * sizeof(uint32_t));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise seen from outside; the left-handed view mirrors them.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    if (opaqueIndices) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(opaqueIndices), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    if (waterEnd > opaqueIndices) {
        const bool waves = WaterProgram();
        if (waves) {
            glUseProgram(waterProg);
            glUniformMatrix4fv(wu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(wu.camPos, 1, glm::value_ptr(camPos));
            glUniform4fv(wu.sky, 1, glm::value_ptr(rs.skyHorizon));
            glUniform4fv(wu.fogColor, 1, glm::value_ptr(rs.fogColor));
            FogUniform(wu.fog, rs);
            // Real time, so the water moves on behind a paused game too (the decorative clock: it stills
            // on a screen left at rest).
            glUniform1f(wu.time, std::fmod(engine.time().ambientTime(), 628.3185f));
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(waterEnd - opaqueIndices), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(opaqueIndices * sizeof(uint32_t)));
        ++stats.drawCalls;
        glDisable(GL_BLEND);
        if (waves) glUseProgram(meshProg);
    }
    if (meshIndices.size() > waterEnd) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(meshIndices.size() - waterEnd), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(waterEnd * sizeof(uint32_t)));
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

void Renderer::Impl::BlobShadows(const RenderSettings& rs, QuadBatch& b) {
    if (rs.blobShadowStrength <= 0.0f || !softCircle) return;
    const SpriteInfo* si = softCircle.info();
    const glm::vec4 su = SpriteUv(*si);
    const glm::vec2 uv[4] = {{su.x, su.w}, {su.z, su.w}, {su.z, su.y}, {su.x, su.y}};
    // World boxes of the receivers' tops.
    tops.clear();
    auto worldBox = [&](MeshShape s, const glm::mat4& m, glm::vec3& mn, glm::vec3& mx) {
        const glm::vec3 lo = boundsMin[static_cast<size_t>(s)], hi = boundsMax[static_cast<size_t>(s)];
        mn = glm::vec3(1e30f);
        mx = glm::vec3(-1e30f);
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 p(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            const glm::vec3 w(m * glm::vec4(p, 1.0f));
            mn = glm::min(mn, w);
            mx = glm::max(mx, w);
        }
    };
    for (size_t i = 0; i < receivers.size(); ++i) {
        glm::vec3 mn, mx;
        worldBox(receivers[i]->shape, receiverModels[i], mn, mx);
        tops.push_back({{mn.x, mn.z}, {mx.x, mx.z}, mx.y});
    }
    auto castOne = [&](const MeshDraw& d) {
        if (!d.mr->castsBlobShadow) return;
        glm::vec3 mn, mx;
        worldBox(d.mr->shape, d.model, mn, mx);
        const glm::vec2 c((mn.x + mx.x) * 0.5f, (mn.z + mx.z) * 0.5f);
        float ground = rs.groundHeight;
        bool found = false;
        for (const Top& t : tops) {
            if (c.x < t.min.x || c.x > t.max.x || c.y < t.min.y || c.y > t.max.y) continue;
            if (t.y > mn.y + 0.25f) continue;  // the body is inside or under it
            if (!found || t.y > ground) ground = t.y;
            found = true;
        }
        // The fallback ground only catches bodies above it: a body that has sunk below it (a level
        // whose floor lies lower and is not marked as a receiver) gets no blob, rather than one
        // floating over its head towards the horizon.
        if (!found && ground > mn.y + 0.25f) return;
        const float height = std::max(0.0f, mn.y - ground);
        const glm::vec2 half = glm::vec2(mx.x - mn.x, mx.z - mn.z) * 0.5f * 1.15f;
        const float reach = std::max(half.x, half.y) * 4.0f + 1.0f;
        const float fade = 1.0f - glm::clamp(height / reach, 0.0f, 1.0f);
        if (fade <= 0.0f) return;
        const float y = ground + 0.03f;
        const glm::vec3 p[4] = {{c.x - half.x, y, c.y - half.y},
                                {c.x + half.x, y, c.y - half.y},
                                {c.x + half.x, y, c.y + half.y},
                                {c.x - half.x, y, c.y + half.y}};
        b.Quad(p, uv, Color(0.05f, 0.06f, 0.1f, rs.blobShadowStrength * fade));
    };
    for (const MeshDraw& d : opaque) castOne(d);
    for (const MeshDraw& d : transparent) castOne(d);
    for (const MeshDraw& d : water) castOne(d);
    for (const MeshDraw& d : offscreenCasters) castOne(d);
}

void Renderer::Impl::WorldSprites(QuadBatch& normal, QuadBatch& onTop) {
    const float alpha = engine.time().interpolationAlpha();
    // Far ones first, so nearer pictures blend over them; equals keep their order (a stable sort
    // would take a buffer each frame).
    spriteOrder.clear();
    for (size_t i = 0; i < sprites.size(); ++i)
        spriteOrder.push_back({glm::dot(sprites[i]->transform().position() - camPos, camFwd), i, sprites[i]});
    std::sort(spriteOrder.begin(), spriteOrder.end(), [](const SpriteAtDepth& a, const SpriteAtDepth& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
    });
    for (const SpriteAtDepth& sd : spriteOrder) {
        const SpriteRenderer* sr = sd.sprite;
        const Sprite sp = sr->sprite ? sr->sprite : white;
        if (!sp) continue;
        const SpriteInfo* si = sp.info();
        const glm::mat4 m = sr->transform().DrawMatrix(alpha);
        glm::vec2 size = sr->size;
        if (size.y <= 0.0f) size.y = size.x / sp.aspect();
        const glm::vec2 lo = -sr->pivot * size, hi = lo + size;
        glm::vec3 ax, ay, o;
        o = glm::vec3(m[3]);
        if (sr->faceCamera) {
            const glm::vec3 s = sr->transform().lossyScale();
            ax = camRight * s.x;
            ay = camUp * s.y;
        } else {
            ax = glm::vec3(m[0]);
            ay = glm::vec3(m[1]);
        }
        const glm::vec3 p[4] = {o + ax * lo.x + ay * lo.y, o + ax * hi.x + ay * lo.y, o + ax * hi.x + ay * hi.y,
                                o + ax * lo.x + ay * hi.y};
        const glm::vec4 su = SpriteUv(*si);
    const glm::vec2 uv[4] = {{su.x, su.w}, {su.z, su.w}, {su.z, su.y}, {su.x, su.y}};
        (sr->alwaysOnTop ? onTop : normal).Quad(p, uv, sr->color);
    }
}

void Renderer::Impl::Particles(const ParticleSystem& ps, QuadBatch& b, bool overlay, const glm::mat3* toCanvas) {
    const Sprite sp = ps.renderer.sprite ? ps.renderer.sprite : softCircle;
    if (!sp) return;
    const SpriteInfo* si = sp.info();
    const glm::vec4 su = SpriteUv(*si);
    const glm::vec2 uv[4] = {{su.x, su.w}, {su.z, su.w}, {su.z, su.y}, {su.x, su.y}};
    const bool local = !overlay && ps.main.simulationSpace == ParticleSystem::SimulationSpace::Local;
    const glm::mat4 m = local ? ps.transform().localToWorldMatrix() : glm::mat4(1.0f);
    const glm::vec3 right = overlay ? glm::vec3(1, 0, 0) : camRight;
    const glm::vec3 up = overlay ? glm::vec3(0, 1, 0) : camUp;
    for (const Particle& p : ps.particles()) {
        if (p.remainingLifetime <= 0.0f) continue;
        const float age = p.startLifetime > 0.0f ? glm::clamp(1.0f - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f) : 1.0f;
        const Color col = p.startColor * glm::mix(Colors::White, ps.overLifetime.endColor, age);
        const float size = p.startSize * glm::mix(1.0f, ps.overLifetime.endSize, age);
        glm::vec3 pos = local ? glm::vec3(m * glm::vec4(p.position, 1.0f)) : p.position;
        if (toCanvas) pos = glm::vec3(glm::vec2(*toCanvas * glm::vec3(glm::vec2(pos), 1.0f)), 0.0f);
        glm::vec3 ax, ay;
        if (ps.renderer.stretch && glm::length(p.velocity) > 1e-4f) {
            glm::vec3 v = local ? glm::vec3(m * glm::vec4(p.velocity, 0.0f)) : p.velocity;
            if (!overlay) v -= camFwd * glm::dot(v, camFwd);
            if (glm::length(v) < 1e-5f) v = up;
            ay = glm::normalize(v) * size * ps.renderer.lengthScale * 0.5f;
            const glm::vec3 side = overlay ? glm::vec3(-ay.y, ay.x, 0) : glm::cross(ay, camFwd);
            ax = glm::length(side) > 1e-6f ? glm::normalize(side) * size * 0.5f : right * size * 0.5f;
        } else {
            const float r = glm::radians(p.rotation);
            const float c = std::cos(r), s = std::sin(r);
            ax = (right * c + up * s) * size * 0.5f;
            ay = (-right * s + up * c) * size * 0.5f;
        }
        const glm::vec3 q[4] = {pos - ax - ay, pos + ax - ay, pos + ax + ay, pos - ax + ay};
        b.Quad(q, uv, col);
    }
}

void Renderer::Impl::Lines(QuadBatch& b) {
    if (!white) return;
    const SpriteInfo* si = white.info();
    SpriteUv(*si);
    const glm::vec2 mid((si->uv.x + si->uv.z) * 0.5f, (si->uv.y + si->uv.w) * 0.5f);
    const glm::vec2 uv[4] = {mid, mid, mid, mid};
    for (const LineRenderer* lr : lines) {
        const int n = std::min<int>(lr->positionCount(), static_cast<int>(lr->positions().size()));
        if (n < 2) continue;
        std::vector<glm::vec3>& pts = linePts;
        pts.resize(static_cast<size_t>(n));
        const glm::mat4 m = lr->useWorldSpace ? glm::mat4(1.0f) : lr->transform().localToWorldMatrix();
        for (int i = 0; i < n; ++i) pts[static_cast<size_t>(i)] = glm::vec3(m * glm::vec4(lr->positions()[static_cast<size_t>(i)], 1.0f));
        std::vector<float>& dist = lineDist;
        dist.assign(pts.size(), 0.0f);
        for (size_t i = 1; i < pts.size(); ++i) dist[i] = dist[i - 1] + glm::length(pts[i] - pts[i - 1]);
        const float total = std::max(dist.back(), 1e-6f);
        auto sideAt = [&](const glm::vec3& p, const glm::vec3& tangent, float d) {
            const float w = glm::mix(lr->startWidth, lr->endWidth, d / total) * 0.5f;
            glm::vec3 s = glm::cross(tangent, p - camPos);
            const float l = glm::length(s);
            return l > 1e-6f ? s / l * w : glm::vec3(0, w, 0);
        };
        auto colorAt = [&](float d) { return glm::mix(lr->startColor, lr->endColor, d / total); };
        auto piece = [&](const glm::vec3& a, const glm::vec3& c, const glm::vec3& sa, const glm::vec3& sc, float da, float dc) {
            const glm::vec3 q[4] = {a - sa, a + sa, c + sc, c - sc};
            const Color ca = colorAt(da), cc = colorAt(dc);
            b.Kind(false);
            b.verts.push_back({q[0], uv[0], ca, {0, 0}});
            b.verts.push_back({q[1], uv[1], ca, {0, 0}});
            b.verts.push_back({q[2], uv[2], cc, {0, 0}});
            b.verts.push_back({q[0], uv[0], ca, {0, 0}});
            b.verts.push_back({q[2], uv[2], cc, {0, 0}});
            b.verts.push_back({q[3], uv[3], cc, {0, 0}});
        };
        if (lr->dashLength > 0.0f) {
            const float dash = lr->dashLength;
            for (size_t i = 1; i < pts.size(); ++i) {
                const float d0 = dist[i - 1], d1 = dist[i];
                if (d1 - d0 < 1e-6f) continue;
                const glm::vec3 t = (pts[i] - pts[i - 1]) / (d1 - d0);
                float s = d0;
                while (s < d1) {
                    const float period = std::floor(s / dash);
                    const float next = std::min(d1, (period + 1.0f) * dash);
                    if (static_cast<int64_t>(period) % 2 == 0) {
                        const glm::vec3 a = pts[i - 1] + t * (s - d0), c = pts[i - 1] + t * (next - d0);
                        piece(a, c, sideAt(a, t, s), sideAt(c, t, next), s, next);
                    }
                    s = next + 1e-5f;
                }
            }
        } else {
            std::vector<glm::vec3>& sides = lineSides;
            sides.resize(pts.size());
            for (size_t i = 0; i < pts.size(); ++i) {
                const glm::vec3 prev = pts[i > 0 ? i - 1 : 0], next = pts[std::min(i + 1, pts.size() - 1)];
                glm::vec3 t = next - prev;
                t = glm::length(t) > 1e-6f ? glm::normalize(t) : glm::vec3(0, 0, 1);
                sides[i] = sideAt(pts[i], t, dist[i]);
            }
            for (size_t i = 1; i < pts.size(); ++i) piece(pts[i - 1], pts[i], sides[i - 1], sides[i], dist[i - 1], dist[i]);
        }
    }
}

void Renderer::Impl::TextQuads(const std::string& s, bool bold, float size, float lineSpacing, float wrapWidth,
                               TextAlign align, glm::vec2 rectMin, glm::vec2 rectSize, bool autoSize,
                               std::vector<std::pair<glm::vec2, glm::vec2>>& pos, std::vector<glm::vec4>& uvs,
                               float* usedSize) {
    pos.clear();
    uvs.clear();
    if (size <= 0.0f || s.empty()) return;
    const FontAtlas::Fit fit = font.FitInRect(s, bold, size, lineSpacing, wrapWidth, align, rectMin, rectSize, autoSize,
                                              glyphScratch, &lineWidthScratch, &lineOfScratch);
    size = fit.size;
    if (usedSize) *usedSize = size;
    const glm::vec2 origin = fit.origin;
    const glm::vec2 block = fit.block;
    for (size_t i = 0; i < glyphScratch.size(); ++i) {
        const int line = lineOfScratch[i];
        const float shift = AlignLine(align, block.x, lineWidthScratch[static_cast<size_t>(line)] * size);
        const glm::vec2 o = origin + glm::vec2(shift, 0.0f);
        pos.push_back({o + glyphScratch[i].min * size, o + glyphScratch[i].max * size});
        uvs.push_back(glyphScratch[i].uv);
    }
}

template <class Place>
void Renderer::Impl::EmitText(const std::vector<std::pair<glm::vec2, glm::vec2>>& pos, const std::vector<glm::vec4>& uvs,
                              const Place& place, const Text* style, const Color& color, float size, float pixelsPerEm,
                              QuadBatch& b) {
    const float edge = 0.5f;
    const float distPerEm = static_cast<float>(FontAtlas::kOnEdge) / FontAtlas::kPadPx * FontAtlas::kBakePx / 255.0f;
    auto pass = [&](glm::vec2 offset, const Color& c, float e) {
        for (size_t i = 0; i < pos.size(); ++i) {
            const glm::vec2 lo = pos[i].first + offset, hi = pos[i].second + offset;
            const glm::vec3 p[4] = {place(lo), place({hi.x, lo.y}), place(hi), place({lo.x, hi.y})};
            const glm::vec4 u = uvs[i];
            const glm::vec2 uv[4] = {{u.x, u.w}, {u.z, u.w}, {u.z, u.y}, {u.x, u.y}};
            b.Quad(p, uv, c, {1.0f, e});
        }
    };
    (void)pixelsPerEm;
    if (style && style->shadow) pass(glm::vec2(0.04f, -0.06f) * size, style->shadowColor * glm::vec4(1, 1, 1, color.a), 0.38f);
    if (style && style->outlineWidth > 0.0f) {
        const float w = std::min(style->outlineWidth, 0.12f);
        pass({0, 0}, style->outlineColor * glm::vec4(1, 1, 1, color.a), std::max(0.05f, edge - w * distPerEm));
    }
    pass({0, 0}, color, edge);
}

void Renderer::Impl::WorldText(const Text& t, QuadBatch& b) {
    if (t.text.empty()) return;
    std::vector<std::pair<glm::vec2, glm::vec2>>& pos = textPos;
    std::vector<glm::vec4>& uvs = textUvs;
    const float size = t.fontSize / 100.0f;
    TextQuads(t.text, t.bold, size, t.lineSpacing, 0.0f, t.alignment, {0, 0}, {0, 0}, false, pos, uvs, nullptr);
    // Centre the block on the object.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (auto& q : pos) {
        lo = glm::min(lo, q.first);
        hi = glm::max(hi, q.second);
    }
    const glm::vec2 centre = (lo + hi) * 0.5f;
    const glm::vec3 o = t.transform().position();
    const glm::vec3 s = t.transform().lossyScale();
    const glm::quat r = t.transform().rotation();
    const glm::vec3 right = t.faceCamera ? camRight : r * glm::vec3(1, 0, 0);
    const glm::vec3 up = t.faceCamera ? camUp : r * glm::vec3(0, 1, 0);
    auto place = [&](glm::vec2 p) { return o + right * ((p.x - centre.x) * s.x) + up * ((p.y - centre.y) * s.y); };
    EmitText(pos, uvs, place, &t, t.color, size, 0.0f, b);
}

void Renderer::Impl::ScreenLabelQuads(int width, int height, QuadBatch& b) {
    SetQuadView(glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f), nullptr);
    for (const ScreenLabel* label : engine.System<ScreenLabels>().labels()) {
        if (!label->visible) continue;
        const Text* t = label->text();
        if (!t) continue;
        const float k = label->pixelsPerUnit;
        const glm::vec2 c = label->centre;
        auto place = [&](glm::vec2 p) { return glm::vec3(c.x + p.x * k, c.y - p.y * k, 0.0f); };
        if (const SpriteRenderer* f = label->flag()) {
            glm::vec2 size = f->size;
            if (size.y <= 0.0f) size.y = size.x / std::max(f->sprite.aspect(), 0.01f);
            const glm::vec2 lo = glm::vec2(f->transform().localPosition()) - f->pivot * size, hi = lo + size;
            const glm::vec4 su = SpriteUv(*f->sprite.info());
            const glm::vec3 p[4] = {place(lo), place({hi.x, lo.y}), place(hi), place({lo.x, hi.y})};
            const glm::vec2 uv[4] = {{su.x, su.w}, {su.z, su.w}, {su.z, su.y}, {su.x, su.y}};
            b.Quad(p, uv, f->color);
        }
        const float em = t->fontSize / 100.0f;
        TextQuads(label->shown, t->bold, em, t->lineSpacing, 0.0f, TextAlign::Center, {0, 0}, {0, 0}, false, textPos,
                  textUvs, nullptr);
        EmitText(textPos, textUvs, place, t, t->color, em, em * k, b);
    }
}

void Renderer::Impl::SetQuadView(const glm::mat4& vp, const RenderSettings* fogFrom) {
    quadFog = fogFrom && fogFrom->fog && fogFrom->fogEnd > fogFrom->fogStart;
    for (size_t i = quadFog ? 2 : 0; i < (quadFog ? 4u : 2u); ++i) {
        glUseProgram(quadProgs[i]);
        glUniformMatrix4fv(qus[i].viewProj, 1, GL_FALSE, glm::value_ptr(vp));
        if (!quadFog) continue;
        glUniform3fv(qus[i].camPos, 1, glm::value_ptr(camPos));
        glUniform4fv(qus[i].fogColor, 1, glm::value_ptr(fogFrom->fogColor));
        FogUniform(qus[i].fog, *fogFrom);
    }
}

void Renderer::Impl::Flush(QuadBatch& b, bool additive, RenderStats& stats) {
    if (b.verts.empty()) return;
    UploadTextures();  // text may have baked new glyphs
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTex);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    if (additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<StreamBuffer>& pool = quadStreams[frameSlot];
    if (quadStreamsUsed == pool.size()) pool.push_back(NewQuadStream());
    StreamBuffer& qs = pool[quadStreamsUsed++];
    glBindVertexArray(qs.vao);
    glBindBuffer(GL_ARRAY_BUFFER, qs.vbo);
    StreamUpload(GL_ARRAY_BUFFER, qs.vboCapacity, b.verts.data(), b.verts.size() * sizeof(QuadVertex));
    // Runs alternate picture, text, picture...; the first may be empty.
    size_t from = 0;
    for (size_t r = 0; r <= b.textRuns.size(); ++r) {
        const size_t to = r < b.textRuns.size() ? b.textRuns[r] : b.verts.size();
        if (to > from) {
            glUseProgram(quadProgs[(r % 2) + (quadFog ? 2 : 0)]);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(from), static_cast<GLsizei>(to - from));
            ++stats.drawCalls;
        }
        from = to;
    }
    stats.triangles += static_cast<int>(b.verts.size() / 3);
    b.verts.clear();
    b.textRuns.clear();
}

void Renderer::Impl::DrawImage(const Image& img, const RectTransform& rt, const glm::mat3& m, const Color& tint,
                               QuadBatch& b) {
    const Sprite sp = img.sprite ? img.sprite : white;
    if (!sp) return;
    const SpriteInfo* si = sp.info();
    const Color col = img.color * tint;
    if (col.a <= 0.0f) return;
    glm::vec2 lo = rt.rectMin(), size = rt.rectSize();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    auto place = [&](glm::vec2 p) { return glm::vec3(glm::vec2(m * glm::vec3(p, 1.0f)), 0.0f); };
    // uv: u0 v0 at the sprite's top-left; a rectangle's y grows upwards.
    // A plain rectangle samples the middle of the white square only.
    const glm::vec4 inset = SpriteUv(*si);
    const glm::vec4 u = img.sprite ? inset : glm::vec4(glm::vec2((si->uv.x + si->uv.z) * 0.5f, (si->uv.y + si->uv.w) * 0.5f), glm::vec2((si->uv.x + si->uv.z) * 0.5f, (si->uv.y + si->uv.w) * 0.5f));
    auto uvAt = [&](glm::vec2 f) { return glm::vec2(glm::mix(u.x, u.z, f.x), glm::mix(u.w, u.y, f.y)); };

    if (img.preserveAspect && img.sprite && img.type != Image::Type::Sliced) {
        const float a = sp.aspect();
        glm::vec2 fit = size;
        if (size.x / size.y > a) fit.x = size.y * a; else fit.y = size.x / a;
        lo += (size - fit) * rt.pivot;
        size = fit;
    }

    if (img.type == Image::Type::Sliced && img.sprite && si->border != glm::vec4(0.0f)) {
        // Borders in canvas units are the sprite's border pixels, shrunk when the rectangle is smaller.
        glm::vec4 bd = si->border;  // left, bottom, right, top
        const float kx = (bd.x + bd.z) > size.x ? size.x / (bd.x + bd.z) : 1.0f;
        const float ky = (bd.y + bd.w) > size.y ? size.y / (bd.y + bd.w) : 1.0f;
        const float k = std::min(kx, ky);
        const float xs[4] = {lo.x, lo.x + bd.x * k, lo.x + size.x - bd.z * k, lo.x + size.x};
        const float ys[4] = {lo.y, lo.y + bd.y * k, lo.y + size.y - bd.w * k, lo.y + size.y};
        const glm::vec2 px(si->pixelSize);
        const float us[4] = {0, bd.x / px.x, 1 - bd.z / px.x, 1};
        const float vs[4] = {0, bd.y / px.y, 1 - bd.w / px.y, 1};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const glm::vec3 p[4] = {place({xs[x], ys[y]}), place({xs[x + 1], ys[y]}), place({xs[x + 1], ys[y + 1]}),
                                        place({xs[x], ys[y + 1]})};
                const glm::vec2 uv[4] = {uvAt({us[x], vs[y]}), uvAt({us[x + 1], vs[y]}), uvAt({us[x + 1], vs[y + 1]}),
                                         uvAt({us[x], vs[y + 1]})};
                b.Quad(p, uv, col);
            }
        return;
    }

    auto rectQuad = [&](glm::vec2 f0, glm::vec2 f1) {
        const glm::vec3 p[4] = {place(lo + f0 * size), place(lo + glm::vec2(f1.x, f0.y) * size), place(lo + f1 * size),
                                place(lo + glm::vec2(f0.x, f1.y) * size)};
        const glm::vec2 uv[4] = {uvAt(f0), uvAt({f1.x, f0.y}), uvAt(f1), uvAt({f0.x, f1.y})};
        b.Quad(p, uv, col);
    };
    if (img.type != Image::Type::Filled) {
        rectQuad({0, 0}, {1, 1});
        return;
    }
    const float f = glm::clamp(img.fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    switch (img.fillMethod) {
    case Image::FillMethod::Horizontal:
        if (img.fillOrigin == Image::kRight) rectQuad({1 - f, 0}, {1, 1}); else rectQuad({0, 0}, {f, 1});
        return;
    case Image::FillMethod::Vertical:
        if (img.fillOrigin == Image::kTop) rectQuad({0, 1 - f}, {1, 1}); else rectQuad({0, 0}, {1, f});
        return;
    default: break;
    }
    const float start = glm::clamp(img.fillStart, 0.0f, 1.0f);
    if (start >= f) return;
    if (f >= 1.0f && start <= 0.0f && img.fillMethod == Image::FillMethod::Radial360) {
        rectQuad({0, 0}, {1, 1});
        return;
    }
    Fan fan = RadialFan(img.fillMethod, img.fillOrigin, img.fillClockwise, f);
    if (start > 0.0f) {
        // Only the part of the fan past fillStart.
        const Fan before = RadialFan(img.fillMethod, img.fillOrigin, img.fillClockwise, start);
        if (img.fillClockwise) fan.to = before.from; else fan.from = before.to;
    }
    // The fan's ends and the corners inside it: two and at most eight.
    std::array<float, 10> angles{fan.from, fan.to};
    size_t n = 2;
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const glm::vec2& q : corners) {
        const glm::vec2 d = q - fan.center;
        if (glm::length(d) < 1e-6f) continue;
        float a = glm::degrees(std::atan2(d.y, d.x));
        while (a < fan.from) a += 360.0f;
        while (a - 360.0f >= fan.from) a -= 360.0f;
        if (a > fan.from && a < fan.to) angles[n++] = a;
        if (a + 360.0f < fan.to) angles[n++] = a + 360.0f;
    }
    std::sort(angles.begin(), angles.begin() + static_cast<std::ptrdiff_t>(n));
    const glm::vec3 pc = place(lo + fan.center * size);
    const glm::vec2 uc = uvAt(fan.center);
    for (size_t i = 1; i < n; ++i) {
        if (angles[i] - angles[i - 1] < 1e-4f) continue;
        const glm::vec2 a = RayExit(fan.center, angles[i - 1]), c = RayExit(fan.center, angles[i]);
        b.Tri(pc, place(lo + a * size), place(lo + c * size), uc, uvAt(a), uvAt(c), col);
    }
}

void Renderer::Impl::DrawText(const Text& t, const std::string& s, const Color& color, const RectTransform& rt,
                              const glm::mat3& m, QuadBatch& b, float scaleFactor) {
    std::vector<std::pair<glm::vec2, glm::vec2>>& pos = textPos;
    std::vector<glm::vec4>& uvs = textUvs;
    const glm::vec2 lo = rt.rectMin(), size = rt.rectSize();
    float used = t.fontSize;
    TextQuads(s, t.bold, t.fontSize, t.lineSpacing, t.wrap ? size.x : 0.0f, t.alignment, lo, size, t.autoSize, pos, uvs,
              &used);
    auto place = [&](glm::vec2 p) { return glm::vec3(glm::vec2(m * glm::vec3(p, 1.0f)), 0.0f); };
    EmitText(pos, uvs, place, &t, color, used, used * scaleFactor, b);
}

void Renderer::Impl::DrawField(const InputField& f, const RectTransform& rt, const glm::mat3& m, QuadBatch& b,
                               float scaleFactor) {
    // The text area: the rectangle less the padding.
    const glm::vec2 lo = rt.rectMin() + glm::vec2(f.padding, 0.0f);
    const glm::vec2 size = rt.rectSize() - glm::vec2(2 * f.padding, 0.0f);
    const bool empty = f.text().empty();
    float fontSize = f.fontSize;
    const std::string& s = FieldShown(f, size.x, font, fieldShown, fontSize);
    const Color col = empty ? f.placeholderColor : f.textColor;
    Text style;
    style.fontSize = fontSize;
    style.bold = f.bold;
    style.alignment = f.alignment;
    std::vector<std::pair<glm::vec2, glm::vec2>>& pos = textPos;
    std::vector<glm::vec4>& uvs = textUvs;
    auto place = [&](glm::vec2 p) { return glm::vec3(glm::vec2(m * glm::vec3(p, 1.0f)), 0.0f); };
    if (!(empty && f.isFocused())) {
        TextQuads(s, f.bold, fontSize, 1.0f, 0.0f, f.alignment, lo, size, false, pos, uvs, nullptr);
        EmitText(pos, uvs, place, &style, col, fontSize, fontSize * scaleFactor, b);
    }
    if (!f.isFocused()) return;
    // Blinking caret after the code point at caretPosition.
    if (std::fmod(engine.time().unscaledTime(), 1.0f) > 0.55f) return;
    const std::string& txt = f.text();
    const float fullW = font.Measure(txt, f.bold) * fontSize;
    const float preW = font.Measure(std::string_view(txt).substr(0, Utf8Offset(txt, f.caretPosition())), f.bold) * fontSize;
    const float lh = font.lineHeight() * fontSize;
    const glm::vec2 blockOrigin = glm::vec2(lo.x, lo.y + size.y) + AlignBlock(f.alignment, size, {fullW, lh});
    const float x = blockOrigin.x + preW;
    const float y1 = blockOrigin.y - lh * 0.1f, y0 = blockOrigin.y - lh * 0.9f;
    const float w = std::max(2.0f, fontSize * 0.06f);
    if (!white) return;
    const SpriteInfo* si = white.info();
    SpriteUv(*si);
    const glm::vec2 mid((si->uv.x + si->uv.z) * 0.5f, (si->uv.y + si->uv.w) * 0.5f);
    const glm::vec3 p[4] = {place({x, y0}), place({x + w, y0}), place({x + w, y1}), place({x, y1})};
    const glm::vec2 uv[4] = {mid, mid, mid, mid};
    b.Quad(p, uv, f.caretColor);
}

// Whether a plain, fully opaque panel of the overlay covers the whole screen (a loading panel, say): then
// nothing of the world would show, and it is not drawn. Only what is sure to hide every pixel counts:
// a panel straight on a canvas, with no picture, no see-through colour, not a button (which tints and
// scales), not turned.
bool Renderer::Impl::OverlayHidesWorld() const {
    for (const Canvas* canvas : canvases) {
        const glm::vec2 cs = canvas->size();
        for (const Transform* t : canvas->transform().children()) {
            const GameObject& obj = t->gameObject();
            if (!obj.activeSelf() || obj.destroyed() || obj.GetComponent<Canvas>()) continue;
            const auto* rt = obj.GetComponent<RectTransform>();
            const Image* img = obj.GetComponent<Image>();
            if (!rt || !img || !img->enabled() || img->destroyed() || img->sprite || img->type != Image::Type::Simple ||
                img->color.a < 1.0f)
                continue;
            if (const auto* btn = obj.GetComponent<Button>(); btn && btn->enabled()) continue;
            const glm::mat3 m = rt->LocalToCanvas();
            if (m[0][1] != 0.0f || m[1][0] != 0.0f) continue;
            const glm::vec2 lo = glm::vec2(m * glm::vec3(rt->rectMin(), 1.0f));
            const glm::vec2 hi = glm::vec2(m * glm::vec3(rt->rectMin() + rt->rectSize(), 1.0f));
            if (std::min(lo.x, hi.x) <= 0.0f && std::min(lo.y, hi.y) <= 0.0f && std::max(lo.x, hi.x) >= cs.x &&
                std::max(lo.y, hi.y) >= cs.y)
                return true;
        }
    }
    return false;
}

void Renderer::Impl::Overlay(RenderStats& stats) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    QuadBatch& b = overlayBatch;
    QuadBatch& add = overlayAdditive;
    for (Canvas* canvas : canvases) {
        const glm::vec2 cs = canvas->size();
        const float sf = canvas->scaleFactor();
        SetQuadView(glm::ortho(0.0f, cs.x, 0.0f, cs.y, -1.0f, 1.0f), nullptr);
        auto walk = [&](auto& self, Transform& t, const glm::mat3& post) -> void {
            GameObject& obj = t.gameObject();
            if (!obj.activeSelf() || obj.destroyed()) return;
            glm::mat3 childPost = post;
            auto* rt = obj.GetComponent<RectTransform>();
            if (rt && !obj.GetComponent<Canvas>()) {
                glm::mat3 m = post * rt->LocalToCanvas();
                Color tint = Colors::White;
                if (auto* btn = obj.GetComponent<Button>(); btn && btn->enabled()) {
                    tint = btn->CurrentTint();
                    const float s = btn->CurrentScale();
                    if (s != 1.0f) {
                        const glm::mat3 l = rt->LocalToCanvas();
                        const glm::mat3 sc(s, 0, 0, 0, s, 0, 0, 0, 1);
                        childPost = post * l * sc * glm::inverse(l);
                        m = childPost * l;
                    }
                }
                for (const auto& c : obj.components()) {
                    if (!c->enabled() || c->destroyed()) continue;
                    if (auto* img = dynamic_cast<Image*>(c.get())) {
                        DrawImage(*img, *rt, m, tint, b);
                        ++stats.overlayQuads;
                    } else if (auto* tx = dynamic_cast<Text*>(c.get())) {
                        DrawText(*tx, tx->text, tx->color * tint, *rt, m, b, sf);
                        ++stats.overlayQuads;
                    } else if (auto* fld = dynamic_cast<InputField*>(c.get())) {
                        DrawField(*fld, *rt, m, b, sf);
                    } else if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) {
                        // Canvas-unit particles are drawn in hierarchy order, over what came before.
                        if (ps->renderer.additive) {
                            Flush(b, false, stats);
                            Particles(*ps, add, true, &post);
                            Flush(add, true, stats);
                        } else {
                            Particles(*ps, b, true, &post);
                        }
                        stats.particles += ps->particleCount();
                    }
                }
            }
            for (Transform* child : t.children()) self(self, *child, childPost);
        };
        walk(walk, canvas->transform(), glm::mat3(1.0f));
        Flush(b, false, stats);
    }
}

Renderer::Renderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
Renderer::~Renderer() = default;

bool Renderer::Init() {
    if (GlVersion() < 30) {
        Log::Error("renderer: the OpenGL context is too old (need 3.3 core or ES 3.0); the renderer does not start");
        return false;
    }
    return impl_->Init();
}

void Renderer::Render(int width, int height) {
    stats_ = {};
    Impl& r = *impl_;
    if (!r.ready || width <= 0 || height <= 0) return;
    r.frameSlot = (r.frameSlot + 1) % Impl::kFramesInFlight;
    r.quadStreamsUsed = 0;
    for (QuadBatch* b : {&r.shadowBatch, &r.normalBatch, &r.onTopBatch, &r.additiveBatch, &r.overlayBatch, &r.overlayAdditive}) {
        b->verts.clear();
        b->textRuns.clear();
    }
    RenderSettings& rs = r.engine.System<RenderSettings>();
    const CameraState& cam = r.engine.System<MainCamera>().state;
    r.camPos = cam.position;
    r.camFwd = cam.rotation * glm::vec3(0, 0, 1);
    r.camUp = cam.rotation * glm::vec3(0, 1, 0);
    // Left-handed like the scene's transforms: looking along +z with y up, +x is to the right.
    r.camRight = cam.rotation * glm::vec3(1, 0, 0);
    r.view = glm::lookAtLH(cam.position, cam.position + r.camFwd, r.camUp);
    const MainCamera& mainCamera = r.engine.System<MainCamera>();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    r.proj = mainCamera.Projection(aspect);
    r.viewProj = r.proj * r.view;
    {
        const glm::mat4 t = glm::transpose(r.viewProj);
        r.frustum = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (glm::vec4& p : r.frustum) p /= glm::length(glm::vec3(p));
        r.pixelsPerUnitAtOne = static_cast<float>(height) * 0.5f / std::tan(glm::radians(mainCamera.VerticalFov(aspect)) * 0.5f);
    }

    r.UploadTextures();
    // The overlay's canvases at this size, for the check below and for drawing the overlay.
    gf::Overlay& overlay = r.engine.System<gf::Overlay>();
    overlay.screenSize = {width, height};
    overlay.Canvases(r.canvases);
    // Under an opaque panel over the whole screen the world would not show.
    const bool worldShown = !r.OverlayHidesWorld();
    if (worldShown) r.SendAhead();
    glViewport(0, 0, width, height);
    glClearColor(rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    r.Gather();
    if (worldShown) {
        // Opaque meshes first, so the sky only fills what they left empty.
        r.DrawMeshes(rs, stats_);
        r.DrawSky(rs);
        // The opaque picture is complete: handed on now, a renderer that draws behind its caller (a GPU, or
        // a software one on its own threads) starts on it while the rest of the frame is put together.
        glFlush();

        // Everything with alpha: shadows, sprites, particles, lines, then what stays on top.
        QuadBatch &shadows = r.shadowBatch, &normal = r.normalBatch, &onTop = r.onTopBatch, &additive = r.additiveBatch;
        r.SetQuadView(r.viewProj, nullptr);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        r.BlobShadows(rs, shadows);
        r.Flush(shadows, false, stats_);
        glDisable(GL_POLYGON_OFFSET_FILL);

        r.SetQuadView(r.viewProj, &rs);
        r.WorldSprites(normal, onTop);
        r.Lines(normal);
        for (const ParticleSystem* ps : r.particles) {
            r.Particles(*ps, ps->renderer.additive ? additive : normal, false);
            stats_.particles += ps->particleCount();
        }
        r.Flush(normal, false, stats_);
        r.Flush(additive, true, stats_);
        glDisable(GL_DEPTH_TEST);
        for (const Text* t : r.worldTexts) {
            if (!t->alwaysOnTop) continue;
            r.WorldText(*t, onTop);
        }
        r.SetQuadView(r.viewProj, nullptr);
        r.Flush(onTop, false, stats_);
        glEnable(GL_DEPTH_TEST);
        for (const Text* t : r.worldTexts)
            if (!t->alwaysOnTop) r.WorldText(*t, onTop);
        r.Flush(onTop, false, stats_);
        glDisable(GL_DEPTH_TEST);
        r.ScreenLabelQuads(width, height, onTop);
        r.Flush(onTop, false, stats_);
    }

    r.Overlay(stats_);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    // The first frame paints only what it shows; each later one paints one more picture.
    if (r.framesRendered++ > 0) r.SendNextSprite();
}

void Renderer::Finish() const { glFinish(); }

std::vector<uint8_t> Renderer::ReadPixels(int width, int height) const {
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (width <= 0 || height <= 0) return px;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint sampleBuffers = 0, readFbo = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    if (sampleBuffers > 0) {
        // A multisampled framebuffer is resolved into a plain one first.
        GLint drawFbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        GLuint fbo = 0, rb = 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &rb);
    } else {
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    // GL rows go bottom up.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = px.data() + static_cast<size_t>(y) * row;
        uint8_t* b = px.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // The picture is opaque whatever the blending left in alpha.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error("screenshot: no pixels to write to " + path + "; no screenshot taken");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("screenshot: cannot write " + path + "; no screenshot taken");
        return false;
    }
    Log::Info("screenshot written to " + path);
    return true;
}

}  // namespace gf
