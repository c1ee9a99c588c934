// The game's sound samples: DirectSound set-up and release, 21 sample records addressed by their index, WAV
// files loaded into static buffers, play, volume, pan and frequency, the level table a load can scale its
// volume by, the sound switch, and the texts of DirectSound results.
//
// While the switch holds 2 (sound off), load, play, set, free and fill do nothing and answer success.
#include <algorithm>

#include "cpu/registration.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::platform {

using namespace recomp;

namespace {

constexpr uint32_t kLevelTable = 0x504638, kLevels = 120;
constexpr uint32_t kErrorBuffer = 0x504818, kDevice = 0x504918, kSamples = 0x50491c, kSwitch = 0x505594;
constexpr uint32_t kSampleSize = 152, kLastSample = 20, kLastPlayable = 19, kLastCleared = 19;
// SoundSample.
constexpr uint32_t kUsed = 0x00, kName = 0x04, kNameSize = 100, kBuffer = 0x68, kDesc = 0x6C, kDataHandle = 0x80,
                   kData = 0x84, kGroup = 0x88, kVolume = 0x8C, kPan = 0x90, kFrequency = 0x94;
// Its DSBUFFERDESC.
constexpr uint32_t kDescSize = 20, kDescFlags = 4, kDescBytes = 8, kDescFormat = 16;
constexpr uint32_t sample(uint32_t handle) { return kSamples + kSampleSize * handle; }

constexpr uint32_t kDirectSoundCreateSlot = 0x5254f8, kDirectSoundCreateThunk = 0x4ae796;
constexpr uint32_t kSampleTag = 0x4c3c7c;
constexpr uint32_t kSoundErrorText = 0x437180, kWavParse = 0x437260, kBufferFill = 0x437350,
                   kLevelVolume = 0x437480, kSampleSet = 0x436fd0, kSlotsClear = 0x437160;

// COM slots.
constexpr unsigned kRelease = 2, kCreateSoundBuffer = 3, kSetCooperativeLevel = 6;
constexpr unsigned kLock = 11, kPlay = 12, kSetVolume = 15, kSetPan = 16, kSetFrequency = 17, kUnlock = 19,
                   kRestore = 20;

constexpr uint32_t kSoundOff = 2, kSoundReady = 1;
constexpr uint32_t DSSCL_NORMAL = 1, DSERR_BUFFERLOST = 0x88780096;
constexpr uint32_t kBufferCaps = 0xE2;  // static, with frequency, pan and volume control
constexpr int32_t kSilence = -10000;

struct ResultText {
    uint32_t code, text;
};
constexpr ResultText kResultTexts[] = {{0x00000000, 0x4c3d04}, {0x8007000E, 0x4c3d30}, {0x80040110, 0x4c3d44},
                                       {0x80070057, 0x4c3d1c}, {0x8878000A, 0x4c3d0c}, {0x88780078, 0x4c3cf4}};
constexpr uint32_t kUnknownResultText = 0x4c363c;

constexpr uint32_t fourcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kRiff = fourcc('R', 'I', 'F', 'F'), kWave = fourcc('W', 'A', 'V', 'E'),
                   kFmt = fourcc('f', 'm', 't', ' '), kDataChunk = fourcc('d', 'a', 't', 'a');
constexpr uint32_t kWaveFormatMin = 14;

bool sound_off(const CpuContext& ctx) { return read32(ctx, kSwitch) == kSoundOff; }

// The record of a loaded sample among handles 0 to last, or 0.
uint32_t loaded(const CpuContext& ctx, int32_t handle, uint32_t last) {
    if (handle < 0 || handle > static_cast<int32_t>(last)) return 0;
    uint32_t r = sample(static_cast<uint32_t>(handle));
    return read32(ctx, r + kUsed) != 0 ? r : 0;
}

// The text of a DirectSound failure into the error buffer.
void note_error(CpuContext& ctx, uint32_t return_to, uint32_t result) {
    call_cdecl_at(ctx, kSoundErrorText, return_to, {kErrorBuffer, result});
}

void copy_guest_bytes(CpuContext& ctx, uint32_t to, uint32_t from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) write8(ctx, to + i, read8(ctx, from + i));
}

