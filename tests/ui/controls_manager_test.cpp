// Loading interfaces.xml, the property defaults and the layer stack.

#include "InterfaceFixture.h"

#include "core/ControlNames.h"

#include <cmath>

using namespace ui_fixture;

namespace {

// Checks how the interface file is loaded into layer definitions and how copies of them are shown,
// faded, closed and given the pointer. Loading verifies the signature and the root element before
// any definition counts as loaded. ShowLayer then puts a copy on a stack, and Update does the work
// over time: it moves the alpha, removes closed copies and maps the mouse into each layer. Closing
// a layer therefore shows its effect only after an Update, and tests that count layers run one
// first.
class ControlsManagerTest : public InterfaceTest {};

TEST_F(ControlsManagerTest, SignatureDecidesWhetherTheFileLoads) {
    enum Sig { Good, Wrong, Missing };
    const struct {
        Sig sig;
        HRESULT expect;
    } cases[] = {{Good, S_OK}, {Wrong, E_FAIL}, {Missing, E_FAIL}};
    for (const auto& c : cases) {
        CControlsManager m;
        m.Init(&strings, &fonts);
        const std::wstring path = WriteInterfaces(kInterfaces, c.sig != Missing);
        // Starts each case without a signature, whatever was left behind. The file is then signed
        // unless the signature is to be missing, and for Wrong a space is added after signing, so
        // the text no longer fits its hash. Added before signing, the space would be covered by
        // the signature.
        std::remove((folder.File("interfaces.xml.hash")).c_str());
        if (c.sig != Missing) WriteSignature(folder.File("interfaces.xml"));
        if (c.sig == Wrong) std::ofstream(folder.File("interfaces.xml"), std::ios::app) << " ";
        EXPECT_EQ(m.LoadInterfacesXML(path.c_str()), c.expect) << c.sig;
        EXPECT_EQ(m.IsLoaded(), c.expect == S_OK);
        EXPECT_EQ(m.GetDefinitionCount(), c.expect == S_OK ? 5 : 0);
    }
}

// A second load that fails its signature check must leave the five definitions of the first one in
// place, not clear them.
TEST_F(ControlsManagerTest, FailedSignatureKeepsWhatWasLoaded) {
    CControlsManager m;
    Load(m);
    std::ofstream(folder.File("interfaces.xml"), std::ios::app) << " ";
    EXPECT_EQ(m.LoadInterfacesXML(folder.WideFile(L"interfaces.xml").c_str()), E_FAIL);
    EXPECT_TRUE(m.IsLoaded());
    EXPECT_EQ(m.GetDefinitionCount(), 5);
}

TEST_F(ControlsManagerTest, RootChecksRefuseTheFile) {
    const char* files[] = {
        R"(<Interfaces Version="2" SpriteCollection="ui.bsx"><L ID="A"/></Interfaces>)",
        R"(<Interfaces SpriteCollection="ui.bsx"><L ID="A"/></Interfaces>)",
        R"(<Interfaces Version="1"><L ID="A"/></Interfaces>)",
        R"(<Interfaces Version="1" SpriteCollection="missing.bsx"><L ID="A"/></Interfaces>)",
        R"(<Other Version="1" SpriteCollection="ui.bsx"><L ID="A"/></Other>)",
        R"(<Interfaces Version="1" SpriteCollection="ui.bsx"><L ID="A">)",
    };
    // Each file breaks one rule: a version other than 1, no version, no sprite collection, a
    // collection that does not exist, a wrong root name, and tags left open.
    for (const char* f : files) {
        CControlsManager m;
        m.Init(&strings, &fonts);
        EXPECT_TRUE(FAILED(m.LoadInterfacesXML(WriteInterfaces(f).c_str()))) << f;
        EXPECT_FALSE(m.IsLoaded()) << f;
        EXPECT_EQ(m.GetDefinitionCount(), 0) << f;
    }
    // Version "1.0" is accepted, so the version is not compared as the exact text "1".
    CControlsManager ok;
    ok.Init(&strings, &fonts);
    EXPECT_EQ(ok.LoadInterfacesXML(
                  WriteInterfaces(R"(<Interfaces Version="1.0" SpriteCollection="ui.bsx"><L ID="A"/></Interfaces>)")
                      .c_str()),
              S_OK);
}

TEST_F(ControlsManagerTest, LayerAttributesAndIds) {
    CControlsManager m;
    Load(m);
    const struct {
        int index;
        uint32_t hash;
        int x;
        bool blocking, darkening, animated, input;
    } cases[] = {
        {0, Hash("LAYER_MENU"), 10, true, true, true, false},
        {1, Hash("LAYER_INPUT"), 0, false, false, false, true},
        {2, 0u, 5, false, false, true, false},  // no ID attribute: hash 0
        {3, 5381u, 0, false, false, false, false},  // empty ID: the hash of the empty text
        {4, Hash("LAYER_ID_MESSAGEBOX_OK"), 0, true, false, true, false},
    };
    // A missing ID and an empty one stay distinct, as 0 and 5381. The position (10, -20) of the
    // first layer returns in the stacking and pointer tests below.
    for (const auto& c : cases) {
        const CLayer* l = m.GetDefinition(c.index);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->IDHash, c.hash) << c.index;
        EXPECT_EQ(l->X, c.x) << c.index;
        EXPECT_EQ(l->isBlocking, c.blocking) << c.index;
        EXPECT_EQ(l->isDarkening, c.darkening) << c.index;
        EXPECT_EQ(l->isAnimated, c.animated) << c.index;
        EXPECT_EQ(l->getsInput, c.input) << c.index;
    }
    EXPECT_EQ(m.GetDefinition(0)->Y, -20);
    EXPECT_STREQ(m.GetDefinition(0)->ID.c_str(), L"LAYER_MENU");
}

