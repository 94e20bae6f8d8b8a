#pragma once
// Which of the engine's frames a window host shows. The engine runs every frame at its target rate
// whatever is shown, so the game plays out the same; only the pictures are spared. A match (a target
// rate above the menus' 30) shows every frame, and so does any screen for a few seconds after the
// player touched it, the window changed or the screen's rate changed. A screen left alone after that
// is calm: it still moves (the menu's camera breathes, the parked car idles and puffs), but slowly
// and softly enough that half the pictures show it as smoothly, for half the processor (a software
// renderer spends nearly all of an idle menu's cost on its pictures).
// Where the host also slows the engine's decorative clock by `Ambience` (`settles`), a calm screen
// left alone for longer comes to rest: its decorative motion eases to a halt, effects already in the
// air fade, and a few pictures a second then show the still screen.
namespace gf {

class PictureRate {
public:
    static constexpr int kCalmPictures = 15;         // pictures a second, at most, on a calm screen
    static constexpr int kCalmScreensUpTo = 30;      // target rates above this always show every frame
    static constexpr double kLivelySeconds = 5.0;    // every frame shown this long after a wake
    static constexpr double kRestAfterSeconds = 20.0;  // untouched this long, decorative motion slows
    static constexpr double kEaseSeconds = 2.0;        // ... to a halt over this long
    static constexpr double kSettleSeconds = 3.0;      // then puffs already in the air fade
    static constexpr int kRestPictures = 2;            // pictures a second, at most, at rest

    // Every frame shown: reproducible and measured runs (the virtual clock, frame statistics, a
    // screenshot, a count of frames).
    bool always = false;
    // The host sets the engine's ambience from `Ambience` before each frame, so a screen may rest.
    bool settles = false;

    // The player touched or typed, or the window was exposed, resized, shown again or focused (`now`
    // on the host's clock, in seconds).
    void Wake(double now);
    // Something on screen keeps moving on its own for now (a text caret blinks): no rest before
    // `kRestAfterSeconds` from `now`, though the screen stays calm.
    void Hold(double now);
    // Whether the frame about to run at `now`, at the target rate `fps`, gets a picture.
    bool Draw(double now, int fps);
    // How lively decorative motion should be at `now` on a screen at `fps`: 1, easing to 0 once the
    // screen has been left alone for `kRestAfterSeconds`; 1 again at once on a wake.
    float Ambience(double now, int fps) const;

private:
    bool MayRest(int fps) const;

    double livelyUntil_ = 0.0;
    double restFrom_ = kRestAfterSeconds;   // when decorative motion starts to slow
    int lastFps_ = -1;
    int sinceShown_ = 0;   // frames run since the last one shown
};

}  // namespace gf
