// The synthetic game's model scenes: the executable's data of the unit screen's model scene (its directory
// formats, kind tables, phase handlers and entry names) and the scenes' files in data directory 13, the engine's
// folders of the scenes and the object archives that the scene's object client plays: an object group of
// models with its hierarchy, and an animation clip with markers, a hierarchy and a track of each class with its
// keys (the classes' tables in the executable: synthetic_scene_classes.cpp).
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "whole_run/scene_writer.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

// The scene's projection factor (the client's projection is the viewport's width times it) and the scene's
// time per millisecond: the clips' times are in units of ten microseconds, so that the opening's run of 100000
// units plays for a second.
constexpr double kProjectionFactor = 1.0;
constexpr float kTimePerMillisecond = 100.0f;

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
    // The step scenes (synthetic_step_scenes.cpp) give their modes' kinds targets and handlers of their own.
    m.may_replace(0x46588c, kKinds, "the open's kinds, each the opening's set until a step scene takes its mode");
    m.may_replace(0x467fc4, kKinds, "the loader's kinds, each the one-entry handler until a step scene takes it");
    m.put32(0x46586c, kFirstDirectorySet);
    m.put32(0x467fa4, kOneEntryHandler);
    const std::pair<uint32_t, const char*> texts[] = {
        {kResourceFormat, "%sres"},          {kTextureFormat, "%stex"},
        {kMathsFormat, "%smath"},            {kFirstArchive, "%sscene.obj"},
        {kFirstObject, "opening"},           {kSecondArchive, "%sscene.anm"},
        {kSecondObject, "opening run"},      {kTrackList, ""},
    };
    for (auto [address, t] : texts) m.put_text(address, t);
    // The object client's scene, apart from the world's, and the class and the name of its view node (a node
    // with a transform of its own, which the scene pushes to the engine as the camera).
    m.put_text(0x4cd380, "units");
    m.put_text(0x4cd374, "NodeKind5");
    m.put_text(0x4cd368, "camera");
    m.put_text(0x4cd388, "v");
    // The base campaign's map, which the map page loads in a campaign of the base game.
    m.put_text(0x4ca948, "basemap");
    // The mission step of the base campaign map's code 51: the scene case of mode 1 (case entry 2).
    m.put8(0x45cf8c + kSceneStepCode - 1, 2);
    m.put32(0x45cf2c + 8, 0x45ce17);
}

// The opening's instance: an object group (registered class F5) of three models of the engine's resources (the
// hull a lancer, the turret a runner, and the backdrop, the sky of the missions) and the view's mount, a model
// without an engine model named as the object client's first view ("v1"), with the hierarchy that places the
// turret on the hull and the mount behind and above it, so that with the hull at the clip's origin (the clip
// places it 10 along y) the view stands where the client starts it, and from then on the client places its view
// there. The scene is drawn over its last frame, never cleared, so its backdrop covers the whole view: the sky's
// box stands round the scene as the missions' stands round their map, hung from the hull (the hierarchy has one
// root), its sea's horizon at the hull's ground, 1600000 of the engine's units below the box's middle (32 to a
// unit of the hierarchy); the hull's moves are nothing to the box's size. Its children are three parameters of
// the instance, one of each value class, and a scene node whose members are two more.
std::vector<uint8_t> opening_objects() {
    constexpr float kBackdropDepth = 1600000.0f / 32.0f;
    SceneWriter w;
    w.word(1);
    w.name("ClassF5");
    w.word16(0);
    w.word16(0);
    w.word(4);
    w.model("hull", "lancer");
    w.model("turret", "runner");
    w.model("v1", "");
    w.model("backdrop", "sky");
    w.word16(1);
    w.hierarchy({{"hull", "<root>", 0.0f, 0.0f, 0.0f},
                 {"turret", "hull", 0.0f, 0.0f, 20.0f},
                 {"v1", "hull", 0.0f, -260.0f, 60.0f},
                 {"backdrop", "hull", 0.0f, 0.0f, -kBackdropDepth}});
    w.named("NodeKind0", "opening", 0, 4);
    w.description("FloatParameter", "scale", 3);
    w.description("Vec3Parameter", "offset", 3);
    w.description("MatrixParameter", "frame", 3);
    // A scene node of two parameters: an object group without a hierarchy.
    w.name("ClassF5");
    w.word16(0);
    w.word16(0);
    w.word(2);
    w.description("FloatParameter", "gain", 3);
    w.description("Vec3Parameter", "aim", 3);
    w.word16(0);
    w.named("SceneNode", "props", 2);
    return w.bytes;
}

