// The C runtime's byte-string and memory routines. Every one stays inside guest memory whatever lengths or
// missing terminators it is given: a string that runs to the top of the 4 GiB space ends there.
#include <algorithm>
#include <array>
#include <cstring>

#include "cpu/kit.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"
#include "msvcrt/core/crt_state.h"

namespace recomp::crt {
namespace {

constexpr uint64_t kTop = uint64_t(1) << 32;

// The byte at a, or 0 past the top of the space.
uint8_t byte_at(const CpuContext& ctx, uint64_t a) { return a < kTop ? ctx.mem[a] : 0; }
uint8_t lower_ascii(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }
uint8_t upper_ascii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
int sign_of(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The set of bytes of a guest string.
std::array<bool, 256> byte_set(const CpuContext& ctx, uint32_t s) {
    std::array<bool, 256> set{};
    uint32_t n = guest_strlen(ctx, s);
    for (uint32_t i = 0; i < n; ++i) set[ctx.mem[s + i]] = true;
    return set;
}

void crt_strlen(CpuContext& ctx) { return_cdecl(ctx, guest_strlen(ctx, arg(ctx, 0))); }

void crt_strcpy(CpuContext& ctx) {
    uint32_t dst = arg(ctx, 0), src = arg(ctx, 1);
    uint32_t n = guest_strlen(ctx, src);
    uint32_t done = guest_move(ctx, dst, src, n);
    if (done == n && uint64_t(dst) + n < kTop) write8(ctx, dst + n, 0);
    return_cdecl(ctx, dst);
}

void crt_strncpy(CpuContext& ctx) {
    uint32_t dst = arg(ctx, 0), src = arg(ctx, 1), count = arg(ctx, 2);
    uint32_t n = std::min(guest_strlen(ctx, src), count);
    uint32_t done = guest_move(ctx, dst, src, n);
    if (done == n && n < count && uint64_t(dst) + n < kTop) fill_guest(ctx, dst + n, 0, count - n);
    return_cdecl(ctx, dst);
}

void crt_strcat(CpuContext& ctx) {
    uint32_t dst = arg(ctx, 0), src = arg(ctx, 1);
    uint64_t end = uint64_t(dst) + guest_strlen(ctx, dst);
    if (end < kTop) {
        uint32_t n = guest_strlen(ctx, src);
        uint32_t done = guest_move(ctx, static_cast<uint32_t>(end), src, n);
        if (done == n && end + n < kTop) write8(ctx, static_cast<uint32_t>(end + n), 0);
    }
    return_cdecl(ctx, dst);
}

void crt_strncat(CpuContext& ctx) {
    uint32_t dst = arg(ctx, 0), src = arg(ctx, 1), count = arg(ctx, 2);
    uint64_t end = uint64_t(dst) + guest_strlen(ctx, dst);
    if (end < kTop) {
        uint32_t n = std::min(guest_strlen(ctx, src), count);
        uint32_t done = guest_move(ctx, static_cast<uint32_t>(end), src, n);
        if (done == n && end + n < kTop) write8(ctx, static_cast<uint32_t>(end + n), 0);
    }
    return_cdecl(ctx, dst);
}

// Compares up to limit bytes; fold maps each byte before comparing. Answers the difference of the first
// differing bytes.
template <typename Fold>
int compare(const CpuContext& ctx, uint32_t a, uint32_t b, uint64_t limit, Fold fold, bool stop_at_nul) {
    for (uint64_t i = 0; i < limit; ++i) {
        uint8_t x = fold(byte_at(ctx, uint64_t(a) + i)), y = fold(byte_at(ctx, uint64_t(b) + i));
        if (x != y) return int(x) - int(y);
        if (stop_at_nul && x == 0) return 0;
        if (uint64_t(a) + i >= kTop || uint64_t(b) + i >= kTop) return 0;
    }
    return 0;
}
uint8_t same(uint8_t c) { return c; }

void crt_strcmp(CpuContext& ctx) {
    return_cdecl(ctx, static_cast<uint32_t>(sign_of(compare(ctx, arg(ctx, 0), arg(ctx, 1), kTop, same, true))));
}
void crt_strncmp(CpuContext& ctx) {
    return_cdecl(ctx, static_cast<uint32_t>(compare(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), same, true)));
}
void crt_stricmp(CpuContext& ctx) {
    return_cdecl(ctx, static_cast<uint32_t>(compare(ctx, arg(ctx, 0), arg(ctx, 1), kTop, lower_ascii, true)));
}
void crt_strnicmp(CpuContext& ctx) {
    return_cdecl(ctx,
                 static_cast<uint32_t>(compare(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), lower_ascii, true)));
}
void crt_memcmp(CpuContext& ctx) {
    return_cdecl(ctx,
                 static_cast<uint32_t>(sign_of(compare(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), same, false))));
}
void crt_memicmp(CpuContext& ctx) {
    return_cdecl(ctx,
                 static_cast<uint32_t>(compare(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), lower_ascii, false)));
}

