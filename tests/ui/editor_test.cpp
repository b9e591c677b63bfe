// The interface editor: panels and the over-panel test, the eight handles,
// moving, resizing and panning, picking with the right button, the property
// panel's rows and its GUI kit, and a frame drawn on the software renderer.

#include "InterfaceFixture.h"

#include "core/AppFolders.h"
#include "core/TextConvert.h"
#include "framework/Framework.h"
#include "media/SpriteDraw.h"
#include "platform/Input.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"
#include "ui/ControlsEditor.h"
#include "ui/GuiEditBox.h"
#include "ui/GuiListBox.h"

#include <cwchar>
#include <memory>

using namespace ui_fixture;

namespace {

// Screen centre (512, 384) and the layer at (10, -20): layer space (0, 0) is
// screen (522, 364).
const char* kEditorLayers = R"(<Interfaces Version="1" SpriteCollection="ui.bsx">
<Layer ID="EDIT_ME" X="10" Y="-20" isBlocking="true" getsInput="true">
  <C Type="Frame" ID="BACK" X="-200" Y="-150" W="400" H="300" animID="box"/>
  <C Type="Label" ID="A" X="0" Y="0" W="100" H="50"/>
  <C Type="Label" ID="B" X="20" Y="10" W="100" H="50"/>
  <C Type="Label" ID="C" X="40" Y="20" W="10" H="50"/>
</Layer>
<Layer ID="DRAW">
  <C Type="Animation" ID="PIC" X="-100" Y="-50" W="16" H="16" animID="bar" setFrame="0"/>
  <C Type="Label" ID="L" X="100" Y="50" W="60" H="40"/>
</Layer>
<Layer ID="OTHER"/>
</Interfaces>)";

constexpr int kOriginX = 522, kOriginY = 364;

class EditorTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        m.Init(&strings, &fonts);
        const plat::DeviceParams params{1024, 768, true, false};
        m.OnCreateDevice(nullptr, &params);
        ASSERT_EQ(m.LoadInterfacesXML(WriteInterfaces(kEditorLayers).c_str()), S_OK);
        ASSERT_TRUE(editor.Open(&m, "EDIT_ME"));
        g_iRightState = 0;
        Keys(false, false);
        Frame(0, 0, 0, 0);  // lays the panels out
    }
    void TearDown() override {
        Keys(false, false);
        g_iRightState = 0;
        GuiDialog::ClearFocus();
        InterfaceTest::TearDown();
    }
    static void Keys(bool space, bool ctrl) {
        GetFrameworkState().keys[plat::vk::Space] = space;
        GetFrameworkState().keys[plat::vk::Control] = ctrl;
    }
    void Frame(int left, int right, float dx = 0.0f, float dy = 0.0f) {
        g_iLeftState = left;
        g_iRightState = right;
        g_fMouseDeltaX = dx;
        g_fMouseDeltaY = dy;
        editor.Update(0.04f);
    }
    void RightPressAt(int x, int y) {
        g_iMouseX = x;
        g_iMouseY = y;
        Frame(0, 1);
        Frame(0, 0);
    }
    // A left press at (x, y), held while the pointer moves by (dx, dy) in
    // one frame, then released.
    void DragFrom(int x, int y, int dx, int dy) {
        g_iMouseX = x;
        g_iMouseY = y;
        Frame(1, 0);
        g_iMouseX += dx;
        g_iMouseY += dy;
        Frame(2, 0, static_cast<float>(dx), static_cast<float>(dy));
        Frame(3, 0);
        Frame(0, 0);
    }
    CControl* Control(const char* id) const { return editor.GetLayer()->FindControl(id); }
    static IntRect RectOf(const CControl* c) {
        IntRect r;
        c->GetRect(&r);
        return r;
    }
    int IndexOf(const char* id) const {
        const CLayer* l = editor.GetLayer();
        for (int i = 0; i < l->controls.GetSize(); ++i)
            if (l->controls[i] == Control(id)) return i;
        return -1;
    }
    std::vector<int> Selection() const {
        std::vector<int> out;
        for (int32_t i : editor.GetSelection()) out.push_back(i);
        return out;
    }
    GuiDialog& Props() { return editor.GetPanel(EditorPanel::Right); }
    // The edit box beside the property panel's static text that reads name.
    GuiEditBox* FieldOf(const wchar_t* name) {
        for (int id = EDITOR_ID_ROWS_FIRST; id <= EDITOR_ID_ROWS_LAST; ++id)
            if (const GuiStatic* s = Props().GetStatic(id); s && s->GetText() == name) return Props().GetEditBox(id + 1);
        return nullptr;
    }

    CControlsManager m;
    CControlsEditor editor;
};

