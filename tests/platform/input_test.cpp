/*
 * Feeds made-up SDL events and posted messages into the input layer and checks the window messages
 * that PollMessage gives back: their types, order and fields. The InputTest cases share one path:
 * push events onto SDL's queue, take everything out with Drain, then compare by index. The queue,
 * the held mouse buttons and the last pointer position outlive a single event, so the order of
 * pushes within a test matters and each test starts by emptying the queue. The last test needs
 * neither queue nor SDL, since it only asks two predicates about message types.
 */
#include "platform/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace plat;

namespace {

class InputTest : public ::testing::Test {
protected:
    // The event subsystem is enough: events are pushed by hand, so no window or input device has
    // to exist.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    // Messages left by an earlier test, or raised by SDL itself at start-up, would shift the
    // indexes the tests compare.
    void SetUp() override { Drain(); }

    // Polls until nothing is left, so one pushed event may yield no message, one or several. The
    // cap of 1000 turns a source that never runs dry into a failed size check instead of a hang.
    // It is tested before the poll, so reaching it takes no further message off the queue and
    // loses it.
    static std::vector<WindowMessage> Drain() {
        std::vector<WindowMessage> out;
        WindowMessage m;
        for (int i = 0; i < 1000 && PollMessage(m); ++i) out.push_back(m);
        return out;
    }

    // The modifiers travel in the event only, because pushing an event does not change SDL's own
    // keyboard state. The assertion holds for 1, as SDL returns 0 for a filtered event and a
    // negative number on error; a failure leaves this helper but not the calling test.
    static void PushKey(Uint32 type, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // A count of 2 in clicks marks the second press of a double click. Pushing does not change
    // SDL's own mouse state, so held buttons can only be worked out from the events that pass
    // through.
    static void PushButton(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // The meaning of a and b depends on the event: a position for a move, a size for a size
    // change, unused for the others here.
    static void PushWindowEvent(Uint8 event, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = a;
        e.window.data2 = b;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
};

} // namespace

TEST_F(InputTest, KeysBecomeVirtualKeysWithAltAndCharacterMessages) {
    struct Case {
        const char* name;
        SDL_Keycode sym;
        Uint16 mod;
        int key;
        bool alt;
        // True for any key pressed with Alt, and for F10 even without it.
        bool system;
        MessageType extra;     // None when only the key message comes
        wchar_t character;
    };
    // Key numbers are Windows virtual keys: letters use the capital's code, so SDLK_q gives 'Q',
    // and function keys count up from 0x70, so F12 is 0x70 + 11 = 0x7B. Return, Escape and
    // Backspace bring a character along with the key, while letters, digits and Space do not,
    // since their text arrives separately as SDL_TEXTINPUT.
    const Case cases[] = {
        {"Return", SDLK_RETURN, KMOD_NONE, 0x0D, false, false, MessageType::Char, L'\r'},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, 0x0D, false, false, MessageType::Char, L'\r'},
        {"Alt+Return", SDLK_RETURN, KMOD_LALT, 0x0D, true, true, MessageType::SystemChar, L'\r'},
        {"Alt+F4", SDLK_F4, KMOD_LALT, 0x73, true, true, MessageType::None, 0},
        {"F10 is a system key", SDLK_F10, KMOD_NONE, 0x79, false, true, MessageType::None, 0},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, 0x1B, false, false, MessageType::Char, 0x1B},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 0x08, false, false, MessageType::Char, L'\b'},
        {"letter", SDLK_q, KMOD_NONE, 'Q', false, false, MessageType::None, 0},
        {"digit", SDLK_5, KMOD_NONE, '5', false, false, MessageType::None, 0},
        {"left arrow", SDLK_LEFT, KMOD_NONE, 0x25, false, false, MessageType::None, 0},
        {"down arrow", SDLK_DOWN, KMOD_NONE, 0x28, false, false, MessageType::None, 0},
        {"F1", SDLK_F1, KMOD_NONE, 0x70, false, false, MessageType::None, 0},
        {"F12", SDLK_F12, KMOD_NONE, 0x7B, false, false, MessageType::None, 0},
        {"right shift is Shift", SDLK_RSHIFT, KMOD_RSHIFT, 0x10, false, false, MessageType::None, 0},
        {"left alt is Alt", SDLK_LALT, KMOD_LALT, 0x12, true, true, MessageType::None, 0},
        {"Space", SDLK_SPACE, KMOD_NONE, 0x20, false, false, MessageType::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PushKey(SDL_KEYDOWN, c.sym, c.mod);
        PushKey(SDL_KEYUP, c.sym, c.mod);
        const std::vector<WindowMessage> got = Drain();
        // Down and up make two messages; a character, when there is one, comes between them and
        // makes three.
        const size_t want = c.extra == MessageType::None ? 2 : 3;
        ASSERT_EQ(got.size(), want);
        EXPECT_EQ(got[0].type, MessageType::KeyDown);
        EXPECT_EQ(got[0].key, c.key);
        EXPECT_EQ(got[0].alt, c.alt);
        EXPECT_EQ(got[0].system, c.system);
        if (c.extra != MessageType::None) {
            EXPECT_EQ(got[1].type, c.extra);
            EXPECT_EQ(got[1].character, c.character);
        }
        EXPECT_EQ(got.back().type, MessageType::KeyUp);
        EXPECT_EQ(got.back().key, c.key);
    }
}

TEST_F(InputTest, HeldKeyRepeatsAsKeyDown) {
    PushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
    // No release comes between the two presses, so only the repeat flag tells them apart.
    PushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE, true);
    const auto got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].repeat);
    EXPECT_TRUE(got[1].repeat);
    EXPECT_EQ(got[1].type, MessageType::KeyDown);
}