TEST_F(ControlsManagerTest, ControlsKeepKindsDefaultsAndNamesAsIndices) {
    CControlsManager m;
    Load(m);
    const CLayer* menu = m.GetDefinition(0);
    ASSERT_EQ(menu->controls.GetSize(), 7);
    const struct {
        const char* id;
        uint8_t kind;
        const wchar_t* prop;
        const wchar_t* text;
    } cases[] = {
        {"BUT_PLAY", 2, L"animID", L"0"},        // animation name -> index
        {"BUT_PLAY", 2, L"FontID", L"0"},        // font ID -> index
        {"BUT_PLAY", 2, L"stringID", L"1"},      // string name -> index
        {"BUT_PLAY", 2, L"disablePercent", L"1"},
        {"BUT_PLAY", 2, L"msgParam", L"7"},      // attribute replaces the default
        {"BUT_PLAY", 2, L"type", L"Button"},     // names compare without case
        {"CHK", 4, L"bChecked", L"0"},
        {"CHK", 4, L"animID", L"2"},
        {"SLD", 5, L"slidePercent", L"0"},
        {"LBL", 3, L"FontID", L"-1"},
        {"LBL", 3, L"textAlignFlags", L"354"},  // center 0x2 | vcenter 0x20 | wrap 0x40 | justify 0x100
        {"NOTYPE", CONTROLTYPE_NONE, L"animID", L"-1"},
        {"NOTYPE", CONTROLTYPE_NONE, L"W", L"0"},
        {"PB", 9, L"frameIdx", L"0"},
        {"LIST", 12, L"selIdxMax", L"0"},
    };
    // Names are resolved while loading, and the resulting index is kept as text. Properties that
    // the file leaves out get defaults, and NOTYPE is still loaded, with defaults but without a
    // kind.
    for (const auto& c : cases) {
        const CControl* ctl = menu->FindControl(c.id);
        ASSERT_NE(ctl, nullptr) << c.id;
        EXPECT_EQ(ctl->kind, c.kind) << c.id;
        EXPECT_STREQ(ctl->GetTextProp(c.prop), c.text) << c.id;
        EXPECT_EQ(ctl->layer, menu);
    }
    // The not-found string's index for an unknown name.
    EXPECT_EQ(menu->FindControl("LBL")->GetIntProp(L"stringID", 99), strings.GetNotFoundIndex());
    const CControl* ib = m.GetDefinition(1)->FindControl("IB2");
    EXPECT_STREQ(ib->GetTextProp(L"inputText"), L"Zobbo");
    EXPECT_STREQ(ib->GetTextProp(L"textLen"), L"5");
}

TEST(ControlTypeIndex, NamesAndUnknown) {
    const struct {
        const wchar_t* name;
        int index;
    } cases[] = {{L"Window", 0}, {L"button", 2}, {L"CharacterBand", 23}, {L"PictureList", 22},
                 {L"", -1},      {L"Buttons", -1}};
    for (const auto& c : cases) EXPECT_EQ(GetControlTypeIndex(c.name), c.index) << c.name;
    // Pins one position in the property name table, so an entry inserted or removed before it is
    // noticed.
    EXPECT_STREQ(g_ControlPropertyNames[17].c_str(), L"HasArrows");
}

