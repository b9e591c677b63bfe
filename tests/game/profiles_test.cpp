// Profiles: users.dat bytes read through CApplication::LoadUsers (a table of
// whole, damaged and odd files), the saved layout, the safe save, the list
// operations and the totals written to the string table.

#include "core/AppFolders.h"
#include "core/ByteReader.h"
#include "core/HashedString.h"
#include "game/Application.h"
#include "game/UserProfile.h"
#include "media/StringsManager.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Checks how profiles travel between memory, users.dat and the string table. UsersBytes lays out a
// users.dat image by hand, WriteFile puts it where CApplication::LoadUsers looks for it, and
// ReadFile fetches what SaveUsers wrote, so reading and writing are tested apart from each other.
// The fixture gives each of its tests a fresh folder and application, while the two UserProfile
// suites work on a profile alone. Strings and the data folder path are process-wide state, so the
// tests that change them put them back.
struct FileProfile {
    std::wstring name;
    int32_t progress = 0;
    uint8_t stars0 = 0;       // stars of level 0
    bool unterminated = false;  // 256 name units, none of them 0
};

// The header is 8 bytes: the count and the hash of the current profile. Each record then takes 512
// bytes of name, 4 of hash, 2000 of values and 160 levels of 8 bytes, 3796 in all. The count is
// written as given and not taken from the list, which lets a case claim more or fewer records than
// follow.
std::vector<uint8_t> UsersBytes(int32_t n, uint32_t currentHash, const std::vector<FileProfile>& profiles) {
    ByteWriter w;
    w.I32(n);
    w.U32(currentHash);
    for (const FileProfile& p : profiles) {
        if (p.unterminated)
            for (int i = 0; i < 256; ++i) w.U16('A');
        else
            w.Utf16(p.name, 256);
        // The hash comes from the name field even when the name units written are all 'A', so
        // stored name and stored hash can disagree on purpose.
        w.U32(GetStringHash(p.name.c_str()));
        for (int v = 0; v < 500; ++v) w.I32(v == 1 ? p.progress : 0);
        for (int l = 0; l < 160; ++l) {
            w.U32(l == 0 ? 1234u : 0u);
            w.U8(l == 0 ? p.stars0 : 0);
            w.U8(0);
            w.U8(0);
            w.U8(0);
        }
    }
    return w.bytes();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so callers that need content check the size
// or emptiness themselves.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Hash(const wchar_t* name) {
    return GetStringHash(name);
}

class ProfilesTest : public ::testing::Test {
protected:
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder.File(name)); }
    // Declared before the application, so the folder is made first and removed last.
    TempFolder folder;
    CApplication app;
};