void crt_strchr(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    uint8_t c = static_cast<uint8_t>(arg(ctx, 1));
    uint32_t n = guest_strlen(ctx, s);
    const uint8_t* p = static_cast<const uint8_t*>(std::memchr(ctx.mem + s, c, n));
    uint32_t r = p ? s + static_cast<uint32_t>(p - (ctx.mem + s)) : 0;
    if (!p && c == 0 && uint64_t(s) + n < kTop) r = s + n;
    return_cdecl(ctx, r);
}

void crt_strrchr(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    uint8_t c = static_cast<uint8_t>(arg(ctx, 1));
    uint32_t n = guest_strlen(ctx, s);
    uint32_t r = 0;
    if (c == 0) {
        r = uint64_t(s) + n < kTop ? s + n : 0;
    } else {
        for (uint32_t i = n; i > 0; --i)
            if (ctx.mem[s + i - 1] == c) {
                r = s + i - 1;
                break;
            }
    }
    return_cdecl(ctx, r);
}

void crt_strstr(CpuContext& ctx) {
    uint32_t h = arg(ctx, 0), needle = arg(ctx, 1);
    uint32_t hn = guest_strlen(ctx, h), nn = guest_strlen(ctx, needle);
    std::string_view hay(reinterpret_cast<const char*>(ctx.mem + h), hn);
    std::string_view nd(reinterpret_cast<const char*>(ctx.mem + needle), nn);
    size_t at = hay.find(nd);
    return_cdecl(ctx, at == std::string_view::npos ? 0 : h + static_cast<uint32_t>(at));
}

void crt_strspn(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    auto set = byte_set(ctx, arg(ctx, 1));
    uint32_t n = guest_strlen(ctx, s), i = 0;
    while (i < n && set[ctx.mem[s + i]]) ++i;
    return_cdecl(ctx, i);
}

void crt_strcspn(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    auto set = byte_set(ctx, arg(ctx, 1));
    uint32_t n = guest_strlen(ctx, s), i = 0;
    while (i < n && !set[ctx.mem[s + i]]) ++i;
    return_cdecl(ctx, i);
}

void crt_strpbrk(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    auto set = byte_set(ctx, arg(ctx, 1));
    uint32_t n = guest_strlen(ctx, s);
    for (uint32_t i = 0; i < n; ++i)
        if (set[ctx.mem[s + i]]) {
            return_cdecl(ctx, s + i);
            return;
        }
    return_cdecl(ctx, 0);
}

