// The main menu's message handler: pending actions, typed text and the chat line, keys, buttons and the window
// messages it redraws for.
#include <gtest/gtest.h>

#include "support/menu_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;

constexpr uint32_t kWmPaint = 0x0f, kWmSetCursor = 0x20, kWmWindowPosChanged = 0x47, kWmKeyDown = 0x100,
                   kWmChar = 0x102, kWmMouseMove = 0x200, kWmLButtonDown = 0x201, kWmLButtonUp = 0x202,
                   kWmLButtonDblClk = 0x203, kWmRButtonDown = 0x204, kWmRButtonUp = 0x205;

// Replaces the click dispatch with a double whose result and request each test chooses, so these
// tests cover which messages lead to a click and how its outcome is passed on, not what the click
// does.
class MainMenuInput : public MenuTest {
protected:
    MainMenuInput() {
        game_double<page_main>("menu_page_main");
        game_double<screen1_redraw>("screen1_redraw");
        game_double<screen1_click>("screen1_click", 2, 0);
        plan(screen1_click).effect = [](CpuContext& c) {
            // The request is written through the click's second argument only when it is not zero,
            // so a click that is handled without asking for anything can be played too.
            if (g_click_request != 0) write32(c, arg(c, 1), g_click_request);
            return g_click_result;
        };
        // Pending 0 lets messages through to normal handling; any test of the start sets its own
        // value. Hovered 0xFFFFFFFF means that no item is under the mouse.
        put32(pending, 0);
        put32(hovered, 0xFFFFFFFFu);
        next_ = 0x7C000000u;
        // These two are static and outlive a test, so they are reset for each one.
        g_click_result = 0;
        g_click_request = 0;
    }
    // Sends a message; answers the handler's result, the next word in next().
    uint32_t send(uint32_t msg, uint32_t wparam = 0, uint32_t lparam = 0) {
        // The word is cleared before each message, so next() gives 0 unless this message asked for
        // something.
        put32(next_, 0);
        forget_calls();
        return call_cdecl(screen1_input, {msg, next_, wparam, lparam});
    }
    uint32_t next() { return read32(ctx, next_); }
    // The key classifiers answer this class.
    void key_class(uint32_t value) {
        // Typed characters and key presses go through different classifiers. Both get the same
        // answer, written as a byte through their third argument, so a test need not know which
        // one its message uses.
        for (uint32_t key : {0x47eea0u, 0x47efa0u})
            plan(key).effect = [value](CpuContext& c) {
                write8(c, arg(c, 2), static_cast<uint8_t>(value));
                return 1u;
            };
    }

    static inline uint32_t g_click_result = 0, g_click_request = 0;
    uint32_t next_ = 0;
};

TEST_F(MainMenuInput, ActivationIsTheDisplaysMessage) {
    // A nonzero answer from the display ends the handling after that single call, and the handler
    // returns 1.
    plan(0x461d00).result = 1;
    put32(pending, 1);
    EXPECT_EQ(send(0x1c, 1), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"display_fallback_update"}));
    EXPECT_EQ(calls_named("display_fallback_update")[0].args, (std::vector<uint32_t>{0x1c, 1, screen1_main}));
    EXPECT_EQ(read32(ctx, pending), 1u) << "the activation does not count as the first message";
}

TEST_F(MainMenuInput, FirstMessageAfterTheStartBuildsTheMainPage) {
    put32(pending, 1);
    put32(edit_active, 1);
    // The message that triggers the start is used up by it: a mouse move normally looks for the
    // item under the mouse, but none of those calls appear. Any text editing is dropped as well.
    EXPECT_EQ(send(kWmMouseMove), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"display_fallback_update", "music_play_if_enabled",
                                                      "menu_page_main", "cursor_set_shape"}));
    EXPECT_EQ(read32(ctx, pending), 0u);
    EXPECT_EQ(read32(ctx, edit_active), 0u);
    EXPECT_EQ(calls_named("cursor_set_shape")[0].args[0], 1u);
    EXPECT_EQ(next(), 0u);
}

