// The synthetic game's engine data read by the engine's own start-up: the maths tables, the resource database
// and the texture directory that the generator writes for the missions' data name; its bitmap fonts and the
// first set of the screens' elements, laid as the game's drawing code reads them; and the import tables of its
// modules, which name every slot the translations call through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "host/mod/guest_heap.h"
#include "mods/question_fonts.h"
#include "oskval/service_library/oskval_layout.h"
#include "pe/pe_image.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "support/engine_fixture.h"
#include "support/game_fixture_action2.h"
#include "support/game_fixture_effects.h"
#include "support/game_fixture_map.h"
#include "wendlock/tools/tool_module.h"
#include "whole_run/synthetic_game.h"

namespace recomp::test {
namespace {

namespace at = ::engine::at;

class SyntheticEngineData : public EngineTest {
protected:
    SyntheticEngineData() {
        const whole_run::SyntheticGame game = whole_run::make_synthetic_game();
        for (const whole_run::GameFile& f : game.files) {
            if (!f.path.starts_with("dir10/")) continue;
            folder.make_file(f.path, std::string_view(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size()));
        }
        for (const whole_run::ModuleImage& m : game.modules)
            if (m.file == "Sporewake.exe") executable = m.memory;
    }
    // The NUL-terminated text of the synthetic executable at a guest address.
    std::string executable_text(uint32_t address) const {
        const size_t at = address - whole_run::kExeBase;
        if (at >= executable.size()) return "";
        return std::string(reinterpret_cast<const char*>(executable.data() + at));
    }
    std::vector<uint8_t> executable;
};

TEST_P(SyntheticEngineData, StartsTheEngineAndNamesEveryModelByItsHandle) {
    const uint32_t texture_memory = guest_alloc(ctx, 0x40000);
    const uint32_t config = make_config("dir10\\syn\\res", "dir10\\syn\\math", "dir10\\syn\\tex", 25, texture_memory);
    EXPECT_EQ(call_cdecl(at::rend_init[build()], {config}), 100000u);
    EXPECT_TRUE(log().shown.empty()) << log().shown.front();
    const std::vector<std::string>& names = whole_run::synthetic_model_names();
    for (uint32_t handle = 0; handle < names.size(); ++handle) {
        SCOPED_TRACE(names[handle]);
        EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text(names[handle])}), handle);
        // The model's header: a radius that covers it and the same radius's copy.
        const uint32_t model = read32(ctx, at::handle_table[build()] + 4 * handle);
        ASSERT_NE(model, 0u);
        EXPECT_GT(read_i32(ctx, model), 0);
        EXPECT_EQ(read32(ctx, model + 0x26), read32(ctx, model));
    }
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("no such model")}), 0xffffffffu);
}

// Every engine start-up for a mission looks up the effects' sprite texture by the name the executable holds
// (guest 0x4bfc10) and gives each effect sprite that texture's number, as the game's own resource sets hold it:
// each mission resource set of the synthetic game (the missions' "syn" and the yard's) holds a texture of that
// name, so that the number is one of the 300 texture records and not the -1 of a name that is not there.
TEST_P(SyntheticEngineData, EveryMissionSetHoldsTheSpriteTextureTheExecutableNames) {
    const std::string sprites = executable_text(0x4bfc10);
    ASSERT_FALSE(sprites.empty());
    for (const char* set : {"syn", "yard"}) {
        SCOPED_TRACE(set);
        const std::string dir = std::string("dir10\\") + set;
        const uint32_t texture_memory = guest_alloc(ctx, 0x40000);
        const uint32_t config = make_config(dir + "\\res", dir + "\\math", dir + "\\tex", 25, texture_memory);
        ASSERT_EQ(call_cdecl(at::rend_init[build()], {config}), 100000u);
        const int32_t number = static_cast<int32_t>(call_cdecl(at::rend_find_texture[build()], {text(sprites)}));
        EXPECT_GE(number, 0);
        EXPECT_LT(number, 300);
        EXPECT_EQ(static_cast<int32_t>(call_cdecl(at::rend_find_texture[build()], {text("no such texture")})), -1);
        call_cdecl(at::rend_free_resources[build()], {});
    }
}
INSTANTIATE_TEST_SUITE_P(Software, SyntheticEngineData, ::testing::Values(EngineBuild::software));