TEST(ControlSetProperty, FoldsLayoutIntoTextAlignFlags) {
    const struct {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> sets;
        int flags;
    } cases[] = {
        {{{L"align", L"right"}}, 0x4},
        {{{L"align", L"Right"}}, 0x1},  // exact comparison
        {{{L"align", L"center"}, {L"valign", L"bottom"}}, 0x12},
        {{{L"valign", L"vcenter"}, {L"valign", L"top"}}, 0x8},
        {{{L"wrapText", L"1"}}, 0x140},
        {{{L"wrapText", L"1"}, {L"wrapText", L"0"}}, 0},
        {{{L"align", L"5"}}, 0x1},
    };
    // The sets are applied in order, and each replaces only its own bits: center 0x2 and bottom
    // 0x10 join to 0x12, while top 0x8 replaces vcenter 0x20. Wrapping sets 0x40 and 0x100
    // together and clears both again. An align text that matches no name, such as "Right" or "5",
    // gives left, 0x1. The text itself is stored unchanged beside the flags.
    for (const auto& c : cases) {
        CControl ctl;
        ctl.kind = static_cast<uint8_t>(ControlType::Label);
        ctl.InitProperties();
        for (auto [n, v] : c.sets) ctl.SetProperty(EventParam(n, v));
        EXPECT_EQ(ctl.GetIntProp(L"textAlignFlags", -1), c.flags);
        EXPECT_STREQ(ctl.GetTextProp(c.sets.back().first), c.sets.back().second);
    }
}

TEST_F(ControlsManagerTest, ShowOnceShowsOneCopyAndShowStacksTwo) {
    CControlsManager m;
    Load(m);
    EXPECT_EQ(m.ShowLayerOnce("LAYER_MENU", 0.0f, 0, 0), 0);
    EXPECT_EQ(m.ShowLayerOnce("layer_menu", 0.0f, 0, 0), -1);
    EXPECT_EQ(m.GetLayerCount(), 1);
    EXPECT_EQ(m.ShowLayer("LAYER_MENU", 1.0f, 3, 4), 1);
    // With two copies on the stack the search returns the lower one, not the top one.
    EXPECT_EQ(m.FindLayer("LAYER_MENU"), m.GetLayer(0));
    EXPECT_EQ(m.GetTopLayer(), m.GetLayer(1));
    // The offsets given to ShowLayer are added to the definition's position: 10 + 3 = 13 and -20 +
    // 4 = -16.
    EXPECT_EQ(m.GetLayer(1)->X, 13);
    EXPECT_EQ(m.GetLayer(1)->Y, -16);
    EXPECT_TRUE(m.GetLayer(1)->ID.IsEmpty());  // a shown copy keeps only the hash
    EXPECT_EQ(m.GetLayer(-1), nullptr);
    EXPECT_EQ(m.GetLayer(2), nullptr);
    EXPECT_EQ(m.ShowLayer("NO_SUCH_LAYER", 0.0f, 0, 0), -1);
    // Closing by hash takes both copies, since one update then leaves the stack empty.
    m.CloseLayer(Hash("LAYER_MENU"), true);
    m.Update(0.01f);
    EXPECT_EQ(m.GetLayerCount(), 0);
    EXPECT_EQ(m.GetTopLayer(), nullptr);
    EXPECT_FALSE(m.IsBlocking());
}

TEST_F(ControlsManagerTest, FadesAtSixPerSecond) {
    const struct {
        float initial;
        int frames;
        float dt;
        float expect;
    } cases[] = {{0.0f, 1, 0.1f, 0.6f}, {0.0f, 10, 1.0f / 60.0f, 1.0f}, {1.0f, 3, 0.1f, 1.0f}, {0.5f, 1, 0.05f, 0.8f}};
    for (const auto& c : cases) {
        CControlsManager m;
        Load(m);
        m.ShowLayer("LAYER_INPUT", c.initial, 0, 0);
        // Alpha rises by 6 * dt and stops at 1: 0.1 s gives 0.6, ten frames of 1/60 s give 1, and
        // 0.05 s takes 0.5 to 0.8. LAYER_INPUT fades although its isAnimated is false.
        for (int i = 0; i < c.frames; ++i) m.Update(c.dt);
        EXPECT_NEAR(m.GetLayer(0)->alpha, c.expect, 1e-4f) << c.initial << " " << c.frames;
    }
}