TEST_F(MainMenuInput, PendingStartLeavesForTheNewGame) {
    put32(pending, 2);
    put32(edit_active, 1);
    // Here the handler returns 0 and puts 16 in the next word, the same number the campaign item
    // requests. The pending word is cleared, so the start happens once.
    EXPECT_EQ(send(kWmMouseMove), 0u);
    EXPECT_EQ(next(), 16u);
    EXPECT_EQ(read32(ctx, pending), 0u);
    EXPECT_EQ(read32(ctx, edit_active), 0u);
    EXPECT_TRUE(called("menu_assign_network_sides"));

    put32(pending, 3);  // ignored
    // Value 3 triggers no start and is not cleared either, so the message is handled as usual.
    EXPECT_EQ(send(0x1234), 0u);
    EXPECT_EQ(next(), 0u);
    EXPECT_EQ(read32(ctx, pending), 3u);
}

TEST_F(MainMenuInput, TypedTextRedrawsTheRecordAndTheChatLineGoesToAll) {
    put32(hovered, 4);
    put_text(record(4) + 0x14, "hello");
    plan(0x4392e0).result = 1;
    put32(session_role, 1);
    // The chat line shows the slot plus one, so slot 2 appears as "3: ". Without a session the
    // number is -1, which gives "0: ".
    put32(local_slot, 2);
    std::vector<uint8_t> sent;
    // The bytes are copied during the call, because the message is built on the handler's stack
    // and may be overwritten once the handler goes on.
    plan(0x435b30).effect = [&](CpuContext& c) {
        for (uint32_t i = 0; i < 538; ++i) sent.push_back(read8(c, arg(c, 1) + i));
        return 1u;
    };
    // Stack bytes below the handler that the message's unwritten bytes would show.
    for (uint32_t a = ctx.esp - 2048; a < ctx.esp; ++a) write8(ctx, a, 0xCC);

    struct Case {
        uint32_t page, record, role;
        bool still_editing;
        bool sends;
        std::string line;
    } cases[] = {
        {4, 4, 1, true, true, "3: hello"},
        {4, 4, 0, false, true, "0: hello"},  // no session: player number -1, formatted as 0
        {4, 3, 1, true, false, ""},
        {5, 4, 1, true, false, ""},
    };
    for (const Case& c : cases) {
        put32(page, c.page);
        put32(hovered, c.record);
        put_text(record(c.record) + 0x14, "hello");
        put32(session_role, c.role);
        put32(edit_active, c.still_editing ? 1 : 0);
        sent.clear();
        EXPECT_EQ(send(kWmChar, 'x'), 2u);
        MenuCall format = calls_named("text_format")[0];
        EXPECT_EQ(format.args, (std::vector<uint32_t>{kWmChar, 'x', 0, record(c.record) + 0x14, 0x100}));
        // The line is sent only if both the page and the record are 4. Page 4 with record 3, and
        // page 5 with record 4, format and redraw the text but send nothing.
        ASSERT_EQ(sent.empty(), !c.sends) << c.page << " " << c.record;
        if (c.sends) {
            EXPECT_EQ(calls_named("net_send")[0].args[0], 0x223eeu);
            EXPECT_EQ(calls_named("net_send")[0].args[2], 538u);
            // The message begins with a 16-bit 1, low byte first, then four zero bytes, and the
            // text starts at offset 6.
            EXPECT_EQ(sent[0] | sent[1] << 8, 1);
            for (int i = 2; i < 6; ++i) EXPECT_EQ(sent[i], 0) << "byte " << i;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[6])), c.line);
            // The rest of the 538 bytes must be zero. The stack was filled with 0xCC beforehand,
            // so any byte the handler left unset would be seen and would otherwise go out over the
            // network.
            for (size_t i = 6 + c.line.size(); i < sent.size(); ++i) ASSERT_EQ(sent[i], 0) << "byte " << i;
        }
        // When the typed key has ended the editing, the mouse position is read again in the same
        // message. While editing goes on it is not.
        EXPECT_EQ(called("mouse_read_position"), !c.still_editing);
        EXPECT_EQ(calls_named("panel_script_text_b")[0].args[0], c.record);
        EXPECT_FALSE(called("options_mouse"));
    }
}

