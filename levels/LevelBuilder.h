#pragma once
// Turns a level file into the scene entries of the gameplay scene: the level's root object "Level<i>"
// (inactive, with its checkpoint list, look and everything in it) and its start point "StartPoint<i>",
// placed at an origin of the scene's choosing.
#include <glm/glm.hpp>
#include <string>

#include "levels/LevelPlan.h"

namespace levels {

// Names of the scene objects a level is expanded into, which the bot and the tools look up.
std::string LevelObjectName(int index);      // "Level3"
std::string StartPointName(int index);       // "StartPoint3"
std::string LevelPrefix(int index);          // "L3_": every other object of the level starts with it
std::string CheckPointId(int index, int k);  // "L3_CP2" (the last one is named "FinalPoint")
std::string PlatformName(int index, const std::string& id);
std::string TrolleyName(int index);  // its child 0 is the body the rider stands on
std::string RideName(int index);     // the object with the ride's controller
// The hop button shown during the ride: the scene's own when the level names one, else the level's.
std::string RideButtonName(const LevelPlan& level);

// A checkpoint's trigger: its width is the level's choice, standing on its point.
inline constexpr float kCheckPointHeight = 3.0f;
inline constexpr float kCheckPointDepth = 1.2f;
inline constexpr float kPickupRadius = 0.8f;

// The trolley's body: a rider stands on its top, which is flush with the ground where it is boarded.
inline constexpr glm::vec3 kBodySize{2.4f, 0.6f, 3.4f};
// The solid bed under the track outside its gaps: its top is the track.
inline constexpr float kRailBedWidth = 3.0f;
inline constexpr float kRailBedDepth = 0.4f;
inline constexpr float kRailBedCutBeforeGap = 2.0f;  // half a body and a little more

// Where a level stands in the scene when the scene does not say: far enough from its neighbours that
// nothing of one is seen from another.
glm::vec3 DefaultOrigin(int index);

// The entries as the text of a JSON array, ready for the scene loader.
std::string BuildLevelEntries(const LevelPlan& level, const glm::vec3& origin);

}  // namespace levels
