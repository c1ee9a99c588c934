/*
 * Finds which bytes each fixture writes by running it over two different fills, and keeps for
 * every byte of the span the first layer that wrote it and its value. Later layers are compared
 * with that record, and differences gather in clash_runs_ until clashes or refuse_clashes reports
 * them. The guest memory itself is refilled for each layer, so it does not hold the combined data
 * afterwards.
 */
#include "support/fixture_layers.h"

#include <cstdio>
#include <stdexcept>

#include "cpu/memory.h"

namespace recomp::test {

namespace {

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", v);
    return text;
}

// A clash's bytes as the message shows them: the first sixteen in hex.
std::string byte_list(const std::vector<int>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size() && i < 16; ++i) {
        char b[4] = "??";
        if (bytes[i] >= 0) std::snprintf(b, sizeof b, "%02x", bytes[i]);
        text += (i == 0 ? "" : " ") + std::string(b);
    }
    if (bytes.size() > 16) text += " ..";
    return text;
}

}  // namespace

FixtureLayers::FixtureLayers(uint32_t begin, uint32_t end)
    : begin_(begin), end_(end), owner_(end - begin, 0), values_(end - begin, 0), unfixed_(end - begin, false) {}

void FixtureLayers::add(std::string_view name, CpuContext& ctx, const std::function<void()>& lay) {
    // Layer numbers are 16 bits wide and start at 1, since 0 in owner_ means that no layer wrote
    // the byte.
    if (names_.size() == 0xffff) throw std::runtime_error("too many fixture layers");
    names_.emplace_back(name);
    const uint16_t layer = static_cast<uint16_t>(names_.size());
    const uint32_t size = end_ - begin_;
    fill_guest(ctx, begin_, 0x00, size);
    lay();
    // Copied out because the second fill overwrites the same memory.
    const std::vector<uint8_t> over_zero(guest_ptr(ctx, begin_), guest_ptr(ctx, begin_) + size);
    fill_guest(ctx, begin_, 0xff, size);
    lay();
    const uint8_t* over_ones = guest_ptr(ctx, begin_);
    for (uint32_t i = 0; i < size; ++i) {
        const uint8_t a = over_zero[i], b = over_ones[i];
        // A byte that kept both fills was left alone. A layer that writes 00 leaves 00 over both,
        // and so counts as a writer.
        if (a == 0x00 && b == 0xff) continue;  // not written
        // A result that depends on the fill has no value of its own: setting bit 0 gives 01 over
        // zeros but ff over ones.
        const bool unfixed = a != b;
        if (owner_[i] == 0) {
            owner_[i] = layer;
            values_[i] = a;
            unfixed_[i] = unfixed;
        } else if (unfixed || unfixed_[i] || values_[i] != a) {
            note_clash(begin_ + i, owner_[i], layer, unfixed_[i] ? -1 : values_[i], unfixed ? -1 : a);
        }
    }
}

void FixtureLayers::note_clash(uint32_t address, uint16_t earlier, uint16_t later, int earlier_byte,
                               int later_byte) {
    if (!clash_runs_.empty()) {
        Clash& last = clash_runs_.back();
        // Neighbouring bytes of the same two layers join into one run, so four differing bytes
        // from 0x401000 read as 0x401000..0x401003.
        if (last.last + 1 == address && last.earlier == earlier && last.later == later) {
            last.last = address;
            last.earlier_bytes.push_back(earlier_byte);
            last.later_bytes.push_back(later_byte);
            return;
        }
    }
    clash_runs_.push_back({address, address, earlier, later, {earlier_byte}, {later_byte}});
}

std::vector<std::string> FixtureLayers::clashes() const {
    std::vector<std::string> texts;
    for (const Clash& c : clash_runs_) {
        std::string where = hex(c.first);
        if (c.last != c.first) where += ".." + hex(c.last);
        texts.push_back(where + ": " + names_[c.earlier - 1] + " writes " + byte_list(c.earlier_bytes) + ", " +
                        names_[c.later - 1] + " " + byte_list(c.later_bytes));
    }
    return texts;
}

void FixtureLayers::refuse_clashes() const {
    const std::vector<std::string> texts = clashes();
    if (texts.empty()) return;
    std::string message = "fixtures that lay different values at one address:";
    for (const std::string& t : texts) message += "\n  " + t;
    throw std::runtime_error(message);
}

// The address has to lie within the span. The answer refers into names_, so it holds only until
// the next add; a byte that no layer wrote gives an empty name.
const std::string& FixtureLayers::owner(uint32_t address) const {
    static const std::string none;
    const uint16_t layer = owner_[address - begin_];
    return layer == 0 ? none : names_[layer - 1];
}

}  // namespace recomp::test