TEST_F(MainMenuInput, WindowMessages) {
    struct Case {
        uint32_t msg, run, record_word, result;
        std::vector<std::string> after;  // calls after options_mouse (the fifth call)
    } cases[] = {
        {kWmPaint, 1, 1, 0, {"screen1_redraw"}},
        {kWmPaint, 0, 1, 0, {}},
        {kWmPaint, 1, 0, 0, {}},
        {kWmSetCursor, 1, 1, 1, {"cursor_show"}},
        {kWmWindowPosChanged, 1, 0, 0, {"display_read_client_size", "screen1_redraw"}},
        {kWmWindowPosChanged, 1, 1, 0, {}},
        {kWmLButtonDblClk, 1, 1, 0, {}},
        {0x1234, 1, 1, 0, {}},
    };
    // Painting needs both the run flag and the display record to be set, while a position change
    // acts only when the record is zero, reading the client size before it redraws. Among these
    // messages only the cursor one answers 1.
    for (const Case& c : cases) {
        put32(run_flag, c.run);
        put32(display_record, c.record_word);
        EXPECT_EQ(send(c.msg), c.result) << std::hex << c.msg;
        std::vector<std::string> names = call_names();
        // Five calls come before the handling of the message itself; the length is asserted first
        // because the fifth is indexed next.
        ASSERT_GE(names.size(), 5u);
        EXPECT_EQ(names[4], "options_mouse");
        EXPECT_EQ(std::vector<std::string>(names.begin() + 5, names.end()), c.after) << std::hex << c.msg;
    }
}

TEST_F(MainMenuInput, MouseMovesHoverUnlessATextIsEdited) {
    struct Case {
        uint32_t editing, kind, text_input;
        bool hover;
    } cases[] = {{0, 1, 1, true}, {1, 1, 0, false}, {0, 2, 1, false}, {0, 2, 0, true}};
    put32(mouse_x, 100);
    put32(mouse_y, 200);
    // Hovering is blocked by text editing, or by the text input word when the game kind is 2. With
    // kind 1 that word has no effect, as the first case shows. A blocked move still returns 1.
    for (const Case& c : cases) {
        put32(edit_active, c.editing);
        write8(ctx, game_kind, static_cast<uint8_t>(c.kind));
        put32(text_input, c.text_input);
        EXPECT_EQ(send(kWmMouseMove), 1u);
        EXPECT_EQ(called("mouse_read_position"), c.hover);
        EXPECT_EQ(called("panel_redraw"), c.hover);
        if (c.hover) {
            EXPECT_EQ(calls_named("panel_redraw")[0].args, (std::vector<uint32_t>{100, 200}));
        }
    }
}

TEST_F(MainMenuInput, Keys) {
    struct Case {
        uint32_t msg, key_class, focus_result, hovered, click_result, click_request;
        uint32_t result, next;
        std::vector<std::string> calls;  // from text_page_select on
    } cases[] = {
        // printable characters and unclassified keys
        {kWmChar, 40, 0, 0, 0, 0, 2, 0, {"text_page_select", "cursor_select", "classify_control_key"}},
        {kWmKeyDown, 12, 0, 0, 0, 0, 2, 0, {"text_page_select", "cursor_select", "classify_virtual_key"}},
        // focus previous / next
        {kWmKeyDown, 0, 3, 0, 0, 0, 1, 0,
         {"text_page_select", "cursor_select", "classify_virtual_key", "focus_previous", "panel_op_e",
          "panel_script_text_b"}},
        {kWmKeyDown, 1, 0xFFFFFFFFu, 0, 0, 0, 1, 0,
         {"text_page_select", "cursor_select", "classify_virtual_key", "focus_next"}},
        // activate: refused, handled with a request, nothing focused; class 3 through the table's sixth entry
        {kWmKeyDown, 2, 0, 5, 0, 0, 2, 0,
         {"text_page_select", "cursor_select", "classify_virtual_key", "panel_op_e", "screen1_click"}},
        {kWmChar, 3, 0, 5, 1, 3, 1, 3,
         {"text_page_select", "cursor_select", "classify_control_key", "panel_op_e", "screen1_click"}},
        {kWmKeyDown, 2, 0, 0xFFFFFFFFu, 1, 3, 1, 0, {"text_page_select", "cursor_select", "classify_virtual_key"}},
        // nothing
        {kWmKeyDown, 7, 0, 5, 1, 3, 2, 0, {"text_page_select", "cursor_select", "classify_virtual_key"}},
    };
    for (const Case& c : cases) {
        // Class 0 moves the focus back, 1 moves it on, 2 and 3 activate the focused item, and the
        // others leave the key unhandled with result 2. Class 40 checks a value far beyond the
        // handled ones.
        key_class(c.key_class);
        // Both focus searches get the same answer, so only the key class decides which name
        // appears in the calls. The answer 0xFFFFFFFF means no item was found: nothing is redrawn,
        // yet the key counts as handled.
        plan(0x43ac10).result = c.focus_result;
        plan(0x43abb0).result = c.focus_result;
        put32(hovered, c.hovered);
        g_click_result = c.click_result;
        g_click_request = c.click_request;
        EXPECT_EQ(send(c.msg, 'k'), c.result) << c.key_class;
        // The click's request is passed on only when a click took place: class 3 on item 5 gives
        // 3, whereas with nothing focused the prepared 3 stays unused, although the result is 1 in
        // both cases.
        EXPECT_EQ(next(), c.next) << c.key_class;
        std::vector<std::string> names = call_names();
        EXPECT_EQ(std::vector<std::string>(names.begin() + 5, names.end()), c.calls) << c.key_class;
        if (called("panel_script_text_b")) {
            EXPECT_EQ(calls_named("panel_script_text_b")[0].args[0], c.focus_result);
        }
        if (called("panel_op_e")) {
            // The argument tells the two uses apart, 0 for a focus move and 1 for an activation.
            EXPECT_EQ(calls_named("panel_op_e")[0].args[0], c.key_class <= 1 ? 0u : 1u);
        }
        if (called("screen1_click")) {
            EXPECT_EQ(calls_named("screen1_click")[0].args[0], c.hovered);
        }
    }
}

