/*
 * Checks the command line options of the framework, how they override device settings, and how
 * errors turn into exit codes and message boxes. Read resets the shared framework state, parses
 * one line and returns a copy of the resulting overrides, which the table test compares row by
 * row. The parsed state also stays in place after Read returns, and the tests that apply overrides
 * or set the frame time build on that. Since this state is global, the tests reset it when they
 * finish.
 */
#include "framework/Framework.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A flat copy of the override fields. For the adapter and the start position -1 stands for not
// given, because 0 is a usable value there, while a width or height of 0 means no override.
struct Overrides {
    int adapter = -1;
    bool windowed = false;
    bool fullscreen = false;
    bool hal = false;
    bool ref = false;
    bool pureHw = false;
    bool hw = false;
    bool sw = false;
    int width = 0;
    int height = 0;
    int startX = -1;
    int startY = -1;
    bool constant = false;
    float seconds = 0.0333f;
    bool boxes = true;
};

Overrides Read(const wchar_t* line) {
    // Must come first: options only add to the state, so flags from the previous line would
    // otherwise show up in this one.
    DXUTResetFrameworkState();
    DXUTSetCommandLine(line);
    DXUTReadCommandLine();
    const FrameworkState& s = GetFrameworkState();
    Overrides o;
    o.adapter = s.overrideAdapterOrdinal;
    o.windowed = s.overrideWindowed;
    o.fullscreen = s.overrideFullscreen;
    o.hal = s.overrideForceHAL;
    o.ref = s.overrideForceREF;
    o.pureHw = s.overrideForcePureHWVP;
    o.hw = s.overrideForceHWVP;
    o.sw = s.overrideForceSWVP;
    o.width = s.overrideWidth;
    o.height = s.overrideHeight;
    o.startX = s.overrideStartX;
    o.startY = s.overrideStartY;
    o.constant = s.constantFrameTime;
    o.seconds = s.constantTimePerFrame;
    o.boxes = s.showMsgBoxOnError;
    return o;
}

TEST(CommandLine, ReadsEveryOptionAsATable) {
    struct Case {
        const wchar_t* line;
        void (*check)(const Overrides&);
    };
    // The first rows pin down the matching: case is ignored, a dash or a slash starts an option,
    // and a name matches as a prefix, so /windowedmode counts as windowed. An option that needs a
    // number but has none changes nothing.
    const Case cases[] = {
        {L"game -WINDOWED", [](const Overrides& o) { EXPECT_TRUE(o.windowed); }},
        {L"game /windowedmode", [](const Overrides& o) { EXPECT_TRUE(o.windowed); }},
        {L"game -adapter", [](const Overrides& o) { EXPECT_EQ(o.adapter, -1); }},
        {L"game -adapter:1", [](const Overrides& o) { EXPECT_EQ(o.adapter, 1); }},
        {L"game -constantframetime", [](const Overrides& o) {
             // The value is optional here: without one the constant step is still switched on and
             // keeps its default length.
             EXPECT_TRUE(o.constant);
             EXPECT_FLOAT_EQ(o.seconds, 0.0333f);
         }},
        {L"game -constantframetime:0.02", [](const Overrides& o) {
             EXPECT_TRUE(o.constant);
             EXPECT_FLOAT_EQ(o.seconds, 0.02f);
         }},
        // A frame time of zero or less would freeze the clock: ignored.
        {L"game -constantframetime:0", [](const Overrides& o) { EXPECT_FALSE(o.constant); }},
        {L"game -constantframetime:-1", [](const Overrides& o) { EXPECT_FALSE(o.constant); }},
        {L"game -fullscreen -windowed", [](const Overrides& o) {
             // Parsing records both sides of a contradiction. Which one wins is settled later,
             // when the overrides are applied to the settings.
             EXPECT_TRUE(o.fullscreen);
             EXPECT_TRUE(o.windowed);
         }},
        {L"game -forcehal -forceref", [](const Overrides& o) {
             EXPECT_TRUE(o.hal);
             EXPECT_TRUE(o.ref);
         }},
        {L"game -forcepurehwvp", [](const Overrides& o) {
             // The two vertex processing options are separate flags, and asking for the pure one
             // does not set the other.
             EXPECT_TRUE(o.pureHw);
             EXPECT_FALSE(o.hw);
         }},
        {L"game -forcehwvp -forceswvp", [](const Overrides& o) {
             EXPECT_TRUE(o.hw);
             EXPECT_TRUE(o.sw);
         }},
        {L"game -width:800 -height:600", [](const Overrides& o) {
             EXPECT_EQ(o.width, 800);
             EXPECT_EQ(o.height, 600);
         }},
        // Sizes outside 1..16384 are ignored.
        {L"game -width:0 -height:20000", [](const Overrides& o) {
             EXPECT_EQ(o.width, 0);
             EXPECT_EQ(o.height, 0);
         }},
        {L"game -width -height:abc", [](const Overrides& o) {
             // A missing value and one that is not a number both leave the size without an
             // override.
             EXPECT_EQ(o.width, 0);
             EXPECT_EQ(o.height, 0);
         }},
        {L"game -startx:10 /STARTY:-5", [](const Overrides& o) {
             // Unlike sizes, start positions may be negative, as a window can begin left of or
             // above the screen origin.
             EXPECT_EQ(o.startX, 10);
             EXPECT_EQ(o.startY, -5);
         }},
        {L"game -noerrormsgboxes", [](const Overrides& o) { EXPECT_FALSE(o.boxes); }},
        {L"game -quitafterframe:3 -bogus --windowed", [](const Overrides& o) {
             EXPECT_FALSE(o.windowed);  // "-windowed" after the one skipped dash matches nothing
         }},
        // The program name is skipped up to its closing quote.
        {L"\"/opt/my -windowed game\" -fullscreen", [](const Overrides& o) {
             EXPECT_FALSE(o.windowed);
             EXPECT_TRUE(o.fullscreen);
         }},
        {L"game\t-windowed", [](const Overrides& o) { EXPECT_TRUE(o.windowed); }},
    };
    for (const Case& c : cases) {
        // Names the failing row in the output. Copying wide characters one by one into a narrow
        // string works because the lines are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.line, c.line + std::wcslen(c.line)));
        c.check(Read(c.line));
    }
    DXUTResetFrameworkState();
}

