// Sprite collections read from .bsx files, and the animation player.

#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"

#include "core/HResult.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// A small sheet: two modules of one 8 by 4 image, two frame modules, a frame
// with both and two points, an empty frame, and animations that exercise
// loops, one-step animations, zero durations, equal and empty IDs.
std::string Fixture(std::map<std::string, std::string> over = {}) {
    auto get = [&](const std::string& key, const std::string& def) {
        auto it = over.find(key);
        return it == over.end() ? def : it->second;
    };
    std::string extraModules;
    // The first frame already lists two modules, so 253 extra references make 255 and 254 make
    // 256, on either side of the largest 8-bit count. stoi throws on text that does not start with
    // a number.
    const int extra = std::stoi(get("extraFrameModules", "0"));
    for (int i = 0; i < extra; ++i) extraModules += "<I Idx=\"0\"/>";
    return "<?xml version=\"1.0\"?>\n<SpriteCollection Version=\"" + get("version", "2") + "\">\n"
           "<Image>" + get("image", "tiny.png") + "</Image>\n"
           "<Modules><M X=\"0\" Y=\"0\" W=\"4\" H=\"2\" ImageIdx=\"0\"/>"
           "<M X=\"4\" Y=\"1\" W=\"3\" H=\"3\" ImageIdx=\"" + get("imageIdx", "0") + "\"/></Modules>\n"
           "<FrameModules><FM ModuleIdx=\"" + get("moduleIdx", "1") + "\" OX=\"5\" OY=\"-1\" Flags=\"7\"/>"
           "<FM ModuleIdx=\"0\" OX=\"-2\" OY=\"3\"/></FrameModules>\n"
           "<Frames><F BBoxX=\"-2\" BBoxY=\"-1\" BBoxW=\"10\" BBoxH=\"6\">"
           "<FModules><I Idx=\"0\"/><I Idx=\"" + get("fmoduleIdx", "1") + "\"/>" + extraModules + "</FModules>"
           "<Points><P X=\"3\" Y=\"4\" Flags=\"1\"/><P X=\"-5\" Y=\"6\" Flags=\"2\"/></Points></F>"
           "<F BBoxX=\"1\" BBoxY=\"2\" BBoxW=\"3\" BBoxH=\"4\"/></Frames>\n"
           "<AnimationFrames><A FrameIdx=\"0\" Duration=\"10\" DX=\"2\" DY=\"-3\" Flags=\"9\"/>"
           "<A FrameIdx=\"" + get("frameIdx", "1") + "\" Duration=\"10\"/>"
           "<A FrameIdx=\"0\" Duration=\"10\"/><A FrameIdx=\"1\" Duration=\"0\"/></AnimationFrames>\n"
           "<Animations>"
           "<Anim ID=\"Spin\" Flags=\"1\"><S Idx=\"0\"/><S Idx=\"1\"/></Anim>"
           "<Anim ID=\"Once\"><S Idx=\"0\"/><S Idx=\"1\"/><S Idx=\"" + get("stepIdx", "2") + "\"/></Anim>"
           "<Anim ID=\"spin\"><S Idx=\"2\"/></Anim>"
           "<Anim ID=\"\"><S Idx=\"1\"/></Anim>"
           "<Anim ID=\"Single\" Flags=\"1\"><S Idx=\"1\"/></Anim>"
           "<Anim ID=\"SingleOnce\"><S Idx=\"1\"/></Anim>"
           "<Anim ID=\"Instant\"><S Idx=\"3\"/><S Idx=\"3\"/></Anim>"
           "</Animations>\n</SpriteCollection>\n";
}