// The RIFF chunk walk of wav_parse over at most `limit` bytes of image (the RIFF length bounds it too). Chunks
// are read only inside the limit, and a data chunk's length is cut to the bytes that follow it there.
uint32_t parse_wav(CpuContext& ctx, uint32_t image, uint64_t limit, uint32_t out_format, uint32_t out_data,
                   uint32_t out_size) {
    if (out_format != 0) write32(ctx, out_format, 0);
    if (out_data != 0) write32(ctx, out_data, 0);
    if (out_size != 0) write32(ctx, out_size, 0);
    if (limit < 12) return 0;
    if (read32(ctx, image) != kRiff || read32(ctx, image + 8) != kWave) return 0;
    uint64_t end = std::min<uint64_t>(uint64_t(12) + read32(ctx, image + 4) - 4, limit);
    auto format_done = [&] { return out_format == 0 || read32(ctx, out_format) != 0; };
    auto data_done = [&] {
        return (out_data == 0 || read32(ctx, out_data) != 0) && (out_size == 0 || read32(ctx, out_size) != 0);
    };
    for (uint64_t at = 12; at < end && at + 8 <= limit;) {
        uint32_t tag = read32(ctx, image + static_cast<uint32_t>(at));
        uint32_t length = read32(ctx, image + static_cast<uint32_t>(at) + 4);
        uint64_t body = at + 8;
        uint32_t body_at = image + static_cast<uint32_t>(body);
        if (tag == kFmt && out_format != 0 && read32(ctx, out_format) == 0) {
            if (length < kWaveFormatMin || body + kWaveFormatMin > limit) return 0;
            write32(ctx, out_format, body_at);
            if (data_done()) return 1;
        } else if (tag == kDataChunk && ((out_data != 0 && read32(ctx, out_data) == 0) ||
                                         (out_size != 0 && read32(ctx, out_size) == 0))) {
            uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(length, limit - body));
            if (out_data != 0) write32(ctx, out_data, body_at);
            if (out_size != 0) write32(ctx, out_size, kept);
            if (format_done()) return 1;
        }
        at = body + ((uint64_t(length) + 1) & ~uint64_t(1));
    }
    return 0;
}

}  // namespace

// The import thunk of DirectSoundCreate: a jump through its slot.
GUEST_FUNCTION(0x4ae796, direct_sound_create_thunk) { call_indirect(ctx, import_target(ctx, kDirectSoundCreateSlot)); }

// int __cdecl sound_init(void): 1 lets the game go on (also without a sound device, with the switch at 2);
// 0 when the cooperative level is refused.
GUEST_FUNCTION(0x436a90, sound_init) {
    write32(ctx, kSwitch, 0);
    uint32_t r = call_stdcall_at(ctx, kDirectSoundCreateThunk, here, {0, kDevice, 0});
    if (r != 0) {
        note_error(ctx, here, r);
        write32(ctx, kSwitch, kSoundOff);
        return return_cdecl(ctx, 1);
    }
    uint32_t device = read32(ctx, kDevice);
    r = call_com(ctx, device, kSetCooperativeLevel, here, {read32(ctx, kMainWindowHandle), DSSCL_NORMAL});
    if (r != 0) {
        note_error(ctx, here, r);
        report(ctx, here, {kErrorBuffer});
        call_com(ctx, device, kRelease, here);
        write32(ctx, kDevice, 0);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kSwitch, kSoundReady);
    call_cdecl_at(ctx, kSlotsClear, here);
    return_cdecl(ctx, 1);
}

