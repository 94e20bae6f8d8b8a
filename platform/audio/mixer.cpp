/*
 * Applies queued commands, then mixes the active voices in blocks of up to 256 frames. Render cuts
 * a request into blocks; RenderBlock drains the queue, has MixVoice add each voice to its bus,
 * then joins the buses under ramped gains and runs the sum through the limiter. The game side
 * touches just the queue, the sound table and the atomic counters, so the voices and ramps need no
 * locks. A voice holds its slot from Start until MixVoice resets it; stopping one only begins a
 * fade.
 */
#include "platform/audio/mixer.h"

#include "platform/audio/pcm16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gf {

namespace {

constexpr double kFixedOne = 4294967296.0;  // 1.0 in 32.32 fixed point
constexpr float kDuckAttack = 0.06f, kDuckRelease = 0.5f;

// The floor also keeps the callers' divisions finite: a fade of 0 seconds gives 240 frames.
float FadeFrames(float seconds) { return std::max(seconds, Mixer::kMinFade) * static_cast<float>(Mixer::kSampleRate); }

// Equal-power pan for mono sounds; a balance control for stereo ones, which are already spread.
void PanGains(float gain, float pan, int channels, float& left, float& right) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    if (channels == 2) {
        // Only the far side is turned down: pan 0.5 gives left half the gain and right the full
        // gain.
        left = gain * std::min(1.0f, 1.0f - pan);
        right = gain * std::min(1.0f, 1.0f + pan);
        return;
    }
    // Maps -1..1 to a quarter turn, so the squares of the two gains sum to gain squared; the
    // centre gives each side about 0.707.
    const float angle = (pan + 1.0f) * std::numbers::pi_v<float> * 0.25f;
    left = gain * std::cos(angle);
    right = gain * std::sin(angle);
}

float SampleAt(const float* s, uint32_t i) { return s[i]; }
float SampleAt(const int16_t* s, uint32_t i) { return static_cast<float>(s[i]) * kPcm16Unit; }

// The blocks of a packed sound one voice reads in one mix: `block` and the two after it (the first
// after the last). A step of at most 8 over kBlock frames reaches 2050 frames on: that is within the
// next block, or within the next two when the next is the short last one.
struct PackedWindow {
    const int16_t* at[3];
    uint32_t block[3];
};
float SampleAt(const PackedWindow& w, uint32_t i) {
    // `i` counts interleaved samples. With blocks of 4096 frames, i = 8195 is frame 4097, right
    // channel: block 1, sample 3. The third block is taken unchecked, so the caller must keep to
    // the window.
    const uint32_t frame = i >> 1, b = frame / PackedPcm::kBlockFrames;
    const int16_t* s = b == w.block[0] ? w.at[0] : b == w.block[1] ? w.at[1] : w.at[2];
    return static_cast<float>(s[2 * (frame % PackedPcm::kBlockFrames) + (i & 1u)]) * kPcm16Unit;
}

// Above the knee, a curve that bends towards full scale and never reaches it.
float SoftClip(float x) {
    constexpr float kKnee = 0.9f, kRoom = 1.0f - kKnee;
    const float a = std::abs(x);
    if (a <= kKnee) return x;
    // The curve leaves the knee with slope 1, so there is no corner there; an input of 1.0 comes
    // out at about 0.976.
    const float y = kKnee + kRoom * std::tanh((a - kKnee) / kRoom);
    return x < 0.0f ? -y : y;
}

} // namespace

void Mixer::Ramp::Set(float to, float seconds) {
    target = to;
    const float frames = std::max(seconds, kMinFade) * static_cast<float>(kSampleRate);
    // The rate is fixed here from the current value, so a ramp retargeted halfway goes on without
    // a jump. From 1 to 0.45 in 0.06 s is 0.55 over 2880 frames.
    perFrame = std::abs(target - value) / frames;
}

float Mixer::Ramp::Advance(int n, float& from) {
    from = value;
    const float move = perFrame * static_cast<float>(n);
    // Clamping to the target makes the ramp land on it exactly, after which neither branch moves
    // it.
    if (value < target) value = std::min(target, value + move);
    else if (value > target) value = std::max(target, value - move);
    return value;
}

Mixer::Mixer() {
    for (auto& s : sounds_) s.store(nullptr, std::memory_order_relaxed);
}

void Mixer::Publish(int id, const SoundData* sound) {
    if (id < 0 || id >= kMaxSounds) return;
    // Pairs with the acquire load in Start, so a thread that sees the pointer also sees the
    // filled-in sound.
    sounds_[static_cast<size_t>(id)].store(sound, std::memory_order_release);
}

