#pragma once
// The folders found at start-up. Filled by the entry function; until then
// they are empty (error.log then lands in the current directory).

inline constexpr int MAX_PATH_CHARS = 260;

extern wchar_t g_szAppFolder[MAX_PATH_CHARS];   // the program's folder, with a trailing '/'
extern wchar_t g_szDataFolder[MAX_PATH_CHARS];  // program folder + "Data"
extern wchar_t g_szUserFolder[MAX_PATH_CHARS];  // the per-user folder, with a trailing '/'
extern wchar_t g_szTempFile[MAX_PATH_CHARS];    // the scratch file of the sound pack
