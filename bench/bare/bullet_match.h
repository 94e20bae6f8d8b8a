#pragma once
// The match scene of match_layout.h written straight against Bullet, with no engine around it:
// the baseline that the engine's physics layer is measured against. It makes the same Bullet calls
// the layer ends up making (same objects in the same order, the same wheel model), so after the
// same steps both scenes stand in the same poses.
#include "bench/match_layout.h"

#include <memory>
#include <vector>

namespace gf::bench {

class BareBulletMatch {
public:
    explicit BareBulletMatch(int statics = kMatchStatics);
    ~BareBulletMatch();
    BareBulletMatch(const BareBulletMatch&) = delete;
    BareBulletMatch& operator=(const BareBulletMatch&) = delete;

    // One fixed step: wheel rays and forces, the Bullet step, the poses read back.
    void Step();
    // Cars back at the start, men thrown again.
    void Relaunch();
    // Every body's object pose: the cars, then the men's parts in order.
    std::vector<BodyPose> Poses() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gf::bench