TEST_F(InputTest, TypedTextBecomesOneCharacterPerCodePoint) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The four characters take 1, 2, 3 and 4 bytes, one for each length of UTF-8. For the euro
    // sign, E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
    const char text[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, e-acute, euro sign, an emoji
    SDL_memcpy(e.text.text, text, sizeof text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    const auto got = Drain();
    // The last value needs a wchar_t wider than 16 bits.
    const wchar_t want[] = {L'a', 0xE9, 0x20AC, 0x1F600};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, MessageType::Char);
        EXPECT_EQ(got[i].character, want[i]);
    }
}

// Bytes that are not UTF-8 type nothing; what follows them still types.
TEST_F(InputTest, TypedTextSkipsWhatIsNotUtf8) {
    struct Case {
        const char* text;
        std::wstring want;
    };
    // The literals are split because a hex escape takes in every hex digit after it: "\xC3b" would
    // be one escape, not a byte and a letter. In the second case C3 calls for a continuation byte,
    // b is none, so C3 is dropped and b is still read as a letter of its own. The last case rules
    // out a decoder that uses U+FFFD as its mark for bad input and skips it.
    const Case cases[] = {
        {"\xFF" "a", L"a"},                // a byte that starts nothing
        {"\xC3" "b", L"b"},                // a sequence broken by a plain letter
        {"c\xE2\x82", L"c"},               // a sequence cut off at the end
        {"\xC0\x80" "d", L"d"},            // an overlong NUL
        {"\xED\xA0\x80" "e", L"e"},        // a UTF-16 surrogate
        {"\xEF\xBF\xBD" "f", L"\uFFFDf"}, // the replacement character types itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, c.text, sizeof e.text.text);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        std::wstring got;
        for (const WindowMessage& m : Drain()) {
            EXPECT_EQ(m.type, MessageType::Char);
            got += m.character;
        }
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(InputTest, MouseButtonsCarryHeldFlagsAndPosition) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 7);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 6, 8);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 9, 10);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 9, 10);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 9, 10, 2);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 9, 10);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Only the scroll amount is set; the position expected for this message, (9, 10), is that of
    // the last button event.
    wheel.wheel.y = -2;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100;
    move.motion.y = 50;
    ASSERT_EQ(SDL_PushEvent(&move), 1);

    struct Want {
        MessageType type;
        unsigned buttons;
        int x, y;
    };
    // The flags show what is held after the event: pressing right while left is down reports both,
    // and releasing left then leaves only right.
    const Want want[] = {
        {MessageType::LeftButtonDown, MouseLeft, 5, 7},
        {MessageType::RightButtonDown, MouseLeft | MouseRight, 6, 8},
        {MessageType::LeftButtonUp, MouseRight, 9, 10},
        {MessageType::RightButtonUp, 0, 9, 10},
        {MessageType::LeftButtonDown, MouseLeft, 9, 10},
        {MessageType::LeftButtonUp, 0, 9, 10},
        {MessageType::MouseWheel, 0, 9, 10},
        {MessageType::MouseMove, 0, 100, 50},
    };
    const auto got = Drain();
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].type, want[i].type);
        // The mask keeps other flags in the field from affecting the comparison.
        EXPECT_EQ(got[i].buttons & (MouseLeft | MouseRight), want[i].buttons);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
    }
    // Message 4 is the press pushed with two clicks.
    EXPECT_TRUE(got[4].doubleClick);
    EXPECT_FALSE(got[0].doubleClick);
    EXPECT_EQ(got[6].wheelDelta, -2 * kWheelDelta);
}