// A sprite set's frame as the drawing code reads it (the set's +4 frame count, +12 and +16 the offsets of the
// frames and the pixels; the frame's +4 width, +8 height, +16 pixel offset, +24 pixel bytes, +28 and +32 the
// drawing offsets).
struct Frame {
    int32_t width, height, hot_x, hot_y;
    uint32_t pixels, bytes;
};
std::vector<Frame> frames_of(const std::vector<uint8_t>& set) {
    auto word = [&](size_t at) {
        uint32_t v = 0;
        if (at + 4 <= set.size()) std::memcpy(&v, set.data() + at, 4);
        return v;
    };
    std::vector<Frame> frames;
    for (uint32_t n = 0; n < word(4); ++n) {
        const size_t rec = word(12) + 36 * size_t{n};
        frames.push_back({static_cast<int32_t>(word(rec + 4)), static_cast<int32_t>(word(rec + 8)),
                          static_cast<int32_t>(word(rec + 28)), static_cast<int32_t>(word(rec + 32)),
                          word(16) + word(rec + 16), word(rec + 24)});
    }
    return frames;
}
const std::vector<uint8_t>& synthetic_file(const std::string& path) {
    static const whole_run::SyntheticGame game = whole_run::make_synthetic_game();
    static const std::vector<uint8_t> none;
    for (const whole_run::GameFile& f : game.files)
        if (f.path == path) return f.bytes;
    ADD_FAILURE() << path << " is not in the synthetic game";
    return none;
}

// The game draws a glyph its drawing offset above the line's y, and spaces the lines of fonts 0 and 1 12 pixels
// apart (its message log puts font 0's lines 10 apart), those of the picture pages' fonts 15 apart: every glyph
// of the characters 33 to 126 lies in the rows between its line and the line above, its pixels in the file.
TEST(SyntheticFonts, EveryGlyphLiesWithinItsFontsLineStep) {
    const struct {
        const char* path;
        int32_t rows;
    } fonts[] = {{"dir4/f0.fnt", 10}, {"dir4/f1.fnt", 12}, {"dir4/f2.fnt", 15}, {"dir4/f3.fnt", 15}};
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.path);
        const std::vector<uint8_t>& file = synthetic_file(font.path);
        const std::vector<Frame> frames = frames_of(file);
        ASSERT_EQ(frames.size(), 95u);
        for (size_t g = 1; g < frames.size(); ++g) {
            SCOPED_TRACE("character " + std::to_string(32 + g));
            const Frame& f = frames[g];
            EXPECT_GT(f.width, 0);
            EXPECT_GT(f.height, 0);
            EXPECT_LE(f.hot_y, font.rows) << "the glyph's top lies above the line before";
            EXPECT_GE(f.hot_y, f.height) << "the glyph reaches below its line";
            EXPECT_EQ(f.hot_x, 0);
            EXPECT_EQ(f.bytes, uint32_t(f.width * f.height));
            EXPECT_LE(f.pixels + f.bytes, file.size());
        }
    }
}

