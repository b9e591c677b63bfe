// The generated sound data: Data/Sounds/sounds.xml lists the game's 28 sounds
// at the positions the code plays, each one is in the pack and decodes whole,
// and the music loops are long, stereo and without a step at the seam.
#include "media/SoundManager.h"

#include "core/AppFolders.h"
#include "core/TextConvert.h"
#include "core/WideFormat.h"
#include "media/OggLoader.h"
#include "media/SoundIndices.h"
#include "media/SoundLibraryFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps line ends as they are, so two files compare byte for byte. A file that cannot
// be opened reads as an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// For the length of a test the global program folder points at the build tree and the global
// scratch file into a folder of the test's own. The tests then reach the pack through
// g_SoundLibrary, which writes the extracted sound to that scratch file.
class SoundDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both globals are saved before anything can fail. TearDown runs even when the ASSERT
        // below stops SetUp, and it must find valid copies to put back.
        std::wmemcpy(savedApp_, g_szAppFolder, MAX_PATH_CHARS);
        std::wmemcpy(savedTemp_, g_szTempFile, MAX_PATH_CHARS);
        WFormatBuf(g_szAppFolder, MAX_PATH_CHARS, L"%s/", Utf8ToWide(ZOBBO_BINARY_DIR));
        WFormatBuf(g_szTempFile, MAX_PATH_CHARS, L"%sfile.tmp", user_.WidePath());
        ASSERT_TRUE(doc_.load_file(XmlPath().c_str())) << XmlPath();
    }
    void TearDown() override {
        std::wmemcpy(g_szAppFolder, savedApp_, MAX_PATH_CHARS);
        std::wmemcpy(g_szTempFile, savedTemp_, MAX_PATH_CHARS);
    }
    static std::string XmlPath() { return std::string(ZOBBO_BINARY_DIR) + "/Data/Sounds/sounds.xml"; }
    // Comments and text between the elements are left out, since they would shift the positions
    // that the SND_ indexes refer to. The nodes are handles into doc_ and hold only while it
    // lives.
    std::vector<pugi::xml_node> Sounds() const {
        std::vector<pugi::xml_node> nodes;
        for (pugi::xml_node n : doc_.child("Sounds").children())
            if (n.type() == pugi::node_element) nodes.push_back(n);
        return nodes;
    }

    TempFolder user_;
    pugi::xml_document doc_;
    wchar_t savedApp_[MAX_PATH_CHARS];
    wchar_t savedTemp_[MAX_PATH_CHARS];
};

TEST_F(SoundDataTest, ListHoldsTheSoundsAtThePositionsTheCodePlays) {
    EXPECT_EQ(ReadText(XmlPath()), ReadText(std::string(ZOBBO_SOURCE_DIR) + "/content/sounds.xml"));
    EXPECT_EQ(doc_.child("Sounds").attribute("Version").as_int(), 1);
    const auto sounds = Sounds();
    // This has to be fatal: the checks below index the vector with positions up to SND_COUNT - 1.
    ASSERT_EQ(static_cast<int>(sounds.size()), SND_COUNT);
    struct Case {
        int index;
        const char* id;
        const char* group;
    };
    const Case cases[] = {
        {SND_MENU_MUSIC, "SND_MENU_MUSIC", SND_GROUP_MUSIC}, {SND_LEVEL_MUSIC, "SND_LEVEL_MUSIC", SND_GROUP_MUSIC},
        {SND_LEVEL_WON, "SND_LEVEL_WON", SND_GROUP_SOUNDS}, {SND_LEVEL_FAILED, "SND_LEVEL_FAILED", SND_GROUP_SOUNDS},
        {SND_CASCADE, "SND_CASCADE", SND_GROUP_SOUNDS},     {SND_CLICK, "SND_CLICK", SND_GROUP_SOUNDS},
        {SND_SWAP, "SND_SWAP", SND_GROUP_SOUNDS},           {SND_OBSTACLE_BURST, "SND_OBSTACLE_BURST", SND_GROUP_SOUNDS},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(sounds[c.index].attribute("ID").as_string(), c.id) << c.index;
        EXPECT_STREQ(sounds[c.index].attribute("group").as_string(), c.group) << c.index;
    }
    // All entries from 2 on are effects, which leaves positions 0 and 1 to the two music loops.
    for (int i = 2; i < SND_COUNT; ++i) EXPECT_STREQ(sounds[i].attribute("group").as_string(), SND_GROUP_SOUNDS) << i;
    // One play at a time for the music, so a replay restarts it instead of doubling it.
    EXPECT_EQ(sounds[SND_MENU_MUSIC].attribute("buffers").as_int(), 1);
    EXPECT_EQ(sounds[SND_LEVEL_MUSIC].attribute("buffers").as_int(), 1);
}

