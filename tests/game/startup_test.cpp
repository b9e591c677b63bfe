/*
 * Drives the start-up code through its global variables and the files it leaves on disk: the
 * settings file, the folder set-up, the opening display mode and the loading of the strings. The
 * settings tests share a fixture that resets the globals and owns a temporary folder; they write
 * raw bytes, call LoadSettings or SaveSettings, then compare globals and bytes. The display tests
 * install a headless device, a pretend desktop and the callbacks before opening the device, and
 * load the settings only after that. Because the state is global to the process, tests that change
 * the framework, the hooks, the environment or the message box handler put them back at their end.
 */
#include "game/Startup.h"

#include "core/AppFolders.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "framework/Desktop.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/GameFrame.h"
#include "media/StringsManager.h"
#include "platform/MessageBox.h"
#include "platform/RenderDevice.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a caller that indexes the
// result needs the file to exist.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opening without the append flag truncates, so a shorter settings file leaves no tail of the one
// written before it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the bytes in the machine's own order. The expected file bytes are little-endian, so the
// two agree on a little-endian machine.
std::vector<uint8_t> Float(float f) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    return {b[0], b[1], b[2], b[3]};
}

// The ten bytes are two little-endian floats and two flags: 0x3F666666 is 0.9 for sound,
// 0x3F333333 is 0.7 for music, then byte 8 is the cursor choice and byte 9 the fullscreen choice.
const std::vector<uint8_t> kDefaultSettings = {0x66, 0x66, 0x66, 0x3F, 0x33, 0x33, 0x33, 0x3F, 0x01, 0x01};

class SettingsTest : public ::testing::Test {
protected:
    // The flags start at 0 although the file defaults are 1, so a 1 seen after loading must have
    // come from LoadSettings. This resets globals only and leaves the folder alone, which lets a
    // test call it again between cases.
    void SetUp() override {
        g_fSoundVolume = DEFAULT_SOUND_VOLUME;
        g_fMusicVolume = DEFAULT_MUSIC_VOLUME;
        g_bCustomCursorSetting = 0;
        g_bCustomCursor = 0;
        g_bCursorSettingApplied = 0;
        g_bFullscreen = 0;
    }
    // LoadSettings and SaveSettings take no path, so the tests depend on this being the very file
    // those two use.
    std::string File() const { return folder.File("settings.dat"); }
    TempFolder folder;
};

TEST_F(SettingsTest, MissingFileIsCreatedWithTheDefaults) {
    LoadSettings();
    EXPECT_EQ(ReadBytes(File()), kDefaultSettings);
    EXPECT_EQ(g_bCustomCursorSetting, 1);
    EXPECT_EQ(g_bFullscreen, 1);
    // A second start reads the same choices back.
    g_bCustomCursorSetting = 0;
    // Clearing both flags first makes the second load prove itself; otherwise the values left by
    // the first would pass the checks.
    g_bFullscreen = 0;
    LoadSettings();
    EXPECT_EQ(g_bCustomCursorSetting, 1);
    EXPECT_EQ(g_bFullscreen, 1);
}

// Finite volumes are clamped to 0 to 1, so 1.5 becomes 1.0 and -0.5 becomes 0.0. NaN and either
// infinity give the default instead: -inf yields 0.9, not the 0.0 that clamping would give. The
// globals are not reset between cases, so NaN giving 0.9 right after a case that loaded 0.25 shows
// that the default is used and not the previous value.
TEST_F(SettingsTest, ReadsFieldsInOrderAndMendsBadVolumes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float sound, music;
        float wantSound, wantMusic;
    } cases[] = {{0.25f, 0.5f, 0.25f, 0.5f}, {nan, inf, 0.9f, 0.7f}, {1.5f, -0.5f, 1.0f, 0.0f}, {-inf, 0.0f, 0.9f, 0.0f}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = Float(c.sound);
        const std::vector<uint8_t> music = Float(c.music);
        bytes.insert(bytes.end(), music.begin(), music.end());
        // The two flags differ, so reading them in the wrong order would fail the checks below.
        bytes.push_back(0);
        bytes.push_back(1);
        WriteBytes(File(), bytes);
        LoadSettings();
        EXPECT_FLOAT_EQ(g_fSoundVolume, c.wantSound) << c.sound;
        EXPECT_FLOAT_EQ(g_fMusicVolume, c.wantMusic) << c.music;
        EXPECT_EQ(g_bCustomCursorSetting, 0);
        EXPECT_EQ(g_bFullscreen, 1);
    }
}

