// The yard: a mission of its own resource set ("yard"), whose scenery holds structures that take the engine's
// every kind of surface, model command and texture through both engine builds: a tower whose billboard rises out
// of the view, a kiosk of sample panels, a lamp's glow and smoke, a dome, a hall, a gallery of more textures than
// the texture caches hold, a pylon of three levels of detail, a canopy and a lantern that the lancer's own view
// cuts at its near plane, and a sky drawn only where nothing else is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "whole_run/synthetic_game.h"

namespace whole_run {

// The mission's stem, its resource set and its scene (the scenery file "yard_yard.sce").
inline constexpr const char* kYardMission = "yard";
inline constexpr const char* kYardSet = "yard";
inline constexpr const char* kYardScene = "yard";

// The missions before it, followed by it; its script ("" for another stem): at the end of the first turn the
// plinth of table B (cell (0, 5)) sinks.
std::vector<SyntheticMission> with_yard_mission(std::vector<SyntheticMission> missions);
std::string yard_mission_script(const std::string& stem);

// The yard set's models after those of the syn set (same names, same handles), and its textures after the syn
// set's five (the effects' sprites among them).
const std::vector<std::string>& yard_model_names();
inline constexpr uint32_t kYardTextureBrick = 5, kYardTextureLattice = 6, kYardTextureGlow = 7,
                          kYardTextureSmoke = 8, kYardTextureChrome = 9, kYardTexturePoster = 10,
                          kYardTextureHills = 11, kYardTextureFlag = 12, kYardFirstTile = 13, kYardTiles = 30;
inline constexpr uint32_t kYardTextures = kYardFirstTile + kYardTiles;
// The glow's texels as the engine's video decoder must give them (its frame is of type 0, in 16 x 16
// macroblocks): 64 x 64 RGB565 texels, row by row.
std::vector<uint16_t> yard_glow_picture();

// A scenery object of the yard: its model, its position (world units) and its heading (4096ths of a turn).
struct YardObject {
    std::string model;
    int32_t x, y, z;
    uint16_t heading = 0;
};
const std::vector<YardObject>& yard_scenery();

}  // namespace whole_run
