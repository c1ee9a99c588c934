#include "host/glide_gl/glide_lfb.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/pool/work_list.h"

namespace recomp {

namespace {

// 60 chunks of 8 LFB rows, handed out to the pool's threads.
std::vector<uint32_t> lfb_chunks() {
    std::vector<uint32_t> chunks(60);
    for (uint32_t k = 0; k < 60; ++k) chunks[k] = k;
    return chunks;
}

struct LfbReadJob {
    const uint32_t* picture;
    const CursorBox* box;  // pasted over the picture, or none
    uint16_t* lfb;
    uint64_t width, scale;
    bool mark;  // blocks whose pixels are not all of one RGB565 value marked
    const uint16_t *last, *before;  // the values a mark avoids, or none
    uint16_t* marks;  // the marks of the pixels given (lfb_settle_given), or none
    uint16_t* copy;  // takes a copy of the pixels read, or none
    const LfbSettle* settle;  // made outside the part in the same pass, or none
    LfbRect part;  // the LFB pixels read
    WorkList<uint32_t> chunks;
};

// spread[X] = row[X] ^ top[X] (first) or spread[X] |= row[X] ^ top[X] for the n columns from 0.
template <bool kFirst>
void or_differences(uint32_t* spread, const uint32_t* row, const uint32_t* top, uint64_t n) {
    uint64_t X = 0;
#if defined(__x86_64__)
    for (; X + 4 <= n; X += 4) {
        const __m128i d = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + X)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + X)));
        __m128i* at = reinterpret_cast<__m128i*>(spread + X);
        _mm_storeu_si128(at, kFirst ? d : _mm_or_si128(_mm_loadu_si128(at), d));
    }
#endif
    for (; X < n; ++X) spread[X] = (kFirst ? 0 : spread[X]) | (row[X] ^ top[X]);
}

// The value given for a block whose top-left pixel is `top_left`, its other pixels differing from it in the bits
// `differences` (given_rgb565). Inlined: the read calls it once a block.
[[gnu::always_inline]] inline uint16_t given_value(uint32_t top_left, uint32_t differences, const uint16_t* last,
                                                  const uint16_t* before, uint16_t& first) {
    return given_rgb565(to_rgb565(top_left), (differences & kRgb565Bits) != 0, last, before, first);
}

#if defined(__x86_64__)
// Eight pixels' marks (pick_mark): of each first mark, the first of its three that is neither `now` nor `was`.
inline __m128i picked_marks(__m128i first, __m128i now, __m128i was) {
    auto held = [&](__m128i m) { return _mm_or_si128(_mm_cmpeq_epi16(m, now), _mm_cmpeq_epi16(m, was)); };
    const __m128i second = _mm_xor_si128(first, _mm_set1_epi16(0x0020));
    const __m128i third = _mm_xor_si128(first, _mm_set1_epi16(0x0800));
    const __m128i held_first = held(first), held_second = held(second);
    // first where it is not held, else second where it is not held, else third.
    const __m128i later = _mm_or_si128(_mm_and_si128(held_second, third), _mm_andnot_si128(held_second, second));
    return _mm_or_si128(_mm_and_si128(held_first, later), _mm_andnot_si128(held_first, first));
}
#endif

}  // namespace

void lfb_avoid_kept(uint16_t* to, const uint16_t* marks, const uint16_t* last, const uint16_t* before, uint64_t n) {
    if (!before) before = last;
    uint64_t i = 0;
#if defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks + i));
        const __m128i plain = _mm_cmpeq_epi16(first, zero);
        if (_mm_movemask_epi8(plain) == 0xFFFF) continue;
        const __m128i picked = picked_marks(first, _mm_loadu_si128(reinterpret_cast<const __m128i*>(last + i)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + i)));
        __m128i* at = reinterpret_cast<__m128i*>(to + i);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(plain, _mm_loadu_si128(at)), _mm_andnot_si128(plain, picked)));
    }
#endif
    for (; i < n; ++i)
        if (marks[i] != 0) to[i] = pick_mark(marks[i], last[i], before[i]);
}