TEST_F(MainMenuInput, Buttons) {
    put32(mouse_x, 33);
    put32(mouse_y, 44);
    struct Case {
        uint32_t msg, hovered, editing, click_result, click_request;
        uint32_t result, next;
        bool clicks;
    } cases[] = {
        {kWmLButtonDown, 2, 0, 0, 0, 1, 0, true},  // a refused left click still gives 1
        {kWmLButtonDown, 2, 0, 1, 16, 1, 16, true},
        {kWmLButtonDown, 2, 0, 1, 0, 1, 0, true},
        {kWmLButtonDown, 0xFFFFFFFFu, 0, 1, 16, 1, 0, false},
        {kWmLButtonDown, 2, 1, 1, 16, 1, 0, false},  // while editing: no click and no sound
    };
    for (const Case& c : cases) {
        put32(hovered, c.hovered);
        put32(edit_active, c.editing);
        // The button byte and the stored position are cleared for each case, so the checks below
        // prove that this press wrote them, even where it leads to no click.
        write8(ctx, left_button, 0);
        put32(0x511b00, 0);
        g_click_result = c.click_result;
        g_click_request = c.click_request;
        // A left press gives 1 whether or not the click is accepted, unlike the activation key,
        // which gives 2 when the click is refused.
        EXPECT_EQ(send(c.msg), c.result);
        EXPECT_EQ(next(), c.next);
        EXPECT_EQ(called("screen1_click"), c.clicks);
        EXPECT_EQ(called("panel_op_e"), c.clicks);
        EXPECT_EQ(read8(ctx, left_button), 1u);
        // The position of the press is recorded from the mouse words, also while a text is edited
        // or no item is hovered.
        EXPECT_EQ(read32(ctx, 0x511b00), 33u);
        EXPECT_EQ(read32(ctx, 0x511b04), 44u);
        EXPECT_EQ(calls_named("cursor_select")[0].args[0], 1u);
        EXPECT_TRUE(called("text_page_select"));
    }
    EXPECT_EQ(send(kWmLButtonUp), 1u);
    EXPECT_EQ(read8(ctx, left_button), 0u);
    // Pressing selects cursor 1 and releasing goes back to cursor 0.
    EXPECT_EQ(calls_named("cursor_select")[0].args[0], 0u);
    EXPECT_EQ(send(kWmRButtonDown), 1u);
    EXPECT_EQ(read8(ctx, right_button), 1u);
    EXPECT_TRUE(called("text_page_select"));
    EXPECT_EQ(send(kWmRButtonUp), 1u);
    EXPECT_EQ(read8(ctx, right_button), 0u);
}

}  // namespace
}  // namespace recomp::test
