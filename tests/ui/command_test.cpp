// The command interface on shown layers and the message box.

#include "InterfaceFixture.h"

using namespace ui_fixture;

namespace {

// Sends numbered commands to the controls of a shown layer and reads the results back from their
// properties. A command names its control by ID and carries two integers; it returns 1 when the
// control was found and 0 otherwise, whether or not anything changed. Each CommandTest starts with
// the menu shown, and layer points at that copy in the manager's stack, so it must not be used
// once the copy has been closed and updated away. The message box test works on the global manager
// instead.
class CommandTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        Load(m);
        m.ShowLayer("LAYER_MENU", 1.0f, 0, 0);
        layer = m.GetLayer(0);
    }
    CControlsManager m;
    CLayer* layer = nullptr;
};

TEST_F(CommandTest, TextCommandsStoreFormattedValues) {
    const struct {
        const char* ctrl;
        int cmd, a, b;
        const wchar_t* prop;
        const wchar_t* text;
    } cases[] = {
        {"SLD", CTRLVAL_SLIDEPERCENT, 750, 1000, L"slidePercent", L"0.750000"},
        {"SLD", CTRLVAL_SLIDEPERCENT, 1500, 1000, L"slidePercent", L"1.000000"},
        {"SLD", CTRLVAL_SLIDEPERCENT, -5, 1000, L"slidePercent", L"0.000000"},
        {"LIST", CTRLVAL_SELECTION, 2, 4, L"selIdx", L"2"},
        {"LIST", CTRLVAL_SELECTION, 2, 4, L"selIdxMax", L"4"},
        {"CHK", CTRLVAL_CHECKED, 1, 0, L"bChecked", L"1"},
        {"CHK", CTRLVAL_FILLEDSTARS, 3, 0, L"nFilledStars", L"3"},
        {"BUT_PLAY", 2, 42, 0, L"X", L"42"},
        {"BUT_PLAY", 1, 2, 0, L"stringID", L"2"},
        {"LBL", 14, 9, 0, L"align", L"9"},
    };
    // The slider stores a / b held between 0 and 1, so 1500 / 1000 becomes 1. The rows share one
    // layer, so each works on what the earlier ones left.
    for (const auto& c : cases) {
        EXPECT_EQ(layer->SetControlValue(c.ctrl, static_cast<ControlValueCommand>(c.cmd), c.a, c.b), 1);
        EXPECT_STREQ(layer->FindControl(c.ctrl)->GetTextProp(c.prop), c.text) << c.cmd;
    }
    // align by command is a number: the flags fall back to left alignment.
    EXPECT_EQ(layer->FindControl("LBL")->GetIntProp(L"textAlignFlags", 0) & 0x7, 0x1);
}

// Unlike the slider and selection commands, these keep the value as an integer property. The
// scores command fills two properties, one from each argument.
TEST_F(CommandTest, IntegerCommandsStoreTypedValues) {
    CControl* c = layer->FindControl("BUT_PLAY");
    EXPECT_EQ(layer->SetControlValue("BUT_PLAY", CTRLVAL_NUMSTARS, 2, 0), 1);
    EXPECT_EQ(layer->SetControlValue("BUT_PLAY", CTRLVAL_LEVELSCORES, 1000, 5000), 1);
    EXPECT_EQ(layer->SetControlValue("BUT_PLAY", CTRLVAL_LEVEL, 17, 0), 1);
    const struct {
        const wchar_t* prop;
        int value;
    } cases[] = {{L"iNumStars", 2}, {L"iLevelScore", 1000}, {L"iTotalScore", 5000}, {L"iLevel", 17}};
    for (const auto& k : cases) {
        const EventParam* p = c->FindProperty(k.prop);
        ASSERT_NE(p, nullptr) << k.prop;
        EXPECT_EQ(p->kind, EVTPARAM_INT);
        EXPECT_EQ(p->GetInt(), k.value);
    }
}

