// The developer's way into the interface editor: the command-line switch, the
// hand-over from loading, and the editor driven through the real frame
// callbacks over the generated data tree.

#include "game/Application.h"
#include "game/Back.h"
#include "game/EditorEntry.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "game/Startup.h"

#include "core/AppFolders.h"
#include "framework/Framework.h"
#include "platform/Input.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "support/DataTreeFolders.h"
#include "support/HeadlessGame.h"
#include "support/TempFolder.h"
#include "ui/Control.h"
#include "ui/ControlsEditor.h"
#include "ui/ControlsManager.h"
#include "ui/GuiEditBox.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

// The result has three outcomes: nullopt when no argument is the switch, an empty string when it
// names no layer, with or without the colon, and otherwise the name with its case kept. The switch
// itself matches in either case but not by a mere prefix, so "edit" is ignored, and of two
// switches the first wins.
TEST(EditorSwitch, NamesTheLayerAmongTheArguments) {
    const struct {
        std::vector<std::wstring> args;
        std::optional<std::string> layer;
    } cases[] = {
        {{}, std::nullopt},
        {{L"windowed"}, std::nullopt},
        {{L"windowed", L"editlayer:LAYER_ID_OPTIONSMM"}, "LAYER_ID_OPTIONSMM"},
        {{L"EDITLAYER:LAYER_ID_CHAPTERS"}, "LAYER_ID_CHAPTERS"},
        {{L"editlayer"}, ""},
        {{L"editlayer:"}, ""},
        {{L"edit"}, std::nullopt},
        {{L"editlayer:A", L"editlayer:B"}, "A"},
    };
    for (const auto& c : cases) EXPECT_EQ(FindEditorLayerSwitch(c.args), c.layer) << c.args.size();
}

constexpr float kFrameTime = 0.04f;
// At 0.04 seconds a frame this allows 120 seconds of game time, so a state that is not reached
// fails the test instead of hanging it.
constexpr int kFrameCap = 3000;

class EditorEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = plat::RenderDevice::CreateHeadless(1024, 768);
        ASSERT_TRUE(device);
        ASSERT_TRUE(StartHeadlessGame(*device, 1024, 768));
    }
    void TearDown() override {
        // The command line outlives the fixture, so it is put back to one without the switch;
        // otherwise a later start could end in the editor.
        DXUTSetCommandLine(L"zobbo-nights");
        // A test that stopped between press and release would leave a button down for the next
        // one.
        Mouse(false, false, 0, 0);
        StopHeadlessGame();
    }
    // Moves before rendering, so the picture shows the state the same frame computed.
    void Frame() {
        OnFrameMove(device.get(), 1.0, kFrameTime);
        OnFrameRender(device.get(), 1.0, kFrameTime);
    }
    bool RunUntilState(GameState state) { return RunFramesUntilState(state, [this] { Frame(); }, kFrameCap); }
    void Mouse(bool left, bool right, int x, int y) { OnMouse(left, right, false, false, false, 0, x, y); }
    // A button held for two frames at a point, then released for two.
    void Click(bool right, int x, int y) {
        // Exactly one button goes down: right when the flag is set, left otherwise.
        Mouse(!right, right, x, y);
        Frame();
        Frame();
        Mouse(false, false, x, y);
        Frame();
        Frame();
    }
    // Holds the left button at the start point, jumps by the whole offset in one step, and keeps
    // the button down for one more frame so that the move is seen as a drag before the release.
    void Drag(int x, int y, int dx, int dy) {
        Mouse(true, false, x, y);
        Frame();
        Frame();
        Mouse(true, false, x + dx, y + dy);
        Frame();
        Mouse(false, false, x + dx, y + dy);
        Frame();
        Frame();
    }
    // A start from the splashes with that command line.
    static void StartWith(const wchar_t* commandLine) {
        // The command line has to be in place before the state chain starts, because loading
        // decides from it where to go next.
        DXUTSetCommandLine(commandLine);
        SetGameState(GS_SPLASHES, 0, 0);
    }

    // Members are destroyed in reverse order, so the device goes first and the folders are still
    // there while it does.
    TempFolder folder;
    DataTreeFolders folders;
    std::unique_ptr<plat::RenderDevice> device;
};

TEST_F(EditorEntryTest, LoadingHandsOverToTheEditorOnTheNamedLayer) {
    const struct {
        const wchar_t* commandLine;
        GameState state;
        const wchar_t* layer;  // null: none edited
    } cases[] = {
        {L"zobbo-nights -editlayer:LAYER_ID_OPTIONSMM", GS_EDITOR, L"LAYER_ID_OPTIONSMM"},
        {L"zobbo-nights -editlayer", GS_EDITOR, L"LAYER_ID_MAINMENU"},
        {L"zobbo-nights -editlayer:NO_SUCH_LAYER", GS_EDITOR, nullptr},
        {L"zobbo-nights -windowed", GS_MAINMENU, nullptr},
    };
    for (const auto& c : cases) {
        // A layer left from the case before would make the two cases that expect none fail.
        g_ControlsEditor.SetLayer(nullptr);
        StartWith(c.commandLine);
        // StartWith has gone back to the splashes, so the editor state reached by the previous
        // case cannot satisfy this wait.
        ASSERT_TRUE(RunUntilState(c.state)) << c.commandLine;
        if (c.layer) {
            ASSERT_NE(g_ControlsEditor.GetLayer(), nullptr) << c.commandLine;
            EXPECT_STREQ(g_ControlsEditor.GetLayer()->ID.c_str(), c.layer);
        } else {
            EXPECT_EQ(g_ControlsEditor.GetLayer(), nullptr) << c.commandLine;
        }
    }
}

