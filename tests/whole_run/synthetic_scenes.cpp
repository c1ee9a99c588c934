// The synthetic game's model scenes: the executable's data of the unit screen's model scene (its directory
// formats, kind tables, phase handlers and entry names) and the scenes' files in data directory 13, the engine's
// folders of the scenes and the object archives that the scene's object client plays.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "whole_run/archive_bytes.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

using archive_bytes::text;
using archive_bytes::u16;
using archive_bytes::u32;

// The scene's projection factor (the client's projection is the viewport's width times it) and the scene's
// time per millisecond.
constexpr double kProjectionFactor = 1.0;
constexpr float kTimePerMillisecond = 1.0f;

// The kinds of the scenes the game opens (0 the campaign's opening, 1 the closing, and those of the mission
// steps): every kind uses the first directory set and the one-entry handler.
constexpr uint32_t kKinds = 16;
constexpr uint32_t kFirstDirectorySet = 0x4655ac, kOneEntryHandler = 0x466eef;
// The first directory set's formats (each given the path of data directory 13).
constexpr uint32_t kResourceFormat = 0x4cb664, kTextureFormat = 0x4cb650, kMathsFormat = 0x4cb640;
// The one-entry handler's four names and its track list.
constexpr uint32_t kFirstArchive = 0x4cbb24, kFirstObject = 0x4cbb18, kSecondArchive = 0x4cbaf8,
                   kSecondObject = 0x4cbae8, kTrackList = 0x4cbae0;
// The code of the campaign map's place that the mission step plays as a model scene (one of the kinds that
// object set 1, that of mission number 1, marks).
constexpr uint32_t kSceneStepCode = 51;

void put_double(ModuleImage& m, uint32_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    m.put32(at, static_cast<uint32_t>(bits));
    m.put32(at + 4, static_cast<uint32_t>(bits >> 32));
}
void put_float(ModuleImage& m, uint32_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    m.put32(at, bits);
}

void put_model_scene(ModuleImage& m) {
    put_double(m, 0x4b1570, kProjectionFactor);
    put_float(m, 0x4b157c, kTimePerMillisecond);
    // The client's and the entry list's tables.
    m.put_words(0x4b1584, {0x465300});
    m.put_words(0x4b1594, {0x4681d0, 0x4680f0, 0x468190});
    // The open's kind table and target table, the loader's kind table and kind jump table.
    for (uint32_t k = 0; k < kKinds; ++k) {
        m.put8(0x46588c + k, 0);
        m.put8(0x467fc4 + k, 0);
    }
    m.put32(0x46586c, kFirstDirectorySet);
    m.put32(0x467fa4, kOneEntryHandler);
    const std::pair<uint32_t, const char*> texts[] = {
        {kResourceFormat, "%sres"},          {kTextureFormat, "%stex"},
        {kMathsFormat, "%smath"},            {kFirstArchive, "%sscene.obj"},
        {kFirstObject, "opening"},           {kSecondArchive, "%sscene.anm"},
        {kSecondObject, "opening run"},      {kTrackList, ""},
    };
    for (auto [address, t] : texts) m.put_text(address, t);
    // The data objects' class answers its type name as a NamedObject does (the scene asks it of a description).
    m.put32(0x4b3924, 0x49a91f);
    // The object client's scene, apart from the world's, and the names of its view object.
    m.put_text(0x4cd380, "units");
    m.put_text(0x4cd374, "view");
    m.put_text(0x4cd368, "camera");
    m.put_text(0x4cd388, "v");
    // The base campaign's map, which the map page loads in a campaign of the base game.
    m.put_text(0x4ca948, "basemap");
    // The mission step of the base campaign map's code 51: the scene case of mode 1 (case entry 2).
    m.put8(0x45cf8c + kSceneStepCode - 1, 2);
    m.put32(0x45cf2c + 8, 0x45ce17);
}

// An archive of named objects of the registered class F4 (a NamedObject with one text of its own): name and
// kind of each.
std::vector<uint8_t> named_objects_archive(const std::vector<std::pair<std::string, uint16_t>>& objects) {
    std::vector<uint8_t> b;
    u32(b, static_cast<uint32_t>(objects.size()));
    for (const auto& [name, kind] : objects) {
        text(b, "ClassF4");
        u16(b, 0);
        text(b, "scene");
        u16(b, 0);
        text(b, "data");
        text(b, name);
        u16(b, kind);
        u32(b, 0);
    }
    return b;
}

}  // namespace

void add_scenes(SyntheticGame& game) {
    put_model_scene(game.module("Sporewake.exe"));
    // The scenes' engine folders hold what the missions' hold.
    std::vector<GameFile> engine;
    for (const GameFile& f : game.files)
        if (f.path.starts_with("dir10/syn/")) engine.push_back({"dir13/" + f.path.substr(10), f.bytes});
    for (GameFile& f : engine) game.files.push_back(std::move(f));
    game.add_file("dir13/scene.obj", named_objects_archive({{"opening", 0}}));
    game.add_file("dir13/scene.anm", named_objects_archive({{"opening run", 2}}));
}

}  // namespace whole_run
