/*
 * Points both folder globals at the generated tree while an object lives; g_szDataFolder keeps the
 * value "Data" after the object is gone.
 */
#include "support/DataTreeFolders.h"

#include "core/AppFolders.h"

#include <cwchar>
#include <filesystem>

DataTreeFolders::DataTreeFolders() : m_savedAppFolder(g_szAppFolder) {
    std::wcsncpy(g_szDataFolder, L"Data", MAX_PATH_CHARS - 1);
    const std::wstring here = std::filesystem::current_path().wstring() + L"/";
    std::wcsncpy(g_szAppFolder, here.c_str(), MAX_PATH_CHARS - 1);
}

DataTreeFolders::~DataTreeFolders() {
    std::wcsncpy(g_szAppFolder, m_savedAppFolder.c_str(), MAX_PATH_CHARS - 1);
}