// The lengths fall on field boundaries: after nothing, the sound, the music and the cursor byte.
// With 4 bytes the sound is read as 0.5 while the music stays at 0.7; with 9 only the fullscreen
// flag keeps its earlier value.
TEST_F(SettingsTest, ShortFileKeepsTheValuesOfMissingFields) {
    const struct {
        size_t length;
        float sound, music;
        uint8_t cursor, fullscreen;
    } cases[] = {{0, 0.9f, 0.7f, 0, 0}, {4, 0.5f, 0.7f, 0, 0}, {8, 0.5f, 0.25f, 0, 0}, {9, 0.5f, 0.25f, 1, 0}};
    std::vector<uint8_t> full = Float(0.5f);
    const std::vector<uint8_t> music = Float(0.25f);
    full.insert(full.end(), music.begin(), music.end());
    full.push_back(1);
    full.push_back(1);
    for (const auto& c : cases) {
        // Each case needs fresh globals, since a missing field keeps what was there and would
        // otherwise show the previous case's value.
        SetUp();
        WriteBytes(File(), std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(c.length)));
        LoadSettings();
        EXPECT_FLOAT_EQ(g_fSoundVolume, c.sound) << c.length;
        EXPECT_FLOAT_EQ(g_fMusicVolume, c.music) << c.length;
        EXPECT_EQ(g_bCustomCursorSetting, c.cursor) << c.length;
        EXPECT_EQ(g_bFullscreen, c.fullscreen) << c.length;
    }
}

// Byte 8 has two sources. Until g_bCursorSettingApplied is set it comes from
// g_bCustomCursorSetting, afterwards from g_bCustomCursor, so a save made early in start-up does
// not overwrite the player's choice with the current cursor state.
TEST_F(SettingsTest, CursorChoiceIsTheSettingUntilLoadingAppliesIt) {
    g_bCustomCursorSetting = 0;
    g_bCustomCursor = 1;
    EXPECT_EQ(BuildSettingsBytes()[8], 0);
    g_bCursorSettingApplied = 1;
    EXPECT_EQ(BuildSettingsBytes()[8], 1);
}

TEST_F(SettingsTest, FailedSaveKeepsTheOldFileAndIsLogged) {
    WriteBytes(File(), kDefaultSettings);
    std::filesystem::create_directory(File() + ".tmp");  // the temporary file cannot be made
    // A volume unlike the stored 0.9 is needed here, or a save that did go through would leave the
    // same bytes and go unnoticed.
    g_fSoundVolume = 0.1f;
    SaveSettings();
    EXPECT_EQ(ReadBytes(File()), kDefaultSettings);
    std::filesystem::remove(File() + ".tmp");
    // It used to fail in silence.
    std::ifstream log(std::filesystem::path(File()).parent_path() / "error.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Could not save"), std::string::npos) << text;
    EXPECT_NE(text.find("settings.dat"), std::string::npos) << text;
}

// Device factory that ignores the window and makes a back buffer of the requested size, so the
// tests need no display.
std::unique_ptr<plat::RenderDevice> Headless(plat::Window*, const plat::DeviceParams& p) {
    return plat::RenderDevice::CreateHeadless(p.backBufferWidth, p.backBufferHeight);
}

// The device opens windowed while the file asks for fullscreen. The first toggle brings the two
// into line and the second turns byte 9 from 1 to 0. Byte 8 must stay 0 through both saves, which
// holds because the cursor setting has not been applied yet and is written back as loaded.
TEST_F(SettingsTest, FullscreenAtStartKeepsCursorZeroAndTogglesWriteByteNine) {
    std::vector<uint8_t> bytes = kDefaultSettings;
    bytes[8] = 0;
    WriteBytes(File(), bytes);
    DXUTResetFrameworkState();
    // Answers Yes to whatever is asked, so that no question can hold up the test.
    plat::SetMessageBoxHandler(
        [](const std::wstring&, const std::wstring&, plat::MessageBoxKind) { return plat::MessageBoxResult::Yes; });
    DXUTSetDeviceFactory(Headless);
    DXUTSetDesktopQuery([](int& w, int& h) {
        w = 1920;
        h = 1080;
        return true;
    });
    DXUTSetFullscreenToggledFunc(OnFullscreenToggled);
    ASSERT_EQ(DXUTStartup(false, true, true), S_OK);
    ASSERT_EQ(DXUTOpenWindow(L"settings"), S_OK);
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    LoadSettings();
    ASSERT_EQ(g_bFullscreen, 1);
    DXUTToggleFullscreen();
    EXPECT_EQ(ReadBytes(File())[8], 0);
    EXPECT_EQ(ReadBytes(File())[9], 1);
    // Fullscreen takes the size reported by the desktop query, and the layout follows it; toggling
    // back returns to the 1024 the window was opened with.
    EXPECT_FLOAT_EQ(g_rcLayout.w, 1920.0f);
    DXUTToggleFullscreen();
    EXPECT_EQ(g_bFullscreen, 0);
    EXPECT_EQ(ReadBytes(File())[9], 0);
    EXPECT_FLOAT_EQ(g_rcLayout.w, 1024.0f);
    DXUTResetFrameworkState();
    plat::SetMessageBoxHandler({});
}