namespace {

// lfb_settle_given over the n pixels from the start of each array.
void settle_span(uint16_t* given, uint16_t* marks, const uint16_t* lfb, const uint16_t* before, uint16_t* to,
                 size_t n) {
    size_t i = 0;
#if defined(__x86_64__)
    // Eight pixels a step, in one pass: a pixel changed takes the value written and loses its mark; a marked one
    // left as given takes the first of its three marks that is neither what the LFB held nor `before`
    // (pick_mark); the result copied to `to`.
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(-1);
    for (; i + 8 <= n; i += 8) {
        __m128i* g_at = reinterpret_cast<__m128i*>(given + i);
        __m128i* m_at = reinterpret_cast<__m128i*>(marks + i);
        const __m128i g = _mm_loadu_si128(g_at), now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lfb + i));
        const __m128i first = _mm_loadu_si128(m_at);
        const __m128i changed = _mm_xor_si128(_mm_cmpeq_epi16(g, now), ones);
        const __m128i marked = _mm_xor_si128(_mm_cmpeq_epi16(first, zero), ones);
        const int changes = _mm_movemask_epi8(changed);
        if ((changes | _mm_movemask_epi8(marked)) == 0) {
            if (to) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), g);
            continue;
        }
        const __m128i was = before ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + i)) : now;
        const __m128i picked = picked_marks(first, now, was);
        const __m128i remarked = _mm_or_si128(_mm_and_si128(marked, picked), _mm_andnot_si128(marked, g));
        const __m128i settled = _mm_or_si128(_mm_and_si128(changed, now), _mm_andnot_si128(changed, remarked));
        _mm_storeu_si128(g_at, settled);
        if (to) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), settled);
        if (changes != 0) _mm_storeu_si128(m_at, _mm_andnot_si128(changed, first));
    }
#endif
    for (; i < n; ++i) {
        if (lfb[i] != given[i]) {
            given[i] = lfb[i];
            marks[i] = 0;
        } else if (marks[i] != 0) {
            given[i] = pick_mark(marks[i], lfb[i], before ? before[i] : lfb[i]);
        }
        if (to) to[i] = given[i];
    }
}

// The settle's rows [y0, y1), the pixels of `skip` left out.
void settle_rows(const LfbSettle& settle, LfbRect skip, uint32_t y0, uint32_t y1) {
    auto span = [&](size_t at, size_t n) {
        if (n != 0)
            settle_span(settle.given + at, settle.marks + at, settle.lfb + at,
                        settle.before ? settle.before + at : nullptr, settle.to ? settle.to + at : nullptr, n);
    };
    skip.x1 = std::min<uint32_t>(skip.x1, 640);
    skip.y1 = std::min<uint32_t>(skip.y1, 480);
    const bool none = skip.empty();
    for (uint32_t y = y0; y < y1; ++y) {
        const size_t row = size_t(y) * 640;
        if (none || y < skip.y0 || y >= skip.y1) {
            span(row, 640);
        } else {  // the row's parts beside the rectangle
            span(row, skip.x0);
            span(row + skip.x1, 640 - skip.x1);
        }
    }
}

// Blocks [x0, x1) of the row of blocks whose top row is `top`, rows of w pixels, as a write lock gives them, with
// their first marks in `marks`; `last` and `before` are the row's own (either may be none). The blocks are given
// their first marks, which are then moved off the kept values eight at a time.
template <uint64_t kScale>
void marked_row(const uint32_t* top, uint64_t w, uint64_t x0, uint64_t x1, uint32_t* spread, uint16_t* to,
                const uint16_t* last, const uint16_t* before, uint16_t* marks) {
    const uint64_t n = (x1 - x0) * kScale, from = x0 * kScale;
    or_differences<true>(spread + from, top + w + from, top + from, n);
    for (uint64_t r = 2; r < kScale; ++r) or_differences<false>(spread + from, top + r * w + from, top + from, n);
    for (uint64_t x = x0; x < x1; ++x) {
        const uint32_t* block = top + x * kScale;
        const uint32_t* below = spread + x * kScale;
        uint32_t d = 0;
        for (uint64_t c = 0; c < kScale; ++c) d |= below[c] | (block[c] ^ block[0]);
        to[x] = given_value(block[0], d, nullptr, nullptr, marks[x]);
    }
    if (last) lfb_avoid_kept(to + x0, marks + x0, last + x0, before ? before + x0 : nullptr, x1 - x0);
}

