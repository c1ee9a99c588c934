// The game's file wrappers: opens, existence tests, size, seek, read, write, delete, the joining of two files,
// the marked-text coder, and the search for the drive that holds the game's CD with the paths built on it.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/platform/game_files.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::platform {

using namespace recomp;

namespace {

// The CD root (4 bytes: the drive's letter, then the rest of the root template) and the texts that build on it.
constexpr uint32_t kCdRoot = 0x5055a8, kRootTemplate = 0x4c40b8, kSearchPathFormat = 0x4c40b0,
                   kCdPathFormat = 0x4c40a0;
constexpr uint32_t kRootSize = 4, kPathLocalSize = 264, kCdPathLocalSize = 512;

constexpr uint32_t GENERIC_READ = 0x80000000u, GENERIC_READ_WRITE = 0xC0000000u;
constexpr uint32_t OPEN_EXISTING = 3, OPEN_ALWAYS = 4, FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t DRIVE_FIXED = 3;
constexpr uint8_t kTextMark = 0xFE;

uint32_t create_file(CpuContext& ctx, uint32_t return_to, uint32_t path, uint32_t access, uint32_t disposition) {
    return call_import(ctx, kCreateFileASlot, return_to, {path, access, 0, 0, disposition, FILE_ATTRIBUTE_NORMAL, 0});
}

// The shape of the opens: the handle through out, 1 when it is valid.
uint32_t open_into(CpuContext& ctx, uint32_t return_to, uint32_t out, uint32_t path, uint32_t access,
                   uint32_t disposition) {
    uint32_t handle = create_file(ctx, return_to, path, access, disposition);
    write32(ctx, out, handle);
    return handle != kInvalidHandle ? 1 : 0;
}

// Opens path with `open` and closes it again: 1 when the open answered 1.
uint32_t exists_through(CpuContext& ctx, uint32_t return_to, uint32_t open, uint32_t path) {
    GuestLocals handle(ctx, 4);
    if (call_cdecl_at(ctx, open, return_to, {handle.at, path}) == 0) return 0;
    call_cdecl_at(ctx, kCloseFileHandle, return_to, {read32(ctx, handle.at)});
    return 1;
}

}  // namespace

// BOOL __cdecl file_delete(const char* path)
GUEST_FUNCTION(0x438970, file_delete) { return_cdecl(ctx, call_import(ctx, kDeleteFileASlot, here, {arg(ctx, 0)})); }

// int __cdecl data_file_exists(const char* path): 1 for missing files too, since the data-file open always is.
GUEST_FUNCTION(0x438980, data_file_exists) { return_cdecl(ctx, exists_through(ctx, here, kDataFileOpen, arg(ctx, 0))); }

// int __cdecl file_open_write(u32* out, const char* path): an existing file is kept as it is.
GUEST_FUNCTION(0x4389b0, file_open_write) {
    return_cdecl(ctx, open_into(ctx, here, arg(ctx, 0), arg(ctx, 1), GENERIC_READ_WRITE, OPEN_ALWAYS));
}

// int __cdecl data_file_open(u32* out, const char* path): stores whatever handle the open gave, and answers 1.
//
// The text-language fallback (mods/german_text.cpp) holds this address in the function table and calls this
// translation for the paths it does not serve itself; every caller reaches the address through the table.
GUEST_FUNCTION(0x4389e0, data_file_open) {
    open_into(ctx, here, arg(ctx, 0), arg(ctx, 1), GENERIC_READ, OPEN_EXISTING);
    return_cdecl(ctx, 1);
}

// int __cdecl file_exists_plain(const char* path)
GUEST_FUNCTION(0x438aa0, file_exists_plain) {
    return_cdecl(ctx, exists_through(ctx, here, kFileOpenReadPlain, arg(ctx, 0)));
}