TEST_F(CommandTest, FlagCommandsAndCommandsWithoutEffect) {
    CControl* c = layer->FindControl("BUT_PLAY");
    EXPECT_EQ(layer->SetControlValue("BUT_PLAY", CTRLVAL_DISABLED, 2, 0), 1);
    EXPECT_TRUE(c->disabled);
    EXPECT_EQ(layer->SetControlValue("BUT_PLAY", CTRLVAL_DISABLED, 0, 0), 1);
    EXPECT_FALSE(c->disabled);
    EXPECT_EQ(layer->SetControlValue("BUT_PLAY", CTRLVAL_VISIBLE, 0, 0), 1);
    EXPECT_FALSE(c->visible);
    const int before = c->properties->GetSize();
    // These commands do nothing and still return 1, even on a control that is hidden by now.
    for (int cmd : {22, 30, 31, 32, 40, -1}) {
        EXPECT_EQ(layer->SetControlValue("BUT_PLAY", static_cast<ControlValueCommand>(cmd), 5, 5), 1) << cmd;
        EXPECT_EQ(c->properties->GetSize(), before) << cmd;
    }
    EXPECT_EQ(c->FindProperty(L"opacity"), nullptr);
    EXPECT_EQ(layer->SetControlValue("NO_SUCH_CONTROL", CTRLVAL_DISABLED, 1, 0), 0);
    // A zero divisor leaves the slider where it was.
    EXPECT_EQ(layer->SetControlValue("SLD", CTRLVAL_SLIDEPERCENT, 1, 0), 1);
    // The text is still the default "0"; a computed zero would have been stored as "0.000000".
    EXPECT_STREQ(layer->FindControl("SLD")->GetTextProp(L"slidePercent"), L"0");
}

TEST_F(CommandTest, CommandsReachTheShownCopyOnly) {
    layer->SetControlValue("CHK", CTRLVAL_CHECKED, 1, 0);
    EXPECT_STREQ(m.GetDefinition(0)->FindControl("CHK")->GetTextProp(L"bChecked"), L"0");
    m.CloseTopLayer(true);
    // The closed copy leaves the stack only here. Without this step GetLayer(0) below would find
    // the old copy with its changed check box.
    m.Update(0.01f);
    m.ShowLayer("LAYER_MENU", 1.0f, 0, 0);
    EXPECT_STREQ(m.GetLayer(0)->FindControl("CHK")->GetTextProp(L"bChecked"), L"0");
}

TEST_F(CommandTest, FindControlSkipsControlsWithoutId) {
    EXPECT_EQ(layer->FindControl("PB"), layer->controls[5]);
    EXPECT_EQ(layer->FindControl(""), nullptr);
    CControl* noId = new CControl();
    noId->kind = static_cast<uint8_t>(ControlType::Label);
    noId->InitProperties();
    // Added last, so the search for an unknown name has to get past a control without an ID.
    layer->controls.Add(noId);
    EXPECT_EQ(layer->FindControl("nothing"), nullptr);
}

TEST_F(InterfaceTest, MessageBoxShowsOnceAndSetsBothTexts) {
    CControlsManager& m = g_ControlsManager;
    Load(m);
    ShowMessageBox(18, 21);
    ShowMessageBox(1, 2);  // already shown: the same box gets the new texts
    ASSERT_EQ(m.GetLayerCount(), 1);
    CLayer* box = m.GetTopLayer();
    EXPECT_EQ(box->IDHash, Hash("LAYER_ID_MESSAGEBOX_OK"));
    EXPECT_EQ(box->alpha, 0.0f);
    EXPECT_STREQ(box->FindControl("WINDOW")->GetTextProp(L"stringID"), L"1");
    EXPECT_STREQ(box->FindControl("TEXT_LABEL")->GetTextProp(L"stringID"), L"2");
    m.CloseAllLayers(true);
    m.Update(0.01f);
    // The manager is global and outlives the test, so the box is removed first and the definitions
    // are unloaded after it.
    m.Unload();
    ShowMessageBox(1, 2);  // no definition: nothing shown
    EXPECT_EQ(m.GetLayerCount(), 0);
}

} // namespace
