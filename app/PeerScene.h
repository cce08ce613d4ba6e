#pragma once
// The benchmark scene shared with the peer engine: a floor, N static boxes on a grid with a clear ring,
// A trigger areas on the ring that count the player's entries, M objects with a tiny per-frame update,
// and a capsule player running the ring at 8 m/s under gravity. Sizes come from the same environment
// variables as the peer's: N, A, M, P, MESH, FLOORMESH, FRAMES, MODE, SECS, and MOVE=K: the first K
// boxes bob up and down every frame, y = 0.5 + 0.25 sin(t + 0.1 i), as the peer's do.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Host.h"

namespace rh {

class Engine;
class PhysicsWorld;

struct PeerSceneParams {
    int boxes = 300, areas = 20, updaters = 50;
    int moving = 0;  // MOVE: how many of the boxes bob
    bool player = true, boxMeshes = true, floorMesh = true;
    long frames = 10000;
    double seconds = 10.0;
    bool render = false;  // MODE=render: timed by SECS instead of FRAMES
    static PeerSceneParams FromEnvironment();
};

class PeerScene {
public:
    PeerScene(Engine& engine, PeerSceneParams params);
    ~PeerScene();
    int enters() const;
    int objectCount() const { return objects_; }
    const PeerSceneParams& params() const { return params_; }

    // Frame timings and the result line in the peer's own form.
    void RecordFrame(std::int64_t microseconds) { frameUs_.push_back(microseconds); }
    std::string ResultLine(double wallMicroseconds) const;

private:
    PeerSceneParams params_;
    int objects_ = 0;
    std::vector<std::int64_t> frameUs_;
};

// Prints FIRST_FRAME with the wall clock, as the peer's scene does.
void PrintFirstFrame();

// `railhop --headless --peer-scene`: builds the scene and plays it at a fixed 60 frames per second.
int RunPeerSceneHeadless(Host& host);
// `railhop --peer-scene`: the same scene drawn in a 1280x720 window as fast as it goes, on the real clock;
// FIRST_FRAME is printed once the first frame is on screen. Part of the window module.
int RunPeerSceneWindow(const Host::Options& options);

}  // namespace rh
