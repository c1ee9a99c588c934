// List boxes: windows of the class "ListBox" that keep rows of text the way Windows' list-box control does, for
// games that use hidden list boxes as string lists. They have no picture and take no input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cpu/context.h"

namespace recomp {

struct ListBox {
    bool sorted = false;  // style LBS_SORT: rows kept in case-insensitive order
    std::vector<std::string> rows;
};

// The family's state: the list boxes by window handle.
struct ListBoxState {
    std::unordered_map<uint32_t, ListBox> boxes;
};

inline constexpr uint32_t LB_ADDSTRING = 0x180, LB_DELETESTRING = 0x182, LB_RESETCONTENT = 0x184,
                          LB_GETTEXT = 0x189, LB_GETTEXTLEN = 0x18a, LB_GETCOUNT = 0x18b;
inline constexpr uint32_t LB_ERR = 0xFFFFFFFFu, LB_ERRSPACE = 0xFFFFFFFEu, LBS_SORT = 2;
// The most rows a list box keeps; adding past it answers LB_ERRSPACE.
inline constexpr size_t kListBoxMaxRows = 32767;

// True when CreateWindowExA's class argument (a guest text, or an atom below 0x10000) names the list-box class.
bool is_list_box_class(const CpuContext& ctx, uint32_t class_name);
// A new list box of that style; answers its handle.
uint32_t list_box_create(CpuContext& ctx, uint32_t style);
// Ends a list box; false when the handle is none.
bool list_box_destroy(CpuContext& ctx, uint32_t hwnd);
// A message to a list box and its answer; nothing when the handle is no list box.
std::optional<uint32_t> list_box_message(CpuContext& ctx, uint32_t hwnd, uint32_t message, uint32_t wparam,
                                         uint32_t lparam);

}  // namespace recomp