TEST_F(EditorTest, PanelsFollowTheLayoutAndCentre) {
    const struct {
        FloatRect layout;
        IntRect left, topLeft, topRight, right;
    } cases[] = {
        {{0, 0, 1024, 768}, {0, 0, 200, 768}, {257, 0, 250, 180}, {517, 0, 250, 210}, {774, 0, 250, 768}},
        {{0, 0, 1366, 768}, {0, 0, 200, 768}, {428, 0, 250, 180}, {688, 0, 250, 210}, {1116, 0, 250, 768}},
    };
    for (const auto& c : cases) {
        g_rcLayout = c.layout;
        g_vScreenCenter = {c.layout.w / 2.0f, c.layout.h / 2.0f};
        Frame(0, 0);
        const std::pair<EditorPanel, IntRect> want[] = {{EditorPanel::Left, c.left},
                                                        {EditorPanel::TopLeft, c.topLeft},
                                                        {EditorPanel::TopRight, c.topRight},
                                                        {EditorPanel::Right, c.right}};
        for (const auto& [panel, r] : want) {
            const IntRect& got = editor.GetPanelRect(panel);
            EXPECT_EQ(got.x, r.x) << c.layout.w;
            EXPECT_EQ(got.y, r.y);
            EXPECT_EQ(got.w, r.w);
            EXPECT_EQ(got.h, r.h);
            EXPECT_EQ(editor.GetPanel(panel).GetX(), r.x);
            EXPECT_EQ(editor.GetPanel(panel).GetWidth(), r.w);
        }
    }
}

TEST_F(EditorTest, APressOnAShownPanelIsOverThePanel) {
    const struct {
        int x, y;
        bool foldRight;
        bool over;
    } cases[] = {
        {100, 700, false, true},   // left
        {257, 180, false, true},   // top-left, its corner (edges included)
        {600, 200, false, true},   // top-right
        {1023, 400, false, true},  // right
        {512, 400, false, false},  // the layer
        {512, 200, false, false},  // between the top panels
        {900, 400, true, false},   // the right panel folded away
    };
    for (const auto& c : cases) {
        editor.GetPanel(EditorPanel::Right).SetMinimized(c.foldRight);
        g_iMouseX = c.x;
        g_iMouseY = c.y;
        Frame(1, 0);
        EXPECT_EQ(editor.IsOverPanel(), c.over) << c.x << "," << c.y;
        Frame(3, 0);
    }
}

TEST_F(EditorTest, APressOnAHandleChoosesItsDragMode) {
    // Control C on screen: (562, 384, 10, 50). The first handle that holds
    // the pointer wins; the right-middle one reaches 5 further right.
    const struct {
        const char* control;
        int x, y;
        int mode;
    } cases[] = {
        {"A", 522, 364, 1},  {"A", 567, 364, 2},  {"A", 612, 364, 3},  {"A", 621, 413, 4},
        {"A", 567, 404, 5},  {"A", 522, 404, 6},  {"A", 522, 384, 7},  {"A", 626, 384, 8},
        {"A", 627, 394, 8},  {"A", 570, 390, 9},  {"A", 628, 384, 9},  {"C", 566, 388, 1},
        {"C", 566, 424, 4},  {"C", 571, 410, 7},  {"C", 576, 410, 8},
    };
    for (const auto& c : cases) {
        IntRect r;
        ASSERT_TRUE(editor.GetControlScreenRect(IndexOf(c.control), &r));
        // Pick the control through the selection list, as a right press would.
        Props().GetListBox(EDITOR_ID_SELECTION_LIST)->SelectItem(IndexOf(c.control));
        ASSERT_EQ(Selection(), std::vector<int>{IndexOf(c.control)});
        g_iMouseX = c.x;
        g_iMouseY = c.y;
        Frame(1, 0);
        EXPECT_EQ(editor.GetDragMode(), c.mode) << c.control << " " << c.x << "," << c.y;
        Frame(3, 0);
        EXPECT_EQ(editor.GetDragMode(), EDITOR_DRAG_MOVE);
    }
}

