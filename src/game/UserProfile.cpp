/*
 * Holds a player's progress, level records and totals, and turns lists of profiles into the bytes
 * of users.dat and back. Writing and parsing walk the same fields in the same order, so a field
 * changed on one side must change on the other and in the size constants. The totals are stored
 * values that UpdateTotals derives from the level records, so they and the profile texts lag
 * behind a changed record until it runs.
 */
#include "game/UserProfile.h"

#include "core/ByteReader.h"
#include "core/Logger.h"
#include "core/WideFormat.h"
#include "media/StringsManager.h"

#include <algorithm>

std::wstring FitProfileName(const wchar_t* text) {
    std::wstring out;
    size_t units = 0;
    for (const wchar_t* p = text; p && *p; ++p) {
        // A character above 0xFFFF takes two UTF-16 units. A name made only of such characters
        // stops at 127 of them (254 units), because one more would need 256 and leave no room for
        // the terminator.
        const size_t need = static_cast<uint32_t>(*p) > 0xFFFF ? 2 : 1;
        if (out.size() + 1 > PROFILE_NAME_UNITS - 1 || units + need > PROFILE_NAME_UNITS - 1) break;
        out += *p;
        units += need;
    }
    return out;
}

UserProfile::UserProfile(const wchar_t* profileName) {
    name.Set(FitProfileName(profileName).c_str());
}

int UserProfile::GetProgress() const {
    return std::clamp(values[PROFILE_PROGRESS], 0, LEVEL_COUNT);
}

void UserProfile::SetProgress(int progress) {
    values[PROFILE_PROGRESS] = std::clamp(progress, 0, LEVEL_COUNT);
}

LevelRecord* UserProfile::GetLevelRecord(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= LEVEL_COUNT) return nullptr;
    return &levels[levelIndex];
}

const LevelRecord* UserProfile::GetLevelRecord(int levelIndex) const {
    if (levelIndex < 0 || levelIndex >= LEVEL_COUNT) return nullptr;
    return &levels[levelIndex];
}

void UserProfile::UpdateTotals() {
    uint32_t score = 0;
    int stars = 0;
    int chapterStars[CHAPTER_COUNT] = {};
    for (int k = 0; k < LEVEL_COUNT; ++k) {
        score += levels[k].iBestScore;
        stars += levels[k].iStars;
        // Integer division picks the chapter: level index 45 adds its stars to chapter 2.
        chapterStars[k / LEVELS_PER_CHAPTER] += levels[k].iStars;
    }
    values[PROFILE_TOTAL_SCORE] = static_cast<int32_t>(score);
    values[PROFILE_TOTAL_STARS] = stars;

    g_StringsManager.SetString(STR_PROFILE_TOTAL_SCORE, L"%d", values[PROFILE_TOTAL_SCORE]);
    g_StringsManager.SetString(STR_PROFILE_TOTAL_STARS, L"%d/%d", stars, LEVEL_COUNT * MAX_LEVEL_STARS);
    for (int c = 0; c < CHAPTER_COUNT; ++c)
        g_StringsManager.SetString(STR_PROFILE_CHAPTER_STARS + c, L"%d/%d", chapterStars[c],
                                   LEVELS_PER_CHAPTER * MAX_LEVEL_STARS);
}

void UserProfile::Write(std::vector<uint8_t>& out) const {
    ByteWriter w;
    // The record has a fixed size: 512 bytes of name, 4 of hash, 2000 of values and 160 * 8 of
    // level records make 3796.
    w.Utf16(name.c_str(), PROFILE_NAME_UNITS);
    w.U32(name.GetHash());
    for (int32_t v : values) w.I32(v);
    for (const LevelRecord& r : levels) {
        w.U32(r.iBestScore);
        w.U8(r.iStars);
        w.U8(r.iFlags);
        w.U8(r.iFailures);
        w.U8(r.iUnused);
    }
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
}

std::vector<uint8_t> WriteUsersFile(std::span<UserProfile* const> profiles, uint32_t currentHash) {
    ByteWriter w;
    w.I32(static_cast<int32_t>(profiles.size()));
    w.U32(currentHash);
    std::vector<uint8_t> out = w.bytes();
    out.reserve(USERS_FILE_HEADER_BYTES + profiles.size() * USER_PROFILE_BYTES);
    // The count is already in the header, so no entry may be null or skipped here.
    for (const UserProfile* p : profiles) p->Write(out);
    return out;
}

namespace {

// One profile record; the reader holds at least USER_PROFILE_BYTES.
UserProfile* ReadProfile(ByteReader& r) {
    auto* p = new UserProfile();
    // The name field is read unit by unit so that a name without a 0 unit is
    // cut at 255 characters and terminated, whatever the file holds.
    std::wstring text = r.Utf16(PROFILE_NAME_UNITS);
    size_t n = std::min(text.size(), static_cast<size_t>(HASHED_STRING_CHARS - 1));
    std::copy_n(text.begin(), n, p->name.text);
    p->name.text[n] = L'\0';
    // Profiles are identified by the stored hash; it is not recomputed.
    p->name.hash = r.U32();
    for (int32_t& v : p->values) v = r.I32();
    for (LevelRecord& rec : p->levels) {
        rec.iBestScore = r.U32();
        // Bounding the stars here keeps the sums of UpdateTotals within the 480 and 60 their texts
        // show.
        rec.iStars = std::min<uint8_t>(r.U8(), MAX_LEVEL_STARS);
        rec.iFlags = r.U8();
        rec.iFailures = r.U8();
        rec.iUnused = r.U8();
    }
    p->values[PROFILE_PROGRESS] = std::clamp(p->values[PROFILE_PROGRESS], 0, LEVEL_COUNT);
    return p;
}

} // namespace

bool ParseUsersFile(std::span<const uint8_t> bytes, std::vector<UserProfile*>* out, uint32_t* currentHash) {
    // Only the pointers are dropped; profiles already in the list are not deleted, so their owner
    // must hold them elsewhere or have freed them.
    out->clear();
    *currentHash = 0;
    if (bytes.size() < USERS_FILE_HEADER_BYTES) {
        LogError(-2, __FILE__, __LINE__, L"users.dat refused: %d bytes, shorter than its header",
                 static_cast<int>(bytes.size()));
        return false;
    }
    ByteReader r(bytes);
    int32_t n = r.I32();
    uint32_t hash = r.U32();
    // Integer division ignores a partial record at the end: 7700 bytes hold two whole records and
    // 100 spare bytes, so a count of 2 passes and 3 is refused. ReadProfile relies on this check
    // and makes none itself.
    const size_t whole = (bytes.size() - USERS_FILE_HEADER_BYTES) / USER_PROFILE_BYTES;
    if (n < 0 || static_cast<size_t>(n) > whole) {
        LogError(-2, __FILE__, __LINE__, L"users.dat refused: %d profiles announced, %d whole records present", n,
                 static_cast<int>(whole));
        return false;
    }
    out->reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) out->push_back(ReadProfile(r));
    *currentHash = hash;
    return true;
}