// The fonts and the background of the game's questions, in the folders where the game keeps them: both fonts
// pass the rules of the game's font files with a glyph for every character from 33 to 126, and the background
// passes those of its picture, opaque all over and holding the text box the question is laid out in.
TEST(SyntheticQuestionFonts, TheFontsAndTheBackgroundReadAsTheGamesOwn) {
    for (const char* path : {"Libs/font_0.LIB", "Libs/font_1.LIB"}) {
        SCOPED_TRACE(path);
        const std::optional<GameFont> font = mods::read_game_font(synthetic_file(path), 0xCE59, 0x632C);
        ASSERT_TRUE(font.has_value());
        for (size_t c = 33; c <= 126; ++c) EXPECT_TRUE(font->glyphs.at(c).has_value()) << c;
    }
    const std::optional<DialogPicture> picture =
        mods::read_dialog_picture(synthetic_file("Libs/loadsave.LIB"), synthetic_file("Graphics/loadsave.pal"));
    ASSERT_TRUE(picture.has_value());
    EXPECT_GE(picture->width, 20u + 207u);
    EXPECT_GE(picture->height, 80u + 158u);
    EXPECT_TRUE(std::all_of(picture->pixels.begin(), picture->pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
}

// The frames of the first element set that the units' cards and panels draw (0 to 26), each with pixels; the
// card's frame as wide as the card's numbers need (its width places the card's name and count); the pip gauge's
// frame as tall as its columns of twelve pips, which stand 4 pixels apart upwards from 5 above its foot.
TEST(SyntheticElements, TheCardAndPanelSetHoldsEveryFrameTheirDrawingReads) {
    const std::vector<uint8_t>& file = synthetic_file("dir4/ui0.spr");
    const std::vector<Frame> frames = frames_of(file);
    ASSERT_EQ(frames.size(), 27u);
    for (const Frame& f : frames) {
        EXPECT_GT(f.width * f.height, 0);
        EXPECT_EQ(f.bytes, uint32_t(f.width * f.height));
        EXPECT_LE(f.pixels + f.bytes, file.size());
    }
    EXPECT_GE(frames[7].width, 60);
    EXPECT_GE(frames[8].height - 5 - 4 * 11, 1) << "the gauge's twelfth pips lie over its top edge or above it";
}


// The import slots that each module's translations call through, by the names the translations give them.
std::vector<uint32_t> engine_service_slots(EngineBuild build) {
    std::vector<uint32_t> slots;
    for (uint32_t n = 0; n < 14; ++n) slots.push_back(at::service_slots[build] + 4 * n);
    return slots;
}

std::vector<uint32_t> glide_build_slots() {
    namespace gr = ::holmrik::at::gr;
    std::vector<uint32_t> slots = engine_service_slots(EngineBuild::glide);
    slots.insert(slots.end(),
                 {gr::AlphaBlendFunction, gr::BufferClear, gr::BufferSwap, gr::ChromakeyMode, gr::ChromakeyValue,
                  gr::ClipWindow, gr::ColorCombine, gr::ColorMask, gr::ConstantColorValue, gr::DepthBufferFunction,
                  gr::DepthBufferMode, gr::DepthMask, gr::DisableAllEffects, gr::DrawPolygonVertexList,
                  gr::DrawTriangle, gr::FogColorValue, gr::FogMode, gr::FogTable, gr::GlideInit, gr::GlideShutdown,
                  gr::LfbLock, gr::LfbUnlock, gr::RenderBuffer, gr::SstControl, gr::SstIdle, gr::SstQueryBoards,
                  gr::SstQueryHardware, gr::SstSelect, gr::SstWinOpen, gr::TexCombineFunction,
                  gr::TexDownloadMipMap, gr::TexMaxAddress, gr::TexMinAddress, gr::TexSource,
                  gr::TexTextureMemRequired, gr::guColorCombineFunction, gr::guFogGenerateLinear,
                  gr::guTexAllocateMemory, gr::guTexMemReset, gr::guTexSource});
    return slots;
}

// Every text of the executable that the game's code hands to the engine or the world tables as a model name
// names a model of the synthetic engine's resource database: the cell objects' and the cell models', the objects'
// of kinds 80 to 89, the effect spawners', the table B object of an entity's flight, the markers' and the
// backdrop's. A name the database lacks sends the code that adds the object down its failure path.
TEST(SyntheticModels, EveryModelNameTheExecutableHoldsHasItsModel) {
    whole_run::SyntheticGame game = whole_run::make_synthetic_game();
    const whole_run::ModuleImage& exe = game.module("Sporewake.exe");
    const std::vector<std::string>& models = whole_run::synthetic_model_names();
    std::vector<uint32_t> names = {map_data::kCellModelName, map_data::kLinkAName[0], map_data::kLinkAName[1],
                                   map_data::kLinkAHighName, map_data::kStateBName,  map_data::kStateCName,
                                   map_data::kLinkBName1,    map_data::kLinkBName2,  action2_data::kFlightStartModel,
                                   effects_data::kStageFiveModel, effects_data::kStageThreeModel,
                                   effects_data::kStageTwoModel,  effects_data::kColumnModel,
                                   0x4c0464,  // the markers' "beacon"
                                   0x4c045c}; // the backdrop's "sky"
    for (uint32_t address : map_data::kObjectModelName) names.push_back(address);
    for (const effects_data::ModelName& m : effects_data::kSpawnerModels) names.push_back(m.address);
    for (uint32_t address : names) {
        const std::string name(reinterpret_cast<const char*>(exe.memory.data() + (address - exe.base)));
        EXPECT_NE(std::find(models.begin(), models.end(), name), models.end())
            << "the model \"" << name << "\" at 0x" << std::hex << address;
    }
}

// Every lay of the synthetic image keeps one value at each address: a later lay that puts another value where an
// earlier one (a fixture's layer or another part) laid its own is refused, naming the address and both lays.
TEST(SyntheticImage, ALaterValueAtOneAddressIsRefusedNamingTheAddressAndBothLays) {
    whole_run::ModuleImage m("Sporewake.exe", 0x400000, 0x3000, false);
    m.put_laid(0x401010, 0x33, "put_rules_data");
    m.laying("put_play_routes");
    try {
        m.put_text(0x40100f, "ab");
        ADD_FAILURE() << "the later value was laid";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Sporewake.exe: 0x401010: put_rules_data lays 33, put_play_routes 62");
    }
    EXPECT_EQ(m.memory[0x1010], 0x33);
    m.put8(0x401020, 0);
    m.laying("add_scenes");
    EXPECT_THROW(m.put8(0x401020, 1), std::runtime_error) << "a 0 laid is a value too";
    EXPECT_THROW(m.put_words(0x40101d, {0xffffffffu}), std::runtime_error) << "a word over the byte";
    EXPECT_EQ(m.laid_by(0x401020), "put_play_routes");
}

TEST(SyntheticImage, TheSameValueAgainAndTheBytesOfANamedSpanAreLaidOver) {
    whole_run::ModuleImage m("Sporewake.exe", 0x400000, 0x3000, false);
    m.put_laid(0x401000, 7, "put_action_data");
    m.put_laid(0x401004, 9, "put_action_data");
    m.put_laid(0x401005, 9, "put_action_data");
    m.laying("put_play_routes");
    m.put8(0x401000, 7);
    m.may_replace(0x401004, 1, "a kind's branch, the action fixture's default");
    m.put8(0x401004, 3);
    EXPECT_EQ(m.memory[0x1004], 3);
    EXPECT_EQ(m.replaced_because(0x401004), "a kind's branch, the action fixture's default");
    EXPECT_EQ(m.laid_by(0x401000), "put_action_data") << "the first lay keeps the byte";
    EXPECT_THROW(m.put8(0x401005, 1), std::runtime_error) << "only the span named";
    EXPECT_EQ(m.laid_by(0x401008), "");
}

// A span named as replaced lets a later part take over each byte of the default it held when it was named, once:
// the part that took a byte over holds it as any lay holds its bytes, so another value of its own or of another
// part is refused, naming both; a part that lays the default's value takes the byte over too, and a byte of the
// span that nothing had laid is held by its first lay.
TEST(SyntheticImage, ANamedSpansDefaultIsTakenOverOnceAndTwoPartsValuesForOneEntryClash) {
    whole_run::ModuleImage m("Sporewake.exe", 0x400000, 0x3000, false);
    for (uint32_t address : {0x401004u, 0x401005u, 0x401006u}) m.put_laid(address, 9, "put_rules_data");
    m.may_replace(0x401004, 4, "the action entries' strike areas, the rules fixture's");
    m.laying("put_play_routes");
    m.put8(0x401004, 1);
    m.put8(0x401004, 1);
    EXPECT_EQ(m.laid_by(0x401004), "put_play_routes");
    EXPECT_THROW(m.put8(0x401004, 2), std::runtime_error) << "the part's second value for its entry";
    m.put8(0x401005, 9);
    EXPECT_EQ(m.laid_by(0x401005), "put_play_routes") << "the default's value laid by a part";
    m.laying("add_model_mission");
    try {
        m.put8(0x401004, 11);
        ADD_FAILURE() << "the second part's value was laid";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Sporewake.exe: 0x401004: put_play_routes lays 01, add_model_mission 0b");
    }
    EXPECT_THROW(m.put8(0x401005, 3), std::runtime_error) << "another part's value over the default's";
    m.put8(0x401005, 9);
    m.put8(0x401006, 4);
    EXPECT_EQ(m.laid_by(0x401006), "add_model_mission");
    m.laying("put_unit_kind_tables");
    EXPECT_THROW(m.put8(0x401006, 5), std::runtime_error);
    m.put8(0x401007, 6);
    EXPECT_EQ(m.laid_by(0x401007), "put_unit_kind_tables") << "a byte of the span that no lay held";
    m.laying("add_scenes");
    EXPECT_THROW(m.put8(0x401007, 7), std::runtime_error);
    EXPECT_EQ(m.memory[0x1004], 1);
    EXPECT_EQ(m.memory[0x1006], 4);
    EXPECT_EQ(m.memory[0x1007], 6);
}

// The synthetic game's every part lays its values by that check; the executable holds the area fixtures' values
// where their layers lay them, but for the entries each part names, which the part that replaced them holds.
TEST(SyntheticImage, TheGameIsMadeWithOneValueAtEachAddressAndTheFixturesValuesKept) {
    whole_run::SyntheticGame game;
    ASSERT_NO_THROW(game = whole_run::make_synthetic_game());
    const whole_run::ModuleImage& exe = game.module("Sporewake.exe");
    EXPECT_EQ(exe.laid_by(0x4c5f2c), "put_shell2_data");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(exe.memory.data() + (0x4c5f2c - exe.base))), "Pyrvane.dll");
    EXPECT_EQ(exe.laid_by(0x4bfbf8), "put_engine_binding_texts");
    EXPECT_EQ(exe.laid_by(0x46b423), "put_play_routes");
    EXPECT_EQ(exe.replaced_because(0x46b423), "the action entries' strike areas, the rules fixture's");
    EXPECT_EQ(exe.memory.at(0x46b423 - exe.base), 1) << "the cannon's strike covers its target alone";
}

