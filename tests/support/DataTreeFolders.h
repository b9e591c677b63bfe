#pragma once
// The game's folders pointed at the generated data tree the build leaves in
// the working folder: g_szAppFolder becomes the working folder (with a
// trailing '/') and g_szDataFolder "Data". The program folder is put back
// when the object goes away, so later tests in the same binary see it as
// they found it.

#include <string>

class DataTreeFolders {
public:
    DataTreeFolders();
    ~DataTreeFolders();
    DataTreeFolders(const DataTreeFolders&) = delete;
    DataTreeFolders& operator=(const DataTreeFolders&) = delete;

private:
    std::wstring m_savedAppFolder;
};
