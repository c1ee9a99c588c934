// The synthetic game's scenes of the campaign maps' steps: the model scenes of modes 2, 3, 7, 14 and 15 that the
// unit screen's mission step plays for a place of the map. Each mode is a scene kind of its own with its own
// directory set in data directory 13: a copy of the scenes' engine folders whose resource index names other models
// "lancer" and "runner", so that the scene's two models (the hull and the turret of the opening's archives) show
// which scene plays. Kind 2 plays its entry through a handler of its own (the fixed entry whose names are the
// opening's); the other kinds through the opening's.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_binding/startup_files.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

struct StepScene {
    uint32_t mode;         // the scene mode of the mission step, the scene's kind
    uint32_t step_case;    // the mission step's case that opens it
    uint32_t case_entry;   // its entry in the step's case table
    uint32_t code;         // the campaign map's code whose step it is (0: no place leads to it)
    uint32_t set;          // the scene open's directory set (its code) and the set's three formats
    uint32_t resource_format, texture_format, maths_format;
    const char* folder;    // the set's folder in data directory 13
    const char* hull;      // the models that the folder's index names "lancer" and "runner"
    const char* turret;
};
// The unit screen's typed code: the text that opening the code entry starts with is the whole code, so the code
// entry's open key and the camera key make the code's camera action.
constexpr uint32_t kCodeWord = 0x4ca85c, kCodeStart = 0x4ca864;

// The base campaign map's code 1 (object set 1, that of mission number 1, marks 1, 51 and 10), the add-on
// campaign map's codes 4 and 11 (object set 3, that of mission number 3, marks 1, 4, 53, 54 and 11), and the base
// campaign map's codes 58 and 55, which sets 5 and 6 mark (the unit screen's typed code moves the map on to the
// next set).
constexpr StepScene kStepScenes[] = {
    {2, 0x45cdf3, 4, 1, 0x465601, 0x4cb628, 0x4cb610, 0x4cb5fc, "step2", "bastion", "lancer"},
    {3, 0x45cdff, 5, 4, 0x465656, 0x4cb5e4, 0x4cb5cc, 0x4cb5b8, "step3", "runner", "bastion"},
    {7, 0x45ce0b, 6, 11, 0x4656ab, 0x4cb5a0, 0x4cb588, 0x4cb574, "step7", "beacon", "runner"},
    {14, 0x45ce23, 7, 58, 0x465700, 0x4cb55c, 0x4cb544, 0x4cb530, "step14", "stage5", "lancer"},
    {15, 0x45ce2f, 8, 55, 0x465755, 0x4cb518, 0x4cb500, 0x4cb4ec, "step15", "lancer", "bastion"},
};

// The scene open's kind table and target table; the phase loader's kind table and kind jump table.
constexpr uint32_t kOpenKinds = 0x46588c, kOpenTargets = 0x46586c, kLoaderKinds = 0x467fc4,
                   kLoaderHandlers = 0x467fa4;
// The mission step's index byte of each code and its case table.
constexpr uint32_t kStepIndex = 0x45cf8c, kStepCases = 0x45cf2c;
// The handler of one fixed entry that kind 2 plays (entry index 1 of the jump table), its four names and track
// list: the opening's archives and objects, no music.
constexpr uint32_t kFixedEntryHandler = 0x467693, kFixedEntryHandlerIndex = 1;
constexpr uint32_t kFirstArchive = 0x4cb940, kFirstObject = 0x4cb934, kSecondArchive = 0x4cb914,
                   kSecondObject = 0x4cb904, kTrackList = 0x4cb8fc;

uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
           uint32_t{b.at(at + 3)} << 24;
}

// The engine's resource index (name and offset of each model) as its file holds it.
std::vector<recomp::test::IndexRecord> read_index(const std::vector<uint8_t>& b) {
    std::vector<recomp::test::IndexRecord> records;
    for (size_t at = 0; at < b.size();) {
        uint32_t length = read32(b, at);
        recomp::test::IndexRecord r;
        r.name.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                      b.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        r.spare = b.at(at + 4 + length);
        r.offset = read32(b, at + 5 + length);
        records.push_back(r);
        at += 9 + length;
    }
    return records;
}

// The index of a scene's folder: the engine's, with "lancer" and "runner" naming the models hull and turret.
std::vector<uint8_t> scene_index(const std::vector<uint8_t>& engine_index, const StepScene& s) {
    std::vector<recomp::test::IndexRecord> records = read_index(engine_index);
    std::map<std::string, uint32_t> offsets;
    for (const recomp::test::IndexRecord& r : records) offsets[r.name] = r.offset;
    for (recomp::test::IndexRecord& r : records) {
        if (r.name == "lancer") r.offset = offsets.at(s.hull);
        if (r.name == "runner") r.offset = offsets.at(s.turret);
    }
    std::string file = recomp::test::index_file(records);
    return {file.begin(), file.end()};
}

}  // namespace

void add_step_scenes(SyntheticGame& game) {
    ModuleImage& exe = game.module("Sporewake.exe");
    const std::string resource_index = "dir13/res/models.idx";
    const std::vector<GameFile> engine = scene_engine_files(game.files, "");
    const GameFile* index = nullptr;
    for (const GameFile& f : game.files)
        if (f.path == resource_index) index = &f;
    if (index == nullptr) throw std::runtime_error("the model scenes' resource index is missing");
    const std::vector<uint8_t> engine_index = index->bytes;

    for (size_t n = 0; n < std::size(kStepScenes); ++n) {
        const StepScene& s = kStepScenes[n];
        // The open's kind table names the set through target entry n + 1 (entry 0 is the opening's set).
        const uint32_t target = static_cast<uint32_t>(n + 1);
        exe.put8(kOpenKinds + s.mode, static_cast<uint8_t>(target));
        exe.put32(kOpenTargets + 4 * target, s.set);
        const std::string folder = std::string("%s") + s.folder;
        put_new_text(exe, s.resource_format, (folder + "/res").c_str());
        put_new_text(exe, s.texture_format, (folder + "/tex").c_str());
        put_new_text(exe, s.maths_format, (folder + "/math").c_str());
        for (const GameFile& f : engine) {
            const std::string path = "dir13/" + std::string(s.folder) + "/" + f.path;
            game.files.push_back({path, f.path.ends_with("res/models.idx") ? scene_index(engine_index, s) : f.bytes});
        }
        // The mission step's case of the mode, and the code of the map whose step it is.
        exe.put32(kStepCases + 4 * s.case_entry, s.step_case);
        if (s.code != 0) exe.put8(kStepIndex + s.code - 1, static_cast<uint8_t>(s.case_entry));
    }
    exe.may_replace(kCodeWord, 4, "the typed code, the unit screen fixture's");
    exe.put_text(kCodeWord, reinterpret_cast<const char*>(&exe.memory.at(kCodeStart - exe.base)));
    // Kind 2's handler of one fixed entry.
    exe.put8(kLoaderKinds + 2, static_cast<uint8_t>(kFixedEntryHandlerIndex));
    exe.put32(kLoaderHandlers + 4 * kFixedEntryHandlerIndex, kFixedEntryHandler);
    put_new_text(exe, kFirstArchive, "%sscene.obj");
    put_new_text(exe, kFirstObject, "opening");
    put_new_text(exe, kSecondArchive, "%sscene.anm");
    put_new_text(exe, kSecondObject, "opening run");
    put_new_text(exe, kTrackList, "");
}

}  // namespace whole_run
