/*
 * Keeps one shared record of doubles and their calls for the text tests, reads report lines back
 * from captured output, and doubles the tracked allocator over its guest table. Constructing a
 * test clears the record and makes that test current; doubles installed after that log their
 * calls, which calls_to filters by address.
 */
#include "text/text_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace recomp::test {

TextDoubles& text_doubles() {
    static TextDoubles d;
    return d;
}

namespace {
// The allocator doubles capture nothing and reach the running test's handle counter and refusal
// flag through this.
TextTest* g_current = nullptr;
}

TextTest::TextTest() {
    // Runs before the constructors of derived fixtures, so the doubles they install are kept.
    text_doubles() = {};
    g_current = this;
    put_text_data();
}

std::vector<TextCall> TextTest::calls_to(uint32_t address) const {
    std::vector<TextCall> out;
    for (const TextCall& c : text_doubles().calls)
        if (c.address == address) out.push_back(c);
    return out;
}

std::vector<uint32_t> TextTest::reports_of(const std::function<void()>& f) {
    ctx.error_function = 0x453e00;
    ctx.trace_calls = true;
    // Pushes out earlier output so that it does not land in the capture.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    std::string out = ::testing::internal::GetCapturedStdout();
    ctx.trace_calls = false;
    ctx.error_function.reset();

    // "game error from 0x...: w1 | w2 | ...": the line is the first small number after the texts.
    std::vector<uint32_t> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("game error from ", 0) != 0) continue;
        std::string rest = line.substr(line.find(": ") + 2);
        for (size_t at = 0; at != std::string::npos;) {
            size_t end = rest.find(" | ", at);
            std::string word = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (word.rfind("0x", 0) == 0) {
                uint32_t v = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
                // Zero words are passed over: "name | 0x0 | 0x4c0" gives 1216.
                if (v != 0) {
                    lines.push_back(v);
                    break;
                }
            }
            at = end == std::string::npos ? end : end + 3;
        }
    }
    return lines;
}

void TextTest::put_tracked(uint32_t handle, uint32_t block, uint32_t size) {
    uint32_t entry = 0x50de50 + 74 * handle;
    put32(entry, 1);
    put32(entry + 4, block);
    put32(entry + 8, size);
}

void TextTest::use_tracked_doubles() {
    stand_in<0x44af30>(3).effect = [](CpuContext& c) {
        TextTest& t = *g_current;
        uint32_t handle = t.next_handle++;
        uint32_t size = arg(c, 1);
        // The block is 16 bytes longer than the size recorded for it.
        t.put_tracked(handle, guest_alloc(c, size + 16), size);
        write32(c, arg(c, 0), handle);
        return 1u;
    };
    stand_in<0x44b070>(1).effect = [](CpuContext& c) {
        if (g_current->free_refused) return 0u;
        write32(c, 0x50de50 + 74 * arg(c, 0), 0);
        return 1u;
    };
}

void TextTest::set_double_byte(bool on) {
    put_text(0x510780, on ? text_data::kDoubleByteName : text_data::kOtherName);
}

}  // namespace recomp::test
