#pragma once
// A player's profile as users.dat stores it: the name with its hash, 500
// int32 values (progress, totals, tutorial flags) and one record per level
// (the board reads and writes the records and the progress through
// IBoardLevelRecords).
// users.dat is n, the current profile's name hash, then the n profiles of
// 3796 bytes each, little-endian, field by field.

#include "board/BoardServices.h"
#include "core/HashedString.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int LEVEL_COUNT = 160;
inline constexpr int LEVELS_PER_CHAPTER = 20;
inline constexpr int CHAPTER_COUNT = LEVEL_COUNT / LEVELS_PER_CHAPTER;
inline constexpr int PROFILE_VALUE_COUNT = 500;
inline constexpr int MAX_LEVEL_STARS = 3;

// Indices of UserProfile::values.
inline constexpr int PROFILE_PROGRESS = 1;      // index of the next level to play, 0..160
inline constexpr int PROFILE_TOTAL_SCORE = 2;
inline constexpr int PROFILE_TOTAL_STARS = 3;
inline constexpr int PROFILE_TUTORIAL_FIRST = 100;  // tutorial seen flags 100..120
inline constexpr int PROFILE_TUTORIAL_LAST = 120;
inline constexpr int PROFILE_CLEARED_LAST = 150;    // cleared with the flags on creation

// Strings the totals are written to (strings.xml order is a contract).
inline constexpr int STR_PROFILE_TOTAL_SCORE = 112;  // "%d"
inline constexpr int STR_PROFILE_TOTAL_STARS = 57;   // "%d/%d" of 480
inline constexpr int STR_PROFILE_CHAPTER_STARS = 83; // 83 + chapter: "%d/%d" of 60

inline constexpr size_t PROFILE_NAME_UNITS = 256;
inline constexpr size_t LEVEL_RECORD_BYTES = 8;
inline constexpr size_t USER_PROFILE_BYTES = 3796;
inline constexpr size_t USERS_FILE_HEADER_BYTES = 8;

// The longest start of a name that the name field of users.dat holds with
// its terminator: at most 255 characters and 255 UTF-16 units.
std::wstring FitProfileName(const wchar_t* text);

struct UserProfile : IBoardLevelRecords {
    HashedString name;
    int32_t values[PROFILE_VALUE_COUNT] = {};
    LevelRecord levels[LEVEL_COUNT];

    // The name is kept as the file will store it (FitProfileName).
    explicit UserProfile(const wchar_t* profileName = nullptr);

    // Recomputes the total score and stars and writes the profile texts of
    // the string table (total score, total stars, stars per chapter).
    void UpdateTotals() override;

    // Progress and level records with every index bounded: a level outside
    // 0..159 gives null, a progress is kept within 0..160.
    int GetProgress() const override;
    void SetProgress(int progress) override;
    LevelRecord* GetLevelRecord(int levelIndex) override;
    const LevelRecord* GetLevelRecord(int levelIndex) const;

    // The 3796 bytes of the profile.
    void Write(std::vector<uint8_t>& out) const;
};

// users.dat bytes of a list (the current hash is 0 when there is none).
std::vector<uint8_t> WriteUsersFile(std::span<UserProfile* const> profiles, uint32_t currentHash);

// Parses users.dat into new profiles (owned by the caller through *out).
// False, with *out empty and a logged warning, when the file is not a whole
// list: shorter than its header, a negative count, or more records than the
// bytes hold. Every name is terminated, progress is clamped to 0..160 and
// stars to 0..3; the stored name hashes are kept as they stand.
bool ParseUsersFile(std::span<const uint8_t> bytes, std::vector<UserProfile*>* out, uint32_t* currentHash);
