// The script reader's and run loop's data with the fuzz targets' own values, for the targets that run the game's
// script reader over a file: '#' comment, '.' end mark, '&' '|' '>' conditions, '^' invert, '*' reset, ':' label;
// '"' quote, blank, tab, CR, LF, ',' and '(' separators, '\'' drop-or-stall, '$' drop, '%' drop-or-keep; the
// conditions "c01" to "c14"; the goto keyword "go" and the end word "end".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "cpu/kit.h"
#include "host/mod/guest_string.h"

namespace recomp::fuzz {

inline void put_script_words(CpuContext& ctx, uint32_t at, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) write32(ctx, at, w), at += 4;
}
inline void put_script_classes(CpuContext& ctx, uint32_t table, int first, int last, uint8_t fallback,
                               std::initializer_list<std::pair<int, uint8_t>> classes) {
    for (int c = first; c <= last; ++c) write8(ctx, table + static_cast<uint32_t>(c - first), fallback);
    for (auto [c, index] : classes) write8(ctx, table + static_cast<uint32_t>(c - first), index);
}

inline void put_script_data(CpuContext& ctx) {
    put_script_words(ctx, 0x43fb90,
                     {0x43f78e, 0x43f7a9, 0x43f819, 0x43f8a0, 0x43f8b8, 0x43f8cb, 0x43f8f6, 0x43f8f6, 0x43f8f6});
    put_script_classes(ctx, 0x43fbb4, '#', '|', 6,
                       {{'#', 0}, {'.', 1}, {'&', 2}, {'|', 2}, {'>', 2}, {'^', 3}, {'*', 4}, {':', 5}});
    put_script_words(ctx, 0x4400a4, {0x43ffe2, 0x44000f, 0x440027, 0x440033, 0x440035, 0x440041, 0x440041,
                                     0x440041, 0x440041, 0x440041});
    put_script_classes(ctx, 0x4400cc, 9, ']', 5,
                       {{'"', 0}, {' ', 1}, {'\t', 1}, {'\r', 1}, {'\n', 1}, {',', 1}, {'(', 1}, {'\'', 2}, {'$', 3},
                        {'%', 4}});
    put_script_words(ctx, 0x440274, {0x440230, 0x440238, 0x440240, 0x440250});
    put_script_classes(ctx, 0x440284, 9, 32, 3, {{'\t', 0}, {'\n', 1}, {'\r', 2}, {' ', 0}});
    const uint32_t conditions[14] = {0x4c58c0, 0x4c58b0, 0x4c589c, 0x4c5890, 0x4c5884, 0x4c5870, 0x4c5864,
                                     0x4c5854, 0x4c5840, 0x4c5834, 0x4c5824, 0x4c5818, 0x4c580c, 0x4c57fc};
    for (int n = 0; n < 14; ++n) {
        char keyword[4] = {'c', static_cast<char>('0' + (n + 1) / 10), static_cast<char>('0' + (n + 1) % 10), 0};
        write_guest_cstr(ctx, conditions[n], keyword);
    }
    write_guest_cstr(ctx, 0x4c5708, "go");
    write_guest_cstr(ctx, 0x4c4868, "end");
    write_guest_cstr(ctx, 0x4c4884, "none");
}

}  // namespace recomp::fuzz