TEST_F(EditorTest, HandlePositionsAroundAControl) {
    const IntRect control{100, 200, 80, 40};
    const IntRect want[EDITOR_HANDLE_COUNT] = {
        {100, 200, 10, 10}, {135, 200, 10, 10}, {170, 200, 10, 10}, {170, 230, 10, 10},
        {135, 230, 10, 10}, {100, 230, 10, 10}, {100, 215, 10, 10}, {175, 215, 10, 10},
    };
    for (int h = 1; h <= EDITOR_HANDLE_COUNT; ++h) {
        const IntRect got = CControlsEditor::GetHandleRect(h, control);
        EXPECT_EQ(got.x, want[h - 1].x) << h;
        EXPECT_EQ(got.y, want[h - 1].y) << h;
        EXPECT_EQ(got.w, 10);
        EXPECT_EQ(got.h, 10);
    }
}

TEST_F(EditorTest, DraggingAHandleMovesOnlyItsEdges) {
    // Control A at layer (0, 0, 100, 50), screen (522, 364). A size below 1
    // becomes 1 with the opposite edge kept.
    const struct {
        int px, py;  // press on the handle
        int dx, dy;
        IntRect want;
    } cases[] = {
        {522, 364, 10, 5, {10, 5, 90, 45}},      // 1 top-left
        {567, 364, 10, 5, {0, 5, 100, 45}},      // 2 top
        {612, 364, 10, 5, {0, 5, 110, 45}},      // 3 top-right
        {612, 404, 10, 5, {0, 0, 110, 55}},      // 4 bottom-right
        {567, 404, 10, 5, {0, 0, 100, 55}},      // 5 bottom
        {522, 404, 10, 5, {10, 0, 90, 55}},      // 6 bottom-left
        {522, 384, 10, 5, {10, 0, 90, 50}},      // 7 left
        {617, 384, 10, 5, {0, 0, 110, 50}},      // 8 right
        {617, 384, -120, 0, {0, 0, 1, 50}},      // right edge past the left one
        {522, 384, 150, 0, {99, 0, 1, 50}},      // left edge past the right one
        {567, 404, 0, -80, {0, 0, 100, 1}},      // bottom edge past the top one
        {567, 364, 0, 60, {0, 49, 100, 1}},      // top edge past the bottom one
        {570, 390, 7, -3, {7, -3, 100, 50}},     // no handle: moved
    };
    for (const auto& c : cases) {
        editor.SetLayer(editor.GetLayer());
        CControl* a = Control("A");
        a->SetText(L"X", L"0");
        a->SetText(L"Y", L"0");
        a->SetText(L"W", L"100");
        a->SetText(L"H", L"50");
        RightPressAt(525, 410);  // A alone: below B and left of C
        ASSERT_EQ(Selection(), std::vector<int>{IndexOf("A")});
        DragFrom(c.px, c.py, c.dx, c.dy);
        const IntRect r = RectOf(a);
        EXPECT_EQ(r.x, c.want.x) << c.px << "," << c.py << " by " << c.dx << "," << c.dy;
        EXPECT_EQ(r.y, c.want.y) << c.px << "," << c.py << " by " << c.dx << "," << c.dy;
        EXPECT_EQ(r.w, c.want.w) << c.px << "," << c.py << " by " << c.dx << "," << c.dy;
        EXPECT_EQ(r.h, c.want.h) << c.px << "," << c.py << " by " << c.dx << "," << c.dy;
    }
}

TEST_F(EditorTest, RightEdgeOfANarrowControlDraggedPastItsLeftKeepsTheLeftEdge) {
    CControl* c = Control("C");  // width 10 at layer x 40, screen x 562
    RightPressAt(566, 430);      // below A and B
    ASSERT_EQ(Selection(), std::vector<int>{IndexOf("C")});
    DragFrom(575, 409, -20, 0);  // handle 8 at (567, 404), right of handle 7
    EXPECT_EQ(RectOf(c).x, 40);
    EXPECT_EQ(RectOf(c).w, 1);
    EXPECT_STREQ(c->GetTextProp(L"W"), L"1");
    EXPECT_STREQ(c->GetTextProp(L"X"), L"40");
}

