#pragma once
// Which of the engine's frames a window host shows. The engine runs every frame at its target rate
// whatever is shown, so the game plays out the same; only the pictures are spared. A match (a target
// rate above the menus' 30) shows every frame, and so does any screen for a few seconds after the
// player touched it, the window changed or the screen's rate changed. A screen left alone after that
// is calm: it still moves (the menu's camera breathes, the parked car idles and puffs), but slowly
// and softly enough that half the pictures show it as smoothly, for half the processor (a software
// renderer spends nearly all of an idle menu's cost on its pictures).
namespace gf {

class PictureRate {
public:
    static constexpr int kCalmPictures = 15;         // pictures a second, at most, on a calm screen
    static constexpr int kCalmScreensUpTo = 30;      // target rates above this always show every frame
    static constexpr double kLivelySeconds = 5.0;    // every frame shown this long after a wake

    // Every frame shown: reproducible and measured runs (the virtual clock, frame statistics, a
    // screenshot, a count of frames).
    bool always = false;

    // The player touched or typed, or the window was exposed, resized or shown again (`now` on the
    // host's clock, in seconds).
    void Wake(double now);
    // Whether the frame about to run at `now`, at the target rate `fps`, gets a picture.
    bool Draw(double now, int fps);

private:
    double livelyUntil_ = 0.0;
    int lastFps_ = -1;
    int sinceShown_ = 0;   // frames run since the last one shown
};

}  // namespace gf
