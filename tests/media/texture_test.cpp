// The texture manager: handles, de-duplication, device events, failures.

#include "media/TextureManager.h"

#include "core/HResult.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each test gets a fresh folder holding two PNGs of different sizes and its own 32x32 renderer.
// The tests build their CTextureManager as a local, so it is destroyed before the renderer whose
// device it was given.
class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        WriteImage("a.png", 100, 60);
        WriteImage("b.png", 8, 8);
    }
    // Returns void because ASSERT_TRUE needs it. A failed save is recorded and ends only this
    // helper, so the calling SetUp or test goes on.
    void WriteImage(const std::string& name, int w, int h) {
        plat::Image img;
        img.width = w;
        img.height = h;
        // The cast comes before the multiplication, so the dot count is worked out in size_t and
        // not in int.
        img.pixels.assign(static_cast<size_t>(w) * h, 0xFF336699u);
        ASSERT_TRUE(plat::SavePng(folder.File(name), img));
    }
    std::wstring Path(const wchar_t* name) { return folder.WideFile(name); }
    // Reads the log afresh on each call. If no log has been written the stream fails to open and
    // the result is an empty string, in which every find gives npos.
    std::string ErrorLog() {
        std::ifstream in(folder.File("error.log"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TempFolder folder;
    HeadlessRenderer screen{32, 32};
};

TEST_F(TextureManagerTest, SameFileTwiceGivesOneHandleAndOneTexture) {
    CTextureManager tm;
    ASSERT_EQ(tm.OnCreateDevice(&screen.Device()), S_OK);
    // -5 is neither a handle nor the -1 that a refused add gives, so the checks below prove that
    // both calls wrote their output.
    int first = -5, second = -5;
    EXPECT_EQ(tm.AddTexture(Path(L"a.png").c_str(), &first, TEXFORMAT_A8R8G8B8, TEXFILTER_NONE, TEXFILTER_NONE), S_OK);
    // Format and filters differ from the first call on purpose: only the path decides whether an
    // entry is reused.
    EXPECT_EQ(tm.AddTexture(Path(L"a.png").c_str(), &second, TEXFORMAT_UNKNOWN, TEXFILTER_LINEAR, TEXFILTER_LINEAR),
              S_OK);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(tm.GetCount(), 1);
    // the first format and filters stay
    EXPECT_EQ(tm.GetEntry(0)->format, TEXFORMAT_A8R8G8B8);
    EXPECT_EQ(tm.GetEntry(0)->filter, TEXFILTER_NONE);
}

TEST_F(TextureManagerTest, ImageSizeIsReportedWithTheTextureSize) {
    CTextureManager tm;
    tm.OnCreateDevice(&screen.Device());
    int h = -1;
    ASSERT_EQ(tm.AddTexture(Path(L"a.png").c_str(), &h, TEXFORMAT_A8R8G8B8, TEXFILTER_NONE, TEXFILTER_NONE), S_OK);
    ASSERT_NE(tm.GetTexture(h), nullptr);
    // The software renderer's texture is the image, unpadded.
    EXPECT_EQ(tm.GetTexture(h)->Width(), 100);
    EXPECT_EQ(tm.GetTexture(h)->Height(), 60);
    EXPECT_EQ(tm.GetEntry(h)->info.width, 100);
    EXPECT_EQ(tm.GetEntry(h)->info.height, 60);
    EXPECT_EQ(tm.GetEntry(h)->info.fileFormat, IMAGEFILE_PNG);
}

TEST_F(TextureManagerTest, HandlesMadeBeforeTheDeviceLoadWhenItArrives) {
    CTextureManager tm;
    int a = -1, b = -1;
    EXPECT_EQ(tm.AddTexture(Path(L"a.png").c_str(), &a, TEXFORMAT_A8R8G8B8, 0, 0), S_OK);
    EXPECT_EQ(tm.AddTexture(Path(L"b.png").c_str(), &b, TEXFORMAT_A8R8G8B8, 0, 0), S_OK);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Without a device the handle is valid but has no texture yet, so callers must expect null
    // here.
    EXPECT_EQ(tm.GetTexture(a), nullptr);
    EXPECT_EQ(tm.OnCreateDevice(&screen.Device()), S_OK);
    EXPECT_NE(tm.GetTexture(a), nullptr);
    EXPECT_NE(tm.GetTexture(b), nullptr);

    // reset and loss only swap the device; destroy releases the textures
    EXPECT_EQ(tm.OnLostDevice(), S_OK);
    EXPECT_NE(tm.GetTexture(a), nullptr);
    EXPECT_EQ(tm.OnResetDevice(&screen.Device()), S_OK);
    EXPECT_EQ(tm.OnDestroyDevice(), S_OK);
    EXPECT_EQ(tm.GetTexture(a), nullptr);
    // Destroying the device drops the textures but keeps the entries, so handles a and b stay
    // taken.
    EXPECT_EQ(tm.GetCount(), 2);
}

TEST_F(TextureManagerTest, NameDifferingInLetterCaseIsASecondEntry) {
    WriteImage("A.png", 4, 4);
    CTextureManager tm;
    int a = -1, upper = -1;
    // No device is created in this test, so it looks only at how names are compared.
    tm.AddTexture(Path(L"a.png").c_str(), &a, 0, 0, 0);
    tm.AddTexture(Path(L"A.png").c_str(), &upper, 0, 0, 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(upper, 1);
}

TEST_F(TextureManagerTest, EmptyNameAndBadHandlesAreRefused) {
    CTextureManager tm;
    int h = 7;
    // An empty name still returns S_OK. The caller can tell that nothing was added only from the
    // -1 handle and the log.
    EXPECT_EQ(tm.AddTexture(L"", &h, 0, 0, 0), S_OK);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(tm.GetCount(), 0);
    EXPECT_NE(ErrorLog().find("AddTexture:fileName is empty! No texture added."), std::string::npos);
    EXPECT_EQ(tm.GetTexture(-1), nullptr);
    // 0 is the first handle given out, but with no entries it is out of range.
    EXPECT_EQ(tm.GetTexture(0), nullptr);
    EXPECT_EQ(tm.LoadTexture(3), E_INVALIDARG);
}

TEST_F(TextureManagerTest, DeviceCreationStopsAtTheFirstMissingFile) {
    CTextureManager tm;
    int a = -1, missing = -1, b = -1;
    tm.AddTexture(Path(L"a.png").c_str(), &a, 0, 0, 0);
    tm.AddTexture(Path(L"missing.png").c_str(), &missing, 0, 0, 0);
    tm.AddTexture(Path(L"b.png").c_str(), &b, 0, 0, 0);
    EXPECT_TRUE(FAILED(tm.OnCreateDevice(&screen.Device())));
    EXPECT_NE(tm.GetTexture(a), nullptr);
    EXPECT_EQ(tm.GetTexture(missing), nullptr);
    // b.png exists and would load by itself, so a null here shows that loading stopped at the
    // missing file and did not skip it. The texture loaded before the failure is kept.
    EXPECT_EQ(tm.GetTexture(b), nullptr);
    EXPECT_NE(ErrorLog().find("Could not load texture"), std::string::npos);
    EXPECT_NE(ErrorLog().find("missing.png"), std::string::npos);
}

} // namespace
