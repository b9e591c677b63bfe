#pragma once
// A temporary per-user folder for tests: created empty under the system's
// temporary directory, installed as g_szUserFolder (with a trailing '/'), and
// removed with everything in it when the object goes away (g_szUserFolder is
// restored to what it was).

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing '/'.
    const std::string& Path() const { return m_path; }
    const std::wstring& WidePath() const { return m_widePath; }
    // Path() + name.
    std::string File(const std::string& name) const { return m_path + name; }
    std::wstring WideFile(const std::wstring& name) const { return m_widePath + name; }

private:
    std::string m_path;
    std::wstring m_widePath;
    std::wstring m_savedUserFolder;
};