// The mode the game starts in and the layout it draws to, as the start-up
// leaves them: the settings' fullscreen choice, unless the command line forced
// a mode; a fullscreen back buffer of another size than the desktop (here
// -fullscreen, which opens at 1024 by 768 on a 1920 by 1080 desktop) gets a
// layout of its own size, not the desktop's.
TEST_F(SettingsTest, StartupModeFollowsTheCommandLineAndTheLayoutFollowsTheBackBuffer) {
    const struct {
        const wchar_t* commandLine;
        uint8_t savedFullscreen;
        bool windowed;
        float layoutW, layoutH;
    } cases[] = {
        {L"game", 1, false, 1920.0f, 1080.0f},
        {L"game", 0, true, 1024.0f, 768.0f},
        {L"game -windowed", 1, true, 1024.0f, 768.0f},
        {L"game -fullscreen", 0, false, 1024.0f, 768.0f},
        {L"game -fullscreen", 1, false, 1024.0f, 768.0f},
    };
    for (const auto& c : cases) {
        // The cast matters: a uint8_t would be streamed as a character, not as 0 or 1.
        SCOPED_TRACE(testing::Message() << c.commandLine << " saved " << int(c.savedFullscreen));
        std::vector<uint8_t> bytes = kDefaultSettings;
        bytes[9] = c.savedFullscreen;
        WriteBytes(File(), bytes);
        DXUTResetFrameworkState();
        ResetGameFrameHooks();
        // Done after the reset, so whatever the reset puts in these entries is replaced by empty
        // ones before the device callbacks run.
        for (DeviceObjectHooks& d : GetGameFrameHooks().deviceObjects) d = {};
        plat::SetMessageBoxHandler(
            [](const std::wstring&, const std::wstring&, plat::MessageBoxKind) { return plat::MessageBoxResult::Yes; });
        DXUTSetDeviceFactory(Headless);
        DXUTSetDesktopQuery([](int& w, int& h) {
            w = 1920;
            h = 1080;
            return true;
        });
        DXUTSetDeviceCreatedFunc(OnCreateDevice);
        DXUTSetDeviceResetFunc(OnResetDevice);
        DXUTSetDeviceLostFunc(OnLostDevice);
        DXUTSetDeviceDestroyedFunc(OnDestroyDevice);
        DXUTSetFullscreenToggledFunc(OnFullscreenToggled);
        DXUTSetCommandLine(c.commandLine);
        ASSERT_EQ(DXUTStartup(true, true, true), S_OK);
        ASSERT_EQ(DXUTOpenWindow(L"settings"), S_OK);
        ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
        // Loading has to come first, because ApplyStartupDisplayMode works from the fullscreen
        // choice it reads. For plain "game" with 1 saved, the device opened at 1024 by 768 then
        // goes to 1920 by 1080, with the centre at 960, 540.
        LoadSettings();
        ApplyStartupDisplayMode();

        EXPECT_EQ(DXUTIsWindowed(), c.windowed);
        EXPECT_EQ(g_bFullscreen, c.windowed ? 0 : 1);
        EXPECT_FLOAT_EQ(g_rcLayout.w, c.layoutW);
        EXPECT_FLOAT_EQ(g_rcLayout.h, c.layoutH);
        EXPECT_FLOAT_EQ(g_vScreenCenter.x, c.layoutW / 2.0f);
        EXPECT_FLOAT_EQ(g_vScreenCenter.y, c.layoutH / 2.0f);
        EXPECT_EQ(DXUTGetBackBufferDesc().width, static_cast<uint32_t>(c.layoutW));
        // A forced mode leaves the saved choice for the next start.
        EXPECT_EQ(ReadBytes(File())[9], c.savedFullscreen);
    }
    DXUTResetFrameworkState();
    ResetGameFrameHooks();
    plat::SetMessageBoxHandler({});
}