TEST_F(EditorTest, MovingWritesEverySelectedControlAsText) {
    RightPressAt(525, 410);  // A
    Keys(false, true);
    RightPressAt(639, 420);  // B, added with Ctrl
    Keys(false, false);
    ASSERT_EQ(Selection(), (std::vector<int>{IndexOf("A"), IndexOf("B")}));
    DragFrom(700, 600, -5, 12);
    EXPECT_STREQ(Control("A")->GetTextProp(L"X"), L"-5");
    EXPECT_STREQ(Control("A")->GetTextProp(L"Y"), L"12");
    EXPECT_STREQ(Control("B")->GetTextProp(L"X"), L"15");
    EXPECT_STREQ(Control("B")->GetTextProp(L"Y"), L"22");
    EXPECT_STREQ(Control("C")->GetTextProp(L"X"), L"40");
}

TEST_F(EditorTest, SpaceHeldPansTheViewInsteadOfMoving) {
    RightPressAt(525, 410);  // A
    Keys(true, false);
    DragFrom(700, 600, 30, -20);
    EXPECT_FLOAT_EQ(editor.GetPanX(), 30.0f);
    EXPECT_FLOAT_EQ(editor.GetPanY(), -20.0f);
    EXPECT_EQ(RectOf(Control("A")).x, 0);
    // Picking follows the panned view: at A's old place lies only BACK now.
    Keys(false, false);
    RightPressAt(525, 410);
    EXPECT_EQ(Selection(), std::vector<int>{IndexOf("BACK")});
    RightPressAt(555, 390);
    EXPECT_EQ(Selection(), std::vector<int>{IndexOf("A")});
    // A drag that starts over a panel neither pans nor moves.
    Keys(true, false);
    DragFrom(100, 400, 40, 40);
    EXPECT_FLOAT_EQ(editor.GetPanX(), 30.0f);
    Keys(false, false);
    DragFrom(100, 400, 40, 40);
    EXPECT_EQ(RectOf(Control("A")).x, 0);
}

TEST_F(EditorTest, RightPressesOnAStackSelectItInTurnTopmostFirst) {
    // (565, 390) lies on C, B, A and BACK, C topmost.
    const char* order[] = {"C", "B", "A", "BACK", "C", "B"};
    for (const char* id : order) {
        RightPressAt(565, 390);
        EXPECT_EQ(Selection(), std::vector<int>{IndexOf(id)}) << id;
        EXPECT_EQ(editor.GetSelected(), IndexOf(id)) << id;
    }
    // Another stack starts at its top again.
    RightPressAt(600, 370);  // A and BACK
    EXPECT_EQ(editor.GetSelected(), IndexOf("A"));
    // Nothing under the pointer: no selection, the layer's rows.
    RightPressAt(100, 100);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(editor.GetSelected(), -1);
    ASSERT_NE(FieldOf(L"isBlocking"), nullptr);
    EXPECT_TRUE(Props().GetListBox(EDITOR_ID_SELECTION_LIST)->GetSelectedIndices().empty());
}

TEST_F(EditorTest, CtrlRightPressTogglesOnlyTheTopmostControl) {
    RightPressAt(525, 410);  // A
    Keys(false, true);
    RightPressAt(565, 390);  // C on top of B, A and BACK
    EXPECT_EQ(Selection(), (std::vector<int>{IndexOf("A"), IndexOf("C")}));
    EXPECT_EQ(editor.GetSelected(), IndexOf("C"));
    RightPressAt(565, 390);
    EXPECT_EQ(Selection(), std::vector<int>{IndexOf("A")});
    EXPECT_EQ(editor.GetSelected(), IndexOf("A"));
    RightPressAt(525, 410);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(editor.GetSelected(), -1);
}

