// Built for the browser only: the mixer's output through Web Audio, the browser's side of
// OpenAudioDevice. A page may start sound only from a person's gesture, so the audio context waits,
// suspended, for the first tap, click or key, and the mix starts then. The browser runs the audio
// callback on the page's own thread, between frames; the mixer's queue works the same either way.
#ifdef __EMSCRIPTEN__
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kWebAudioFrames = 1024;  // 21 ms: the page's thread also draws, so a little more slack than SDL's

// Returns a handle for the device (0: none, with the reason in Module.gfAudioWhy). The audio context
// itself is made once the first frame is shown (a browser takes a while to make one), or at the first
// tap, click or key if that comes sooner; a context made then may start at once.
EM_JS(int, gf_js_audio_open, (void* mixer, int rate, int frames), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) { Module.gfAudioWhy = 'this browser has no Web Audio'; return 0; }
    Module.gfAudioDevices = Module.gfAudioDevices || {};
    var id = 1;
    while (Module.gfAudioDevices[id]) ++id;
    var d = Module.gfAudioDevices[id] = { ctx: null, node: null, buffer: 0, start: null, failed: false };
    var make = function () {
        if (d.ctx || d.failed || Module.gfAudioDevices[id] !== d) return;
        try { d.ctx = new Context({ sampleRate: rate, latencyHint: 'interactive' }); } catch (e) { d.ctx = null; }
        if (!d.ctx || d.ctx.sampleRate !== rate) {
            if (d.ctx) d.ctx.close();
            d.ctx = null;
            d.failed = true;
            err('[warn] audio: the browser will not play ' + rate + ' Hz; the game plays on silently');
            return;
        }
        d.node = d.ctx.createScriptProcessor(frames, 0, 2);
        d.buffer = _malloc(frames * 8);
        d.node.onaudioprocess = function (e) {
            var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1), n = left.length;
            Module._gf_web_audio_render(mixer, d.buffer, n);
            var at = d.buffer >> 2;
            for (var i = 0; i < n; ++i) { left[i] = HEAPF32[at + 2 * i]; right[i] = HEAPF32[at + 2 * i + 1]; }
        };
        d.node.connect(d.ctx.destination);
    };
    d.start = function () {
        make();
        if (d.ctx && d.ctx.state === 'suspended') d.ctx.resume();
    };
    ['touchend', 'mousedown', 'keydown'].forEach(function (type) {
        window.addEventListener(type, d.start, { capture: true, passive: true });
    });
    Module.gfAfterFirstFrame = Module.gfAfterFirstFrame || [];
    Module.gfAfterFirstFrame.push(make);
    return id;
});

EM_JS(void, gf_js_audio_close, (int id), {
    var d = Module.gfAudioDevices && Module.gfAudioDevices[id];
    if (!d) return;
    ['touchend', 'mousedown', 'keydown'].forEach(function (type) {
        window.removeEventListener(type, d.start, { capture: true });
    });
    if (d.node) {
        d.node.onaudioprocess = null;
        d.node.disconnect();
    }
    if (d.ctx) d.ctx.close();
    if (d.buffer) _free(d.buffer);
    delete Module.gfAudioDevices[id];
});

EM_JS(char*, gf_js_audio_why, (), {
    var text = Module.gfAudioWhy || 'unknown';
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void gf_web_audio_render(void* mixer, float* stereo, int frames) {
    static_cast<gf::Mixer*>(mixer)->Render(stereo, frames);
}

namespace gf {

namespace {

class WebAudioDevice : public AudioDevice {
public:
    explicit WebAudioDevice(int id) : id_(id) {}
    ~WebAudioDevice() override { gf_js_audio_close(id_); }
    std::string Describe() const override {
        return "Web Audio, " + std::to_string(Mixer::kSampleRate) + " Hz, " + std::to_string(kWebAudioFrames) +
               "-frame buffers, from the first tap";
    }

private:
    int id_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, std::string& why) {
    const int id = gf_js_audio_open(&mixer, Mixer::kSampleRate, kWebAudioFrames);
    if (id == 0) {
        char* text = gf_js_audio_why();
        why = text;
        std::free(text);
        return nullptr;
    }
    return std::make_unique<WebAudioDevice>(id);
}

}  // namespace gf
#endif  // __EMSCRIPTEN__
