// The settings block: the start-up that loads the options panel's resources and reads or creates the settings
// file, the release at shutdown, the file's load and save (the 108 bytes of the block as they are), and the
// getters through which the rest of the game reads the words.
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

constexpr uint32_t kClickSampleName = 0x4c1730, kPanelSpritesName = 0x4cb0ec, kPanelPaletteName = 0x4cb0e0,
                   kSettingsFileName = 0x4cb0cc;
constexpr uint32_t kDirSamples = 8, kDirSprites = 4, kDirPictures = 0, kDirSaves = 6;
constexpr uint32_t kSampleGroup = 2, kNoLevel = 0xFFFFFFFFu;
constexpr uint32_t kNameTable = 3, kDefaultNameString = 198;
constexpr uint32_t kApply = 2;

struct Default {
    uint32_t address;
    int32_t value;
};
// The eleven words of a first start; the player name keeps the text put in place before.
constexpr Default kDefaults[] = {{kStereoSign, 1},     {kMusicVolume, 25000},  {kSpare1, 0},
                                 {kEffectVolume, -512}, {kSpare2, -512},       {kUnitVolume, -512},
                                 {kRulesLevel, 0},      {kRulesSwitch, 1},      {kDetailLevel, 2},
                                 {kViewResolution, 2},  {kEffectLevel, 3}};

// strtab_current performed in place.
int32_t current_string_table(CpuContext& ctx) {
    enter_in_place(ctx, kStrtabCurrentFn);
    return read_i32(ctx, kStrtabCurrent);
}

// The default player name: string 198 of table 3, cut to the field's 63 characters and its NUL.
void put_default_name(CpuContext& ctx, uint32_t return_to) {
    int32_t saved = current_string_table(ctx);
    call_cdecl_at(ctx, kStrtabSelect, return_to, {kNameTable});
    uint32_t text = call_cdecl_at(ctx, kStrtabGet, return_to, {kDefaultNameString});
    if (text != 0) copy_text_cut(ctx, kPlayerName, text, kPlayerNameSize);
    if (saved != -1) call_cdecl_at(ctx, kStrtabSelect, return_to, {static_cast<uint32_t>(saved)});
}

uint32_t settings_path(CpuContext& ctx, uint32_t return_to) {
    return call_cdecl_at(ctx, kDataPathFmt, return_to, {kDirSaves, kSettingsFileName});
}

// settings_save and settings_load: open, move the 108 bytes, close (close_file_handle performed in place).
uint32_t transfer(CpuContext& ctx, uint32_t return_to, uint32_t open, uint32_t move) {
    GuestLocals handle(ctx, 4);
    write32(ctx, handle.at, 0);
    if (call_cdecl_at(ctx, open, return_to, {handle.at, settings_path(ctx, return_to)}) == 0) {
        report(ctx, return_to, {});
        return 0;
    }
    uint32_t h = read32(ctx, handle.at);
    if (call_cdecl_at(ctx, move, return_to, {h, kSettings, kSettingsSize}) == 0) {
        report(ctx, return_to, {});
        return 0;
    }
    enter_in_place(ctx, kCloseFileHandle);
    if (call_import(ctx, kCloseHandleSlot, return_to, {h}) == 0) {
        report(ctx, return_to, {});
        return 0;
    }
    return 1;
}

}  // namespace