TEST_F(EditorTest, LayerPanelHasSixRowsOfTheLayersValues) {
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } rows[] = {{L"ID", L"EDIT_ME"},     {L"X", L"10"},          {L"Y", L"-20"},
                {L"isBlocking", L"1"},   {L"isDarkening", L"0"}, {L"getsInput", L"1"}};
    RightPressAt(525, 410);
    RightPressAt(100, 100);  // back to the layer's rows
    for (int k = 0; k < 6; ++k) {
        const GuiStatic* s = Props().GetStatic(10 + 2 * k);
        const GuiEditBox* e = Props().GetEditBox(11 + 2 * k);
        ASSERT_NE(s, nullptr) << k;
        ASSERT_NE(e, nullptr) << k;
        EXPECT_EQ(s->GetText(), rows[k].name);
        EXPECT_EQ(e->GetText(), rows[k].value);
        const int y = 230 + 30 * k;
        EXPECT_EQ(s->GetRect().x, -60);
        EXPECT_EQ(s->GetRect().y, y);
        EXPECT_EQ(s->GetRect().w, 200);
        EXPECT_EQ(s->GetRect().h, 30);
        EXPECT_EQ(e->GetRect().x, 75);
        EXPECT_EQ(e->GetRect().y, y);
        EXPECT_EQ(e->GetRect().w, 165);
        EXPECT_EQ(e->GetRect().h, 30);
    }
    EXPECT_EQ(Props().GetControl(22), nullptr);
    // The selection list (ID 1) stays through every rebuild.
    EXPECT_NE(Props().GetListBox(EDITOR_ID_SELECTION_LIST), nullptr);
}

TEST_F(EditorTest, ControlPanelFollowsTheDraggedRectangle) {
    RightPressAt(525, 410);  // A
    ASSERT_NE(FieldOf(L"W"), nullptr);
    EXPECT_EQ(FieldOf(L"ID")->GetText(), L"A");
    EXPECT_EQ(FieldOf(L"Type")->GetText(), L"Label");
    DragFrom(617, 384, 25, 0);  // right edge
    DragFrom(570, 400, -3, 4);  // move
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } want[] = {{L"X", L"-3"}, {L"Y", L"4"}, {L"W", L"125"}, {L"H", L"50"}};
    for (const auto& w : want) EXPECT_EQ(FieldOf(w.name)->GetText(), w.value) << w.name;
}

TEST_F(EditorTest, TypingIntoAFieldChangesTheControlOrTheLayer) {
    auto type = [](GuiEditBox* box, const std::vector<plat::WindowMessage>& keys) {
        GuiDialog::SetFocus(box);
        for (const plat::WindowMessage& k : keys) GuiDialog::HandleKeyboard(k);
    };
    auto ch = [](wchar_t c) {
        plat::WindowMessage m;
        m.type = plat::MessageType::Char;
        m.character = c;
        return m;
    };
    auto key = [](int vk) {
        plat::WindowMessage m;
        m.type = plat::MessageType::KeyDown;
        m.key = vk;
        return m;
    };
    RightPressAt(525, 410);  // A
    GuiEditBox* w = FieldOf(L"W");
    ASSERT_NE(w, nullptr);
    // "100" -> Home, Delete, "2", End, Backspace, "5" gives "205".
    type(w, {key(plat::vk::Home), key(plat::vk::Delete), ch(L'2'), key(plat::vk::End), ch(L'\b'), ch(L'5')});
    EXPECT_EQ(w->GetText(), L"205");
    EXPECT_STREQ(Control("A")->GetTextProp(L"W"), L"205");
    type(FieldOf(L"ID"), {ch(L'2')});
    EXPECT_NE(Control("A2"), nullptr);
    EXPECT_NE(Props().GetListBox(EDITOR_ID_SELECTION_LIST)->GetItemText(IndexOf("A2")).find(L"A2"),
              std::wstring::npos);

    RightPressAt(100, 100);
    type(FieldOf(L"X"), {ch(L'5')});
    type(FieldOf(L"isBlocking"), {ch(L'\b'), ch(L'0')});
    EXPECT_EQ(editor.GetLayer()->X, 105);
    EXPECT_FALSE(editor.GetLayer()->isBlocking);
    type(FieldOf(L"ID"), {ch(L'2')});
    EXPECT_EQ(m.GetDefinition(0)->IDHash, Hash("EDIT_ME2"));
    EXPECT_STREQ(m.GetDefinition(0)->ID.c_str(), L"EDIT_ME2");
}