TEST(CommandLine, OverridesApplyWindowedWinsAndRefBeatsHal) {
    // The return value is not needed, only the framework state that this leaves behind for the
    // call below.
    Read(L"game -adapter:2 -fullscreen -windowed -forceref -forcehal -width:640 -forceswvp");
    DXUTDeviceSettings s;
    // Starts as fullscreen, so a windowed result can only come from the override.
    s.pp.windowed = false;
    s.BehaviorFlags = CREATE_HARDWARE_VERTEXPROCESSING | CREATE_PUREDEVICE;
    DXUTApplyCommandLineOverrides(&s);
    EXPECT_EQ(s.AdapterOrdinal, 2u);
    EXPECT_TRUE(s.pp.windowed);
    EXPECT_EQ(s.deviceType, DeviceType::Reference);
    EXPECT_EQ(s.pp.backBufferWidth, 640u);
    // No height was given, so this field keeps its earlier value although the width was
    // overridden.
    EXPECT_EQ(s.pp.backBufferHeight, 0u);
    // Compares the whole flag word: software processing replaces the hardware bit and clears the
    // pure device bit too.
    EXPECT_EQ(s.BehaviorFlags, CREATE_SOFTWARE_VERTEXPROCESSING);
    DXUTResetFrameworkState();
}

TEST(CommandLine, ConstantFrameTimeFromTheCommandLineWinsOverTheCall) {
    Read(L"game -constantframetime:0.05");
    // Tries to switch the constant step off and to change its length. Both arguments must be
    // ignored.
    DXUTSetConstantFrameTime(false, 0.5f);
    EXPECT_TRUE(GetFrameworkState().constantFrameTime);
    EXPECT_FLOAT_EQ(GetFrameworkState().constantTimePerFrame, 0.05f);
    DXUTResetFrameworkState();
}

struct Box {
    std::wstring title, text;
};

TEST(ReportError, SetsTheTableExitCodeAndShowsKnownBoxesOnly) {
    std::vector<Box> boxes;
    // The handler holds a reference to the local vector, so it has to be removed before this test
    // returns.
    plat::SetMessageBoxHandler([&](const std::wstring& t, const std::wstring& x, plat::MessageBoxKind) {
        boxes.push_back({t, x});
        return plat::MessageBoxResult::Ok;
    });
    // The codes ending in 901 to 909 map to exit values 2 to 10. The reference rasterizer notice
    // shows a box but keeps the exit value at 0, and codes outside the table give 1 without a box.
    const struct {
        uint32_t code;
        int exit;
        const wchar_t* textStart;
    } cases[] = {
        {0x80040901u, 2, L"Could not initialize Direct3D."},
        {0x80040902u, 3, L"Could not find any compatible Direct3D devices."},
        {0x80040903u, 4, L"Could not find required media."},
        {0x80040904u, 5, L"The D3D device has a non-zero reference count"},
        {0x80040905u, 6, L"Failed creating the Direct3D device."},
        {0x80040906u, 7, L"Failed resetting the Direct3D device."},
        {0x80040907u, 8, L"Failed creating Direct3D device objects."},
        {0x80040908u, 9, L"Failed resetting Direct3D device objects."},
        {0x80040909u, 10, L"Incorrect version of Direct3D and/or D3DX."},
        {0x80041001u, 0, L"Switching to the reference rasterizer,\n"},
        {0x80004005u, 1, nullptr},
        {0x12345678u, 1, nullptr},
    };
    for (const auto& c : cases) {
        // Clears the exit value of the previous row. The message box handler is not part of this
        // state and stays installed.
        DXUTResetFrameworkState();
        boxes.clear();
        DXUTReportError(static_cast<HRESULT>(c.code));
        EXPECT_EQ(DXUTGetExitValue(), c.exit) << std::hex << c.code;
        if (!c.textStart) {
            EXPECT_TRUE(boxes.empty()) << std::hex << c.code;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << std::hex << c.code;
        EXPECT_EQ(boxes[0].title, L"DirectX Application");
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. Some texts continue after the part listed.
        EXPECT_EQ(boxes[0].text.rfind(c.textStart, 0), 0u) << std::hex << c.code;
    }
    // Boxes off: the exit code is still set.
    DXUTResetFrameworkState();
    DXUTSetCommandLine(L"game -noerrormsgboxes");
    DXUTReadCommandLine();
    boxes.clear();
    DXUTReportError(DXUTERR_CREATINGDEVICE);
    EXPECT_EQ(DXUTGetExitValue(), 6);
    EXPECT_TRUE(boxes.empty());
    plat::SetMessageBoxHandler({});
    DXUTResetFrameworkState();
}

} // namespace