TEST_F(SoundDataTest, EverySoundIsInThePackAndDecodesWhole) {
    const auto sounds = Sounds();
    ASSERT_EQ(static_cast<int>(sounds.size()), SND_COUNT);
    for (int i = 0; i < SND_COUNT; ++i) {
        const char* name = sounds[i].attribute("path").as_string();
        SCOPED_TRACE(name);
        const int entry = g_SoundLibrary.FindEntry(SOUND_PACK_NAME, name);
        ASSERT_GE(entry, 0);
        // Each round extracts to the same g_szTempFile, so a sound must be decoded before the next
        // one is extracted.
        ASSERT_EQ(g_SoundLibrary.ExtractEntry(SOUND_PACK_NAME, entry), S_OK);
        std::vector<uint8_t> samples;
        size_t bytes = 0;
        plat::AudioFormat format;
        ASSERT_EQ(LoadOggFile(g_szTempFile, samples, bytes, format), OGG_LOADED);
        EXPECT_EQ(bytes, samples.size()) << "decoded as far as the stream's length";
        EXPECT_EQ(format.samplesPerSec, 44100u);
        // Mono at 44100 Hz and 16 bits is 88200 bytes per second, so an effect of 3 s has at most
        // 264600 bytes. Stereo doubles the rate, and 30 s of music are at least 5292000 bytes.
        const double seconds = double(bytes) / format.avgBytesPerSec;
        const int16_t* pcm = reinterpret_cast<const int16_t*>(samples.data());
        // A sample value takes two bytes. Stereo values alternate between the channels, so this
        // counts both channels together.
        const size_t values = bytes / 2;
        ASSERT_GT(values, 0u);
        if (i == SND_MENU_MUSIC || i == SND_LEVEL_MUSIC) {
            // With two channels the last frame sits at values - 2 and values - 1, which is why the
            // seam check below compares pcm[c] with pcm[values - 2 + c].
            EXPECT_EQ(format.channels, 2);
            EXPECT_GE(seconds, 30.0);
            // The loop's end runs into its start without a step.
            for (int c = 0; c < 2; ++c) EXPECT_LT(std::abs(pcm[c] - pcm[values - 2 + c]), 1000) << "channel " << c;
        } else {
            EXPECT_EQ(format.channels, 1);
            EXPECT_LE(seconds, 3.0);
            // Effects start and end near silence, so they never click.
            EXPECT_LT(std::abs(pcm[0]), 2000);
            EXPECT_LT(std::abs(pcm[values - 1]), 500);
        }
        // The widening to int matters for -32768, whose absolute value does not fit in 16 bits.
        // The limit of 8000 is about a quarter of full scale.
        int peak = 0;
        for (size_t k = 0; k < values; ++k) peak = std::max(peak, std::abs(static_cast<int>(pcm[k])));
        EXPECT_GT(peak, 8000) << "audible";
    }
}

TEST_F(SoundDataTest, TheSoundManagerLoadsAllOfThemOnTheRealDevice) {
    // This must precede Init, because OpenAL Soft reads the variable when it starts up. Its null
    // driver needs no sound hardware, and the final 0 keeps a driver already chosen in the
    // environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    CSoundManager manager;
    if (FAILED(manager.Init(nullptr, 2, 44100, 16))) {
        GTEST_SKIP() << "no OpenAL device could be opened";
    }
    const std::wstring xml = Utf8ToWide(XmlPath());
    ASSERT_EQ(manager.LoadSoundsXML(xml.c_str()), S_OK);
    // The count is needed besides S_OK, since LoadSoundsXML also succeeds when it has skipped
    // sounds it could not load.
    EXPECT_EQ(manager.GetSoundCount(), SND_COUNT);
}

} // namespace