bool Mixer::Post(const MixerCommand& command) {
    if (queue_.TryPush(command)) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

Mixer::Voice* Mixer::Find(uint32_t id) {
    // Free slots have id 0, so looking for 0 would return one of them.
    if (id == 0) return nullptr;
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void Mixer::Release(Voice& v, float seconds) {
    v.stopping = true;
    // The slope is that of a full fade, taken from wherever the voice is now: one faded in to 0.5
    // is silent in half the time.
    v.fadeDelta = -1.0f / FadeFrames(seconds);
}

Mixer::Voice* Mixer::FreeSlot() {
    for (Voice& v : voices_)
        if (v.id == 0) return &v;
    // Every slot busy, some fading out: the quietest fade gives way (it is nearly silent already).
    Voice* quietest = nullptr;
    for (Voice& v : voices_)
        if (v.stopping && (!quietest || v.fade < quietest->fade)) quietest = &v;
    return quietest;
}

void Mixer::Start(const MixerCommand& c) {
    if (c.sound < 0 || c.sound >= kMaxSounds) return;
    const SoundData* data = sounds_[static_cast<size_t>(c.sound)].load(std::memory_order_acquire);
    // A sound of no frames would make the loop's wrap in MixVoice divide by zero.
    if (!data || data->frames() == 0 || (data->channels != 1 && data->channels != 2)) return;

    // Repeats of one sound (pins, coins) make room by fading out their oldest voice.
    Voice* oldestSame = nullptr;
    Voice* oldestOneShot = nullptr;
    Voice* oldestAny = nullptr;
    int same = 0, live = 0;
    for (Voice& v : voices_) {
        // Fading voices are already on their way out, so they count towards neither limit.
        if (v.id == 0 || v.stopping) continue;
        ++live;
        if (!oldestAny || v.order < oldestAny->order) oldestAny = &v;
        if (!v.data->loop && (!oldestOneShot || v.order < oldestOneShot->order)) oldestOneShot = &v;
        if (v.sound == c.sound) {
            ++same;
            if (!oldestSame || v.order < oldestSame->order) oldestSame = &v;
        }
    }
    if (oldestSame && same >= std::max(1, data->maxVoices)) {
        Release(*oldestSame, kMinFade);
        // Counts the voice just released, so one start does not silence two: at 24 live voices
        // this leaves 23 and the check below passes.
        --live;
    }
    if (live >= kLiveVoices) {
        // Loops such as music give way only when no one-shot is live.
        if (Voice* victim = oldestOneShot ? oldestOneShot : oldestAny; victim && !victim->stopping) Release(*victim, kMinFade);
    }

    // At most 23 live voices remain here among 32 slots, so at least one slot is free or fading.
    Voice* v = FreeSlot();
    if (!v) return;
    *v = Voice{};
    v->id = c.voice;
    v->sound = c.sound;
    v->data = data;
    // The lower bound keeps the step above zero, as MixVoice divides by it; the upper one is the
    // step PackedWindow is sized for. Setting both fields starts the voice at its pitch without a
    // glide.
    v->step = v->targetStep = std::clamp(c.pitch, 0.05f, 8.0f);
    v->gain = std::max(0.0f, c.gain);
    v->pan = c.pan;
    // Starts at the final gains, leaving the attack to the fade alone.
    PanGains(v->gain * data->gain, v->pan, data->channels, v->gainL, v->gainR);
    v->fade = 0.0f;
    v->fadeDelta = 1.0f / FadeFrames(c.fade);
    v->order = ++startCounter_;
}

void Mixer::Apply(const MixerCommand& c) {
    switch (c.type) {
    case MixerCommand::Type::Play: Start(c); break;
    case MixerCommand::Type::Set:
        // Only goals change here; the next MixVoice slides to them across its block. A voice that
        // has already ended is not found, and the command does nothing.
        if (Voice* v = Find(c.voice)) {
            if (c.flags & MixerCommand::kSetGain) v->gain = std::max(0.0f, c.gain);
            if (c.flags & MixerCommand::kSetPitch) v->targetStep = std::clamp(c.pitch, 0.05f, 8.0f);
            if (c.flags & MixerCommand::kSetPan) v->pan = c.pan;
        }
        break;
    case MixerCommand::Type::Stop:
        // A second Stop leaves the running fade alone, so it cannot stretch it.
        if (Voice* v = Find(c.voice); v && !v->stopping) Release(*v, c.fade);
        break;
    case MixerCommand::Type::Gain: {
        const float to = std::max(0.0f, c.gain);
        switch (static_cast<MixerGain>(c.flags)) {
        case MixerGain::Master: master_.Set(to, c.fade); break;
        case MixerGain::Effects: effects_.Set(to, c.fade); break;
        case MixerGain::Music: music_.Set(to, c.fade); break;
        }
        break;
    }
    case MixerCommand::Type::Pause:
        paused_ = c.flags != 0;
        pause_.Set(paused_ ? 0.0f : 1.0f, kMinFade);
        break;
    }
}

// One voice into its bus: linear interpolation, gains ramped across the block, the start and stop
// fade, and a fade over the last 5 ms of a one-shot so that no buffer ends on a step.
void Mixer::MixVoice(Voice& v, float* bus, int n) {
    const SoundData& d = *v.data;
    if (!d.packed.empty()) {
        PackedWindow w{};
        uint32_t block = static_cast<uint32_t>(v.pos >> 32) / PackedPcm::kBlockFrames;
        for (int k = 0; k < 3; ++k) {
            w.block[k] = block;
            // The three pointers stay valid together: each lookup marks its slot as the newest of
            // six, so the next lookups evict others.
            w.at[k] = Unpacked(d.packed, block);
            block = block + 1 < d.packed.blocks() ? block + 1 : 0;
        }
        MixVoice(v, w, bus, n);
    } else if (d.samples.empty()) {
        MixVoice(v, d.pcm16.data(), bus, n);
    } else {
        MixVoice(v, d.samples.data(), bus, n);
    }
}

const int16_t* Mixer::Unpacked(const PackedPcm& pcm, uint32_t block) {
    // One pass both searches and finds the least recently used slot. Empty slots have `used` 0 and
    // are filled first.
    UnpackedBlock* slot = &unpacked_[0];
    for (UnpackedBlock& u : unpacked_) {
        if (u.pcm == pcm.id() && u.block == block) {
            u.used = ++unpackCounter_;
            return u.samples.data();
        }
        if (u.used < slot->used) slot = &u;
    }
    pcm.Unpack(block, slot->samples.data());
    slot->pcm = pcm.id();
    slot->block = block;
    slot->used = ++unpackCounter_;
    return slot->samples.data();
}

template <typename Samples>
void Mixer::MixVoice(Voice& v, Samples s, float* bus, int n) {
    const SoundData& d = *v.data;
    const uint32_t frames = d.frames();
    const uint64_t end = static_cast<uint64_t>(frames) << 32;
    const bool stereo = d.channels == 2;
    const bool loop = d.loop;

    float targetL = 0.0f, targetR = 0.0f;
    PanGains(v.gain * d.gain, v.pan, d.channels, targetL, targetR);
    const float inv = 1.0f / static_cast<float>(n);
    const float dL = (targetL - v.gainL) * inv, dR = (targetR - v.gainR) * inv;
    // The playback rate in 32.32 fixed point, ramped across the block.
    const auto toFixed = [](float rate) { return static_cast<int64_t>(static_cast<double>(rate) * kFixedOne); };
    int64_t stepFixed = toFixed(v.step);
    // Signed, since the pitch may fall. The division truncates, but the voice takes targetStep
    // itself at the end, so the error does not build up.
    const int64_t dStepFixed = (toFixed(v.targetStep) - stepFixed) / n;
    const float step = v.step;
    float gL = v.gainL, gR = v.gainR, fade = v.fade;
    const float fadeDelta = v.fadeDelta;
    uint64_t pos = v.pos;
    const float endFadeFrames = kMinFade * static_cast<float>(kSampleRate);
    // Does the end of a one-shot come within reach of its fade in this block?
    const double reach = (static_cast<double>(n) * std::max(v.step, v.targetStep) + endFadeFrames * 8.0f) * kFixedOne;
    const bool nearEnd = !loop && static_cast<double>(end - std::min(end, pos)) < reach;
    bool finished = false;

    for (int i = 0; i < n; ++i) {
        const uint32_t idx = static_cast<uint32_t>(pos >> 32);
        const float frac = static_cast<float>(pos & 0xffffffffu) * (1.0f / 4294967296.0f);
        // Past the last frame a loop goes on from its first; a one-shot goes on into silence.
        const bool inside = idx + 1 < frames;
        const uint32_t next = inside ? idx + 1 : 0;
        const float tail = inside || loop ? 1.0f : 0.0f;
        float env = fade;
        if (nearEnd) {
            // Source frames left, turned into output frames: 120 left at step 2 last 60, so the
            // envelope is at most 60 / 240 = 0.25.
            const float remaining = static_cast<float>(static_cast<double>(end - pos) / kFixedOne) / step;
            env = std::min(env, remaining / endFadeFrames);
        }
        if (stereo) {
            const float l0 = SampleAt(s, 2 * idx), r0 = SampleAt(s, 2 * idx + 1);
            const float l = l0 + (SampleAt(s, 2 * next) * tail - l0) * frac;
            const float r = r0 + (SampleAt(s, 2 * next + 1) * tail - r0) * frac;
            bus[2 * i] += l * gL * env;
            bus[2 * i + 1] += r * gR * env;
        } else {
            const float x0 = SampleAt(s, idx);
            const float x = (x0 + (SampleAt(s, next) * tail - x0) * frac) * env;
            bus[2 * i] += x * gL;
            bus[2 * i + 1] += x * gR;
        }
        gL += dL;
        gR += dR;
        pos += static_cast<uint64_t>(stepFixed);
        stepFixed += dStepFixed;
        if (pos >= end) {
            if (loop) {
                // Keeps the overshoot so the loop stays in time: in a loop of 100 frames, 101.25
                // becomes 1.25.
                pos %= end;
            } else {
                finished = true;
                break;
            }
        }
        if (fadeDelta != 0.0f) {
            fade = std::clamp(fade + fadeDelta, 0.0f, 1.0f);
            if (fade <= 0.0f && fadeDelta < 0.0f) {
                finished = true;
                break;
            }
        }
    }
    v.pos = pos;
    // Stores the exact targets rather than the summed gains, whose rounding would drift from block
    // to block.
    v.gainL = targetL;
    v.gainR = targetR;
    v.step = v.targetStep;
    v.fade = fade;
    if (fade >= 1.0f && fadeDelta > 0.0f) v.fadeDelta = 0.0f;
    // Resetting sets id to 0, which frees the slot. RenderBlock tests the id after this call to
    // count who still plays.
    if (finished) v = Voice{};
}

void Mixer::RenderBlock(float* out, int n) {
    MixerCommand c;
    while (queue_.TryPop(c)) Apply(c);

    float pauseFrom = 0.0f;
    const float pauseTo = pause_.Advance(n, pauseFrom);
    // Testing the block's starting value lets the block that fades to silence be mixed in full
    // before the voices freeze.
    if (paused_ && pauseFrom <= 0.0f) {
        // Paused and faded out: the voices stand still where they are, and the limiter's delay runs dry.
        for (int i = 0; i < n; ++i) {
            float l = 0.0f, r = 0.0f;
            limiter_.Process(l, r);
            out[2 * i] = l;
            out[2 * i + 1] = r;
        }
        return;
    }

    std::fill(fxBus_.begin(), fxBus_.begin() + 2 * n, 0.0f);
    std::fill(musicBus_.begin(), musicBus_.begin() + 2 * n, 0.0f);
    bool ducking = false;
    int playing = 0;
    for (Voice& v : voices_) {
        if (v.id == 0) continue;
        // Must be read before MixVoice, which may clear the voice and its data pointer. A stopping
        // jingle no longer counts, so the music starts to rise during its fade.
        if (v.data->ducksMusic && !v.stopping) ducking = true;
        MixVoice(v, v.data->bus == AudioBus::Music ? musicBus_.data() : fxBus_.data(), n);
        if (v.id != 0) ++playing;
    }
    playing_.store(playing, std::memory_order_relaxed);

    const float duckTarget = ducking ? kDuckLevel : 1.0f;
    // Set only on a change: repeating it each block would recompute the rate from the shrinking
    // distance and the ramp would slow down as it neared its target.
    if (duckTarget != duck_.target) duck_.Set(duckTarget, ducking ? kDuckAttack : kDuckRelease);

    float m0 = 0, e0 = 0, u0 = 0, d0 = 0;
    const float m1 = master_.Advance(n, m0) * pauseTo, e1 = effects_.Advance(n, e0);
    const float u1 = music_.Advance(n, u0), d1 = duck_.Advance(n, d0);
    // The pause fade scales both ends of the master ramp, m1 above and m0 here, once Advance has
    // filled m0.
    m0 *= pauseFrom;
    const float inv = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        // Stops one step short of 1; the next block begins at the end value, so the gains join up.
        const float t = static_cast<float>(i) * inv;
        const float master = m0 + (m1 - m0) * t;
        const float fx = e0 + (e1 - e0) * t;
        const float music = (u0 + (u1 - u0) * t) * (d0 + (d1 - d0) * t);
        float l = master * (fxBus_[2 * i] * fx + musicBus_[2 * i] * music);
        float r = master * (fxBus_[2 * i + 1] * fx + musicBus_[2 * i + 1] * music);
        limiter_.Process(l, r);
        // The limiter keeps under its ceiling; the curve is a last guard against rounding.
        out[2 * i] = SoftClip(l);
        out[2 * i + 1] = SoftClip(r);
    }
}

void Mixer::Render(float* stereo, int frames) {
    while (frames > 0) {
        // The buses hold kBlock frames, so a larger request is split: 600 becomes 256, 256 and 88.
        const int n = std::min(frames, kBlock);
        RenderBlock(stereo, n);
        stereo += 2 * n;
        frames -= n;
    }
}

} // namespace gf