// int __cdecl sound_release(void): loaded samples stay as they are.
GUEST_FUNCTION(0x436b30, sound_release) {
    uint32_t device = read32(ctx, kDevice);
    if (device != 0) {
        call_com(ctx, device, kRelease, here);
        write32(ctx, kDevice, 0);
        write32(ctx, kSwitch, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl sound_sample_load(int* out_handle, const char* path, int group, int volume, int level_index):
// the WAV file in the first free record, its volume set (scaled by the level table unless level_index is -1).
// A failure up to the filled buffer gives back the open file, the block and the buffer, and leaves the record
// free; the path is kept to the name field's 99 characters.
GUEST_FUNCTION(0x436b60, sound_sample_load) {
    uint32_t out_handle = arg(ctx, 0), path = arg(ctx, 1), group = arg(ctx, 2), volume = arg(ctx, 3);
    int32_t level_index = arg_i32(ctx, 4);
    if (sound_off(ctx)) return return_cdecl(ctx, 1);
    write32(ctx, out_handle, 0xFFFFFFFFu);
    uint32_t handle = 0;
    while (handle <= kLastSample && read32(ctx, sample(handle) + kUsed) != 0) ++handle;
    if (handle > kLastSample) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t r = sample(handle), desc = r + kDesc;
    bool filled = false;
    {
        GuestLocals words(ctx, 8);
        uint32_t file = words.at, size_word = words.at + 4;
        bool file_open = false, block_held = false;
        uint32_t buffer = 0;
        auto step = [&](uint32_t target, std::initializer_list<uint32_t> args) {
            if (call_cdecl_at(ctx, target, here, args) != 0) return true;
            report(ctx, here, {});
            return false;
        };
        do {
            if (!step(kDataFileOpen, {file, path})) break;
            file_open = true;
            if (!step(kFileSize, {read32(ctx, file), size_word})) break;
            if (!step(kTrackedAlloc, {r + kDataHandle, read32(ctx, size_word), kSampleTag})) break;
            block_held = true;
            uint32_t block_handle = read32(ctx, r + kDataHandle);
            uint32_t block = tracked_block(ctx, block_handle);
            uint32_t block_size = read32(ctx, kTrackedTable + kTrackedRecordSize * block_handle + kTrackedSize);
            if (!step(kFileRead, {read32(ctx, file), block, block_size})) break;
            file_open = false;
            if (!step(kCloseFileHandle, {read32(ctx, file)})) break;
            for (uint32_t i = 0; i < kDescSize; i += 4) write32(ctx, desc + i, 0);
            enter_in_place(ctx, kWavParse);  // the walk, bounded by the loaded block
            parse_wav(ctx, block, block_size, desc + kDescFormat, r + kData, desc + kDescBytes);
            write32(ctx, desc, kDescSize);
            write32(ctx, desc + kDescFlags, kBufferCaps);
            uint32_t result = call_com(ctx, read32(ctx, kDevice), kCreateSoundBuffer, here, {desc, r + kBuffer, 0});
            if (result != 0) {
                report(ctx, here, {});
                note_error(ctx, here, result);
                report(ctx, here, {kErrorBuffer});
                break;
            }
            buffer = read32(ctx, r + kBuffer);
            if (!step(kBufferFill, {buffer, read32(ctx, r + kData), read32(ctx, desc + kDescBytes)})) break;
            filled = true;
        } while (false);
        if (!filled) {
            if (file_open) call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, file)});
            if (buffer != 0) {
                call_com(ctx, buffer, kRelease, here);
                write32(ctx, r + kBuffer, 0);
            }
            if (block_held) call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, r + kDataHandle)});
        }
    }
    if (!filled) return return_cdecl(ctx, 0);
    copy_text_cut(ctx, r + kName, path, kNameSize);
    write32(ctx, r + kUsed, 1);
    write32(ctx, r + kGroup, group);
    write32(ctx, r + kVolume, volume);
    if (level_index == -1) {
        if (call_cdecl_at(ctx, kSampleSet, here, {0, handle, volume}) == 0) report(ctx, here, {});
    } else {
        if (level_index < 0 || level_index > static_cast<int32_t>(kLevels) - 1) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);  // the record stays in use, its handle not handed out
        }
        uint32_t scaled = call_cdecl_at(ctx, kLevelVolume, here, {static_cast<uint32_t>(level_index), volume});
        if (call_cdecl_at(ctx, kSampleSet, here, {0, handle, scaled}) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
    }
    write32(ctx, out_handle, handle);
    return_cdecl(ctx, 1);
}