TEST_F(ProfilesTest, LoadsOnlyWholeConsistentUsersFiles) {
    const FileProfile ann{L"Ann", 5, 2};
    const FileProfile bob{L"Bob", 12, 3};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
        int count;           // profiles after the load
        int current;         // index of the current profile, -1 none
        // This and the next field are compared only for accepted files with at least one profile;
        // the other rows leave them 0.
        int32_t progress0;   // progress of the first profile
        int stars0;          // stars of level 0 of the first profile
    };
    std::vector<uint8_t> truncated = UsersBytes(1, Hash(L"Ann"), {ann});
    // Leaves 3704 of the 3804 bytes, so the header and the name are whole but the level records
    // break off.
    truncated.resize(truncated.size() - 100);
    const Case cases[] = {
        {"valid", UsersBytes(1, Hash(L"Ann"), {ann}), true, 1, 0, 5, 2},
        {"second profile current", UsersBytes(2, Hash(L"Bob"), {ann, bob}), true, 2, 1, 5, 2},
        {"unknown hash", UsersBytes(2, 12345u, {ann, bob}), true, 2, -1, 5, 2},
        {"no current profile", UsersBytes(1, 0u, {ann}), true, 1, -1, 5, 2},
        {"empty list", UsersBytes(0, 0u, {}), true, 0, -1, 0, 0},
        {"records beyond n are ignored", UsersBytes(1, Hash(L"Bob"), {ann, bob}), true, 1, -1, 5, 2},
        {"truncated record", truncated, false, 1, 0, 0, 0},
        {"n too large", UsersBytes(3, Hash(L"Ann"), {ann, bob}), false, 1, 0, 0, 0},
        {"negative n", UsersBytes(-1, 0u, {}), false, 1, 0, 0, 0},
        {"shorter than the header", std::vector<uint8_t>(5, 0), false, 1, 0, 0, 0},
        {"progress above 160, stars above 3", UsersBytes(1, Hash(L"Ann"), {{L"Ann", 500, 9}}), true, 1, 0, 160, 3},
        {"negative progress", UsersBytes(1, Hash(L"Ann"), {{L"Ann", -7, 1}}), true, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One profile in memory before every load.
        while (app.GetUserCount() > 0) app.DeleteUser(0);
        // The new profile becomes current, which is why refused rows expect count 1 and index 0:
        // they describe this profile, not the file.
        app.CreateUser(L"Keep");
        // A refused row leaves this file behind, and the accepted rows after it would then fail
        // their check that none exists.
        std::filesystem::remove(folder.File("users.dat.bad"));
        WriteFile(folder.File("users.dat"), c.bytes);

        const HRESULT hr = app.LoadUsers();
        EXPECT_EQ(SUCCEEDED(hr), c.accepted);
        // Stops the test on a wrong count, because the checks below fetch profile 0.
        ASSERT_EQ(app.GetUserCount(), c.count);
        EXPECT_EQ(app.GetUserIndex(app.GetCurrentProfile()), c.current);
        if (!c.accepted) {
            EXPECT_EQ(app.GetUser(0)->name.GetHash(), Hash(L"Keep")) << "a refused file keeps the profiles";
            EXPECT_TRUE(Exists("users.dat.bad"));
            // The refused file is moved aside under the other name, not copied.
            EXPECT_FALSE(Exists("users.dat"));
            continue;
        }
        EXPECT_FALSE(Exists("users.dat.bad"));
        if (c.count == 0) continue;
        EXPECT_EQ(app.GetUser(0)->values[PROFILE_PROGRESS], c.progress0);
        EXPECT_EQ(app.GetUser(0)->levels[0].iStars, c.stars0);
        EXPECT_EQ(app.GetUser(0)->levels[0].iBestScore, 1234u);
    }
}

TEST_F(ProfilesTest, UnterminatedNameIsCutAndKeepsItsStoredHash) {
    FileProfile p{L"Zed", 0, 0, true};
    // The header carries the same hash as the record, so the profile becomes current although its
    // text is now 255 letters A, one unit being given up for the terminator.
    WriteFile(folder.File("users.dat"), UsersBytes(1, Hash(L"Zed"), {p}));
    ASSERT_EQ(app.LoadUsers(), S_OK);
    ASSERT_EQ(app.GetUserCount(), 1);
    const UserProfile* u = app.GetUser(0);
    EXPECT_EQ(std::wstring(u->name.c_str()), std::wstring(255, L'A'));
    EXPECT_EQ(u->name.GetHash(), Hash(L"Zed")) << "profiles are identified by the stored hash";
    EXPECT_EQ(app.GetCurrentProfile(), u);
}

TEST_F(ProfilesTest, MissingFileKeepsTheProfilesInMemory) {
    app.CreateUser(L"Ann");
    EXPECT_EQ(app.LoadUsers(), E_FAIL);
    EXPECT_EQ(app.GetUserCount(), 1);
    // Only a file that was read and refused is set aside; an absent one leaves no trace.
    EXPECT_FALSE(Exists("users.dat.bad"));
}

TEST_F(ProfilesTest, OneSavedProfileHasTheExactLayout) {
    const uint32_t hash = app.CreateUser(L"Ann");
    EXPECT_EQ(hash, Hash(L"Ann"));
    ASSERT_EQ(app.SaveUsers(), S_OK);
    const std::vector<uint8_t> bytes = ReadFile(folder.File("users.dat"));
    ASSERT_EQ(bytes.size(), 8u + 3796u);
    EXPECT_EQ(bytes[0], 1);
    // The record starts at 8 and its name fills 512 bytes, so its hash lies at 520; it must equal
    // the current hash at 4.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[4 + i], bytes[520 + i]);
    EXPECT_EQ(bytes[8], 'A');
    EXPECT_EQ(bytes[10], 'n');
    // Two bytes per unit, low byte first: A at 8, n at 10 and 12, the terminator at 14.
    EXPECT_EQ(bytes[14], 0);

    CApplication other;
    ASSERT_EQ(other.LoadUsers(), S_OK);
    ASSERT_NE(other.GetCurrentProfile(), nullptr);
    EXPECT_EQ(other.GetCurrentProfile()->name.GetHash(), hash);
}

