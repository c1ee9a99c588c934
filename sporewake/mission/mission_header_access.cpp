// The mission header's accessors, the texts the menus make of mission names, and the refresh of entity state
// and map marks for the side whose turn it is.
//
// The text functions write at most kTextOutSize bytes (a mission-name field with its NUL): a longer result is cut
// there. A name beginning with '_' that ends before its sixth character gives its title number from the
// characters it has.
#include "cpu/registration.h"
#include "sporewake/mission/mission_module.h"

namespace sporewake::mission {

using namespace recomp;

namespace {

constexpr uint32_t kTextOutSize = kNameFieldSize;
constexpr uint32_t kTitleTable = 4, kTitlePrefix = 0x4c18b0;
constexpr uint32_t kTitleDigits = 3, kTitleDigitsAt = 3;
constexpr uint32_t kKeyLength = 6, kBodyOffset = 7;

// Appends the text at src to the text of length `length` at out, cut at kTextOutSize bytes. Answers the new length.
uint32_t append_cut(CpuContext& ctx, uint32_t out, uint32_t length, uint32_t src) {
    for (uint32_t i = 0; length + 1 < kTextOutSize; ++i, ++length) {
        uint8_t c = read8(ctx, src + i);
        if (c == 0) break;
        write8(ctx, out + length, c);
    }
    write8(ctx, out + length, 0);
    return length;
}

// The text at src to out, cut at kTextOutSize bytes; copied forward, so src may be out itself or lie behind it.
uint32_t copy_cut(CpuContext& ctx, uint32_t out, uint32_t src) {
    uint32_t length = 0;
    for (; length + 1 < kTextOutSize; ++length) {
        uint8_t c = read8(ctx, src + length);
        if (c == 0) break;
        write8(ctx, out + length, c);
    }
    write8(ctx, out + length, 0);
    return length;
}

}  // namespace

// char* __cdecl mission_header_address(void)
GUEST_FUNCTION(0x419b10, mission_header_address) { return_cdecl(ctx, kHeader); }
// char* __cdecl mission_get_script_name(void)
GUEST_FUNCTION(0x419a30, mission_get_script_name) { return_cdecl(ctx, kScriptName); }
// char* __cdecl mission_get_scene_name(void)
GUEST_FUNCTION(0x419ae0, mission_get_scene_name) { return_cdecl(ctx, kSceneName); }
// char* __cdecl mission_get_resource_set(void)
GUEST_FUNCTION(0x419ad0, mission_get_resource_set) { return_cdecl(ctx, kResourceSet); }
// int __cdecl mission_script(void)
GUEST_FUNCTION(0x419a40, mission_script) { return_cdecl(ctx, read32(ctx, kScriptBlock)); }
// int __cdecl mission_map_height(void)
GUEST_FUNCTION(0x419a50, mission_map_height) { return_cdecl(ctx, read32(ctx, kMapHeight)); }
// int __cdecl mission_map_width(void)
GUEST_FUNCTION(0x419a60, mission_map_width) { return_cdecl(ctx, read32(ctx, kMapWidth)); }

// int __cdecl mission_map_size_set(int height, int width)
GUEST_FUNCTION(0x419a70, mission_map_size_set) {
    write32(ctx, kMapHeight, arg(ctx, 0));
    write32(ctx, kMapWidth, arg(ctx, 1));
    return_cdecl(ctx, arg(ctx, 0));
}

// int __cdecl mission_get_side_start_points(int side): the side as it comes (callers pass 0 to 3).
GUEST_FUNCTION(0x419b00, mission_get_side_start_points) {
    return_cdecl(ctx, read32(ctx, kSideStartPoints + 4 * arg(ctx, 0)));
}
// int __cdecl mission_set_side_start_points(int side, int value)
GUEST_FUNCTION(0x419af0, mission_set_side_start_points) {
    write32(ctx, kSideStartPoints + 4 * arg(ctx, 0), arg(ctx, 1));
    return_cdecl(ctx, arg(ctx, 1));
}

// int __cdecl mission_get_option_a(void)
GUEST_FUNCTION(0x419b50, mission_get_option_a) { return_cdecl(ctx, read32(ctx, kOptionA)); }
// int __cdecl mission_set_option_a(int value)
GUEST_FUNCTION(0x419b40, mission_set_option_a) {
    write32(ctx, kOptionA, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}
// int __cdecl mission_get_option_b(void)
GUEST_FUNCTION(0x419b70, mission_get_option_b) { return_cdecl(ctx, read32(ctx, kOptionB)); }
// int __cdecl mission_set_option_b(int value)
GUEST_FUNCTION(0x419b60, mission_set_option_b) {
    write32(ctx, kOptionB, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}

// int __cdecl mission_get_kind(void): zero-extended.
GUEST_FUNCTION(0x419ac0, mission_get_kind) { return_cdecl(ctx, read8(ctx, kMissionKind)); }
// char __cdecl mission_set_kind(int value)
GUEST_FUNCTION(0x419ab0, mission_set_kind) {
    write8(ctx, kMissionKind, low8(arg(ctx, 0)));
    return_cdecl_al(ctx, low8(arg(ctx, 0)));
}
// int __cdecl mission_get_unit_screen_view(void): zero-extended.
GUEST_FUNCTION(0x419b30, mission_get_unit_screen_view) { return_cdecl(ctx, read8(ctx, kUnitScreenView)); }
// char __cdecl mission_set_unit_screen_view(int value)
GUEST_FUNCTION(0x419b20, mission_set_unit_screen_view) {
    write8(ctx, kUnitScreenView, low8(arg(ctx, 0)));
    return_cdecl_al(ctx, low8(arg(ctx, 0)));
}
// int __cdecl mission_get_camera_height_limit(void)
GUEST_FUNCTION(0x419b90, mission_get_camera_height_limit) { return_cdecl(ctx, read32(ctx, kCameraHeightLimit)); }
// int __cdecl mission_set_camera_height_limit(int value)
GUEST_FUNCTION(0x419b80, mission_set_camera_height_limit) {
    write32(ctx, kCameraHeightLimit, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}
// char __cdecl mission_get_music_track(void): AL only.
GUEST_FUNCTION(0x419aa0, mission_get_music_track) { return_cdecl_al(ctx, read8(ctx, kMusicTrack)); }
// char __cdecl mission_set_music_track(int value)
GUEST_FUNCTION(0x419a90, mission_set_music_track) {
    write8(ctx, kMusicTrack, low8(arg(ctx, 0)));
    return_cdecl_al(ctx, low8(arg(ctx, 0)));
}

// int __cdecl mission_title_text(const char* name, char* out): a name of the form '_C_105' becomes the title
// prefix, the name and title 105 of string table 4; any other name is copied as it is.
GUEST_FUNCTION(0x419ba0, mission_title_text) {
    uint32_t name = arg(ctx, 0), out = arg(ctx, 1);
    if (name == 0) return return_cdecl(ctx, 0);
    copy_cut(ctx, out, name);
    if (read8(ctx, name) != '_') return return_cdecl(ctx, 1);
    uint32_t remembered = read32(ctx, kCurrentStringTable);
    if (call_cdecl_at(ctx, kStrtabSelect, here, {kTitleTable}) == 0) {
        mission_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    uint32_t n;
    {
        GuestLocals digits(ctx, 4);
        uint32_t length = bounded_length(ctx, name, kTitleDigitsAt + kTitleDigits);
        for (uint32_t i = 0; i < kTitleDigits; ++i) {
            uint32_t at = kTitleDigitsAt + i;
            write8(ctx, digits.at + i, at < length ? read8(ctx, name + at) : 0);
        }
        write8(ctx, digits.at + kTitleDigits, 0);
        n = call_crt(ctx, kAtoiSlot, here, {digits.at});
    }
    if (call_cdecl_at(ctx, kStrtabCheckIndex, here, {n}) != 0) {
        uint32_t title = call_cdecl_at(ctx, kStrtabGet, here, {n});
        // The name may lie in out itself: the title goes together in a local first.
        GuestLocals text(ctx, kTextOutSize);
        write8(ctx, text.at, 0);
        uint32_t length = append_cut(ctx, text.at, 0, kTitlePrefix);
        length = append_cut(ctx, text.at, length, name);
        if (title != 0) append_cut(ctx, text.at, length, title);
        copy_cut(ctx, out, text.at);
    }
    call_cdecl_at(ctx, kStrtabSelect, here, {remembered});
    return_cdecl(ctx, 1);
}

// char* __cdecl mission_text_body(const char* text): behind the '#' and its six-character key.
GUEST_FUNCTION(0x419ce0, mission_text_body) {
    uint32_t text = arg(ctx, 0);
    return_cdecl(ctx, read8(ctx, text) == '#' ? text + kBodyOffset : text);
}

// int __cdecl mission_text_key(const char* text, char* out): the key after a '#', else the whole text.
GUEST_FUNCTION(0x419cf0, mission_text_key) {
    uint32_t text = arg(ctx, 0), out = arg(ctx, 1);
    bool keyed = read8(ctx, text) == '#';
    uint32_t length = copy_cut(ctx, out, keyed ? text + 1 : text);
    if (keyed && length > kKeyLength) write8(ctx, out + kKeyLength, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl mission_map_refresh(void): entity state and map marks for the side whose turn it is.
GUEST_FUNCTION(0x419d50, mission_map_refresh) {
    uint32_t side = read8(ctx, kCurrentSide);
    call_cdecl_at(ctx, kEntityScanUpdate, here, {side});
    call_cdecl_at(ctx, kMapRefreshIfOption, here, {side});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission
