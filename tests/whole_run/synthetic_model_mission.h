// A mission whose units wear framework models: the entity type of its striders names an object group of models
// with a hierarchy (their scene instance in the world's scene) and an idle animation clip that the scene feed
// plays on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "whole_run/synthetic_game.h"

namespace whole_run {

// The stem of the mission (kind 2: off the list of a game against the computer). It is also the player name
// that makes the scene feed's first idle animation prefer the entities of the striders' type.
inline constexpr const char* kModelMission = "nobody";
// The striders' entity type.
inline constexpr uint8_t kStriderType = 61;
// The names of the strider's framework objects (the data files that the type's name builders name): the object
// group of its model (an object file) and its idle animation (an animation file).
inline constexpr const char* kStriderModel = "f26";
inline constexpr const char* kStriderIdle = "f6";
// The idle animation's length in the scene's time, which the scene feed keeps the animation for in frames.
inline constexpr float kStriderIdleLength = 90.0f;

// The missions before it, followed by it.
std::vector<SyntheticMission> with_model_mission(std::vector<SyntheticMission> missions);
// The start-up script's definitions before it, followed by the striders' type (R77).
std::vector<std::string> with_model_mission_definitions(std::vector<std::string> lines);

}  // namespace whole_run