TEST_F(ProfilesTest, SecondProfileStaysCurrentAndDeletionSavesTheNewCurrent) {
    app.CreateUser(L"Ann");
    app.CreateUser(L"Bob");
    ASSERT_EQ(app.SaveUsers(), S_OK);
    CApplication loaded;
    ASSERT_EQ(loaded.LoadUsers(), S_OK);
    EXPECT_EQ(loaded.GetUserIndex(loaded.GetCurrentProfile()), 1);

    // Index 1 is Bob, the current profile. No neighbour takes over, so the caller has to choose a
    // new current one before saving.
    loaded.DeleteUser(1);
    EXPECT_EQ(loaded.GetCurrentProfile(), nullptr) << "the deleted profile is not left current";
    loaded.SetCurrentProfile(loaded.GetUser(0));
    ASSERT_EQ(loaded.SaveUsers(), S_OK);
    const std::vector<uint8_t> bytes = ReadFile(folder.File("users.dat"));
    // Room for exactly one record, so nothing of the longer two-profile file remains at the end.
    ASSERT_EQ(bytes.size(), 8u + 3796u);
    ByteReader r(bytes);
    EXPECT_EQ(r.I32(), 1);
    EXPECT_EQ(r.U32(), Hash(L"Ann"));
}

TEST_F(ProfilesTest, FailedSaveReturnsFailAndLeavesTheOldFile) {
    app.CreateUser(L"Ann");
    ASSERT_EQ(app.SaveUsers(), S_OK);
    const std::vector<uint8_t> before = ReadFile(folder.File("users.dat"));
    // Memory now differs from the file, so a save that got through would change the bytes compared
    // below.
    app.CreateUser(L"Bob");
    // The temporary file of the save cannot be created.
    std::filesystem::create_directory(folder.File("users.dat.tmp"));
    EXPECT_EQ(app.SaveUsers(), E_FAIL);
    EXPECT_EQ(ReadFile(folder.File("users.dat")), before);
    EXPECT_EQ(app.GetUserCount(), 2);
}

TEST_F(ProfilesTest, ListOperationsFollowTheNameHash) {
    EXPECT_EQ(app.CreateUser(nullptr), 0u);
    EXPECT_EQ(app.GetUserCount(), 0);
    app.CreateUser(L"Ann");
    app.CreateUser(L"Bob");
    EXPECT_EQ(app.FindUser(L"BOB"), app.GetUser(1)) << "A to Z compare without case";
    EXPECT_EQ(app.FindUser(L"Cy"), nullptr);
    // A separate object that is not in the list: the index is found by hash, which ignores case,
    // and not by address.
    UserProfile twin(L"ann");
    EXPECT_EQ(app.GetUserIndex(&twin), 0);
    EXPECT_EQ(app.GetUserIndex(nullptr), -1);
    // Indices outside the list are ignored; both profiles and the current one stay.
    app.DeleteUser(5);
    app.DeleteUser(-1);
    EXPECT_EQ(app.GetUserCount(), 2);
    EXPECT_EQ(app.GetCurrentProfile(), app.GetUser(1));
    // Bob moves from index 1 to 0, and the current profile must follow him there.
    app.DeleteUser(0);
    EXPECT_EQ(app.GetUserCount(), 1);
    EXPECT_EQ(app.GetCurrentProfile(), app.GetUser(0)) << "deleting another profile keeps the current one";
    UserProfile stranger(L"Zed");
    // A profile whose hash is not in the list clears the current one instead of leaving Bob
    // selected.
    app.SetCurrentProfile(&stranger);
    EXPECT_EQ(app.GetCurrentProfile(), nullptr);
}