using MarkedRow = void (*)(const uint32_t*, uint64_t, uint64_t, uint64_t, uint32_t*, uint16_t*, const uint16_t*,
                           const uint16_t*, uint16_t*);
MarkedRow marked_row_of(uint64_t scale) {
    switch (scale) {
        case 2: return marked_row<2>;
        case 3: return marked_row<3>;
        case 4: return marked_row<4>;
        case 5: return marked_row<5>;
        default: return marked_row<6>;
    }
}

void lfb_read_worker(void* data) {
    LfbReadJob& job = *static_cast<LfbReadJob*>(data);
    const uint64_t s = job.scale, w = job.width;
    const CursorBox* box = job.box;
    const bool boxed = box && box->width != 0 && box->x < w;
    const uint64_t box_rows = boxed ? box->pixels.size() / box->width : 0;
    const uint64_t box_end = boxed ? box->x + std::min(box->width, w - box->x) : 0;
    const bool mark = job.mark && s > 1;
    const MarkedRow row_of_blocks = marked_row_of(s);
    // The picture's pixel, or the box's where the box lies.
    auto pixel = [&](uint64_t X, uint64_t Y) {
        if (boxed && X >= box->x && X < box_end && Y >= box->y && Y - box->y < box_rows)
            return box->pixels[(Y - box->y) * box->width + X - box->x];
        return job.picture[Y * w + X];
    };
    const uint64_t x0 = job.part.x0, x1 = std::min<uint64_t>(job.part.x1, 640);
    // Per column of a row of blocks: the bits in which its pixels below the top row differ from the top one.
    std::vector<uint32_t> spread(mark ? w : 0);
    uint32_t k;
    while (job.chunks.take(k)) {
        if (job.settle) settle_rows(*job.settle, job.part, k * 8, k * 8 + 8);
        const uint64_t first = std::max<uint64_t>(uint64_t(k) * 8, job.part.y0);
        const uint64_t end = std::min<uint64_t>(uint64_t(k) * 8 + 8, job.part.y1);
        for (uint64_t y = first; y < end; ++y) {
            const uint64_t from_row = y * s;
            const uint32_t* top = job.picture + from_row * w;
            uint16_t* to = job.lfb + y * 640;
            const uint16_t* last = job.last ? job.last + y * 640 : nullptr;
            const uint16_t* before = job.before ? job.before + y * 640 : nullptr;
            uint16_t* marks = job.marks ? job.marks + y * 640 : nullptr;
            if (!mark) {
                for (uint64_t x = x0; x < x1; ++x) to[x] = to_rgb565(top[x * s]);
                if (marks) std::fill(marks + x0, marks + x1, uint16_t(0));
            } else {
                row_of_blocks(top, w, x0, x1, spread.data(), to, last, before, marks);
            }
            if (!boxed || from_row + s <= box->y || from_row >= box->y + box_rows) continue;
            // The blocks that reach into the box: their pixels are the box's where it lies.
            for (uint64_t x = std::max(box->x / s, x0); x < x1 && x * s < box_end; ++x) {
                const uint32_t top_left = pixel(x * s, from_row);
                uint32_t d = 0;
                if (mark)
                    for (uint64_t r = 0; r < s; ++r)
                        for (uint64_t c = 0; c < s; ++c) d |= pixel(x * s + c, from_row + r) ^ top_left;
                uint16_t first_mark = 0;
                to[x] = given_value(top_left, d, last ? last + x : nullptr, before ? before + x : nullptr,
                                    first_mark);
                if (marks) marks[x] = first_mark;
            }
        }
        if (job.copy && x1 > x0)
            for (uint64_t y = first; y < end; ++y)
                std::memcpy(job.copy + y * 640 + x0, job.lfb + y * 640 + x0, (x1 - x0) * sizeof(uint16_t));
    }
}

