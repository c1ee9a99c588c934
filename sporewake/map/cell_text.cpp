// The text pages of a cell's entity, an entity type and the entries of the two definition tables, read from
// the one text-page file and picked by two key characters: the record's own and the kind of record.
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTextPagesReadB = 0x43e850, kEntityTextPageShow = 0x432b20;
constexpr uint32_t kTextPageFile = 0x4c2f14;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeKey = 125;
constexpr uint32_t kEntitySide = 69, kEntityState79 = 79, kEntityType = 76;
constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42, kDef42Name = 2, kDef42Key = 41;
constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kDef67Name = 1, kDef67Key = 64;
constexpr uint8_t kNoPage = '#', kNoSide = 0xff;
constexpr uint32_t kEntityPageKey = '0', kDef42PageKey = '1', kDef67PageKey = '2';
// The entity's page box.
constexpr uint32_t kBoxX = 230, kBoxY = 200, kBoxWidth = 180, kBoxHeight = 300;

// def42_text_page_show and def67_text_page_show: (index, x, y, w, h, no_title).
void definition_page(CpuContext& ctx, uint32_t here, uint32_t table, uint32_t size, uint32_t name,
                     uint32_t key_offset, uint32_t page_key) {
    uint32_t record = table + size * arg(ctx, 0);
    uint8_t key = read8(ctx, record + key_offset);
    if (key == kNoPage) return;
    uint32_t title = arg(ctx, 5) != 0 ? kMapEmptyString : record + name;
    call_cdecl_at(ctx, kTextPagesReadB, here,
                  {kTextPageFile, arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4), key, page_key, title});
}

}  // namespace

// int __cdecl cell_text_show(int x, int y): the page of a side-less, visible entity on the cell.
GUEST_FUNCTION(0x432ab0, cell_text_show) {
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {arg(ctx, 0), arg(ctx, 1)});
    if (c == 0) return return_cdecl(ctx, 0);
    uint16_t id = read16(ctx, c + cell::kEntityId);
    if (id == kNoEntityId) return return_cdecl(ctx, 1);
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e == 0) {
        map_report(ctx, here, 87, kCellTextSource);
        return return_cdecl(ctx, 0);
    }
    if (read8(ctx, e + kEntitySide) != kNoSide || read8(ctx, e + kEntityState79) != 0) return return_cdecl(ctx, 1);
    return_cdecl(ctx, call_cdecl_at(ctx, kEntityTextPageShow, here, {e}));
}

// int __cdecl entity_text_page_show(EntityRecord* e)
GUEST_FUNCTION(0x432b20, entity_text_page_show) {
    uint32_t e = arg(ctx, 0);
    uint32_t key = read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, e + kEntityType) + kTypeKey);
    call_cdecl_at(ctx, kTextPagesReadB, here,
                  {kTextPageFile, kBoxX, kBoxY, kBoxWidth, kBoxHeight, key, kEntityPageKey, e});
    return_cdecl(ctx, 1);
}

// int __cdecl def42_text_page_show(int i, int x, int y, int w, int h, int no_title)
GUEST_FUNCTION(0x432b70, def42_text_page_show) {
    definition_page(ctx, here, kDef42Table, kDef42Size, kDef42Name, kDef42Key, kDef42PageKey);
    return_cdecl(ctx, 1);
}

// int __cdecl def67_text_page_show(int i, int x, int y, int w, int h, int no_title)
GUEST_FUNCTION(0x432bd0, def67_text_page_show) {
    definition_page(ctx, here, kDef67Table, kDef67Size, kDef67Name, kDef67Key, kDef67PageKey);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
