// DirectSound: the IDirectSound object and sound buffers whose samples live in guest memory. Nothing reaches the
// sound device here; the mixer reads the buffers on every message poll.
#include <cmath>
#include <cstdlib>

#include "cpu/kit.h"
#include "host/audio/audio_state.h"
#include "host/mod/com.h"
#include "host/mod/guest_heap.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

// Serves the guest's DirectSound calls by keeping one record per sound buffer in the audio state,
// keyed by the guest address of its object. DirectSoundCreate builds the two method tables that
// route the guest's calls here; create_sound_buffer then makes the records, and the other handlers
// read or change one field and return. Control passes to the mixer only through those records: it
// reads playing, looping, volume, pan and frequency, and writes back the position and the end of a
// one-shot play.
constexpr uint32_t DS_OK = 0;

SoundBuffer& buffer_of(CpuContext& ctx) { return audio_state(ctx).sound_buffers[arg(ctx, 0)]; }

// The range is tested before the cast because converting a double outside the target's range is
// undefined in C++.
uint32_t clamp_u32(double v) {
    if (!(v > 0)) return 0;  // also not-a-number
    return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// No reference count is kept, so the answers are constants: 1 here, 0 from release.
void add_ref(CpuContext& ctx) { return_stdcall(ctx, 1, 1); }
void release(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }
// A released buffer is gone (Release answers no references left): its record leaves the mixer and its sample
// memory and object go back to the guest heap. Without this every sample a screen loads and frees stayed, and a
// looped one kept playing after its release. A second release of the same object finds no record and does
// nothing.
void release_buffer(CpuContext& ctx) {
    AudioState& audio = audio_state(ctx);
    const uint32_t id = arg(ctx, 0);
    // Uses find, not buffer_of, whose indexing would add a record for an unknown id.
    auto it = audio.sound_buffers.find(id);
    if (it != audio.sound_buffers.end()) {
        // The sample address is in the record, so it is freed before the record is erased.
        guest_free(ctx, it->second.data);
        audio.sound_buffers.erase(it);
        guest_free(ctx, id);
    }
    return_stdcall(ctx, 1, 0);
}
void nothing1(CpuContext& ctx) { return_stdcall(ctx, 1, DS_OK); }
void set_cooperative_level(CpuContext& ctx) { return_stdcall(ctx, 3, DS_OK); }

void create_sound_buffer(CpuContext& ctx) {
    uint32_t desc = arg(ctx, 1), out = arg(ctx, 2);
    AudioState& audio = audio_state(ctx);
    uint32_t id = make_com_object(ctx, audio.buffer_vtable, 8);
    // Offsets in DSBUFFERDESC; those read from format below are in WAVEFORMATEX.
    uint32_t flags = read32(ctx, desc + 4), bytes = read32(ctx, desc + 8), format = read32(ctx, desc + 16);
    SoundBuffer b;
    b.bits = 16;
    b.channels = 2;
    b.frequency = 22050;
    if (format != 0) {
        b.bits = read16(ctx, format + 14);
        b.channels = read16(ctx, format + 2);
        b.frequency = read32(ctx, format + 4);
    }
    // Flag 1 marks the primary buffer, which gets no sample memory; the mixer skips a buffer whose
    // data is 0.
    if ((flags & 1) == 0) {
        b.data = guest_alloc(ctx, bytes == 0 ? 1 : bytes);
        fill_guest(ctx, b.data, 0, bytes);
    }
    b.length = bytes;
    audio.sound_buffers[id] = b;
    write32(ctx, out, id);
    return_stdcall(ctx, 4, DS_OK);
}

void get_current_position(CpuContext& ctx) {
    // The mixer keeps a fractional byte position; the guest gets it cut to whole bytes, the same
    // for both cursors.
    uint32_t position = clamp_u32(buffer_of(ctx).position);
    if (uint32_t play = arg(ctx, 1)) write32(ctx, play, position);
    if (uint32_t write = arg(ctx, 2)) write32(ctx, write, position);
    return_stdcall(ctx, 3, DS_OK);
}

void get_volume(CpuContext& ctx) {
    write32(ctx, arg(ctx, 1), static_cast<uint32_t>(saturate_i32(buffer_of(ctx).volume)));
    return_stdcall(ctx, 2, DS_OK);
}

void get_pan(CpuContext& ctx) {
    write32(ctx, arg(ctx, 1), static_cast<uint32_t>(saturate_i32(buffer_of(ctx).pan)));
    return_stdcall(ctx, 2, DS_OK);
}

void get_frequency(CpuContext& ctx) {
    write32(ctx, arg(ctx, 1), clamp_u32(buffer_of(ctx).frequency));
    return_stdcall(ctx, 2, DS_OK);
}

void get_status(CpuContext& ctx) {
    const SoundBuffer& b = buffer_of(ctx);
    // Status bits: 1 is playing, 4 is looping, so a looping play gives 5.
    write32(ctx, arg(ctx, 1), b.playing ? (b.looping ? 5u : 1u) : 0u);
    return_stdcall(ctx, 2, DS_OK);
}

void lock(CpuContext& ctx) {
    const SoundBuffer& b = buffer_of(ctx);
    uint32_t offset = arg(ctx, 1), bytes = arg(ctx, 2);
    uint32_t ptr1 = arg(ctx, 3), bytes1 = arg(ctx, 4), ptr2 = arg(ctx, 5), bytes2 = arg(ctx, 6);
    uint32_t length = b.length;
    // The modulus wraps the offset into the buffer, and the divisor 1 keeps an empty buffer from
    // dividing by zero.
    uint32_t start = offset % (length == 0 ? 1 : length);
    uint32_t n = std::min(bytes, length);
    // A range past the end is split in two. With length 1000, offset 900 and 300 bytes, the first
    // part is 100 bytes at data + 900 and the second 200 bytes at data.
    uint32_t first = std::min(length - start, n);
    write32(ctx, ptr1, b.data + start);
    write32(ctx, bytes1, first);
    if (ptr2 != 0) write32(ctx, ptr2, length - start < n ? b.data : 0);
    if (bytes2 != 0) write32(ctx, bytes2, n - first);
    return_stdcall(ctx, 8, DS_OK);
}

// The position is left alone, so a play after stop goes on from where it stood.
void play(CpuContext& ctx) {
    SoundBuffer& b = buffer_of(ctx);
    b.playing = true;
    b.looping = arg(ctx, 3) & 1;
    return_stdcall(ctx, 4, DS_OK);
}

void set_current_position(CpuContext& ctx) {
    buffer_of(ctx).position = arg(ctx, 1);
    return_stdcall(ctx, 2, DS_OK);
}

void set_volume(CpuContext& ctx) {
    // Signed hundredths of a decibel: mix_buffer turns -600 into a gain of 10^(-600/2000), about
    // 0.5.
    buffer_of(ctx).volume = arg_i32(ctx, 1);
    return_stdcall(ctx, 2, DS_OK);
}

void set_pan(CpuContext& ctx) {
    // Positive values quieten the left side, negative ones the right.
    buffer_of(ctx).pan = arg_i32(ctx, 1);
    return_stdcall(ctx, 2, DS_OK);
}

void set_frequency(CpuContext& ctx) {
    SoundBuffer& b = buffer_of(ctx);
    // A rate of zero is not stored: the mixer's step would be 0 and a one-shot play would never
    // reach its end.
    if (uint32_t f = arg(ctx, 1)) b.frequency = f;
    return_stdcall(ctx, 2, DS_OK);
}

void stop(CpuContext& ctx) {
    buffer_of(ctx).playing = false;
    return_stdcall(ctx, 1, DS_OK);
}

// Nothing to copy back, as lock hands out addresses in the very memory the mixer reads.
void unlock(CpuContext& ctx) { return_stdcall(ctx, 5, DS_OK); }

const ComMethod kDirectSoundMethods[] = {
    {0x04, 1, add_ref}, {0x08, 1, release}, {0x0C, 4, create_sound_buffer}, {0x18, 3, set_cooperative_level}};

// Each row holds the method's byte offset in the vtable, its argument count with the object
// itself, and its handler. The count must equal the one the handler gives return_stdcall, or the
// guest's stack is left unbalanced.
const ComMethod kBufferMethods[] = {
    {0x04, 1, add_ref},       {0x08, 1, release_buffer}, {0x10, 3, get_current_position},
    {0x18, 2, get_volume},    {0x1C, 2, get_pan},       {0x20, 2, get_frequency},
    {0x24, 2, get_status},    {0x2C, 8, lock},          {0x30, 4, play},
    {0x34, 2, set_current_position}, {0x3C, 2, set_volume}, {0x40, 2, set_pan},
    {0x44, 2, set_frequency}, {0x48, 1, stop},          {0x4C, 5, unlock},
    {0x50, 1, nothing1},
};

void direct_sound_create(CpuContext& ctx) {
    AudioState& audio = audio_state(ctx);
    // The tables and the output are set up on the first call only; later calls just make another
    // object.
    if (audio.dsound_vtable == 0) {
        audio.dsound_vtable = make_com_vtable(ctx, "IDirectSound", 11, kDirectSoundMethods);
        audio.buffer_vtable = make_com_vtable(ctx, "IDirectSoundBuffer", 21, kBufferMethods);
        open_audio_output(audio);
    }
    write32(ctx, arg(ctx, 1), make_com_object(ctx, audio.dsound_vtable, 8));
    return_stdcall(ctx, 3, DS_OK);
}

HOST_SERVICE("dsound.dll", "DirectSoundCreate", direct_sound_create);

}  // namespace
}  // namespace recomp