void lfb_read_picture(const GlideState& glide, const uint32_t* picture, const CursorBox* box, bool mark,
                      LfbRect part, uint16_t* lfb, uint16_t* marks, uint16_t* copy = nullptr,
                      const LfbSettle* settle = nullptr) {
    // The chunks of 8 LFB rows that hold rows of the part; with a settle, every chunk.
    std::vector<uint32_t> chunks;
    for (uint32_t k = settle ? 0 : part.y0 / 8; k < 60 && (settle || k * 8 < part.y1); ++k) chunks.push_back(k);
    const uint16_t* last = mark ? kept_lfb(glide.lfb_last) : nullptr;
    const uint16_t* before = mark ? kept_lfb(glide.lfb_before) : nullptr;
    LfbReadJob job{picture, box, lfb, glide.width, glide.scale, mark, last, before, marks, copy, settle, part,
                   WorkList(std::move(chunks))};
    job_pool_run(glide.pool, &job, lfb_read_worker);
}

bool readable(const GlideState& glide, const std::vector<uint32_t>& picture) {
    return picture.size() >= glide.width * glide.height && glide.width >= 640 * glide.scale &&
           glide.height >= 480 * glide.scale;
}

}  // namespace

void lfb_read_processor(const GlideState& glide, uint64_t buffer, uint16_t* lfb) {
    const std::vector<uint32_t>& from = glide.colour_buffers[buffer & 1];
    if (!readable(glide, from)) return;
    lfb_read_picture(glide, from.data(), nullptr, false, {0, 0, 640, 480}, lfb, nullptr);
}

void lfb_read_back_processor(const GlideState& glide, uint16_t* lfb, uint16_t* marks, LfbRect part, uint16_t* copy,
                             const LfbSettle* settle) {
    const BufferFill seed = pending_seed_fill(glide);
    const uint64_t buffer = seed.colour_from ? 1 - glide.back_index : glide.back_index;
    const std::vector<uint32_t>& from = glide.colour_buffers[buffer];
    part.x1 = std::min<uint32_t>(part.x1, 640);
    part.y1 = std::min<uint32_t>(part.y1, 480);
    if (readable(glide, from) && !part.empty()) {
        lfb_read_picture(glide, from.data(), seed.box, true, part, lfb, marks, copy, settle);
        return;
    }
    // Nothing to read: the settle alone, and the part's copy as it stands.
    if (settle) settle_rows(*settle, part, 0, 480);
    if (copy)
        for (uint32_t y = part.y0; y < part.y1 && part.x0 < part.x1; ++y)
            std::memcpy(copy + size_t(y) * 640 + part.x0, lfb + size_t(y) * 640 + part.x0,
                        (part.x1 - part.x0) * sizeof(uint16_t));
}

void lfb_settle_given(uint16_t* given, uint16_t* marks, const uint16_t* lfb, const uint16_t* before, uint16_t* to,
                      LfbRect skip) {
    settle_rows(LfbSettle{given, marks, lfb, before, to}, skip, 0, 480);
}

void lfb_avoid_last(uint16_t* given, const uint16_t* marks, const uint16_t* last, const uint16_t* before,
                    uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    if (x >= 640) return;
    const uint32_t n = std::min(w, 640 - x);
    for (uint32_t r = y; r < y + h && r < 480; ++r) {
        const size_t at = size_t(r) * 640 + x;
        lfb_avoid_kept(given + at, marks + at, last + at, before ? before + at : nullptr, n);
    }
}

bool lfb_written(const uint16_t* lfb) {
#if defined(__x86_64__)
    // 256 bytes a step: the differences from the key of sixteen vectors gathered, then one test of them all.
    const __m128i keys = _mm_set1_epi16(int16_t(kLfbKey)), zero = _mm_setzero_si128();
    const __m128i* at = reinterpret_cast<const __m128i*>(lfb);
    for (size_t step = 0; step < kLfbBytes / 256; ++step, at += 16) {
        __m128i differ = zero;
        for (int k = 0; k < 16; ++k) differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128(at + k), keys));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(differ, zero)) != 0xFFFF) return true;
    }
    return false;