// One continuous session: each step starts from the rectangle the previous one left, so the steps
// cannot be reordered.
TEST_F(EditorEntryTest, TheRunningEditorPicksMovesAndResizesAControl) {
    StartWith(L"zobbo-nights -editlayer:LAYER_ID_OPTIONSMM");
    ASSERT_TRUE(RunUntilState(GS_EDITOR));
    CLayer* layer = g_ControlsEditor.GetLayer();
    ASSERT_NE(layer, nullptr);
    CControl* close = layer->FindControl("BUT_CLOSE");
    ASSERT_NE(close, nullptr);
    IntRect before;
    close->GetRect(&before);
    // A control's rectangle is relative to its layer and the layer to the screen centre; ox and oy
    // turn it into the pixels the mouse callback takes.
    const int ox = static_cast<int>(g_vScreenCenter.x) + layer->X;
    const int oy = static_cast<int>(g_vScreenCenter.y) + layer->Y;

    // A right click in the middle of the button picks it (nothing else of the
    // layer lies on top of it there).
    const int cx = ox + before.x + before.w / 2, cy = oy + before.y + before.h / 2;
    Click(true, cx, cy);
    ASSERT_EQ(g_ControlsEditor.GetSelection().GetSize(), 1);
    // The selection holds indices into the layer's control list, not pointers.
    EXPECT_EQ(layer->controls[g_ControlsEditor.GetSelected()], close);

    Drag(cx, cy, 20, -10);
    IntRect moved;
    close->GetRect(&moved);
    EXPECT_EQ(moved.x, before.x + 20);
    EXPECT_EQ(moved.y, before.y - 10);
    EXPECT_EQ(moved.w, before.w);

    // The bottom-right handle makes it larger.
    const IntRect handle = CControlsEditor::GetHandleRect(
        4, IntRect{ox + moved.x, oy + moved.y, moved.w, moved.h});
    // The press lands two pixels inside the handle. Only the size follows the drag, 30 wider and 8
    // higher, while the left edge stays put.
    Drag(handle.x + 2, handle.y + 2, 30, 8);
    IntRect grown;
    close->GetRect(&grown);
    EXPECT_EQ(grown.x, moved.x);
    EXPECT_EQ(grown.w, moved.w + 30);
    EXPECT_EQ(grown.h, moved.h + 8);

    // The property panel shows the numbers.
    GuiDialog& props = g_ControlsEditor.GetPanel(EditorPanel::Right);
    bool shown = false;
    // Each property takes two ids, the label and then its edit box, hence the step of 2. The row
    // is found by its label, so its position in the panel does not matter.
    for (int id = EDITOR_ID_ROWS_FIRST; id <= EDITOR_ID_ROWS_LAST; id += 2) {
        const GuiStatic* s = props.GetStatic(id);
        if (s && s->GetText() == L"W") {
            ASSERT_NE(props.GetEditBox(id + 1), nullptr);
            EXPECT_EQ(props.GetEditBox(id + 1)->GetText(), std::to_wstring(grown.w));
            shown = true;
        }
    }
    EXPECT_TRUE(shown);

    // The panels take their presses through the window messages: the
    // caption of the top-left panel folds it.
    plat::WindowMessage press;
    press.type = plat::MessageType::LeftButtonDown;
    press.x = g_ControlsEditor.GetPanelRect(EditorPanel::TopLeft).x + 50;
    press.y = 5;
    OnWindowMessage(press, nullptr);
    EXPECT_TRUE(g_ControlsEditor.GetPanel(EditorPanel::TopLeft).IsMinimized());

    // The frame shows the handles around the button, drawn last over it.
    Frame();
    plat::Image frame;
    ASSERT_TRUE(device->ReadPixels(frame));
    plat::SavePng(std::filesystem::current_path().string() + "/editor_game_frame.png", frame);
    const IntRect h1 = CControlsEditor::GetHandleRect(1, IntRect{ox + grown.x, oy + grown.y, grown.w, grown.h});
    // Pixels are stored row by row, so at width 1024 the point (300, 200) has index 200 * 1024 +
    // 300 = 205100. The mask below drops the top byte and leaves the colour, which must be white.
    const uint32_t centre = frame.pixels[static_cast<size_t>(h1.y + 5) * frame.width + (h1.x + 5)];
    EXPECT_EQ(centre & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