TEST(Startup, FoldersComeFromTheDataHomeAndTheProgram) {
    TempFolder home;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards the
    // pointer only tells whether the variable was set, so that an unset one is unset again and not
    // left empty.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    SetupFolders();
    const std::string user = WideToUtf8(g_szUserFolder);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(user.rfind(home.Path(), 0), 0u);
    EXPECT_NE(user.find("TamselForge/ZobboNights/"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(user));
    EXPECT_EQ(WideToUtf8(g_szTempFile), user + "file.tmp");
    EXPECT_EQ(WideToUtf8(g_szDataFolder), WideToUtf8(g_szAppFolder) + "Data");
    if (saved)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::wcscpy(g_szUserFolder, home.WidePath().c_str());
}

// A data home where the per-user folder cannot be made (a file stands in
// its way): reported, and the folder beside the program is used instead.
TEST(Startup, PerUserFolderThatCannotBeMadeFallsBackToTheProgramFolder) {
    TempFolder home;
    // The temporary stream closes at the end of the statement, so the file is in place before
    // SetupFolders tries to make a directory of that name.
    std::ofstream(home.File("TamselForge")) << "a file, not a folder";
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    testing::internal::CaptureStderr();
    SetupFolders();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string user = WideToUtf8(g_szUserFolder);
    EXPECT_EQ(user, WideToUtf8(g_szAppFolder) + "UserData/");
    EXPECT_TRUE(std::filesystem::is_directory(user));
    EXPECT_EQ(WideToUtf8(g_szTempFile), user + "file.tmp");
    std::ifstream log(user + "error.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The message is accepted from either the log or the error stream.
    EXPECT_NE((text + err).find("Could not create the per-user folder"), std::string::npos) << text << err;
    // The fallback folder lies beside the program, outside the temporary folder, so it is deleted
    // here, once its log has been read.
    std::filesystem::remove_all(user);
    if (saved)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::wcscpy(g_szUserFolder, home.WidePath().c_str());
}

// The version limit is 9.0c: the major number decides first, so 8.1c still asks, and the letter
// counts only at 9.0. For the desktops, 1600 by 1200 (1.33) is already wide and 1280 by 1024
// (1.25) is not; a zero size must give false.
TEST(Startup, VersionQuestionAndWideDesktopTables) {
    const struct {
        uint32_t major;
        int32_t minor;
        wchar_t letter;
        bool asks;
    } versions[] = {{9, 0, L' ', true}, {9, 0, L'b', true}, {9, 0, L'c', false}, {9, 1, L' ', false},
                    {8, 1, L'c', true},  {10, 0, L' ', false}};
    for (const auto& v : versions)
        EXPECT_EQ(IsDirectXVersionTooOld(v.major, v.minor, v.letter), v.asks) << v.major << "." << v.minor;
    const struct {
        float w, h;
        bool wide;
    } desktops[] = {{1920, 1080, true}, {1680, 1050, true}, {1600, 1200, true}, {1280, 1024, false}, {0, 0, false}};
    for (const auto& d : desktops) EXPECT_EQ(IsWideAspect(d.w, d.h), d.wide) << d.w << "x" << d.h;
}

TEST(Startup, MissingStringsFailsWithTheCriticalRecord) {
    TempFolder folder;
    std::vector<std::wstring> boxes;
    plat::SetMessageBoxHandler([&](const std::wstring& title, const std::wstring&, plat::MessageBoxKind) {
        boxes.push_back(title);
        return plat::MessageBoxResult::Ok;
    });
    // An empty folder as the data folder makes the strings file missing.
    std::wcscpy(g_szDataFolder, folder.WidePath().c_str());
    EXPECT_TRUE(FAILED(InitApplication()));
    std::ifstream in(folder.File("error.log"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Critical Error! Failed loading strings XML."), std::string::npos);
    EXPECT_NE(log.find("CRITICAL ERROR in"), std::string::npos);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Critical Error!"}));
    EXPECT_TRUE(TakeQuitRequest());

    // The same process then starts with the real data, which shows that a failed attempt does not
    // block a later one.
    const std::wstring data = Utf8ToWide(std::string(ZOBBO_BINARY_DIR) + "/Data");
    std::wcscpy(g_szDataFolder, data.c_str());
    EXPECT_EQ(InitApplication(), S_OK);
    EXPECT_STREQ(g_StringsManager.GetText(STR_VERSION), L"v1.1.05");
    EXPECT_STREQ(g_StringsManager.GetText(STR_WINDOW_TITLE), L"Zobbo Nights");
    g_StringsManager.Destroy();
    // The handler holds a reference to the local list of titles, so it must be removed before that
    // list goes out of scope.
    plat::SetMessageBoxHandler({});
}

} // namespace
