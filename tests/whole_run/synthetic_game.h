// A small synthetic game for runs of the whole program: the seven module images, made byte by byte with our own
// invented content at the addresses the translated code reads, and the data files of the game folder. Nothing
// in it comes from the original game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace whole_run {

// The C runtime layer runs the executable's start-up at its entry point: it finds the initialiser tables in the
// entry's code ("push end; push first; call [_initterm]"), runs them, then game_winmain, then exit. The
// synthetic executable's entry holds that one call, with its initialiser list and its _initterm slot, in a part
// of the image that no translated code reads.
inline constexpr uint32_t kExeBase = 0x400000;
inline constexpr uint32_t kExeEntry = 0x52e200;
inline constexpr uint32_t kExeInitializers = 0x52e000, kExeInitializersEnd = 0x52e100;
inline constexpr uint32_t kInittermSlot = 0x52e100;
// The command line the runner gives the game: no start-up dialog, the software engine (the runner takes the 3dfx
// build's switch in its place when asked for the Glide renderer), English.
inline constexpr std::string_view kCommandLine = "Sporewake.exe -directx -english";

// One module's memory image at its base, with the imports and exports its tables name.
struct ModuleImage {
    struct Import {
        uint32_t slot;
        std::string dll, name;  // name "#n" imports by ordinal n
    };
    struct Export {
        std::string name;  // empty: by ordinal only
        uint32_t address;
        uint32_t ordinal;  // 0: the next free one
    };

    ModuleImage(std::string file, uint32_t base, uint32_t size, bool dll);

    std::string file;
    uint32_t base;
    bool dll;
    uint32_t entry = 0;  // guest address, 0 for none
    std::vector<uint8_t> memory;  // the image from base on; the first page holds the headers in the file
    std::vector<Import> imports;
    std::vector<Export> exports;

    // Every lay of a value goes through put8, which keeps one value at each address of the executable (the
    // image that the area fixtures' layers and the synthetic game's parts lay together): a byte that an earlier
    // lay laid (the fixtures' layers, put_laid, or a put) is refused another value, naming the address and both
    // lays, unless it holds the default of a span meant to be replaced (below). `laying` names the lays that
    // follow.
    void laying(std::string name);
    // Lays v as the byte of the lay `name`.
    void put_laid(uint32_t address, uint8_t v, const std::string& name);
    // A span whose bytes a later lay replaces on purpose, named with the reason (the import slots, whose values
    // before binding the import table gives, are such spans of their own: see file_bytes). What the span holds
    // when it is named is its default: the first lay of another name that puts a byte there takes it over, with
    // its value or the same one, and from then on holds it as any lay holds its bytes, so that two parts that give
    // one entry different values clash. A byte of the span that nothing laid before is held by its first lay.
    void may_replace(uint32_t address, uint32_t size, std::string reason);
    // The name of the lay that laid the byte at address first ("" for none), and the reason of the span meant to
    // be replaced that holds it ("" for none).
    std::string laid_by(uint32_t address) const;
    std::string replaced_because(uint32_t address) const;

    void put8(uint32_t address, uint8_t v);
    void put16(uint32_t address, uint16_t v);
    void put32(uint32_t address, uint32_t v);
    void put_words(uint32_t address, std::initializer_list<uint32_t> words);
    void put_text(uint32_t address, std::string_view text);  // with its 0 byte
    void put_bytes(uint32_t address, const std::vector<uint8_t>& bytes);

    // The module file: headers, one section holding the image, the import and export tables in the image's
    // last pages (which the translated code never reads). An import slot holds its import's value before
    // binding, over any value a lay laid there.
    std::vector<uint8_t> file_bytes() const;

private:
    struct Replaceable {
        uint32_t first, end;
        std::string reason;
    };
    size_t lay_number(const std::string& name);
    std::vector<uint16_t> laid_;          // by image offset: the number of the lay that laid the byte, 0 for none
    std::vector<bool> default_;           // by image offset: the byte holds a replaceable span's default
    std::vector<std::string> lay_names_;  // by lay number - 1
    uint16_t current_lay_ = 0;
    std::vector<Replaceable> replaceable_;
};

struct GameFile {
    std::string path;  // relative to the game folder, '/' separated
    std::vector<uint8_t> bytes;
};

struct SyntheticGame {
    std::vector<ModuleImage> modules;  // in the description's order
    std::vector<GameFile> files;

