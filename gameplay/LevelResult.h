#pragma once
// The results on the completion panel: the time the level took, the lives left and the stars earned,
// each star popping in after the one before. It times the attempt from the level's start to the win
// (game time, so pauses do not count) and keeps the level's best stars.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

class LevelResult : public rh::Component {
public:
    std::vector<rh::Ref<rh::GameObject>> panels;      // the completion panels this fills when one opens
    std::vector<rh::Ref<rh::GameObject>> timeTexts;   // one per panel: "0:42"
    std::vector<rh::Ref<rh::GameObject>> livesTexts;  // one per panel: "3"
    std::vector<rh::Ref<rh::GameObject>> starRows;    // one per panel: three star images
    std::vector<rh::Ref<rh::GameObject>> bestTexts;   // one per panel: shown on a new best
    float starInterval = 0.35f;                       // real seconds between one star's pop and the next

    double Elapsed() const { return elapsed_; }
    int Stars() const { return stars_; }

    void Update() override;
    static void Bind(rh::Binder<LevelResult>& b);

private:
    void Fill(std::size_t panel);
    void PopStars(std::size_t panel);
    double elapsed_ = 0.0;
    int stars_ = 0;
    int shownPanel_ = -1;
    double shownAt_ = 0.0;
};