// The opening's run: an animation clip (registered class F3, version 1: its own markers, out of time order)
// holding a track of each class, each driving a channel of the hull or the turret, and a hierarchy whose root
// gives the clip its position. The scalar track is of the older layout, with a marker of its own; each of the
// other classes has a track of that layout too, a copy that its channel refuses. The models stand still until
// time 1, move to their second pose by time 2 (the hull to the side and turned an eighth, the
// turret turned a quarter and lifted) and hold it to the clip's end, a long while later: so a frame at time 0 and
// any frame after time 3 show the two poses, whatever the frames' times (the spline rotation's segment from 2 to 3
// bends towards its neighbours; from 3 on its keys agree). The scalar tracks keep both models shown. The hull's
// position has two tracks: the one that would hold it in place takes the channel first and gives it up to the
// one of higher priority that moves it. The markers all lie before time 1. The scale track's controller has a path
// of one step, whose key ("gauge") the turret does not know: the step is passed over and the track drives the
// turret itself.
std::vector<uint8_t> opening_run() {
    // A quarter turn's and an eighth's quaternion components about the vertical axis.
    const float h = 0.70710678f, s = 0.38268343f, c = 0.92387953f;
    constexpr float kEnd = 100000.0f;
    SceneWriter w;
    w.word(1);
    w.name("ClassF3");
    w.word16(1);
    w.word(2);
    w.real(0.75f);
    w.name("fire");
    w.real(0.5f);
    w.name("start");
    w.word16(0);
    using Keys = std::vector<SceneWriter::Key>;
    const Keys park{{0.0f, {0.0f, 0.0f, 0.0f}}, {kEnd, {0.0f, 0.0f, 0.0f}}};
    const Keys aim{{0.0f, {0.0f, 0.0f, 0.0f, 1.0f}}, {1.0f, {0.0f, 0.0f, 0.0f, 1.0f}}, {2.0f, {0.0f, 0.0f, h, h}},
                   {kEnd, {0.0f, 0.0f, h, h}}};
    const Keys bob{{0.0f, {1.0f, 0.0f, 0.0f}}, {kEnd, {1.0f, 0.0f, 0.0f}}};
    const Keys swing{{0.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
                     {1.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
                     {2.0f, {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
                     {kEnd, {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}};
    const Keys turn{{0.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
                    {1.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
                    {2.0f, {0.0f, 0.0f, s, c}},
                    {3.0f, {0.0f, 0.0f, s, c}},
                    {kEnd, {0.0f, 0.0f, s, c}}};
    w.word(12);
    w.old_track("ScalarTr", "ScalarKey", "fade", "hull", "visibility", {{0.0f, {1.0f}}, {kEnd, {1.0f}}},
                {{0.25f, "halfway"}});
    w.track("PosTrack", "PosKey", "park", "hull", "position", park);
    w.track("PosTrack", "PosKey", "drive", "hull", "position",
            {{0.0f, {0.0f, 0.0f, 0.0f}}, {1.0f, {0.0f, 0.0f, 0.0f}}, {2.0f, {60.0f, 0.0f, 0.0f}},
             {kEnd, {60.0f, 0.0f, 0.0f}}},
            1);
    w.track("RotTrack", "RotKey", "aim", "turret", "rotation", aim);
    w.track("ScaleTr", "ScaleKey", "bob", "turret", "visibility", bob, 0, {{"gauge", "needle"}});
    w.track("SplPosTr", "SplPosKey", "swing", "turret", "position", swing);
    w.track("SplRotTr", "SplRotKey", "turn", "hull", "rotation", turn);
    // The older layout's copies of the last five, each refused by its channel, which the track of the same
    // priority attached first keeps (the hull's position by the one of higher priority).
    w.old_track("PosTrack", "PosKey", "park copy", "hull", "position", park, {});
    w.old_track("RotTrack", "RotKey", "aim copy", "turret", "rotation", aim, {});
    w.old_track("ScaleTr", "ScaleKey", "bob copy", "turret", "visibility", bob, {});
    w.old_track("SplPosTr", "SplPosKey", "swing copy", "turret", "position", swing, {});
    w.old_track("SplRotTr", "SplRotKey", "turn copy", "hull", "rotation", turn, {});
    w.word16(1);
    w.hierarchy({{"origin", "<root>", 0.0f, 10.0f, 0.0f}});
    w.named("AnimatedNode", "opening run", 2);
    return w.bytes;
}

uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
           uint32_t{b.at(at + 3)} << 24;
}

}  // namespace

std::vector<GameFile> scene_engine_files(const std::vector<GameFile>& files, const std::string& folder) {
    // The flags word of a model's header (bit 1: the engine's walk visits the children of the model's objects).
    constexpr size_t kModelFlags = 0x20;
    constexpr uint8_t kVisitChildren = 2;
    std::vector<GameFile> engine;
    const std::vector<uint8_t>* index = nullptr;
    for (const GameFile& f : files) {
        if (!f.path.starts_with("dir10/syn/")) continue;
        engine.push_back({folder + f.path.substr(10), f.bytes});
        if (f.path.ends_with("res/models.idx")) index = &f.bytes;
    }
    for (GameFile& f : engine) {
        if (!f.path.ends_with("res/models.bin") || index == nullptr) continue;
        // The index: each model's name (its length first), a spare byte and its offset in the model file.
        for (size_t at = 0; at < index->size();) {
            const uint32_t length = read32(*index, at);
            f.bytes.at(read32(*index, at + 5 + length) + kModelFlags) |= kVisitChildren;
            at += 9 + length;
        }
    }
    return engine;
}

void add_scenes(SyntheticGame& game) {
    put_model_scene(game.module("Sporewake.exe"));
    for (GameFile& f : scene_engine_files(game.files, "dir13/")) game.files.push_back(std::move(f));
    put_scene_classes(game.module("Sporewake.exe"));
    put_node_classes(game.module("Sporewake.exe"));
    game.add_file("dir13/scene.obj", opening_objects());
    game.add_file("dir13/scene.anm", opening_run());
}

}  // namespace whole_run