TEST_F(InputTest, WindowEventsBecomeFrameworkMessages) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    PushWindowEvent(SDL_WINDOWEVENT_SHOWN); // nothing the framework reacts to
    const auto got = Drain();
    // Nine events give eight messages, as the last one yields none. A size change, minimizing and
    // restoring all arrive as Size, and sizeKind tells the latter two apart.
    const MessageType want[] = {MessageType::Activate, MessageType::Deactivate, MessageType::Move,
                                MessageType::Size,     MessageType::Size,       MessageType::Size,
                                MessageType::MouseLeave, MessageType::Paint};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].type, want[i]) << i;
    EXPECT_EQ(got[2].x, 30);
    EXPECT_EQ(got[2].y, 40);
    EXPECT_EQ(got[3].width, 800);
    EXPECT_EQ(got[4].sizeKind, SizeKind::Minimized);
    EXPECT_EQ(got[5].sizeKind, SizeKind::Restored);
}

// SDL follows the closing of the last window with SDL_QUIT, so one user action arrives as two
// events and must not ask to close twice.
TEST_F(InputTest, CloseFollowedBySdlQuitIsOneCloseAndSignalQuitIsAClose) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, MessageType::Close);

    // The earlier close must already be used up by its own quit, or this one would be swallowed as
    // well.
    ASSERT_EQ(SDL_PushEvent(&quit), 1); // a quit without a window close (a signal)
    got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, MessageType::Close);
}

// Posted messages come out through the same PollMessage as SDL's events. The final pending check
// shows that Quit is delivered once and does not stay in the queue.
TEST_F(InputTest, PostedMessagesKeepOrderWithQuitLast) {
    WindowMessage click;
    click.type = MessageType::LeftButtonDown;
    click.x = 12;
    click.y = 34;
    PostMessage(click);
    PostQuitMessage(0);
    EXPECT_TRUE(HasPendingMessage());
    const auto got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, MessageType::LeftButtonDown);
    EXPECT_EQ(got[1].type, MessageType::Quit);
    EXPECT_FALSE(HasPendingMessage());
    int x = 0, y = 0;
    CursorPosition(x, y);
    EXPECT_EQ(x, 12) << "a synthetic click moves the reported pointer";
    EXPECT_EQ(y, 34);
}

// The framework hands buttons and the wheel to the mouse callback and moves
// only when asked; the frame shows the cursor again on any of the three.
TEST(MouseMessageKinds, MovesAreActivityButNotButtonsAndLeavingIsNeither) {
    // Activity covers every button and wheel type listed and adds MouseMove, the one row where the
    // two answers differ.
    struct Case {
        MessageType type;
        bool buttonOrWheel;
        bool activity;
    } cases[] = {
        {MessageType::MouseMove, false, true},        {MessageType::LeftButtonDown, true, true},
        {MessageType::LeftButtonUp, true, true},      {MessageType::RightButtonDown, true, true},
        {MessageType::RightButtonUp, true, true},     {MessageType::MiddleButtonDown, true, true},
        {MessageType::MiddleButtonUp, true, true},    {MessageType::ExtraButtonDown, true, true},
        {MessageType::ExtraButtonUp, true, true},     {MessageType::MouseWheel, true, true},
        {MessageType::MouseLeave, false, false},      {MessageType::KeyDown, false, false},
        {MessageType::Char, false, false},            {MessageType::Activate, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(IsMouseButtonOrWheelMessage(c.type), c.buttonOrWheel);
        EXPECT_EQ(IsMouseActivityMessage(c.type), c.activity);
    }
}