    ModuleImage& module(std::string_view file);
    void add_file(std::string path, std::string_view text);
    void add_file(std::string path, std::vector<uint8_t> bytes);
    // Gives the file that an earlier part added other bytes; throws when there is none.
    void replace_file(const std::string& path, std::vector<uint8_t> bytes);
    // Writes every module and file under folder (made when missing); throws naming the file and the system's error
    // where one cannot be written whole.
    void write(const std::string& folder) const;
};

SyntheticGame make_synthetic_game();

// The units of a synthetic mission: name, entity type (1 lancer, 2 runner, 3 bastion; the battles' types of
// synthetic_unit_kinds.h from 4 on), side (0xff neutral), cell and direction (0..7); the unit's action entry, 0
// for its type's (3, 7 and 11; none for the types from 4 on).
struct SyntheticUnit {
    std::string name;
    uint8_t type, side;
    uint32_t x, y;
    uint8_t direction;
    uint8_t action = 0;
    // The standing order that the computer's side carries out for the unit (its mode and the mode's parameter),
    // and its group; the order it takes next (when its group is woken or alerted, or its count runs out).
    uint8_t mode = 0, param = 0, group = 0, next_mode = 0, next_param = 0;
    // The items the unit carries (the flag of item i at +33 + i).
    std::vector<uint8_t> items = {};
};

// The mission files of the game folder (data directory 9): the file's stem, the header's mission kind, and for a
// stem of the form "_C_nnn" the title that string table 4 gives under number nnn.
struct SyntheticMission {
    std::string stem;
    uint8_t kind;
    std::string title;
    // The header's mission number: in a campaign the unit screen's first page and the map page's marks go by it.
    uint8_t number = 0;
    // The mission's units: none named gives those of synthetic_units().
    std::vector<SyntheticUnit> units = {};
    // A campaign's map, which the unit screen's map page shows: no units, and the places whose object bytes give
    // the codes of the missions they lead to, side by side from the middle of the map eastwards.
    std::vector<uint8_t> map_codes = {};
    // The mission is lost when the player's side has no unit left at the end of a turn or round.
    bool lost_without_units = false;
    // The header's next mission: the mission that the result screen's continue leads to after this one.
    std::string next = {};
    // A strike on this cell (x, y) gives the player's side the outcome of a won mission; none when x is -1.
    int32_t goal_x = -1, goal_y = -1;
    // Further places of a campaign's map, side by side eastwards from the cell two rows north of the first place.
    std::vector<uint8_t> north_codes = {};
    // Cells that stand higher than the map's terrain: the cell (x, y) and its placed object raised by rise.
    struct RaisedCell {
        uint32_t x, y, rise;
    };
    std::vector<RaisedCell> raised_cells = {};
    // The rise of cell (x, y) among raised cells.
    static uint32_t rise_at(const std::vector<RaisedCell>& cells, uint32_t x, uint32_t y) {
        uint32_t rise = 0;
        for (const RaisedCell& r : cells)
            if (r.x == x && r.y == y) rise += r.rise;
        return rise;
    }
    // The scene whose scenery the mission shows (data directory 10's file of the resource set and the scene);
    // none gives "scene", or "camp" for a campaign's map. A mission with raised cells names one whose terrain
    // shows them.
    std::string scene = {};
    // The resource set whose engine data the mission's 3D views draw with (the header's data name): none gives
    // "syn".
    std::string resource_set = {};
    // Camera path 0, which the mission's script lays out when the mission is read (command C10) and a flyover of
    // the mission flies: the point the camera looks at, then the points it passes through, in the script's units
    // (200 to a cell); none when empty.
    struct PathPoint {
        int32_t x, y, z;
    };
    std::vector<PathPoint> camera_path = {};
};
const std::vector<SyntheticMission>& synthetic_missions();
// The size of a mission file's header, the first block the game reads of it.
inline constexpr size_t kMissionHeaderSize = 0x360;

// The map of every synthetic mission: width x height cells of 3200 world units, each with its terrain height.
struct SyntheticMap {
    static constexpr uint32_t kCellSize = 3200;
    uint32_t width = 8, height = 6;
    uint32_t height_at(uint32_t x, uint32_t y) const;
};
const SyntheticMap& synthetic_map();

// The units of the missions that name none of their own.
const std::vector<SyntheticUnit>& synthetic_units();

// The engine models of the resource database, by handle: the cells' objects, the marker, the terrain (the
// scenery's one object), the backdrop and the units' three models.
const std::vector<std::string>& synthetic_model_names();

// The ridge's texture as the engine's video decoder must give it: 64 x 64 RGB565 texels, row by row.
std::vector<uint16_t> synthetic_ridge_picture();

}  // namespace whole_run
