// The unit screen's offers: a ready-made entity record for each offer kind (a name of string table 3, one Def67
// entry, a set of Def42 items, experience) with its price in the side's points.
#include <algorithm>

#include "cpu/dispatch.h"
#include "cpu/registration.h"
#include "sporewake/text/text_module.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kStrtabCurrent = 0x4710d0, kStrtabGet = 0x470fe0, kEntityDef67Set = 0x475680,
                   kEntityDef42Toggle = 0x4755d0, kEntityMaxStrength = 0x475240, kProgressSide = 0x43b2c0,
                   kEntityDef67FollowLink = 0x47a8c0;
constexpr uint32_t kSideByte = 0x509e32;
constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42, kDef67Table = 0x51b2c0, kDef67Size = 67;
constexpr uint32_t kOfferKindIndex = 0x4776a8, kOfferBodyTable = 0x477648, kLastKind = 44;
constexpr uint32_t kCommonEnd = 0x477600, kCommonPrice = 50, kFirstLinkedEntry = 20;
constexpr uint32_t kNameTable = 3, kNoTable = 0xFFFFFFFFu, kNameSize = 21;
constexpr uint32_t kNoRecordText = 0x4ccb80, kSourceFile = 0x4ccb08, kNoRecordLine = 3091;

// One offer: the address of its code in the game, its name (text of table 3), Def67 entry, items in call order,
// experience, byte +25 and price constant (which holds the common end's 50).
struct OfferBody {
    uint32_t address, name, entry;
    std::initializer_list<uint32_t> items;
    uint8_t experience, byte25;
    uint32_t price;
};
const OfferBody kBodies[] = {
    {0x476360, 140, 2, {8, 10, 14, 5}, 120, 10, 170},     {0x476469, 141, 4, {8, 11, 14, 5}, 132, 11, 180},
    {0x47656c, 142, 6, {8, 12, 14, 5}, 144, 12, 250},     {0x47665f, 162, 15, {8, 12, 14, 4, 18}, 144, 12, 270},
    {0x47677a, 143, 1, {3, 14}, 60, 5, 0},                {0x476833, 144, 2, {10}, 96, 8, 50},
    {0x4768c9, 145, 3, {10}, 96, 8, 80},                  {0x47695d, 146, 4, {10}, 108, 9, 90},
    {0x4769f1, 163, 16, {11}, 96, 8, 60},                 {0x476a82, 147, 2, {12, 14}, 108, 9, 120},
    {0x476b42, 148, 5, {12, 14, 3}, 132, 11, 140},        {0x476c22, 149, 6, {12, 4, 14}, 144, 12, 170},
    {0x476cef, 160, 14, {12, 4, 14}, 144, 12, 210},       {0x476dd6, 150, 11, {11, 5, 4, 14}, 48, 4, 450},
    {0x476edc, 151, 8, {11}, 144, 12, 290},               {0x476f56, 152, 7, {13, 6, 14, 3}, 120, 10, 160},
    {0x47705a, 153, 10, {10, 14, 5}, 96, 8, 330},         {0x477140, 161, 13, {11, 14}, 120, 10, 320},
    {0x4771fa, 155, 2, {0, 10, 9}, 120, 10, 110},         {0x4772da, 156, 2, {1, 11}, 132, 11, 160},
    {0x477390, 157, 1, {15, 10}, 84, 7, 120},             {0x477447, 158, 1, {16, 11}, 84, 7, 120},
    {0x4774fe, 159, 2, {7, 10, 5, 14}, 144, 12, 180},
};