// int __cdecl options_init(void): 0 at the first failing step; what was loaded before stays loaded.
GUEST_FUNCTION(0x460020, options_init) {
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kDirSamples, kClickSampleName});
    if (call_cdecl_at(ctx, kSoundSampleLoad, here,
                      {kOptionsClickSample, path, kSampleGroup, read32(ctx, kEffectVolume), kNoLevel}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    path = call_cdecl_at(ctx, kDataPathFmt, here, {kDirSprites, kPanelSpritesName});
    if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, kOptionsSprites}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    path = call_cdecl_at(ctx, kDataPathFmt, here, {kDirPictures, kPanelPaletteName});
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, kOptionsPalette, 0, 255}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kColourTableBuild, here, {kOptionsPalette, kOptionsColourTable, read32(ctx, kPixelFormat)});
    put_default_name(ctx, here);

    if (call_cdecl_at(ctx, kFileExistsPlain, here, {settings_path(ctx, here)}) == 0) {
        for (const Default& d : kDefaults) write32(ctx, d.address, static_cast<uint32_t>(d.value));
        if (call_cdecl_at(ctx, kSettingsSave, here) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
    } else {
        if (call_cdecl_at(ctx, kSettingsLoad, here) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        call_cdecl_at(ctx, kOptionsStepDetailLevel, here, {kApply});
    }
    write32(ctx, kOptionsPanelSpare, 0);
    write32(ctx, kOptionsHidden, 0);
    call_cdecl_at(ctx, kOptionsSetDcClamped, here, {kApply});
    call_cdecl_at(ctx, kOptionsSetE4Clamped, here, {kApply});
    return_cdecl(ctx, 1);
}

// int __cdecl options_release(void): each release runs whatever the one before answered.
GUEST_FUNCTION(0x460250, options_release) {
    if (call_cdecl_at(ctx, kSoundSampleFree, here, {read32(ctx, kOptionsClickSample)}) == 0) report(ctx, here, {});
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kOptionsSprites)}) == 0) report(ctx, here, {});
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kOptionsColourTable)}) == 0) report(ctx, here, {});
    return_cdecl(ctx, 1);
}

// int __cdecl settings_save(void): OPEN_ALWAYS, so a longer file keeps its bytes after the first 108.
GUEST_FUNCTION(0x4602e0, settings_save) { return_cdecl(ctx, transfer(ctx, here, kFileOpenWrite, kFileWrite)); }

// int __cdecl settings_load(void): a shorter file leaves the rest of the block as it was.
GUEST_FUNCTION(0x460390, settings_load) { return_cdecl(ctx, transfer(ctx, here, kFileOpenReadPlain, kFileRead)); }

GUEST_FUNCTION(0x460440, options_value_e4) { return_cdecl(ctx, read32(ctx, kEffectVolume)); }
GUEST_FUNCTION(0x460480, options_value_ec) { return_cdecl(ctx, read32(ctx, kUnitVolume)); }
GUEST_FUNCTION(0x460490, options_value_d8) { return_cdecl(ctx, read32(ctx, kStereoSign)); }
GUEST_FUNCTION(0x4604a0, settings_selector) { return_cdecl(ctx, read32(ctx, kEffectLevel)); }
GUEST_FUNCTION(0x460510, options_value_f4) { return_cdecl(ctx, read32(ctx, kRulesSwitch)); }
GUEST_FUNCTION(0x461300, settings_player_name) { return_cdecl(ctx, kPlayerName); }

// int __cdecl options_set_f0(void): the rules level, first forced to 1 unless exactly one side is present and
// the sides do not compete. The forced value stays in the block.
GUEST_FUNCTION(0x460450, options_set_f0) {
    uint32_t sides = call_cdecl_at(ctx, kProgressCountA, here);
    if (sides != 1 || call_cdecl_at(ctx, kProgressCheckC, here) != 0) write32(ctx, kRulesLevel, 1);
    return_cdecl(ctx, read32(ctx, kRulesLevel));
}

// void __cdecl settings_set_selector(int value): 1 to 3 only.
GUEST_FUNCTION(0x4604b0, settings_set_selector) {
    int32_t value = arg_i32(ctx, 0);
    if (value >= 1 && value <= 3) write32(ctx, kEffectLevel, static_cast<uint32_t>(value));
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl options_value_f8(void): the detail level; 2 on the 3D build's display.
GUEST_FUNCTION(0x4604d0, options_value_f8) {
    bool engine = call_cdecl_at(ctx, kDisplayMode, here) == kPath3dfx;
    return_cdecl(ctx, engine ? 2 : read32(ctx, kDetailLevel));
}

// int __cdecl options_value_fc(void): the view resolution; 2 on the 3D build's display.
GUEST_FUNCTION(0x4604f0, options_value_fc) {
    bool engine = call_cdecl_at(ctx, kDisplayMode, here) == kPath3dfx;
    return_cdecl(ctx, engine ? 2 : read32(ctx, kViewResolution));
}

}  // namespace sporewake::draw
