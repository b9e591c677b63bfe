// Control behaviour: buttons, check boxes, sliders, list boxes and typed input.

#include "InterfaceFixture.h"

#include "core/TickBank.h"
#include "media/SoundIndices.h"

using namespace ui_fixture;

namespace {

// Drives the controls of shown layers with simulated mouse and key input and checks the events,
// sounds and property values that result. A test shows a layer, places the pointer with PointAt in
// that layer's coordinates and steps Frame, whose last argument is the button state: 1 in the
// frame of the press, 2 while held, 3 in the frame of the release, 0 when up. Recorder and Sounds
// add up until they are cleared, so a test that counts per case clears them first.
class BehaviourTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        Load(m);
    }
    // The start alpha of 1 skips the fade-in. The result is the shown copy, not the definition.
    CLayer* Show(const char* id) {
        m.ShowLayer(id, 1.0f, 0, 0);
        return m.GetTopLayer();
    }
    // Runs frames of dt with the button in `left` (1 turns into 2 after the first frame).
    void Hold(float seconds, float dt, int first) {
        int state = first;
        // Adding 0.5 before the cast rounds to whole frames, so 0.6 / 0.02 gives 30 even if the
        // quotient falls just short. Starting from 1, the button is still down at the end; a
        // caller that wants the release runs one more frame with 3.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) {
            Frame(m, dt, state);
            if (state == 1) state = 2;
            if (state == 3) state = 0;
        }
    }
    CControlsManager m;
};

// A click comes 0.5 s after the press, which is frame 25 at 0.02 s, or at the release if that is
// later. Moving off the button while holding does not cancel the click but puts it back at frame
// 25.
TEST_F(BehaviourTest, ButtonClickComesAfterThePressDecays) {
    const struct {
        const char* name;
        float releaseAfter;  // seconds held over the button
        bool leave;          // the pointer leaves while held
        float clickAt;       // expected click time, in frames of 0.02 s
    } cases[] = {
        {"quick release", 0.1f, false, 25},
        {"held past the animation", 0.8f, false, 40},  // at the release
        {"held and moved off", 0.8f, true, 25},
    };
    for (const auto& c : cases) {
        Recorder().events.clear();
        Sounds().clear();
        CLayer* l = Show("LAYER_MENU");
        PointAt(l, 50, 20);
        Frame(m, 0.02f, 0);
        int frame = 0, clickFrame = -1;
        const int release = static_cast<int>(c.releaseAfter / 0.02f + 0.5f);
        while (frame < 100 && clickFrame < 0) {
            ++frame;
            int state = frame == 1 ? 1 : (frame < release ? 2 : (frame == release ? 3 : 0));
            if (c.leave && frame == 5) PointAt(l, 500, 500);
            Frame(m, 0.02f, state);
            if (CountEvents(CONTROLS_CLICK)) clickFrame = frame;
        }
        EXPECT_EQ(clickFrame, c.clickAt) << c.name;
        ASSERT_EQ(Recorder().events.size(), 1u) << c.name;
        const RecordedEvent& e = Recorder().events[0];
        EXPECT_EQ(e.layerID, Hash("LAYER_MENU"));
        EXPECT_EQ(e.ctrlID, Hash("BUT_PLAY"));
        EXPECT_EQ(e.count, 3);
        EXPECT_EQ(e.last.GetInt(), 7);  // msgParam
        EXPECT_EQ(e.last.kind, EVTPARAM_INT);
        EXPECT_EQ(Sounds(), std::vector<int>{SND_CLICK}) << c.name;
        m.CloseAllLayers(true);
        // Closing alone does not remove the layers; this frame does, so the next case starts with
        // an empty stack.
        Frame(m, 0.02f, 0);
    }
}

// The second press falls in frame 11, while the first click is still waiting for frame 25. It must
// add neither a click nor a sound.
TEST_F(BehaviourTest, SecondPressDuringTheAnimationGivesOneClick) {
    CLayer* l = Show("LAYER_MENU");
    PointAt(l, 10, 10);
    Frame(m, 0.02f, 1);
    for (int i = 0; i < 9; ++i) Frame(m, 0.02f, i % 2 ? 0 : 3);
    Frame(m, 0.02f, 1);  // 0.2 s later
    for (int i = 0; i < 60; ++i) Frame(m, 0.02f, 0);
    EXPECT_EQ(CountEvents(CONTROLS_CLICK), 1);
    EXPECT_EQ(Sounds().size(), 1u);
}