// strtok(text, delimiters): the position after the last token is kept between calls.
void crt_strtok(CpuContext& ctx) {
    CrtState& st = crt_state(ctx);
    uint32_t s = arg(ctx, 0) != 0 ? arg(ctx, 0) : st.strtok_next;
    if (s == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    auto set = byte_set(ctx, arg(ctx, 1));
    uint32_t n = guest_strlen(ctx, s), i = 0;
    while (i < n && set[ctx.mem[s + i]]) ++i;
    if (i == n) {
        st.strtok_next = s + n;
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t token = s + i;
    while (i < n && !set[ctx.mem[s + i]]) ++i;
    if (i < n) {
        write8(ctx, s + i, 0);
        st.strtok_next = s + i + 1;
    } else {
        st.strtok_next = s + n;
    }
    return_cdecl(ctx, token);
}

void crt_strdup(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    if (s == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t n = guest_strlen(ctx, s);
    uint32_t p = guest_alloc(ctx, n + 1);
    guest_move(ctx, p, s, n);
    write8(ctx, p + n, 0);
    return_cdecl(ctx, p);
}

template <uint8_t (*Map)(uint8_t)>
void map_in_place(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0), n = guest_strlen(ctx, s);
    for (uint32_t i = 0; i < n; ++i) ctx.mem[s + i] = Map(ctx.mem[s + i]);
    return_cdecl(ctx, s);
}

void crt_strrev(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0), n = guest_strlen(ctx, s);
    std::reverse(ctx.mem + s, ctx.mem + s + n);
    return_cdecl(ctx, s);
}

void crt_memcpy(CpuContext& ctx) {
    guest_move(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2));
    return_cdecl(ctx, arg(ctx, 0));
}

void crt_memset(CpuContext& ctx) {
    fill_guest(ctx, arg(ctx, 0), static_cast<uint8_t>(arg(ctx, 1)), arg(ctx, 2));
    return_cdecl(ctx, arg(ctx, 0));
}

void crt_memchr(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0), n = guest_room(arg(ctx, 0), arg(ctx, 2));
    const uint8_t* p = static_cast<const uint8_t*>(std::memchr(ctx.mem + s, static_cast<uint8_t>(arg(ctx, 1)), n));
    return_cdecl(ctx, p ? s + static_cast<uint32_t>(p - (ctx.mem + s)) : 0);
}

CRT_EXPORT("msvcrt.dll", "strlen", crt_strlen);
CRT_EXPORT("msvcrt.dll", "strcpy", crt_strcpy);
CRT_EXPORT("msvcrt.dll", "strncpy", crt_strncpy);
CRT_EXPORT("msvcrt.dll", "strcat", crt_strcat);
CRT_EXPORT("msvcrt.dll", "strncat", crt_strncat);
CRT_EXPORT("msvcrt.dll", "strcmp", crt_strcmp);
CRT_EXPORT("msvcrt.dll", "strncmp", crt_strncmp);
CRT_EXPORT("msvcrt.dll", "_stricmp", crt_stricmp);
CRT_EXPORT("msvcrt.dll", "_strcmpi", crt_stricmp);
CRT_EXPORT("msvcrt.dll", "_strnicmp", crt_strnicmp);
CRT_EXPORT("msvcrt.dll", "strchr", crt_strchr);
CRT_EXPORT("msvcrt.dll", "strrchr", crt_strrchr);
CRT_EXPORT("msvcrt.dll", "strstr", crt_strstr);
CRT_EXPORT("msvcrt.dll", "strspn", crt_strspn);
CRT_EXPORT("msvcrt.dll", "strcspn", crt_strcspn);
CRT_EXPORT("msvcrt.dll", "strpbrk", crt_strpbrk);
CRT_EXPORT("msvcrt.dll", "strtok", crt_strtok);
CRT_EXPORT("msvcrt.dll", "_strdup", crt_strdup);
CRT_EXPORT("msvcrt.dll", "_strupr", map_in_place<upper_ascii>);
CRT_EXPORT("msvcrt.dll", "_strlwr", map_in_place<lower_ascii>);
CRT_EXPORT("msvcrt.dll", "_strrev", crt_strrev);
CRT_EXPORT("msvcrt.dll", "memcpy", crt_memcpy);
CRT_EXPORT("msvcrt.dll", "memmove", crt_memcpy);
CRT_EXPORT("msvcrt.dll", "memset", crt_memset);
CRT_EXPORT("msvcrt.dll", "memcmp", crt_memcmp);
CRT_EXPORT("msvcrt.dll", "_memicmp", crt_memicmp);
CRT_EXPORT("msvcrt.dll", "memchr", crt_memchr);

}  // namespace
}  // namespace recomp::crt