TEST(UserProfileTotals, SumScoresAndStarsAndWriteTheTexts) {
    // UpdateTotals writes its texts into this global table, so the strings are loaded first.
    ASSERT_EQ(g_StringsManager.LoadStringsXML(L"Data/strings.xml"), S_OK);
    UserProfile p(L"Ann");
    for (int l = 0; l < 20; ++l) {
        p.levels[l].iStars = 3;
        p.levels[l].iBestScore = 1000;
    }
    p.UpdateTotals();
    EXPECT_EQ(p.values[PROFILE_TOTAL_SCORE], 20000);
    EXPECT_EQ(p.values[PROFILE_TOTAL_STARS], 60);
    EXPECT_EQ(std::wstring(g_StringsManager.GetText(112)), L"20000");
    // 20 levels with 3 stars give 60, out of 160 times 3.
    EXPECT_EQ(std::wstring(g_StringsManager.GetText(57)), L"60/480");
    EXPECT_EQ(std::wstring(g_StringsManager.GetText(83)), L"60/60");
    // String 83 covers the first 20 levels; these seven cover the other 140, in groups of 20 with
    // 60 stars at most.
    for (int c = 84; c <= 90; ++c) EXPECT_EQ(std::wstring(g_StringsManager.GetText(c)), L"0/60") << "string " << c;
    g_StringsManager.Destroy();
}

TEST(UserProfileBounds, LevelAndProgressOutsideTheirRangesNeverReachTheArrays) {
    UserProfile p(L"Ann");
    EXPECT_EQ(p.GetLevelRecord(-1), nullptr);
    EXPECT_EQ(p.GetLevelRecord(160), nullptr);
    EXPECT_EQ(p.GetLevelRecord(159), &p.levels[159]);
    p.SetProgress(400);
    EXPECT_EQ(p.GetProgress(), 160);
    p.SetProgress(-2);
    EXPECT_EQ(p.GetProgress(), 0);
    // Written past SetProgress, as raw data could be: the getter limits the value too.
    p.values[PROFILE_PROGRESS] = 9999;
    EXPECT_EQ(p.GetProgress(), 160);
}

TEST_F(ProfilesTest, SummaryIsBuiltFromTheLevelFilesAndReadBack) {
    // Two level files in a data folder of their own; the others are missing.
    const std::string data = folder.File("Data");
    std::filesystem::create_directories(data + "/levels");
    const std::vector<uint8_t> level0 = ReadFile("Data/levels/level0.zob");
    ASSERT_FALSE(level0.empty());
    WriteFile(data + "/levels/level0.zob", level0);
    WriteFile(data + "/levels/level7.zob", ReadFile("Data/levels/level7.zob"));
    const std::wstring savedData = g_szDataFolder;
    const std::wstring wideData = folder.WideFile(L"Data");
    // The global path decides where level files are read. The copy fills the rest with zeros, so
    // no tail of a longer old path survives.
    std::wcsncpy(g_szDataFolder, wideData.c_str(), MAX_PATH_CHARS - 1);

    EXPECT_EQ(app.BuildLevelSummary(), 2);
    // Restored right after the build, before an assertion can end the test and leave the temporary
    // path to later tests.
    std::wcsncpy(g_szDataFolder, savedData.c_str(), MAX_PATH_CHARS - 1);
    EXPECT_GT(app.GetLevelSummary(0)->count, 0);
    EXPECT_GT(app.GetLevelSummary(7)->count, 0);
    EXPECT_EQ(app.GetLevelSummary(1)->count, 0) << "a missing level file gives an empty summary";
    EXPECT_EQ(ReadFile(folder.File("summary.lev")).size(), 13440u);

    CApplication other;
    // Works with the data folder restored, because summary.lev lies in the temporary folder itself
    // and not under its Data.
    ASSERT_TRUE(other.LoadLevelSummary());
    EXPECT_EQ(other.GetLevelSummary(0)->count, app.GetLevelSummary(0)->count);
    EXPECT_EQ(other.GetLevelSummary(7)->kind[0], app.GetLevelSummary(7)->kind[0]);

    std::vector<uint8_t> cut = ReadFile(folder.File("summary.lev"));
    // 440 bytes short of the full 13440, enough for the load to return false.
    cut.resize(13000);
    WriteFile(folder.File("summary.lev"), cut);
    CApplication third;
    EXPECT_FALSE(third.LoadLevelSummary()) << "a summary.lev of the wrong size is rebuilt";
}

} // namespace
