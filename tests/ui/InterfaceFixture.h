/*
 * Gives interface tests a common base. SetUp writes the files and loads strings and font; a test
 * then calls Load, aims with PointAt, steps with Frame and reads the outcome from Recorder() and
 * Sounds(). Both lists and the mouse, layout and transition globals outlive a single test, so
 * SetUp resets them. kInterfaces refers to animation, font and string names made elsewhere here,
 * so a rename has to be made in both places.
 */
#pragma once
// A small interface tree written into a temporary folder: a one-image sprite
// sheet with the animations the controls draw (the fixed ones at 28, 30 and
// 31), a strings file with a short alphabet, one font, and interfaces.xml
// with its signature. Events of type EVTTYPE_CONTROLS and the press sound
// are recorded.

#include "core/EventManager.h"
#include "core/HashedString.h"
#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "support/TempFolder.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/FrameState.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ui_fixture {

struct Box {
    int x, y, w, h;
};
struct Anim {
    std::string id;
    std::vector<Box> frames;
};

// Positions in this list are the animation indices, so order matters: five named entries take 0 to
// 4, fillers pad 5 to 27, and "caret" lands on 28. A new entry ahead of the padding uses up a
// filler and moves nothing from 28 on.
inline std::vector<Anim> SheetAnims() {
    const Box b{0, 0, 16, 16};
    std::vector<Anim> a;
    a.push_back({"bar", {b, b, b}});                                               // 0
    a.push_back({"box", std::vector<Box>(9, b)});                                   // 1
    a.push_back({"check", {b, b}});                                                 // 2
    // The last two boxes lie outside the 200-wide slider of kInterfaces by the same gap: -30 + 16
    // ends at -14, and 214 starts 14 past 200.
    a.push_back({"slider", {b, b, b, b, {-4, -4, 8, 24}, {-30, 0, 16, 16}, {214, 0, 16, 16}}});  // 3
    a.push_back({"painted", {{0, 10, 40, 20}}});                                    // 4
    while (a.size() < 28) a.push_back({"filler" + std::to_string(a.size()), {b}});
    a.push_back({"caret", {b, b}});   // 28
    a.push_back({"filler29", {b}});   // 29
    a.push_back({"dark", {b}});       // 30
    a.push_back({"plate", {b, b, b}});  // 31
    return a;
}

inline std::string SheetXml() {
    const std::vector<Anim> anims = SheetAnims();
    std::ostringstream frames, steps, list;
    // Runs on across animations: "bar" takes frames 0 to 2, "box" 3 to 11, "check" 12 and 13. One
    // step is written per frame, so step n shows frame n and the same number serves both lists.
    int n = 0;
    for (const Anim& a : anims) {
        list << "<A ID=\"" << a.id << "\">";
        for (const Box& f : a.frames) {
            frames << "<F BBoxX=\"" << f.x << "\" BBoxY=\"" << f.y << "\" BBoxW=\"" << f.w << "\" BBoxH=\"" << f.h
                   << "\"><FModules><I Idx=\"0\"/></FModules></F>";
            steps << "<A FrameIdx=\"" << n << "\"/>";
            list << "<S Idx=\"" << n << "\"/>";
            ++n;
        }
        list << "</A>";
    }
    return "<SpriteCollection Version=\"2\"><Image>ui.png</Image><Modules><M X=\"0\" Y=\"0\" W=\"16\" H=\"16\"/>"
           "</Modules><FrameModules><F ModuleIdx=\"0\"/></FrameModules><Frames>" +
           frames.str() + "</Frames><AnimationFrames>" + steps.str() + "</AnimationFrames><Animations>" +
           list.str() + "</Animations></SpriteCollection>";
}

// Mixes ordinary controls with odd cases: a control without Type, names of an animation, font and
// string the fixture does not have, a layer without an ID and one with an empty ID, and flags
// written both as "true" and "1".
inline const char* kInterfaces = R"(<Interfaces Version="1" SpriteCollection="ui.bsx">
<Layer ID="LAYER_MENU" X="10" Y="-20" isBlocking="true" isDarkening="true">
  <Control Type="Button" ID="BUT_PLAY" X="0" Y="0" W="100" H="40" animID="bar" FontID="FONT_T" stringID="title" msgParam="7"/>
  <Control Type="Checkbox" ID="CHK" X="0" Y="100" animID="check"/>
  <Control Type="Slider" ID="SLD" X="0" Y="200" W="200" H="10" animID="slider" HasArrows="1"/>
  <Control Type="Label" ID="LBL" align="center" valign="vcenter" wrapText="1" FontID="nofont" stringID="nostring"/>
  <Control ID="NOTYPE" animID="nosuchanim"/>
  <Control Type="PaintedButton" ID="PB" X="0" Y="300" animID="painted"/>
  <Control Type="Listbox" ID="LIST" X="0" Y="400" W="100" H="200" animID="box" FontID="FONT_T"/>
</Layer>
<Layer ID="LAYER_INPUT" getsInput="true" isAnimated="false">
  <Control Type="Inputbox" ID="IB_USERNAME" maxLen="4" textLen="0" inputText=""/>
  <Control Type="Inputbox" ID="IB2" maxLen="300"/>
</Layer>
<Layer X="5"/>
<Layer ID="" getsInput="false" isAnimated="false"/>
<Layer ID="LAYER_ID_MESSAGEBOX_OK" isBlocking="1">
  <Control Type="Window" ID="WINDOW" animID="box" X="-100" Y="-50" W="200" H="100"/>
  <Control Type="Label" ID="TEXT_LABEL"/>
</Layer>
</Interfaces>)";

