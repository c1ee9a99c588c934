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
// The engine models of the strider's body and gun: a runner's and a lancer's shapes, drawn by the framework
// object's own matrix.
inline constexpr const char* kStriderBodyModel = "sbody";
inline constexpr const char* kStriderGunModel = "sgun";
// The lancer's cell (2, 0) and the cell (1, 0) beside it are a hill: it rises above the map's terrain by more
// than the strike's near height (3200) above the first strider's cell, three cells south of the lancer, so that
// the strider aims at it through its gun's view matrix; and so little that the line of fire from the strider
// climbs no more than the game's slope allows. The mission's scene is the map's terrain with that hill (its own
// engine model).
inline constexpr uint32_t kLancerHillX = 2, kLancerHillY = 0, kLancerHill = 4000;
inline const std::vector<SyntheticMission::RaisedCell> kLancerHillCells = {
    {kLancerHillX, kLancerHillY, kLancerHill}, {kLancerHillX - 1, kLancerHillY, kLancerHill}};
inline constexpr const char* kHillScene = "hill";
inline constexpr const char* kHillTerrain = "hillside";
// The idle animation's length in the scene's time, which the scene feed keeps the animation for in frames.
inline constexpr float kStriderIdleLength = 90.0f;

// An animation clip of that name (registered class F3, kind 2) that turns a model's node "gun" a quarter and back
// over kStriderIdleLength, with a marker at its middle, its hierarchy's root at the model's origin: the striders'
// idle animation, and the action animation of the units' kinds' gunners.
std::vector<uint8_t> gun_swing_clip(const std::string& clip_name);

// The missions before it, followed by it.
std::vector<SyntheticMission> with_model_mission(std::vector<SyntheticMission> missions);
// The start-up script's definitions before it, followed by the striders' type (R77).
std::vector<std::string> with_model_mission_definitions(std::vector<std::string> lines);

}  // namespace whole_run