// int __cdecl cd_file_exists(const char* name): name under the CD path prefix. A name longer than the path
// buffer's room is cut to it.
GUEST_FUNCTION(0x438ad0, cd_file_exists) {
    uint32_t name = arg(ctx, 0);
    uint32_t found = 0;
    {
        GuestLocals path(ctx, kPathLocalSize);
        if (call_cdecl_at(ctx, kCdPath, here, {path.at}) != 0) {
            uint32_t prefix = guest_strlen(ctx, path.at);
            if (prefix < kPathLocalSize) copy_text_cut(ctx, path.at + prefix, name, kPathLocalSize - prefix);
            uint32_t handle = create_file(ctx, here, path.at, GENERIC_READ, OPEN_EXISTING);
            call_cdecl_at(ctx, kCloseFileHandle, here, {handle});  // the invalid handle too
            found = handle != kInvalidHandle ? 1 : 0;
        }
    }
    return_cdecl(ctx, found);
}

// int __cdecl file_open_read_plain(u32* out, const char* path)
GUEST_FUNCTION(0x438b60, file_open_read_plain) {
    return_cdecl(ctx, open_into(ctx, here, arg(ctx, 0), arg(ctx, 1), GENERIC_READ, OPEN_EXISTING));
}

// int __cdecl file_size(u32 handle, u32* out): 0 when the size is unknown (out still written).
GUEST_FUNCTION(0x438b90, file_size) {
    uint32_t size = call_import(ctx, kGetFileSizeSlot, here, {arg(ctx, 0), 0});
    write32(ctx, arg(ctx, 1), size);
    return_cdecl(ctx, size != kInvalidHandle ? 1 : 0);
}

// u32 __cdecl file_seek_relative(u32 handle, int offset): the new position.
GUEST_FUNCTION(0x438bb0, file_seek_relative) {
    return_cdecl(ctx, call_import(ctx, kLlseekSlot, here, {arg(ctx, 0), arg(ctx, 1), 1}));
}

// BOOL __cdecl file_read(u32 handle, void* buffer, u32 count): the count actually read is not looked at.
GUEST_FUNCTION(0x438bd0, file_read) {
    uint32_t handle = arg(ctx, 0), buffer = arg(ctx, 1), count = arg(ctx, 2);
    uint32_t ok = 0;
    {
        GuestLocals done(ctx, 4);
        ok = call_import(ctx, kReadFileSlot, here, {handle, buffer, count, done.at, 0});
    }
    return_cdecl(ctx, ok);
}

// BOOL __cdecl file_write(u32 handle, const void* buffer, u32 count)
GUEST_FUNCTION(0x438bf0, file_write) {
    uint32_t handle = arg(ctx, 0), buffer = arg(ctx, 1), count = arg(ctx, 2);
    uint32_t ok = 0;
    {
        GuestLocals done(ctx, 4);
        ok = call_import(ctx, kWriteFileSlot, here, {handle, buffer, count, done.at, 0});
    }
    return_cdecl(ctx, ok);
}

// int __cdecl file_concat(const char* dest, const char* first, const char* second): the bytes of first, then
// those of second, into dest. A failed step is reported and gives 0; what the routine holds by then (open
// files, the block) is given back.
GUEST_FUNCTION(0x438c10, file_concat) {
    uint32_t dest = arg(ctx, 0), first = arg(ctx, 1), second = arg(ctx, 2);
    uint32_t result = 0;
    {
        // Words: the two source handles, their sizes, the block's handle, the destination's handle, and an
        // empty tag for the block.
        GuestLocals words(ctx, 28);
        uint32_t no_tag = words.at + 24;
        write8(ctx, no_tag, 0);
        uint32_t first_file = words.at, second_file = words.at + 4, first_size = words.at + 8,
                 second_size = words.at + 12, block_handle = words.at + 16, dest_file = words.at + 20;
        bool first_open = false, second_open = false, block_held = false, dest_open = false;
        auto failed = [&] { report(ctx, here, {}); };
        auto step = [&](uint32_t target, std::initializer_list<uint32_t> args) {
            return call_cdecl_at(ctx, target, here, args) != 0;
        };
        do {
            if (!step(kDataFileOpen, {first_file, first})) { failed(); break; }
            first_open = true;
            if (!step(kDataFileOpen, {second_file, second})) { failed(); break; }
            second_open = true;
            if (!step(kFileSize, {read32(ctx, first_file), first_size}) ||
                !step(kFileSize, {read32(ctx, second_file), second_size})) { failed(); break; }
            uint32_t size_a = read32(ctx, first_size), size_b = read32(ctx, second_size);
            if (!step(kTrackedAlloc, {block_handle, size_a + size_b, no_tag})) { failed(); break; }
            block_held = true;
            uint32_t block = tracked_block(ctx, read32(ctx, block_handle));
            if (!step(kFileRead, {read32(ctx, first_file), block, size_a}) ||
                !step(kFileRead, {read32(ctx, second_file), block + size_a, size_b})) { failed(); break; }
            call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, first_file)});
            call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, second_file)});
            first_open = second_open = false;
            if (!step(kFileOpenWrite, {dest_file, dest})) { failed(); break; }
            dest_open = true;
            if (!step(kFileWrite, {read32(ctx, dest_file), block, size_a + size_b})) { failed(); break; }
            result = 1;
        } while (false);
        if (first_open) call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, first_file)});
        if (second_open) call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, second_file)});
        if (block_held) call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, block_handle)});
        if (dest_open) call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, dest_file)});
    }
    return_cdecl(ctx, result);
}

