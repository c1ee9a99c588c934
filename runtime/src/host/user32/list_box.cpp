// List boxes kept as rows of bytes: adding (in order, or sorted without regard to case), reading a row, its
// length, the count, deleting a row and emptying, with the answers Windows gives.
#include "host/user32/list_box.h"

#include <algorithm>

#include "cpu/memory.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"

namespace recomp {
namespace {

// One past the last 32-bit guest address, held in 64 bits so that an end address can be compared
// without wrapping.
constexpr uint64_t kGuestSpace = uint64_t{1} << 32;

// Folds only A to Z, whatever the locale. Bytes from 0x80 up stay as they are and, being unsigned,
// sort after the ASCII ones.
unsigned char lower(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

bool less_without_case(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

uint32_t add_row(CpuContext& ctx, ListBox& box, uint32_t text) {
    // A full box is refused before the guest text is read.
    if (box.rows.size() >= kListBoxMaxRows) return LB_ERRSPACE;
    std::string row = read_guest_bytes(ctx, text);
    auto at = box.rows.end();
    // upper_bound puts a row behind those equal to it: adding "b" to "a", "B" gives index 2. It
    // relies on the rows being in order already, which holds as a sorted box gets its rows only
    // here.
    if (box.sorted) at = std::upper_bound(box.rows.begin(), box.rows.end(), row, less_without_case);
    // The insert may move the rows in memory, so the position is taken from its result before the
    // index is worked out.
    at = box.rows.insert(at, std::move(row));
    return static_cast<uint32_t>(at - box.rows.begin());
}

// The row's bytes and a 0 byte into the buffer; LB_ERR for a missing row or a buffer past the guest space.
uint32_t get_row(CpuContext& ctx, const ListBox& box, uint32_t index, uint32_t buffer) {
    if (index >= box.rows.size()) return LB_ERR;
    const std::string& row = box.rows[index];
    // The sum is made in 64 bits: buffer 0xFFFFFFFE with a 2-byte row ends at 0x100000001 and is
    // refused, where 32 bits would wrap to 1. The check comes before the first write, so a refused
    // call leaves the buffer untouched.
    if (buffer == 0 || uint64_t{buffer} + row.size() + 1 > kGuestSpace) return LB_ERR;
    for (size_t i = 0; i < row.size(); ++i)
        write8(ctx, buffer + static_cast<uint32_t>(i), static_cast<uint8_t>(row[i]));
    write8(ctx, buffer + static_cast<uint32_t>(row.size()), 0);
    return static_cast<uint32_t>(row.size());
}

}  // namespace

bool is_list_box_class(const CpuContext& ctx, uint32_t class_name) {
    if (class_name < 0x10000) return false;  // an atom: no class of ours
    std::string name = read_guest_bytes(ctx, class_name);
    std::string wanted = "listbox";
    // The sizes are compared first because std::equal takes the length from name alone and would
    // read past the end of a shorter wanted.
    return name.size() == wanted.size() &&
           std::equal(name.begin(), name.end(), wanted.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

uint32_t list_box_create(CpuContext& ctx, uint32_t style) {
    HostState& host = ctx.host_state();
    uint32_t handle = new_handle(host);
    host.group<ListBoxState>().boxes[handle] = ListBox{(style & LBS_SORT) != 0, {}};
    return handle;
}

bool list_box_destroy(CpuContext& ctx, uint32_t hwnd) {
    return ctx.host_state().group<ListBoxState>().boxes.erase(hwnd) != 0;
}

std::optional<uint32_t> list_box_message(CpuContext& ctx, uint32_t hwnd, uint32_t message, uint32_t wparam,
                                         uint32_t lparam) {
    auto& boxes = ctx.host_state().group<ListBoxState>().boxes;
    auto found = boxes.find(hwnd);
    // No value means "not a list box", which the caller can tell apart from a real answer of 0.
    if (found == boxes.end()) return std::nullopt;
    ListBox& box = found->second;
    switch (message) {
        case LB_ADDSTRING: return add_row(ctx, box, lparam);
        case LB_DELETESTRING:
            // An index of -1 arrives as 0xFFFFFFFF and is refused by the same test. A good delete
            // answers the number of rows left.
            if (wparam >= box.rows.size()) return LB_ERR;
            box.rows.erase(box.rows.begin() + wparam);
            return static_cast<uint32_t>(box.rows.size());
        case LB_RESETCONTENT: box.rows.clear(); return 0;
        case LB_GETTEXT: return get_row(ctx, box, wparam, lparam);
        case LB_GETTEXTLEN:
            return wparam < box.rows.size() ? static_cast<uint32_t>(box.rows[wparam].size()) : LB_ERR;
        case LB_GETCOUNT: return static_cast<uint32_t>(box.rows.size());
        // Other messages to a list box are answered with 0 and change nothing.
        default: return 0;
    }
}

}  // namespace recomp
