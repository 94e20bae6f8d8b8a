#pragma once
// Small tweened clips on an object and its children, started by named triggers.
//
// Content describes each clip as data: tracks that key a property of a child (found by name path
// relative to the animator's object, "" = the object itself) over time. A trigger plays the clip bound
// to it (by default the clip of the same name); when a one-shot clip ends the animator returns to its
// idle clip, or holds the last frame when there is none. Float parameters can drive a clip's speed.
//
//   AnimClip pop{"perfect", 0.4f};
//   pop.tracks.push_back({"", AnimProperty::LocalScale, {{0, {1, 1, 1, 0}}, {0.15f, {1.3f, 1.3f, 1, 0}}, {0.4f, {1, 1, 1, 0}}}});
//   animator.clips.push_back(pop);
//   animator.SetTrigger("perfect");
#include "platform/core/component.h"

#include <glm/vec4.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace gf {

enum class AnimProperty {
    LocalPosition,     // xyz
    LocalScale,        // xyz
    LocalEuler,        // xyz degrees
    AnchoredPosition,  // xy of a RectTransform
    SizeDelta,         // xy of a RectTransform
    Color,             // rgba of the Image, Text, SpriteRenderer or MeshRenderer on the target
    Alpha,             // x: alpha of that colour only
    FillAmount,        // x: of an Image
    Active,            // x >= 0.5: the target object is active (no blending)
};

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutBounce, Step };

struct AnimKey {
    float time = 0.0f;
    glm::vec4 value{0.0f};
    Ease ease = Ease::InOutQuad;  // how the value travels from this key to the next
};

struct AnimTrack {
    std::string path;  // child name path like "Lid" or "Body/Lid"; "" is the animator's own object
    AnimProperty property = AnimProperty::LocalScale;
    std::vector<AnimKey> keys;  // ascending times
};

struct AnimClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    float speed = 1.0f;
    std::string speedParameter;  // a float parameter multiplying the speed ("" = none)
    std::vector<AnimTrack> tracks;
};

class Animator : public Component {
public:
    std::vector<AnimClip> clips;
    std::string idleClip;               // played on start and after one-shot clips ("" = none)
    bool useUnscaledTime = false;        // keep animating while the game is paused
    float speed = 1.0f;

    // Binds a trigger to a clip of another name.
    void BindTrigger(const std::string& trigger, const std::string& clip) { triggerClips_[trigger] = clip; }
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetBool(const std::string& name, bool value) { floats_[name] = value ? 1.0f : 0.0f; }
    bool GetBool(const std::string& name) const { return GetFloat(name) >= 0.5f; }
    // Starts a clip by name from its beginning; false (and a log line) when there is none.
    bool Play(const std::string& clip);
    // The clip playing now ("" = none) and how far into it, in clip seconds.
    const std::string& currentClip() const { return current_; }
    float clipTime() const { return clipTime_; }
    bool IsPlaying(const std::string& clip) const { return current_ == clip; }

    void Start() override;
    void Update() override;

private:
    const AnimClip* FindClip(const std::string& name) const;
    void Apply(const AnimClip& clip, float t);

    std::unordered_map<std::string, std::string> triggerClips_;
    std::unordered_map<std::string, float> floats_;
    std::vector<std::string> pendingTriggers_;
    std::string current_;
    float clipTime_ = 0.0f;
};

}  // namespace gf