// The software build's span routine slots hold its default slots in the image, as the game's module does: a frame
// drawn before any start-up copied the defaults (one whose start-up failed) finds routines there, not 0.
TEST(SyntheticModules, TheSoftwareBuildsSpanSlotsStartAsItsDefaultSlots) {
    namespace soft = ::pyrvane::at;
    whole_run::SyntheticGame game = whole_run::make_synthetic_game();
    const whole_run::ModuleImage& m = game.module("Pyrvane.dll");
    auto word = [&](uint32_t address) {
        uint32_t v;
        std::memcpy(&v, m.memory.data() + (address - m.base), 4);
        return v;
    };
    for (uint32_t w = 0; w < soft::default_span_slot_words; ++w) {
        SCOPED_TRACE(w);
        EXPECT_NE(word(soft::default_span_slots + 4 * w), 0u);
        EXPECT_EQ(word(soft::flat_setup + 4 * w), word(soft::default_span_slots + 4 * w));
    }
}

// A slot that a module's import table leaves out is never bound by the loader, so a call through it stops the
// run at address 0, where the game's own file, which imports all of them, goes on. Each module's file, as the
// loader parses it, imports every slot its translations call through.
TEST(SyntheticModules, ImportEverySlotTheirTranslationsCallThrough) {
    namespace w = ::wendlock;
    struct Module {
        const char* file;
        std::vector<uint32_t> slots;
    };
    const Module modules[] = {
        {"OSKVAL.DLL",
         {oskval::kCloseHandleSlot, oskval::kReadFileSlot, oskval::kGetFileInformationSlot, oskval::kCreateFileSlot,
          oskval::kSetFilePointerSlot, oskval::kFirstReportSlot, oskval::kSecondReportSlot}},
        {"Wendlock.dll",
         {w::kOperatorNew, w::kOperatorDelete, w::kStrlen, w::kByteCopy, w::kStrstr, w::kStrchr, w::kCompare0,
          w::kCompare1, w::kCompareN0, w::kCompareN1, w::kVsnprintf, w::kParseInt0, w::kParseInt1, w::kStrtod,
          w::kConvertA, w::kConvertB, w::kConvertC, w::kEhProlog, w::kFtol, w::kAbs, w::kSqrt, w::kTypeInfoDtor,
          w::kInitTerm, w::kCout, w::kWriteText, w::kEndl, w::kDisableThreadLibraryCalls}},
        {"Pyrvane.dll", engine_service_slots(EngineBuild::software)},
        {"HOLMRIK.DLL", glide_build_slots()},
    };
    whole_run::SyntheticGame game = whole_run::make_synthetic_game();
    for (const Module& module : modules) {
        SCOPED_TRACE(module.file);
        const std::optional<PeImage> pe = parse_pe(game.module(module.file).file_bytes());
        ASSERT_TRUE(pe);
        std::set<uint32_t> imported;
        for (const PeImport& i : pe->imports) imported.insert(i.slot);
        for (uint32_t slot : module.slots) EXPECT_TRUE(imported.contains(slot)) << std::hex << "slot 0x" << slot;
    }
}