TEST_F(EditorTest, EditBoxKeepsItsTextWithinBounds) {
    GuiDialog d;
    GuiEditBox* e = d.AddEditBox(11, L"", 0, 0, 100, 30);
    GuiDialog::SetFocus(e);
    plat::WindowMessage m;
    m.type = plat::MessageType::Char;
    m.character = L'x';
    for (size_t i = 0; i < GuiEditBox::kMaxChars + 10; ++i) GuiDialog::HandleKeyboard(m);
    EXPECT_EQ(e->GetText().size(), GuiEditBox::kMaxChars);
    m.character = L'\t';
    EXPECT_FALSE(GuiDialog::HandleKeyboard(m));
    d.RemoveControl(11);
    EXPECT_EQ(GuiDialog::GetFocus(), nullptr);
    EXPECT_FALSE(GuiDialog::HandleKeyboard(m));
}

TEST_F(EditorTest, ListBoxScrollsToItsSelectionAndByTheWheel) {
    GuiDialog d;
    d.Init(&editor.GetSkin());
    // Rows of 18 units: a box 4 + 3 x 18 + 4 high shows three of ten.
    GuiListBox* list = d.AddListBox(1, 0, 0, 100, 62);
    for (int i = 0; i < 10; ++i) list->AddItem(L"row");
    ASSERT_EQ(list->VisibleRows(), 3);
    const struct {
        const char* step;
        int select;  // -1: none
        int wheel;
        int top;
        int rowAtSecondLine;
    } cases[] = {
        {"select 5", 5, 0, 3, 4},      {"wheel up", -1, 1, 0, 1},     {"wheel down", -1, -2, 6, 7},
        {"wheel past the end", -1, -5, 7, 8}, {"select 0", 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        if (c.select >= 0) list->SelectItem(c.select);
        if (c.wheel) list->OnWheel(c.wheel);
        EXPECT_EQ(list->GetTopItem(), c.top) << c.step;
        EXPECT_EQ(list->RowAt(10, 4 + 18 + 9), c.rowAtSecondLine) << c.step;
    }
    // Grown to show every row, the list shows them from the first.
    list->OnWheel(-5);
    list->SetRect(0, 0, 100, 200);
    EXPECT_EQ(list->GetTopItem(), 0);
    EXPECT_EQ(list->RowAt(10, 4 + 9), 0);
    EXPECT_EQ(list->RowAt(10, 199), -1);
}

TEST_F(EditorTest, PressesOnThePanelsReachTheirControls) {
    Frame(0, 0);
    GuiDialog& props = Props();
    GuiListBox* list = props.GetListBox(EDITOR_ID_SELECTION_LIST);
    const int rowH = static_cast<int>(list->RowHeight());
    plat::WindowMessage press;
    press.type = plat::MessageType::LeftButtonDown;
    // The second row of the selection list: control B alone, then A added with Ctrl.
    press.x = props.GetX() + 20;
    press.y = props.GetY() + list->GetRect().y + GuiListBox::kPadding + rowH * 2 + rowH / 2;
    editor.HandleMessage(press);
    EXPECT_EQ(Selection(), std::vector<int>{2});
    press.y -= rowH;
    press.buttons = plat::ControlHeld;
    editor.HandleMessage(press);
    EXPECT_EQ(Selection(), (std::vector<int>{1, 2}));
    EXPECT_EQ(editor.GetSelected(), 1);
    // The left panel's list switches the edited layer.
    GuiDialog& layers = editor.GetPanel(EditorPanel::Left);
    const GuiListBox* layerList = layers.GetListBox(EDITOR_ID_LAYER_LIST);
    press.buttons = 0;
    press.x = 50;
    press.y = layerList->GetRect().y + GuiListBox::kPadding + rowH + rowH / 2;
    editor.HandleMessage(press);
    EXPECT_EQ(editor.GetLayer(), m.GetDefinition(1));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(props.GetListBox(EDITOR_ID_SELECTION_LIST)->GetSize(), 2);
    // The caption folds a panel; folded, it no longer counts as a panel.
    press.x = props.GetX() + 100;
    press.y = 5;
    editor.HandleMessage(press);
    EXPECT_TRUE(props.IsMinimized());
    g_iMouseX = props.GetX() + 100;
    g_iMouseY = 400;
    Frame(1, 0);
    EXPECT_FALSE(editor.IsOverPanel());
}

TEST_F(EditorTest, OpenFindsTheNamedLayerOrNone) {
    const struct {
        const char* id;
        bool found;
        int definition;
    } cases[] = {{"DRAW", true, 1}, {"", true, 0}, {"NO_SUCH_LAYER", false, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(editor.Open(&m, c.id), c.found) << c.id;
        EXPECT_EQ(editor.GetLayer(), c.definition < 0 ? nullptr : m.GetDefinition(c.definition)) << c.id;
        const GuiListBox* layers = editor.GetPanel(EditorPanel::Left).GetListBox(EDITOR_ID_LAYER_LIST);
        EXPECT_EQ(layers->GetSize(), 3);
        EXPECT_EQ(layers->GetTopItem(), 0) << c.id;  // all three rows fit: nothing scrolled away
        EXPECT_EQ(layers->GetSelectedIndices(), c.definition < 0 ? std::vector<int>{} : std::vector<int>{c.definition});
    }
    // Opened before its first update, the layer list already has its height.
    CControlsEditor fresh;
    ASSERT_TRUE(fresh.Open(&m, "OTHER"));
    EXPECT_EQ(fresh.GetPanel(EditorPanel::Left).GetListBox(EDITOR_ID_LAYER_LIST)->GetTopItem(), 0);
    // Without a layer the editor only lays out its panels.
    g_iMouseX = 500;
    g_iMouseY = 400;
    Frame(0, 1);
    EXPECT_EQ(editor.GetSelected(), -1);
    EXPECT_EQ(Props().GetControl(10), nullptr);
}

// The editor's frame drawn on the software renderer with the generated skin.
class EditorDrawTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        const plat::DeviceParams params{1024, 768, true, false};
        ASSERT_EQ(m.OnCreateDevice(&screen.Device(), &params), S_OK);
        std::wcsncpy(savedApp, g_szAppFolder, MAX_PATH_CHARS);
        const std::wstring build = Utf8ToWide(ZOBBO_BINARY_DIR) + L"/";
        std::wcsncpy(g_szAppFolder, build.c_str(), MAX_PATH_CHARS - 1);
        ASSERT_TRUE(editor.Open(&m, "DRAW"));
        editor.SetDevice(&screen.Device());
        screen.Device().SetFilter(0, plat::TextureFilter::Point);
        batch = std::make_unique<plat::SpriteBatch>(screen.Device());
        g_pSprite = batch.get();
    }
    void TearDown() override {
        g_pSprite = nullptr;
        m.OnDestroyDevice();
        std::wcsncpy(g_szAppFolder, savedApp, MAX_PATH_CHARS);
        EditorTest::TearDown();
    }
    void Draw() {
        screen.ResetState();
        screen.Device().Clear(0xFF000000u);
        ASSERT_TRUE(batch->Begin());
        editor.Render();
        editor.RenderPanels();
        batch->End();
    }
    bool White(int x, int y) const { return (screen.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }

    HeadlessRenderer screen{1024, 768};
    std::unique_ptr<plat::SpriteBatch> batch;
    wchar_t savedApp[MAX_PATH_CHARS] = {};
};

TEST_F(EditorDrawTest, LayerAndHandlesAreDrawnAtThePannedPosition) {
    // Layer DRAW at (0, 0): the picture's 16 by 16 frame at screen (412, 334)
    // and label L at (612, 434, 60, 40) before panning by (30, 20).
    RightPressAt(640, 450);
    ASSERT_EQ(Selection(), std::vector<int>{1});
    Keys(true, false);
    DragFrom(500, 500, 30, 20);
    Keys(false, false);
    Draw();
    screen.SaveFrame(std::string(ZOBBO_BINARY_DIR) + "/editor_frame.png");
    EXPECT_TRUE(White(412 + 30 + 8, 334 + 20 + 8));
    EXPECT_FALSE(White(412 + 8, 334 + 8));
    const IntRect label{612 + 30, 434 + 20, 60, 40};
    for (int h = 1; h <= EDITOR_HANDLE_COUNT; ++h) {
        const IntRect r = CControlsEditor::GetHandleRect(h, label);
        EXPECT_TRUE(White(r.x + 5, r.y + 5)) << h;
        EXPECT_FALSE(White(r.x - 30 + 5, r.y - 20 + 5)) << h;
    }
    EXPECT_FALSE(White(label.x + 30, label.y + 20));  // the label itself draws nothing
    // The panels are drawn from the skin: the left one is not black.
    EXPECT_NE(screen.Pixel(100, 700) & 0xFFFFFF, 0u);
}

} // namespace