TEST_F(BehaviourTest, DisablingDropsThePendingClickAndDimsTheButton) {
    CLayer* l = Show("LAYER_MENU");
    CControl* b = l->FindControl("BUT_PLAY");
    PointAt(l, 10, 10);
    Frame(m, 0.02f, 1);
    l->SetControlValue("BUT_PLAY", CTRLVAL_DISABLED, 1, 0);
    for (int i = 0; i < 5; ++i) Frame(m, 0.02f, 0);
    EXPECT_NEAR(b->GetFloatProp(L"disablePercent", -1), 0.0f, 1e-4f);
    l->SetControlValue("BUT_PLAY", CTRLVAL_DISABLED, 0, 0);
    // These 0.8 s reach well past the time the click was due, so enabling the button again must
    // not bring it back.
    for (int i = 0; i < 40; ++i) Frame(m, 0.02f, 0);
    EXPECT_EQ(CountEvents(CONTROLS_CLICK), 0);
    EXPECT_NEAR(b->GetFloatProp(L"disablePercent", -1), 1.0f, 1e-4f);
}

TEST_F(BehaviourTest, ButtonsIgnoreInputDuringATransitionAndBelowTheTop) {
    CLayer* menu = Show("LAYER_MENU");
    PointAt(menu, 10, 10);
    g_bTransitionActive = 1;
    Hold(0.6f, 0.02f, 1);
    g_bTransitionActive = 0;
    // LAYER_INPUT is not a blocking layer; being covered is enough to make the menu's buttons
    // ignore the mouse.
    Show("LAYER_INPUT");
    PointAt(menu, 10, 10);
    Hold(0.6f, 0.02f, 1);
    EXPECT_EQ(CountEvents(CONTROLS_CLICK), 0);
    EXPECT_TRUE(Sounds().empty());
}

// In layer coordinates the box spans x 0 to 40 and y 310 to 330. The point (39, 330) lies on the
// lower edge and still counts, while (5, 305) is above the box and (41, 315) just right of it.
TEST_F(BehaviourTest, PaintedButtonHitsItsFrameBox) {
    // Frame box (0, 10, 40, 20) under the control at (0, 300).
    const struct {
        int x, y;
        bool click;
    } cases[] = {{5, 312, true}, {39, 330, true}, {5, 305, false}, {41, 315, false}};
    for (const auto& c : cases) {
        Recorder().events.clear();
        CLayer* l = Show("LAYER_MENU");
        PointAt(l, c.x, c.y);
        Hold(0.6f, 0.02f, 1);
        // The hold of 0.6 s outlasts the press animation, so the click is expected in this release
        // frame and can be counted at once.
        Frame(m, 0.02f, 3);
        const int clicks = CountEvents(CONTROLS_CLICK);
        EXPECT_EQ(clicks, c.click ? 1 : 0) << c.x << "," << c.y;
        if (clicks) {
            EXPECT_EQ(Recorder().events[0].ctrlID, Hash("PB"));
            EXPECT_EQ(Recorder().events[0].count, 2);
        }
        m.CloseAllLayers(true);
        Frame(m, 0.02f, 0);
    }
}