#else
    return !std::all_of(lfb, lfb + kLfbBytes / 2, [](uint16_t p) { return p == kLfbKey; });
#endif
}

bool lfb_changed(const uint16_t* lfb, const uint16_t* given) { return std::memcmp(lfb, given, kLfbBytes) != 0; }

bool lfb_changed_kept(const uint16_t* lfb, const uint16_t* given, uint16_t* kept) {
#if defined(__x86_64__)
    // The differences of the whole LFB gathered as it is copied, then one test of them.
    __m128i differ = _mm_setzero_si128();
    for (size_t i = 0; i < kLfbBytes / 2; i += 8) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lfb + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + i), now);
        differ = _mm_or_si128(differ, _mm_xor_si128(now, _mm_loadu_si128(reinterpret_cast<const __m128i*>(given + i))));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) != 0xFFFF;
#else
    std::memcpy(kept, lfb, kLfbBytes);
    return lfb_changed(lfb, given);
#endif
}

void lfb_fill_key(uint16_t* lfb) {
#if defined(__x86_64__)
    // The processor's string store, which writes whole lines without reading them first.
    uint64_t words = kLfbBytes / 8, keys = 0x0001000100010001ull * kLfbKey;
    asm volatile("rep stosq" : "+D"(lfb), "+c"(words) : "a"(keys) : "memory");
#else
    std::fill(lfb, lfb + kLfbBytes / 2, kLfbKey);
#endif
}

namespace {

struct LfbJob {
    const uint16_t* lfb;
    const uint16_t* given;  // the picture the lock gave, or none (the key marks what is not written)
    uint32_t* dest;
    uint64_t width, scale;
    WorkList<uint32_t> chunks;
};

// Against the picture given: a pixel lands when the game changed it. Without one: when it is not the key.
template <bool kGiven>
void lfb_worker(void* data) {
    LfbJob& job = *static_cast<LfbJob*>(data);
    const uint64_t s = job.scale, width = job.width;
    std::vector<uint32_t> run;
    uint32_t k;
    while (job.chunks.take(k)) {
        for (uint64_t y = uint64_t(k) * 8; y < uint64_t(k) * 8 + 8; ++y) {
            const uint16_t* src = job.lfb + y * 640;
            const uint16_t* given = kGiven ? job.given + y * 640 : nullptr;
            auto lands = [&](uint64_t x) { return kGiven ? src[x] != given[x] : src[x] != kLfbKey; };
            uint32_t* first_row = job.dest + y * s * width;
            uint64_t x = 0;
            while (x < 640) {
                while (x < 640 && !lands(x)) ++x;
                if (x == 640) break;
                uint64_t start = x;
                run.clear();
                for (; x < 640 && lands(x); ++x) {
                    uint32_t p = from_rgb565(src[x]);
                    for (uint64_t r = 0; r < s; ++r) run.push_back(p);
                }
                for (uint64_t r = 0; r < s; ++r) {
                    std::memcpy(first_row + r * width + start * s, run.data(), run.size() * sizeof(uint32_t));
                }
            }
        }
    }
}

}  // namespace

void lfb_write_processor(GlideState& glide, uint64_t buffer, const uint16_t* lfb, const uint16_t* given) {
    std::vector<uint32_t>& to = glide.colour_buffers[buffer & 1];
    if (!readable(glide, to)) return;
    LfbJob job{lfb, given, to.data(), glide.width, glide.scale, WorkList(lfb_chunks())};
    job_pool_run(glide.pool, &job, given ? lfb_worker<true> : lfb_worker<false>);
}

ScaledBox cursor_box_at(int32_t cursor_x, int32_t cursor_y, const GlideState& glide) {
    const int32_t s = int32_t(glide.scale), width = int32_t(glide.width), height = int32_t(glide.height);
    int32_t x0 = std::max(cursor_x - 16, 0) * s, y0 = std::max(cursor_y - 16, 0) * s;
    int32_t x1 = std::min((cursor_x + 32) * s, width), y1 = std::min((cursor_y + 48) * s, height);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace recomp