void reset_record(CpuContext& ctx, uint32_t record, uint32_t here) {
    write8(ctx, record + 76, 0);
    copy_text(ctx, record, kEmptyString);
    for (uint32_t offset : {23u, 24u, 21u}) write8(ctx, record + offset, 0);
    for (uint32_t offset = 26; offset <= 31; ++offset) write8(ctx, record + offset, 0);
    write8(ctx, record + 56, 0);
    write8(ctx, record + 69, static_cast<uint8_t>(call_cdecl_at(ctx, kProgressSide, here, {})));
    for (uint32_t offset : {63u, 61u, 62u, 64u}) write8(ctx, record + offset, 0);
    for (uint32_t offset = 33; offset <= 53; ++offset) write8(ctx, record + offset, 0);
    for (uint32_t offset : {77u, 71u, 73u, 65u, 70u, 83u, 85u}) write8(ctx, record + offset, 0);
}

struct Fill {
    uint32_t price = 0;
    int32_t report = 0, largest = 0;
};

// A body's work: name, entry and items with their reports, experience, strength and price.
void fill_body(CpuContext& ctx, uint32_t record, const OfferBody& body, Fill& fill, uint32_t report_word,
               uint32_t here) {
    uint32_t name = call_cdecl_at(ctx, kStrtabGet, here, {body.name});
    if (name != 0) copy_text_cut(ctx, record, name, kNameSize);  // the name field holds 20 characters
    auto note_report = [&] { fill.largest = std::max(fill.largest, read_i32(ctx, report_word)); };
    call_cdecl_at(ctx, kEntityDef67Set, here, {record, body.entry, report_word});
    note_report();
    for (uint32_t item : body.items) {
        call_cdecl_at(ctx, kEntityDef42Toggle, here, {record, item, report_word});
        note_report();
    }
    write8(ctx, record + 23, body.experience);
    write8(ctx, record + 25, body.byte25);
    write8(ctx, record + 22, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxStrength, here, {record})));
    fill.price = body.price - kCommonPrice + read8(ctx, kDef67Table + kDef67Size * body.entry + 62);
    for (uint32_t item : body.items) fill.price += read8(ctx, kDef42Table + kDef42Size * item + 32);
}

}  // namespace

// int __cdecl entity_offer_fill(EntityRecord* record, int kind, int* price, int* last_report)
GUEST_FUNCTION(0x476260, entity_offer_fill) {
    uint32_t record = arg(ctx, 0), kind = arg(ctx, 1), price_out = arg(ctx, 2), report_out = arg(ctx, 3);
    uint32_t saved = call_cdecl_at(ctx, kStrtabCurrent, here, {});
    call_cdecl_at(ctx, kStrtabSelect, here, {kNameTable});
    if (record == 0) {
        report(ctx, here, {kReportFormat, kNoRecordText, kNoRecordLine, kSourceFile});
        if (saved != kNoTable) call_cdecl_at(ctx, kStrtabSelect, here, {saved});
        return return_cdecl(ctx, 0);
    }
    reset_record(ctx, record, here);

    uint32_t target = kCommonEnd;
    if (kind <= kLastKind) target = read32(ctx, kOfferBodyTable + 4 * read8(ctx, kOfferKindIndex + kind));
    const OfferBody* body = nullptr;
    for (const OfferBody& b : kBodies)
        if (b.address == target) body = &b;
    if (body == nullptr && target != kCommonEnd) {
        // Not a block of this function: the computed jump goes on through the dispatcher, with the stack as the
        // function found it.
        return call_indirect(ctx, target);
    }

    Fill fill;
    {
        GuestLocals report_word(ctx, 4);
        write32(ctx, report_word.at, 0);
        if (body != nullptr) fill_body(ctx, record, *body, fill, report_word.at, here);
        fill.report = read_i32(ctx, report_word.at);
    }
    fill.price += kCommonPrice;
    write8(ctx, record + 24, static_cast<uint8_t>(fill.largest));
    if (read8(ctx, record + 63) >= kFirstLinkedEntry) call_cdecl_at(ctx, kEntityDef67FollowLink, here, {record});
    if (saved != kNoTable) call_cdecl_at(ctx, kStrtabSelect, here, {saved});
    write32(ctx, price_out, fill.price);
    write32(ctx, report_out, static_cast<uint32_t>(fill.report));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