// The press itself toggles the box, without the delay of a button: the states 1, 2, 3, 1 hold two
// presses and must give two change events, true and then false.
TEST_F(BehaviourTest, CheckboxTogglesAndGlowsOnlyWhileChecked) {
    CLayer* l = Show("LAYER_MENU");
    CControl* c = l->FindControl("CHK");
    PointAt(l, 5, 105);
    Frame(m, 0.1f, 0);
    EXPECT_EQ(c->GetFloatProp(L"hoverPercent", -1), 0.0f);  // unchecked: no glow
    Frame(m, 0.1f, 1);
    Frame(m, 0.1f, 2);
    EXPECT_NEAR(c->GetFloatProp(L"hoverPercent", -1), 0.8f, 1e-4f);
    Frame(m, 0.1f, 3);
    Frame(m, 0.1f, 1);
    ASSERT_EQ(CountEvents(CONTROLS_CHECK_CHANGED), 2);
    EXPECT_TRUE(Recorder().events[0].last.GetBool());
    EXPECT_FALSE(Recorder().events[1].last.GetBool());
    EXPECT_EQ(Recorder().events[1].ctrlID, Hash("CHK"));
    EXPECT_STREQ(c->GetTextProp(L"bChecked"), L"0");
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(BehaviourTest, SliderDragReportsStepsOfAtLeastOnePercent) {
    CLayer* l = Show("LAYER_MENU");
    CControl* s = l->FindControl("SLD");
    PointAt(l, 1, 205);  // knob box (-4, -4, 8, 24) at s = 0
    Frame(m, 0.02f, 1);
    EXPECT_EQ(Sounds(), std::vector<int>{SND_CLICK});
    const struct {
        int x;
        float value;
        int events;
    } steps[] = {{1, 0.005f, 0}, {2, 0.01f, 1}, {3, 0.01f, 1}, {100, 0.5f, 2}, {400, 1.0f, 3}, {-50, 0.0f, 4}};
    // The bar is 200 units wide, so x = 2 is 0.01 and x = 100 is 0.5. Steps are measured from the
    // last reported value: x = 3 would be 0.015, only 0.005 further, so the value stays at 0.01
    // and no event comes. Positions beyond the ends are held at 0 and 1.
    for (const auto& st : steps) {
        PointAt(l, st.x, 500);  // the drag goes on wherever the pointer is
        Frame(m, 0.02f, 2);
        EXPECT_EQ(CountEvents(CONTROLS_SLIDER_CHANGED), st.events) << st.x;
        if (st.events) {
            EXPECT_NEAR(s->GetFloatProp(L"slidePercent", -1), st.value, 1e-4f) << st.x;
        }
    }
    EXPECT_EQ(Recorder().events.back().last.GetFloat(), 0.0f);
    Frame(m, 0.02f, 3);
    PointAt(l, 150, 205);
    Frame(m, 0.02f, 0);
    EXPECT_EQ(CountEvents(CONTROLS_SLIDER_CHANGED), 4);
}

// The arrows move the value at their own pace and report what they reach
// like a drag does, so what the slider sets follows its knob.
TEST_F(BehaviourTest, SliderArrowsMoveAndReportTheValueTheyReach) {
    CLayer* l = Show("LAYER_MENU");
    CControl* s = l->FindControl("SLD");
    l->SetControlValue("SLD", CTRLVAL_SLIDEPERCENT, 1, 1);
    PointAt(l, -25, 205);  // left arrow (-30, 0, 16, 16) moved by (0, 200)
    Hold(0.5f, 0.02f, 1);
    EXPECT_NEAR(s->GetFloatProp(L"slidePercent", -1), 0.5f, 0.03f);
    EXPECT_GT(CountEvents(CONTROLS_SLIDER_CHANGED), 0);
    EXPECT_NEAR(Recorder().events.back().last.GetFloat(), s->GetFloatProp(L"slidePercent", -1), 1e-5f);
    Frame(m, 0.02f, 3);
    const float before = s->GetFloatProp(L"slidePercent", -1);
    Recorder().events.clear();
    PointAt(l, 220, 205);  // right arrow
    // Ten frames of 10 ms hold five ticks of the 20 ms slot, and each tick moves the value by
    // 0.01, hence 0.05 in all. The tolerances allow one tick more or fewer, depending on where the
    // slot stands at the start.
    for (int i = 0; i < 10; ++i) {
        g_TickBank.Update(0.01f);  // the 20 ms slot reports every other frame
        Frame(m, 0.01f, i == 0 ? 1 : 2);
    }
    EXPECT_NEAR(s->GetFloatProp(L"slidePercent", -1), before + 0.05f, 0.011f);
    const int moves = CountEvents(CONTROLS_SLIDER_CHANGED);
    EXPECT_GE(moves, 4);
    EXPECT_LE(moves, 6) << "one report per step, none in frames the arrow does not move";
    EXPECT_NEAR(Recorder().events.back().last.GetFloat(), s->GetFloatProp(L"slidePercent", -1), 1e-5f);
    Frame(m, 0.01f, 3);

    // Held at an end, the value stays and nothing more is reported.
    l->SetControlValue("SLD", CTRLVAL_SLIDEPERCENT, 0, 1);
    Recorder().events.clear();
    PointAt(l, -25, 205);
    Hold(0.2f, 0.02f, 1);
    EXPECT_EQ(s->GetFloatProp(L"slidePercent", -1), 0.0f);
    EXPECT_EQ(CountEvents(CONTROLS_SLIDER_CHANGED), 0);
}

TEST_F(BehaviourTest, ListboxSelectsTheRowUnderAPress) {
    // Row pitch 15 + 20 = 35; the list is at (0, 400) with selIdxMax 3.
    const struct {
        int y;
        int sel;
    } cases[] = {{400 + 75, 2}, {400, 0}, {400 + 104, 2}, {400 + 105, 3}, {400 + 150, 3}, {399, 3}};
    CLayer* l = Show("LAYER_MENU");
    l->SetControlValue("LIST", CTRLVAL_SELECTION, 3, 3);
    CControl* c = l->FindControl("LIST");
    // The row is the whole part of (y - 400) / 35: 75 gives 2, 104 still 2 and 105 gives 3. An
    // offset of 150 would give 4 and is held at selIdxMax. The press at 399 misses the list and
    // keeps the 3 of the case before, so the order of the cases matters.
    for (const auto& k : cases) {
        PointAt(l, 10, k.y);
        Frame(m, 0.02f, 1);
        Frame(m, 0.02f, 3);
        EXPECT_EQ(c->GetIntProp(L"selIdx", -1), k.sel) << k.y;
    }
    EXPECT_TRUE(Recorder().events.empty());
}

TEST_F(BehaviourTest, TypingFillsInputBoxesUpToTheirLimits) {
    CLayer* l = Show("LAYER_INPUT");
    Frame(m, 0.02f, 0);
    CControl* a = l->FindControl("IB_USERNAME");  // maxLen 4, empty
    CControl* b = l->FindControl("IB2");          // maxLen 300 (bounded to 255), "Zobbo"
    const wchar_t typed[] = L"Aa1ZxB0C";
    // Each character goes to both boxes. The first is full after A, a, 1 and B and drops 0 and C,
    // while the second takes six. A box plays one sound per character it takes, hence 4 + 6 below.
    for (const wchar_t* p = typed; *p; ++p) m.OnChar(*p);
    m.OnChar(L' ');
    m.OnChar(L'!');
    EXPECT_STREQ(a->GetTextProp(L"inputText"), L"Aa1B");  // Z and x are not in the alphabet
    EXPECT_STREQ(a->GetTextProp(L"textLen"), L"4");
    EXPECT_STREQ(b->GetTextProp(L"inputText"), L"ZobboAa1B0C");
    EXPECT_EQ(Sounds().size(), 4u + 6u);
    Sounds().clear();
    for (int i = 0; i < 5; ++i) m.OnKeyDown(8);
    EXPECT_STREQ(a->GetTextProp(L"inputText"), L"");
    EXPECT_STREQ(a->GetTextProp(L"textLen"), L"0");
    EXPECT_STREQ(b->GetTextProp(L"inputText"), L"ZobboA");
    EXPECT_EQ(Sounds().size(), 4u + 5u);  // backspace on an empty text is silent
    // Key 13 is Enter. No frame runs after it, so the event manager is updated by hand to deliver
    // the clicks to the recorder.
    m.OnKeyDown(13);
    g_EventManager.Update(0.0f, 0.0f);
    ASSERT_EQ(CountEvents(CONTROLS_CLICK), 2);  // one per input box
    for (const auto& e : Recorder().events) {
        EXPECT_EQ(e.count, 1);
        EXPECT_EQ(e.ctrlID, Hash("BUT_NEW_USER"));
    }
}

TEST_F(BehaviourTest, TypingNeedsATopLayerThatTakesInput) {
    CLayer* in = Show("LAYER_INPUT");
    // The menu on top takes no text, and typing is not passed on to the layer beneath it.
    Show("LAYER_MENU");
    Frame(m, 0.02f, 0);
    m.OnChar(L'A');
    m.OnKeyDown(13);
    g_EventManager.Update(0.0f, 0.0f);
    EXPECT_STREQ(in->FindControl("IB_USERNAME")->GetTextProp(L"inputText"), L"");
    EXPECT_TRUE(Recorder().events.empty());
}

} // namespace