inline void WriteSignature(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Takes the bytes as they are on disk, so the writer must have closed the file, and a later
    // change to it calls for a new signature.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint32_t h = GetStringHashA(bytes.data(), static_cast<int>(bytes.size()));
    std::ofstream out(path + ".hash", std::ios::binary);
    // Lowest byte first whatever the machine's order: 0x11223344 is written as 44 33 22 11.
    const char le[4] = {static_cast<char>(h), static_cast<char>(h >> 8), static_cast<char>(h >> 16),
                        static_cast<char>(h >> 24)};
    out.write(le, 4);
}

struct RecordedEvent {
    uint32_t name;
    uint32_t layerID, ctrlID;
    int count;
    EventParam last;
};

class EventRecorder : public IEventListener {
public:
    const char* GetName() override { return "UiTestRecorder"; }
    bool HandleEvent(CGameEvent* e) override {
        // Copies values out instead of keeping the event pointer; last is the final parameter, or
        // a default one when count is 0.
        events.push_back({e->name.hash, e->GetParam(L"layerID")->GetHash(), e->GetParam(L"ctrlID")->GetHash(),
                          e->count, e->count > 0 ? e->params[e->count - 1] : EventParam()});
        return true;
    }
    std::vector<RecordedEvent> events;
};

inline EventRecorder& Recorder() {
    // Made and registered once on first use and never deleted, so the pointer given to
    // g_EventManager stays valid for the whole run.
    static EventRecorder* r = [] {
        auto* rec = new EventRecorder();
        g_EventManager.Register(rec, EVTTYPE_CONTROLS);
        return rec;
    }();
    return *r;
}

inline std::vector<int>& Sounds() {
    static std::vector<int> s;
    return s;
}

inline uint32_t Hash(const char* id) { return GetStringHashA(id, static_cast<int>(std::strlen(id))); }

class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Image img;
        img.width = img.height = 16;
        img.pixels.assign(256, 0xFFFFFFFFu);
        ASSERT_TRUE(plat::SavePng(folder.File("ui.png"), img));
        ASSERT_TRUE(plat::SavePng(folder.File("glyphs.png"), img));
        std::ofstream(folder.File("ui.bsx")) << SheetXml();
        std::ofstream(folder.File("strings.xml"))
            << "<TFTexts Version=\"1\"><Alphabet>ABCabc01</Alphabet><Texts Lang=\"en\">"
               "<S ID=\"zero\">A</S><S ID=\"title\">AB</S><S ID=\"text\">abc</S></Texts></TFTexts>";
        ASSERT_EQ(strings.LoadStringsXML(folder.WideFile(L"strings.xml").c_str()), S_OK);
        fonts.SetManagersPtr(&strings);
        std::ofstream(folder.File("font.bsx"))
            << R"(<SpriteCollection Version="2"><FontData ID="FONT_T" RowSpacing="15" RowHeight="20"/>)"
               R"(<Image>glyphs.png</Image><Modules><M X="0" Y="0" W="4" H="8"/></Modules>)"
               R"(<FrameModules><F ModuleIdx="0" OY="-8"/></FrameModules><Frames><F BBoxW="5"/></Frames>)"
               R"(</SpriteCollection>)";
        ASSERT_EQ(fonts.AddFontXML(folder.WideFile(L"font.bsx").c_str(), nullptr), S_OK);
        Recorder().events.clear();
        Sounds().clear();
        SetControlSoundPlayer([](int i) { Sounds().push_back(i); });
        g_iMouseX = g_iMouseY = 0;
        g_iLeftState = 0;
        g_bTransitionActive = 0;
        g_rcLayout = {0.0f, 0.0f, 1024.0f, 768.0f};
        g_vScreenCenter = {512.0f, 384.0f};
    }
    void TearDown() override { SetControlSoundPlayer(nullptr); }

    std::wstring WriteInterfaces(const std::string& text, bool sign = true) {
        std::ofstream(folder.File("interfaces.xml"), std::ios::binary | std::ios::trunc) << text;
        // Without signing, the .hash file stays as it was: absent in a fresh folder, or the one of
        // an earlier text.
        if (sign) WriteSignature(folder.File("interfaces.xml"));
        return folder.WideFile(L"interfaces.xml");
    }
    // Loads the fixture with a camera on a 1024 by 768 layout.
    void Load(CControlsManager& m) {
        // Strings and fonts go in first, then the device size, then the layers. A failed assertion
        // returns from Load alone, and the calling test goes on.
        m.Init(&strings, &fonts);
        const plat::DeviceParams params{1024, 768, true, false};
        m.OnCreateDevice(nullptr, &params);
        ASSERT_EQ(m.LoadInterfacesXML(WriteInterfaces(kInterfaces).c_str()), S_OK);
        m.SetScreenCenter(512.0f, 384.0f);
    }
    // The pointer in layer space of the top layer at (lx, ly), for a layer at (X, Y).
    static void PointAt(const CLayer* layer, int lx, int ly) {
        // For a layer at (10, -20), the layer point (50, 20) becomes mouse (572, 384).
        g_iMouseX = 512 + layer->X + lx;
        g_iMouseY = 384 + layer->Y + ly;
    }
    void Frame(CControlsManager& m, float dt, int left) {
        // The button state is set before the controls update, and the event manager is updated
        // after them in the same call, so a test can look at Recorder() right after Frame.
        g_iLeftState = left;
        m.Update(dt);
        g_EventManager.Update(dt, 0.0f);
    }
    int CountEvents(const HashedString& name) const {
        int n = 0;
        for (const auto& e : Recorder().events) n += e.name == name.hash;
        return n;
    }

    // Declared first, so it is destroyed last and the files outlive both managers; strings
    // likewise outlives fonts, which was given its address.
    TempFolder folder;
    CStringsManager strings;
    CTexturedFontsManager fonts;
};

} // namespace ui_fixture