TEST_F(ControlsManagerTest, ClosingFadesOutThenRemoves) {
    CControlsManager m;
    Load(m);
    m.ShowLayer("LAYER_INPUT", 1.0f, 0, 0);
    m.CloseTopLayer(false);
    m.Update(0.1f);
    ASSERT_EQ(m.GetLayerCount(), 1);
    EXPECT_NEAR(m.GetLayer(0)->alpha, 0.4f, 1e-4f);
    // A closing copy still counts as shown.
    EXPECT_EQ(m.ShowLayerOnce("LAYER_INPUT", 0.0f, 0, 0), -1);
    int frames = 0;
    // The limit of 100 frames ends the loop if the layer never goes away; the count below then
    // fails.
    while (m.GetLayerCount() > 0 && frames < 100) {
        m.Update(0.02f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);  // 0.4 at 0.12 per frame reaches 0 in the fourth
    EXPECT_EQ(m.ShowLayerOnce("LAYER_INPUT", 0.0f, 0, 0), 0);
}

TEST_F(ControlsManagerTest, CloseNowRemovesInTheNextUpdateAndUncoversTheLayerBelow) {
    CControlsManager m;
    Load(m);
    m.ShowLayer("LAYER_MENU", 1.0f, 0, 0);
    m.ShowLayer("LAYER_INPUT", 1.0f, 0, 0);
    m.Update(0.01f);
    // The top layer does not block, so the answer comes from the menu beneath it.
    EXPECT_TRUE(m.IsBlocking());
    m.CloseTopLayer(true);
    // So short a step would lower the alpha by only 0.006, so the removal cannot come from fading
    // out.
    m.Update(0.001f);
    ASSERT_EQ(m.GetLayerCount(), 1);
    EXPECT_EQ(m.GetTopLayer()->IDHash, Hash("LAYER_MENU"));
    EXPECT_TRUE(m.IsBlocking());
    m.CloseAllLayers(false);
    m.Update(0.01f);
    EXPECT_TRUE(m.IsBlocking());  // still shown while it fades
    // From an alpha near 1, at 0.12 per frame, the fade needs about nine frames; 40 is just an
    // upper limit.
    for (int i = 0; i < 40 && m.GetLayerCount(); ++i) m.Update(0.02f);
    EXPECT_EQ(m.GetLayerCount(), 0);
    EXPECT_FALSE(m.IsBlocking());
    EXPECT_EQ(m.GetTopLayer(), nullptr);
    m.CloseTopLayer(true);  // nothing shown: nothing happens
}

TEST_F(ControlsManagerTest, PointerIsMappedIntoLayerSpace) {
    const struct {
        FloatRect layout;
        int backBufferHeight;
        int mouseX, mouseY;
        int expectX, expectY;
    } cases[] = {
        {{0, 0, 1024, 768}, 768, 600, 400, 600 - 512 - 10, 400 - 384 + 20},
        // Twice the resolution: 768 units still span the height, so one unit is two dots.
        {{0, 0, 2048, 1536}, 1536, 1024 + 200, 768 + 100, 100 - 10, 50 + 20},
    };
    // The pointer is taken relative to the screen center, divided by the dots per unit, and then
    // the layer position (10, -20) is subtracted. At height 768 one unit is one dot, which gives
    // 78 and 36. At 1536 it is two dots, so the offsets 200 and 100 become 100 and 50, and the
    // result is 90 and 70.
    for (const auto& c : cases) {
        g_rcLayout = c.layout;
        g_vScreenCenter = {c.layout.w / 2, c.layout.h / 2};
        CControlsManager m;
        m.Init(&strings, &fonts);
        const plat::DeviceParams params{static_cast<int>(c.layout.w), c.backBufferHeight, true, false};
        m.OnCreateDevice(nullptr, &params);
        ASSERT_EQ(m.LoadInterfacesXML(WriteInterfaces(kInterfaces).c_str()), S_OK);
        m.SetScreenCenter(g_vScreenCenter.x, g_vScreenCenter.y);
        m.ShowLayer("LAYER_MENU", 1.0f, 0, 0);
        g_iMouseX = c.mouseX;
        g_iMouseY = c.mouseY;
        // The mapping happens in Update, so the mouse position has to be set before it.
        m.Update(0.01f);
        EXPECT_EQ(m.GetLayer(0)->mouseX, c.expectX) << c.layout.w;
        EXPECT_EQ(m.GetLayer(0)->mouseY, c.expectY) << c.layout.w;
    }
}

TEST_F(ControlsManagerTest, ShownCopyStartsFromTheDefinition) {
    CControlsManager m;
    Load(m);
    m.ShowLayer("LAYER_MENU", 1.0f, 0, 0);
    CControl* copy = m.GetLayer(0)->FindControl("CHK");
    // Writes the property directly, without a command, so the copy's own property list must be
    // separate from the definition's.
    copy->SetIntText(L"bChecked", 1);
    EXPECT_STREQ(m.GetDefinition(0)->FindControl("CHK")->GetTextProp(L"bChecked"), L"0");
    m.CloseTopLayer(true);
    m.Update(0.01f);
    m.ShowLayer("LAYER_MENU", 1.0f, 0, 0);
    EXPECT_STREQ(m.GetLayer(0)->FindControl("CHK")->GetTextProp(L"bChecked"), L"0");
    EXPECT_EQ(m.GetLayer(0)->FindControl("NOTYPE")->kind, CONTROLTYPE_NONE);
}

} // namespace