// Each test gets its own folder holding tiny.png, the image that the default Fixture names. Tests
// that never call OnCreateDevice look only at the parsed data and the player.
class SpriteCollectionTest : public ::testing::Test {
protected:
    void SetUp() override { WriteImage("tiny.png", 8, 4); }
    // A failed ASSERT ends only this helper, not the calling test, though the failure is still
    // recorded. The parent folder is made first because names such as Sheets/tiny.png lie below
    // the temporary folder.
    void WriteImage(const std::string& name, int w, int h) {
        plat::Image img;
        img.width = w;
        img.height = h;
        img.pixels.assign(static_cast<size_t>(w) * h, 0xFFFFFFFFu);
        std::filesystem::create_directories(std::filesystem::path(folder.File(name)).parent_path());
        ASSERT_TRUE(plat::SavePng(folder.File(name), img));
    }
    // Returns the wide path to pass to loadSpriteXML. The name is widened byte by byte, which is
    // right only for ASCII. The temporary stream closes at the end of its statement, so the text
    // is on disk before the caller loads it.
    std::wstring Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(folder.File(name)).parent_path());
        std::ofstream(folder.File(name), std::ios::binary) << text;
        return folder.WideFile(std::wstring(name.begin(), name.end()));
    }
    // Gives an empty string when there is no log. It returns the whole log of the folder, so a
    // test that needs the lines of one case must remove the log before that case.
    std::string ErrorLog() {
        std::ifstream in(folder.File("error.log"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TempFolder folder;
};

TEST_F(SpriteCollectionTest, FlattensModulesIntoFramesAndStepsWithPointsAndBounds) {
    SpriteCollection sc;
    ASSERT_EQ(sc.loadSpriteXML(Write("sheet.bsx", Fixture()).c_str()), S_OK);
    EXPECT_TRUE(sc.IsLoaded());
    // The animation with the empty ID and the second spin are counted too; neither is dropped, so
    // later indices keep their place.
    ASSERT_EQ(sc.GetAnimCount(), 7);
    EXPECT_EQ(sc.GetFramesCount(0), 2);
    EXPECT_EQ(sc.GetFramesCount(1), 3);
    EXPECT_TRUE(sc.IsAnimLooped(0));
    EXPECT_FALSE(sc.IsAnimLooped(1));

    const SpriteFrameModule& fm = sc.GetFrameModule(0); // module 1 placed at (5, -1)
    EXPECT_EQ(fm.left, 4);
    EXPECT_EQ(fm.top, 1);
    // The right and bottom edges are exclusive: module 1 starts at (4, 1) and measures 3 by 3,
    // giving 4 + 3 and 1 + 3. The offset is kept apart in OX and OY and does not move this source
    // rectangle.
    EXPECT_EQ(fm.right, 7);
    EXPECT_EQ(fm.bottom, 4);
    EXPECT_EQ(fm.OX, 5);
    EXPECT_EQ(fm.OY, -1);
    EXPECT_EQ(fm.Flags, 7u);
    EXPECT_EQ(fm.imageIdx, 0);

    const SpriteAnimFrame& s = sc.GetAnimFrame(0, 0);
    EXPECT_EQ(s.DX, 2);
    EXPECT_EQ(s.DY, -3);
    EXPECT_EQ(s.Flags, 9u);
    EXPECT_EQ(s.Duration, 10);
    EXPECT_EQ(s.frameModuleCount, 2);

    SpriteRect r;
    // The box is the one stored in the sheet, while GetFrameBounds works from the placed modules.
    // The two agree for this step and differ for the next one.
    sc.GetFrameBBox(&r, 0, 0);
    EXPECT_EQ(r.x, -2);
    EXPECT_EQ(r.w, 10);
    // Module 1 at (5, -1) covers x 5 to 8 and y -1 to 2; module 0 at (-2, 3) covers x -2 to 2 and
    // y 3 to 5. Their union is 10 wide and 6 high.
    sc.GetFrameBounds(&r, 0, 0); // x from -2 to 8, y from -1 to 5
    EXPECT_EQ(r.x, -2);
    EXPECT_EQ(r.y, -1);
    EXPECT_EQ(r.w, 10);
    EXPECT_EQ(r.h, 6);
    // The values fit a minimum starting at 100000 and a maximum starting at -100000, with no
    // module to move either. Callers must expect a negative width and height for such a step.
    sc.GetFrameBounds(&r, 0, 1); // a step without modules
    EXPECT_EQ(r.x, 100000);
    EXPECT_EQ(r.y, 100000);
    EXPECT_EQ(r.w, -200000);
    EXPECT_EQ(r.h, -200000);
    sc.GetFrameBBox(&r, 0, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.h, 4);
}

TEST_F(SpriteCollectionTest, PointsAreCountedAndOutOfRangeQueriesGiveZeros) {
    SpriteCollection sc;
    ASSERT_EQ(sc.loadSpriteXML(Write("sheet.bsx", Fixture()).c_str()), S_OK);
    EXPECT_EQ(sc.GetPointsCount(0, 0), 2);
    EXPECT_EQ(sc.GetPointsCount(0, 1), 0);
    // Animation 7 and, in the next check, step 2 equal their counts, which makes them the first
    // invalid indices.
    EXPECT_EQ(sc.GetPointsCount(7, 0), 0);
    EXPECT_EQ(sc.GetPointsCount(0, 2), 0);
    SpritePoint p;
    EXPECT_EQ(sc.GetPoint(0, 0, 1, &p), S_OK);
    EXPECT_EQ(p.X, -5);
    EXPECT_EQ(p.Y, 6);
    EXPECT_EQ(p.Flags, 2);
    // Filled with 9 so that the zeros below can only come from GetPoint, which clears the output
    // when it fails.
    p = {9, 9, 9};
    EXPECT_EQ(sc.GetPoint(0, 0, 3, &p), E_FAIL);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
    EXPECT_EQ(p.Flags, 0);
    EXPECT_EQ(sc.GetPoint(0, 0, 2, nullptr), E_FAIL);
}

// Spin in any case gives 0, so the later spin can be reached only by its index 2. SingleOnce gives
// 5 and not the 4 of Single, because whole IDs are compared. An empty name finds nothing although
// animation 3 has an empty ID.
TEST_F(SpriteCollectionTest, AnimationsAreFoundByIdInAnyCaseFirstMatchWinning) {
    SpriteCollection sc;
    ASSERT_EQ(sc.loadSpriteXML(Write("sheet.bsx", Fixture()).c_str()), S_OK);
    const struct {
        const wchar_t* name;
        int index;
    } cases[] = {{L"Spin", 0}, {L"SPIN", 0}, {L"spin", 0}, {L"once", 1}, {L"SingleOnce", 5}, {L"Missing", -1},
                 {L"", -1}};
    for (const auto& c : cases) EXPECT_EQ(sc.GetAnimIdx(c.name), c.index) << static_cast<int>(c.index);
    // An empty ID is stored as hash 0 and draws a warning, but the sheet still loads.
    EXPECT_EQ(sc.animations[3].IDHash, 0u);
    EXPECT_NE(ErrorLog().find("Animation ID empty in file:"), std::string::npos);
}

// The cases past a list use its first invalid index: the sheet has one image, two modules, two
// frame modules, two frames and four animation frames. After a refusal no animation or image may
// remain, not even those listed ahead of the bad value.
TEST_F(SpriteCollectionTest, RefusesBrokenFilesWithAWarningAndStaysEmpty) {
    const struct {
        const char* name;
        std::map<std::string, std::string> over;
        const char* warning;
    } cases[] = {
        {"version 1", {{"version", "1"}}, "SpriteCollection XML wrong version:"},
        {"image index past the images", {{"imageIdx", "1"}}, "ImageIdx"},
        {"negative image index", {{"imageIdx", "-1"}}, "ImageIdx"},
        {"module index past the modules", {{"moduleIdx", "2"}}, "ModuleIdx"},
        {"frame-module index past the list", {{"fmoduleIdx", "2"}}, "FModules Idx"},
        {"frame index past the frames", {{"frameIdx", "2"}}, "FrameIdx"},
        {"step index past the animation frames", {{"stepIdx", "4"}}, "animation step Idx"},
        {"more than 255 modules in a frame", {{"extraFrameModules", "254"}}, "frame module count"},
    };
    for (const auto& c : cases) {
        SpriteCollection sc;
        // c refers to the array element itself, so the subtraction gives its position in cases and
        // each case gets its own file name.
        const std::wstring path = Write(std::string("bad_") + std::to_string(&c - cases) + ".bsx", Fixture(c.over));
        EXPECT_EQ(sc.loadSpriteXML(path.c_str()), E_FAIL) << c.name;
        EXPECT_FALSE(sc.IsLoaded()) << c.name;
        EXPECT_EQ(sc.GetAnimCount(), 0) << c.name;
        EXPECT_EQ(sc.GetImageCount(), 0) << c.name;
        EXPECT_NE(ErrorLog().find(c.warning), std::string::npos) << c.name;
    }
    SpriteCollection atLimit; // 255 modules in a frame still fit the 8-bit count
    ASSERT_EQ(atLimit.loadSpriteXML(Write("limit.bsx", Fixture({{"extraFrameModules", "253"}})).c_str()), S_OK);
    EXPECT_EQ(atLimit.GetAnimFrame(0, 0).frameModuleCount, 255);
}

// Module rectangles, offsets, boxes and points far enough out that their sums
// overflowed 32 bits are refused with the value in the warning.
TEST_F(SpriteCollectionTest, RefusesPixelValuesBeyondTheSaneRange) {
    // The logged text holds the refused value, so a general warning is not enough. In the first
    // case the right edge would be 2147483000 + 4000, past the 32-bit maximum of 2147483647. The
    // module height of 65537 is one past the accepted 65536.
    const struct {
        const char* name;
        std::string modules, frameModule, frame;
        const char* logged;
    } cases[] = {
        {"module X", R"(<M X="2147483000" W="4000" H="1"/>)", R"(<FM ModuleIdx="0"/>)", "<F/>",
         "module rectangle value 2147483000"},
        {"module height", R"(<M W="1" H="65537"/>)", R"(<FM ModuleIdx="0"/>)", "<F/>", "module rectangle value 65537"},
        {"frame module offset", R"(<M W="1" H="1"/>)", R"(<FM ModuleIdx="0" OX="5" OY="-2147483648"/>)", "<F/>",
         "OY -2147483648"},
        {"frame box", R"(<M W="1" H="1"/>)", R"(<FM ModuleIdx="0"/>)", R"(<F BBoxW="99999999"/>)",
         "frame box value 99999999"},
        {"point", R"(<M W="1" H="1"/>)", R"(<FM ModuleIdx="0"/>)", R"(<F><Points><P X="-70000"/></Points></F>)",
         "point value -70000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a warning left by an earlier case could satisfy the search below.
        std::filesystem::remove(folder.File("error.log"));
        const std::wstring path =
            Write("far.bsx", "<SpriteCollection Version=\"2\"><Image>tiny.png</Image><Modules>" + c.modules +
                                 "</Modules><FrameModules>" + c.frameModule + "</FrameModules><Frames>" + c.frame +
                                 "</Frames></SpriteCollection>");
        SpriteCollection sc;
        EXPECT_EQ(sc.loadSpriteXML(path.c_str()), E_FAIL);
        EXPECT_FALSE(sc.IsLoaded());
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << ErrorLog();
    }
    // The edge of the range still loads.
    SpriteCollection edge;
    // The position and width sit exactly on the limits, so the refusal must come from the image
    // index.
    EXPECT_EQ(edge.loadSpriteXML(Write("edge.bsx", "<SpriteCollection Version=\"2\"><Modules><M X=\"-65536\" W=\"65536\" "
                                                   "H=\"1\" ImageIdx=\"-1\"/></Modules></SpriteCollection>")
                                     .c_str()),
              E_FAIL)
        << "an image index of -1 is still refused";
    // The same collection is used again, so a refused load must leave it able to load. Both
    // limits, -65536 and 65536, are accepted, ImageIdx may be left out, and a sheet without Frames
    // and Animations still gives S_OK.
    EXPECT_EQ(edge.loadSpriteXML(Write("edge2.bsx", "<SpriteCollection Version=\"2\"><Image>tiny.png</Image><Modules>"
                                                    "<M X=\"-65536\" W=\"65536\" H=\"1\"/></Modules><FrameModules>"
                                                    "<FM ModuleIdx=\"0\" OX=\"65536\"/></FrameModules></SpriteCollection>")
                                     .c_str()),
              S_OK);
}

// The first path holds XML cut off inside a tag and the second does not exist. When the first is
// rewritten with a valid sheet, the same collection must read it: a failed load may not count as
// that path being loaded already.
TEST_F(SpriteCollectionTest, UnreadableFileIsRefusedAndRetriedLater) {
    SpriteCollection sc;
    const std::wstring path = Write("later.bsx", "<SpriteCollection Version=\"2\"");
    EXPECT_EQ(sc.loadSpriteXML(path.c_str()), E_FAIL);
    EXPECT_EQ(sc.loadSpriteXML(folder.WideFile(L"absent.bsx").c_str()), E_FAIL);
    EXPECT_NE(ErrorLog().find("Unable to load Sprites XML:"), std::string::npos);
    Write("later.bsx", Fixture());
    EXPECT_EQ(sc.loadSpriteXML(path.c_str()), S_OK);
    EXPECT_EQ(sc.GetAnimCount(), 7);
}

TEST_F(SpriteCollectionTest, SamePathInOtherCaseKeepsTheSheetAnotherPathReplacesIt) {
    SpriteCollection sc;
    const std::wstring path = Write("keep.bsx", Fixture());
    ASSERT_EQ(sc.loadSpriteXML(path.c_str()), S_OK);
    // The file on disk now holds a single animation, so the count shows whether the next load
    // reads it again or keeps what is in memory.
    Write("keep.bsx", "<SpriteCollection Version=\"2\"><Animations><A ID=\"x\"/></Animations></SpriteCollection>");
    std::wstring upper = path;
    for (auto& ch : upper) ch = static_cast<wchar_t>(std::towupper(ch));
    EXPECT_EQ(sc.loadSpriteXML(upper.c_str()), S_OK);
    // Still 7 and not 1: paths are compared without regard to case, and an equal path returns S_OK
    // without reading the changed file.
    EXPECT_EQ(sc.GetAnimCount(), 7);
    // A different path replaces the old sheet entirely. The child element is named A here, not
    // Anim as in Fixture, and is counted as an animation all the same.
    EXPECT_EQ(sc.loadSpriteXML(Write("other.bsx", "<SpriteCollection Version=\"2\"><Animations><A ID=\"x\"/>"
                                                  "</Animations></SpriteCollection>")
                                   .c_str()),
              S_OK);
    EXPECT_EQ(sc.GetAnimCount(), 1);
    // Destroy empties the stored path along with the sheet.
    sc.Destroy();
    EXPECT_FALSE(sc.IsLoaded());
    EXPECT_EQ(sc.path[0], L'\0');
}

TEST_F(SpriteCollectionTest, BackslashPathsAndImageNamesInOtherCaseAreFound) {
    // Declared before the collection and so destroyed after it, which keeps the device alive for
    // as long as the collection may hold textures.
    HeadlessRenderer screen(16, 16);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    WriteImage("Sheets/tiny.png", 8, 4);
    Write("Sheets/Board.bsx", Fixture({{"image", "TINY.PNG"}}));
    SpriteCollection sc;
    // The device is handed over before the load, so loadSpriteXML creates the textures as well. A
    // collection with no sheet accepts it with S_OK.
    ASSERT_EQ(sc.OnCreateDevice(&screen.Device()), S_OK);
    // The path differs from the one on disk in its separator and in the case of both the folder
    // and the file name.
    ASSERT_EQ(sc.loadSpriteXML((folder.WidePath() + L"sheets\\BOARD.bsx").c_str()), S_OK);
    ASSERT_EQ(sc.GetImageCount(), 1);
    ASSERT_NE(sc.GetImageTexture(0), nullptr);
    EXPECT_EQ(sc.images[0].info.width, 8);
    EXPECT_EQ(sc.images[0].info.height, 4);
    // Releases the textures but keeps the parsed sheet, so the next OnCreateDevice can make them
    // again without another load.
    sc.OnDestroyDevice();
    EXPECT_EQ(sc.GetImageTexture(0), nullptr);
    EXPECT_EQ(sc.OnCreateDevice(&screen.Device()), S_OK);
    EXPECT_NE(sc.GetImageTexture(0), nullptr);
}

// The case-insensitive lookup once converted names to wide text, which threw
// on any byte outside ASCII and ended the game with no record. Names are now
// compared as bytes: a missing file beside foreign names is reported, and a
// non-ASCII name in other case is found.
TEST_F(SpriteCollectionTest, NamesOutsideAsciiBesideAMissingFileAreHandled) {
    HeadlessRenderer screen(16, 16);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    // The upper-case spelling looked up later has the same two bytes for the non-ASCII letter;
    // only the ASCII letters change case. A byte comparison that folds ASCII alone is enough to
    // match it.
    WriteImage("Gr\xc3\xbcn.png", 8, 4);      // UTF-8
    WriteImage("\xff\xfe-latin1.png", 8, 4);  // not UTF-8 at all
    struct Case {
        const char* name;
        std::string sheet;  // the sheet file to load, relative to the folder
        std::string image;  // its Image text
        bool loads;
        const char* logged;
    };
    const Case cases[] = {
        {"missing image", "a.bsx", "gone.png", false, "SpriteCollection::loadSpriteXML->createTextures"},
        {"non-ASCII image in other case", "b.bsx", "GR\xc3\xbcN.PNG", true, nullptr},
        // Wide paths cannot hold such a name: reported, never thrown.
        {"image named in bytes that are not UTF-8", "c.bsx", "\xff\xfe-LATIN1.png", false,
         "SpriteCollection::loadSpriteXML->createTextures"},
        {"missing sheet", "", "", false, "Unable to load Sprites XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.File("error.log"));
        // Used as it stands only by the case with an empty sheet name. Its own name is non-ASCII
        // too, so the search for it meets such characters on both sides.
        std::wstring path = folder.WidePath() + L"\u00e9t\u00e9-missing.bsx";
        if (!c.sheet.empty()) path = Write(c.sheet, Fixture({{"image", c.image}}));
        SpriteCollection sc;
        ASSERT_EQ(sc.OnCreateDevice(&screen.Device()), S_OK);
        HRESULT hr = S_OK;
        // The assignment sits inside the macro so that the result is still available for the check
        // below when nothing is thrown.
        ASSERT_NO_THROW(hr = sc.loadSpriteXML(path.c_str()));
        EXPECT_EQ(SUCCEEDED(hr), c.loads);
        if (c.loads) {
            EXPECT_NE(sc.GetImageTexture(0), nullptr);
        }
        // Null in the case that loads, where the log is not examined.
        if (c.logged) {
            EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << ErrorLog();
        }
    }
}

TEST_F(SpriteCollectionTest, MissingImageWithADeviceDestroysTheCollection) {
    HeadlessRenderer screen(16, 16);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    SpriteCollection sc;
    sc.OnCreateDevice(&screen.Device());
    // The sheet itself is valid, so the failure comes from its image, when the animations have
    // already been described. The load must then discard them and clear the path instead of
    // leaving a sheet without pictures.
    const std::wstring path = Write("noimage.bsx", Fixture({{"image", "gone.png"}}));
    EXPECT_TRUE(FAILED(sc.loadSpriteXML(path.c_str())));
    EXPECT_FALSE(sc.IsLoaded());
    EXPECT_EQ(sc.GetAnimCount(), 0);
    EXPECT_EQ(sc.path[0], L'\0');
    EXPECT_NE(ErrorLog().find("SpriteCollection::loadSpriteXML->createTextures"), std::string::npos);
}

// A Duration of 10 is used up by a dt of 0.1. With 0.04 the elapsed time is 0.04, 0.08 and 0.12,
// so the third call is the first to step; with 0.1 each call steps, so reaching the duration is
// enough. The loop indexes states and frames together, so both need one value per call.
TEST_F(SpriteCollectionTest, AnimationPlayerStepsByDuration) {
    SpriteCollection sc;
    ASSERT_EQ(sc.loadSpriteXML(Write("sheet.bsx", Fixture()).c_str()), S_OK);
    const struct {
        const char* name;
        int anim;
        float dt;
        std::vector<int> states;
        std::vector<int> frames;
    } cases[] = {
        {"three steps finish on the last", 1, 0.1f,
         {ANIMSTATE_NEXT_FRAME, ANIMSTATE_NEXT_FRAME, ANIMSTATE_FINISHED, ANIMSTATE_FINISHED},
         {1, 2, 2, 2}},
        {"a loop wraps to step 0", 0, 0.1f,
         {ANIMSTATE_NEXT_FRAME, ANIMSTATE_LOOPED, ANIMSTATE_NEXT_FRAME}, {1, 0, 1}},
        {"time below the duration keeps the step", 1, 0.04f,
         {ANIMSTATE_RUNNING, ANIMSTATE_RUNNING, ANIMSTATE_NEXT_FRAME}, {0, 0, 1}},
        {"one looped step loops on itself", 4, 0.1f, {ANIMSTATE_LOOPED, ANIMSTATE_LOOPED}, {0, 0}},
        {"one plain step finishes after its duration", 5, 0.06f, {ANIMSTATE_RUNNING, ANIMSTATE_FINISHED}, {0, 0}},
        {"a zero duration steps on every call", 6, 0.0f, {ANIMSTATE_NEXT_FRAME, ANIMSTATE_FINISHED}, {1, 1}},
    };
    for (const auto& c : cases) {
        SpriteAnimInstance a;
        a.Start(c.anim, 0, 0);
        // The state stays new until the first Update, which already counts its dt against the
        // starting step.
        EXPECT_EQ(a.iState, ANIMSTATE_NEW) << c.name;
        for (size_t i = 0; i < c.states.size(); ++i) {
            EXPECT_EQ(a.Update(&sc, c.dt, false), c.states[i]) << c.name << " call " << i;
            // Once a plain animation has finished, iFrame stays on its last step and further calls
            // report finished again, as the fourth call of the first case shows.
            EXPECT_EQ(a.iFrame, c.frames[i]) << c.name << " call " << i;
        }
    }
}

TEST_F(SpriteCollectionTest, AnimationPlayerTakesOneStepAndKeepsTheSurplusAndMoves) {
    SpriteCollection sc;
    ASSERT_EQ(sc.loadSpriteXML(Write("sheet.bsx", Fixture()).c_str()), S_OK);
    SpriteAnimInstance a;
    a.StartAtFrame(1, 10, 20, 0, 0x80FFFFFFu);
    EXPECT_EQ(a.dwColor, 0x80FFFFFFu);
    // 0.35 would cover three steps of 0.1, but one call takes one step at most. The other 0.35 -
    // 0.1 = 0.25 stays in fTime for later calls, so a long pause is caught up step by step.
    EXPECT_EQ(a.Update(&sc, 0.35f, true), ANIMSTATE_NEXT_FRAME);
    EXPECT_EQ(a.iFrame, 1);
    EXPECT_NEAR(a.fTime, 0.25f, 1e-5f);
    EXPECT_EQ(a.fX, 12); // the step's DX, DY applied when leaving it
    EXPECT_EQ(a.fY, 17);
    // Start takes no colour and sets it back to 0xFFFFFFFF, so a tint from the earlier run does
    // not carry over.
    a.Start(1, 0, 0);
    EXPECT_EQ(a.dwColor, 0xFFFFFFFFu);
    // This call leaves step 0 as well, but with the last argument false its DX is not added and fX
    // stays at 0.
    a.Update(&sc, 0.1f, false);
    EXPECT_EQ(a.fX, 0);
}

} // namespace

namespace {

// The generated board sheets hold every animation and step the board draws.
TEST(GeneratedBoardSheets, HoldEveryAnimationTheBoardDraws) {
    TempFolder user; // warnings of the loads go here
    SpriteCollection tiles, hud;
    // The paths are relative, so the working directory must hold the Data folder. No device is
    // set, so the sheets are read without asking for textures.
    ASSERT_EQ(tiles.loadSpriteXML(L"Data/levels/tiles.bsx"), S_OK);
    ASSERT_EQ(hud.loadSpriteXML(L"Data/interfaces/igm_int.bsx"), S_OK);
    // Pairs of an animation index and the lowest number of steps it may have. Indices absent from
    // the table, such as 19 to 22, are not checked.
    const struct {
        int anim, steps;
    } needs[] = {{0, 1},  {1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},  {7, 3},  {8, 6},  {9, 20},
                 {10, 6}, {11, 2}, {12, 1}, {13, 8}, {14, 1}, {15, 1}, {16, 2}, {17, 4}, {18, 1}, {23, 1},
                 {24, 2}, {25, 9}, {26, 9}, {27, 2}, {28, 1}, {33, 1}, {37, 3}, {38, 1}, {39, 1}, {40, 4},
                 {41, 5}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 4}};
    for (const auto& n : needs) {
        // More steps than listed are accepted, so a sheet can grow without a change to the table.
        EXPECT_GE(tiles.GetFramesCount(n.anim), n.steps) << "tiles animation " << n.anim;
        for (int s = 0; s < n.steps && !(n.anim == 9 && s == 0); ++s)
            EXPECT_GT(tiles.GetAnimFrame(n.anim, s).frameModuleCount, 0) << n.anim << " step " << s;
    }
    // Six colours, six shapes: no two token pictures share their pixels' place.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            // frameModules holds indices into one list for the whole collection, which
            // GetFrameModule turns into source rectangles. Only the top left corners are compared,
            // over 15 pairs, and one differing coordinate is enough. imageIdx is not compared, so
            // equal corners in different images would also fail.
            const SpriteFrameModule& ma = tiles.GetFrameModule(tiles.GetAnimFrame(a, 0).frameModules[0]);
            const SpriteFrameModule& mb = tiles.GetFrameModule(tiles.GetAnimFrame(b, 0).frameModules[0]);
            EXPECT_FALSE(ma.left == mb.left && ma.top == mb.top) << a << " and " << b;
        }
    SpriteRect panel;
    hud.GetFrameBBox(&panel, 0, 0);
    EXPECT_GT(panel.w, 0);
    // Unlike the minimums above, this animation must have exactly two steps, and the check below
    // needs the second to hold at least one module.
    EXPECT_EQ(hud.GetFramesCount(11), 2);
    EXPECT_GT(hud.GetAnimFrame(11, 1).frameModuleCount, 0);
}

} // namespace