// void __cdecl marked_text_xor(u8* buffer, u8 mode, u8 key, u32* length): mode 1 restores a marked buffer in
// place (the marker dropped), mode 0 marks and codes the bytes that stand at buffer + 1; other modes do nothing.
GUEST_FUNCTION(0x438e30, marked_text_xor) {
    uint32_t buffer = arg(ctx, 0), length_at = arg(ctx, 3);
    uint8_t mode = static_cast<uint8_t>(arg(ctx, 1)), key = static_cast<uint8_t>(arg(ctx, 2));
    if (mode == 1) {
        if (read8(ctx, buffer) == kTextMark) {
            uint32_t length = read32(ctx, length_at);
            for (uint32_t i = 0; i + 1 < length; ++i) write8(ctx, buffer + i, read8(ctx, buffer + i + 1) ^ key);
            write32(ctx, length_at, length - 1);
        }
    } else if (mode == 0) {
        uint32_t length = read32(ctx, length_at) + 1;
        write32(ctx, length_at, length);
        write8(ctx, buffer, kTextMark);
        for (uint32_t i = 1; i < length; ++i) write8(ctx, buffer + i, read8(ctx, buffer + i) ^ key);
    }
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl cd_path(char* dest): the CD path prefix built from the CD root.
GUEST_FUNCTION(0x438eb0, cd_path) {
    uint32_t dest = arg(ctx, 0);
    {
        GuestLocals path(ctx, kCdPathLocalSize);
        call_crt(ctx, kWsprintfASlot, here, {path.at, kCdPathFormat, kCdRoot});
        copy_text(ctx, dest, path.at);
    }
    return_cdecl(ctx, 1);
}

// char __cdecl cd_drive_letter(void): the CD root's first byte in al.
GUEST_FUNCTION(0x438f10, cd_drive_letter) { return_cdecl_al(ctx, read8(ctx, kCdRoot)); }

// int __cdecl cd_drive_find(char* root_out, const char* name): drives A to Z; the first fixed drive on which
// data_file_exists answers 1 for name becomes the CD root.
GUEST_FUNCTION(0x438f20, cd_drive_find) {
    uint32_t root_out = arg(ctx, 0), name = arg(ctx, 1);
    uint32_t found = 0;
    {
        GuestLocals root(ctx, kRootSize);
        GuestLocals path(ctx, kPathLocalSize);
        for (uint32_t i = 0; i < kRootSize; ++i) write8(ctx, root.at + i, read8(ctx, kRootTemplate + i));
        for (uint8_t drive = 0; drive < 26 && found == 0; ++drive) {
            write8(ctx, root.at, static_cast<uint8_t>('A' + drive));
            if (call_import(ctx, kGetDriveTypeASlot, here, {root.at}) != DRIVE_FIXED) continue;
            call_crt(ctx, kWsprintfASlot, here, {path.at, kSearchPathFormat, root.at, name});
            if (call_cdecl_at(ctx, kDataFileExists, here, {path.at}) != 1) continue;
            copy_text(ctx, root_out, root.at);
            copy_text(ctx, kCdRoot, root.at);
            found = 1;
        }
    }
    return_cdecl(ctx, found);
}

}  // namespace sporewake::platform
