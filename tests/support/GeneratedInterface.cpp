/*
 * Loads the strings before the controls manager gets the string and font tables and reads its
 * layers; either load failing returns false at once.
 */
#include "support/GeneratedInterface.h"

#include "core/AppFolders.h"
#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"
#include "ui/ControlsManager.h"

#include <cwchar>

bool LoadGeneratedInterface() {
    std::wcsncpy(g_szDataFolder, L"Data", MAX_PATH_CHARS - 1);
    if (FAILED(g_StringsManager.LoadStringsXML(L"Data/strings.xml"))) return false;
    g_ControlsManager.Init(&g_StringsManager, &g_TexturedFontsManager);
    return SUCCEEDED(g_ControlsManager.LoadInterfacesXML(L"Data/interfaces/interfaces.xml"));
}