namespace {

std::vector<std::pair<uint8_t, char>>& PanelCalls() {
    static std::vector<std::pair<uint8_t, char>> calls;
    return calls;
}

TEST(GamePanelSeam, OnlyTheGamePanelKindsReachTheirHooks) {
    PanelCalls().clear();
    GamePanelControlHooks hooks;
    hooks.update = [](CControl* c, float) { PanelCalls().push_back({c->kind, 'u'}); };
    hooks.render = [](CControl* c) { PanelCalls().push_back({c->kind, 'r'}); };
    SetGamePanelControlHooks(hooks);
    for (int k = 0; k < 24; ++k) {
        CControl c;
        c.kind = static_cast<uint8_t>(k);
        c.InitProperties();
        c.Update(0.01f);
        c.Render();
        c.visible = false;
        c.Render();
    }
    // The hooks are set globally, so empty ones are put back to keep later tests from recording
    // here.
    SetGamePanelControlHooks(GamePanelControlHooks());
    // Kinds 16, 22 and 23 reach both hooks, 19 and 21 only the render hook. The second Render, on
    // a hidden control, must add nothing.
    const std::vector<std::pair<uint8_t, char>> expect = {
        {16, 'u'}, {16, 'r'}, {19, 'r'}, {21, 'r'}, {22, 'u'}, {22, 'r'}, {23, 'u'}, {23, 'r'}};
    EXPECT_EQ(PanelCalls(), expect);
}

} // namespace