// int __cdecl sound_sample_play(int handle, u32 flags): handles 0 to 19 only; the buffer is neither stopped nor
// rewound first.
GUEST_FUNCTION(0x436ef0, sound_sample_play) {
    int32_t handle = arg_i32(ctx, 0);
    uint32_t flags = arg(ctx, 1);
    if (sound_off(ctx)) return return_cdecl(ctx, 1);
    uint32_t r = loaded(ctx, handle, kLastPlayable);
    if (r == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t result = call_com(ctx, read32(ctx, r + kBuffer), kPlay, here, {0, 0, flags});
    if (result != 0) {
        report(ctx, here, {});
        note_error(ctx, here, result);
        report(ctx, here, {kErrorBuffer});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl sound_sample_set(int selector, int handle, int value): 0 volume, 1 pan, 2 frequency; the field is
// written before the buffer is told. Another selector is refused with 0.
GUEST_FUNCTION(0x436fd0, sound_sample_set) {
    uint32_t selector = arg(ctx, 0), value = arg(ctx, 2);
    int32_t handle = arg_i32(ctx, 1);
    if (sound_off(ctx)) return return_cdecl(ctx, 1);
    uint32_t r = loaded(ctx, handle, kLastSample);
    if (r == 0 || selector > 2) return return_cdecl(ctx, 0);
    const uint32_t fields[] = {kVolume, kPan, kFrequency};
    const unsigned methods[] = {kSetVolume, kSetPan, kSetFrequency};
    write32(ctx, r + fields[selector], value);
    uint32_t result = call_com(ctx, read32(ctx, r + kBuffer), methods[selector], here, {value});
    if (result != 0) {
        note_error(ctx, here, result);
        report(ctx, here, {kErrorBuffer});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl sound_sample_group(int handle): 0 for a handle outside 0 to 20 or a free record.
GUEST_FUNCTION(0x4370a0, sound_sample_group) {
    uint32_t r = loaded(ctx, arg_i32(ctx, 0), kLastSample);
    return_cdecl(ctx, r != 0 ? read32(ctx, r + kGroup) : 0);
}

// int __cdecl sound_sample_free(int handle): the file's block, then the buffer; a block that cannot be freed
// keeps the record in use.
GUEST_FUNCTION(0x4370d0, sound_sample_free) {
    int32_t handle = arg_i32(ctx, 0);
    if (sound_off(ctx)) return return_cdecl(ctx, 1);
    uint32_t r = loaded(ctx, handle, kLastSample);
    if (r == 0) return return_cdecl(ctx, 0);
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, r + kDataHandle)}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_com(ctx, read32(ctx, r + kBuffer), kRelease, here);
    write32(ctx, r + kUsed, 0);
    write32(ctx, r + kBuffer, 0);
    return_cdecl(ctx, 1);
}

// void __cdecl sound_slots_clear(void): records 0 to 19.
GUEST_FUNCTION(0x437160, sound_slots_clear) {
    for (uint32_t i = 0; i <= kLastCleared; ++i) write32(ctx, sample(i) + kUsed, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl sound_error_text(char* dest, HRESULT code): 1 for a known code.
GUEST_FUNCTION(0x437180, sound_error_text) {
    uint32_t dest = arg(ctx, 0), code = arg(ctx, 1);
    for (const ResultText& t : kResultTexts) {
        if (t.code == code) {
            copy_text(ctx, dest, t.text);
            return return_cdecl(ctx, 1);
        }
    }
    copy_text(ctx, dest, kUnknownResultText);
    return_cdecl(ctx, 0);
}

// int __cdecl wav_parse(const void* image, WAVEFORMATEX** out_format, void** out_data, u32* out_size): the first
// "fmt " and "data" chunks, in either order, where asked for. The walk ends at the end of the RIFF body.
GUEST_FUNCTION(0x437260, wav_parse) {
    uint32_t image = arg(ctx, 0);
    uint64_t limit = (uint64_t(1) << 32) - image;  // the RIFF length bounds it; memory's end does too
    return_cdecl(ctx, parse_wav(ctx, image, limit, arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)));
}

// int __cdecl sound_buffer_fill(IDirectSoundBuffer* buffer, const void* data, u32 size): a lost buffer is
// restored and locked once more.
GUEST_FUNCTION(0x437350, sound_buffer_fill) {
    uint32_t buffer = arg(ctx, 0), data = arg(ctx, 1), size = arg(ctx, 2);
    if (sound_off(ctx)) return return_cdecl(ctx, 1);
    if (buffer == 0 || data == 0 || size == 0) return return_cdecl(ctx, 0);
    uint32_t result = 0;
    {
        GuestLocals parts(ctx, 16);
        uint32_t first = parts.at, first_length = parts.at + 4, second = parts.at + 8, second_length = parts.at + 12;
        auto lock = [&] {
            return call_com(ctx, buffer, kLock, here, {0, size, first, first_length, second, second_length, 0});
        };
        uint32_t r = lock();
        if (r == DSERR_BUFFERLOST) {
            call_com(ctx, buffer, kRestore, here);
            r = lock();
        }
        if (r != 0) {
            note_error(ctx, here, r);
            report(ctx, here, {kErrorBuffer});
        } else {
            uint32_t length_a = read32(ctx, first_length), length_b = read32(ctx, second_length);
            copy_guest_bytes(ctx, read32(ctx, first), data, length_a);
            if (length_b != 0) copy_guest_bytes(ctx, read32(ctx, second), data + length_a, length_b);
            r = call_com(ctx, buffer, kUnlock, here, {read32(ctx, first), length_a, read32(ctx, second), length_b});
            if (r != 0) {
                note_error(ctx, here, r);
                report(ctx, here, {kErrorBuffer});
            } else {
                result = 1;
            }
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl sound_level_volume(int level_index, int volume): the volume lowered by (100 - level) x 20,
// at most 0; below -2000 silence; -1 for a bad index.
GUEST_FUNCTION(0x437480, sound_level_volume) {
    int32_t index = arg_i32(ctx, 0), volume = arg_i32(ctx, 1);
    if (volume < -2000) return return_cdecl(ctx, static_cast<uint32_t>(kSilence));
    if (index < 0 || index >= static_cast<int32_t>(kLevels)) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0xFFFFFFFFu);
    }
    int32_t level = read_i32(ctx, kLevelTable + 4 * static_cast<uint32_t>(index));
    int32_t product = static_cast<int32_t>(static_cast<uint32_t>(level) * 2000u);  // 32 bits, as the game forms it
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(volume) + static_cast<uint32_t>(product / 100) - 2000u);
    return_cdecl(ctx, static_cast<uint32_t>(v > 0 ? 0 : v));
}

// int __cdecl sound_table_set(int index, int value)
GUEST_FUNCTION(0x437500, sound_table_set) {
    int32_t index = arg_i32(ctx, 0);
    if (index < 0 || index >= static_cast<int32_t>(kLevels)) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kLevelTable + 4 * static_cast<uint32_t>(index), arg(ctx, 1));
    return_cdecl(ctx, 1);
}

// int __cdecl sound_enabled(void)
GUEST_FUNCTION(0x437540, sound_enabled) { return_cdecl(ctx, read32(ctx, kSwitch)); }

// int __cdecl sound_enabled_set(int value)
GUEST_FUNCTION(0x437550, sound_enabled_set) {
    uint32_t value = arg(ctx, 0);
    write32(ctx, kSwitch, value);
    return_cdecl(ctx, value);
}

}  // namespace sporewake::platform
