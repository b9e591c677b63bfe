/*
 * Gives the shared path buffers their storage, zero-filled at program start.
 */
#include "core/AppFolders.h"

wchar_t g_szAppFolder[MAX_PATH_CHARS];
wchar_t g_szDataFolder[MAX_PATH_CHARS];
wchar_t g_szUserFolder[MAX_PATH_CHARS];
wchar_t g_szTempFile[MAX_PATH_CHARS];