// The files that the game reads by the names its scripts and texts give: the sound of each action entry that a
// script defines ("%s.w" of its short text in data directory 8, which the actions between two cells play) and the
// text-page file of the cells' entities and the definition tables (the stem at 0x4c2f14, to which the reader adds
// ".txt", in the language's folder of data directory 5).
TEST(SyntheticFiles, HoldEveryActionSoundAndTheTextPageFileThatTheGameNames) {
    whole_run::SyntheticGame game = whole_run::make_synthetic_game();
    std::set<std::string> paths;
    for (const whole_run::GameFile& f : game.files) paths.insert(f.path);
    size_t entries = 0;
    for (const whole_run::GameFile& f : game.files) {
        if (f.path != "dir5/start.txt" && !(f.path.starts_with("dir9/") && f.path.ends_with(".scr"))) continue;
        std::istringstream lines(std::string(f.bytes.begin(), f.bytes.end()));
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("R75 ")) continue;
            const size_t open = line.find('"'), close = line.find('"', open + 1);
            const std::string sound = "dir8/" + line.substr(open + 1, close - open - 1) + ".w";
            EXPECT_TRUE(paths.contains(sound)) << sound << " of " << f.path;
            ++entries;
        }
    }
    EXPECT_GE(entries, 29u) << "the start-up script's entries, the striders' and the ridge's";
    const whole_run::ModuleImage& exe = game.module("Sporewake.exe");
    std::string stem;
    for (uint32_t at = 0x4c2f14 - exe.base; exe.memory.at(at) != 0; ++at) stem += static_cast<char>(exe.memory.at(at));
    EXPECT_TRUE(paths.contains("dir5/en/" + stem + ".txt")) << stem;
}

}  // namespace
}  // namespace recomp::test
