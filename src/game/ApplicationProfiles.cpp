// The profile list of CApplication (create, delete, find, save and load
// users.dat) and the level summaries (build from the level files, save and
// load summary.lev).

#include "core/AppFolders.h"
#include "core/FileHelpers.h"
#include "core/HashedString.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "core/WideFormat.h"
#include "game/Application.h"
#include "game/UserProfile.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const wchar_t* path, std::vector<uint8_t>* out) {
    // Emptied first, so old content never mixes with the file. After a read error it may hold part
    // of the file, which the callers ignore.
    out->clear();
    FILE* f = OpenFileW(path, "rb");
    if (!f) return false;
    uint8_t buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error; only the error flag, asked before closing,
    // tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool UserFile(wchar_t* path, const wchar_t* name) {
    // Folder and name are joined without a separator, so g_szUserFolder has to end with one. The
    // buffer must hold MAX_PATH_CHARS characters.
    return WFormatBuf(path, MAX_PATH_CHARS, L"%s%s", g_szUserFolder, name);
}

} // namespace

uint32_t CApplication::CreateUser(const wchar_t* name) {
    if (!name) return 0;
    auto* profile = new UserProfile(name);
    // If the list cannot take the profile, it is deleted again and the current profile stays as it
    // was.
    if (FAILED(m_Profiles.Add(profile))) {
        delete profile;
        return 0;
    }
    m_pCurrentProfile = profile;
    return profile->name.GetHash();
}

void CApplication::DeleteUser(int index) {
    if (index < 0 || index >= m_Profiles.GetSize()) return;
    UserProfile* profile = m_Profiles[index];
    m_Profiles.Remove(index);
    // The current pointer is dropped before the delete, so it never points at a freed profile.
    if (m_pCurrentProfile == profile) m_pCurrentProfile = nullptr;
    delete profile;
}

UserProfile* CApplication::FindUser(const wchar_t* name) {
    // Compared as it would be stored, so an over-long name finds the profile
    // that was made from it.
    const uint32_t hash = GetStringHash(FitProfileName(name).c_str());
    for (UserProfile* p : m_Profiles)
        if (p->name.GetHash() == hash) return p;
    return nullptr;
}

int CApplication::GetUserIndex(const UserProfile* profile) const {
    if (!profile) return -1;
    for (int i = 0; i < m_Profiles.GetSize(); ++i)
        if (m_Profiles[i]->name.GetHash() == profile->name.GetHash()) return i;
    return -1;
}

UserProfile* CApplication::GetUser(int index) {
    return index >= 0 && index < m_Profiles.GetSize() ? m_Profiles[index] : nullptr;
}

void CApplication::SetCurrentProfile(UserProfile* profile) {
    // Compared by pointer, not by name hash as in GetUserIndex: the current profile has to be an
    // object that the list owns.
    m_pCurrentProfile = profile && m_Profiles.IndexOf(profile) >= 0 ? profile : nullptr;
}

HRESULT CApplication::SaveUsers() {
    wchar_t path[MAX_PATH_CHARS];
    if (!UserFile(path, L"users.dat")) return E_FAIL;
    // A hash of 0 stands for no current profile; LoadUsers reads it the same way.
    const std::vector<uint8_t> bytes =
        WriteUsersFile(std::span<UserProfile* const>(m_Profiles.GetData(), static_cast<size_t>(m_Profiles.GetSize())),
                       m_pCurrentProfile ? m_pCurrentProfile->name.GetHash() : 0);
    if (!SaveFileAtomic(path, bytes)) {
        LogError(-2, __FILE__, __LINE__, L"Could not save %s", path);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CApplication::LoadUsers() {
    wchar_t path[MAX_PATH_CHARS];
    if (!UserFile(path, L"users.dat")) return E_FAIL;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) return E_FAIL;  // first run: nothing to report

    // Parsed into a separate list first, so a refused file leaves the profiles in memory
    // untouched.
    std::vector<UserProfile*> loaded;
    uint32_t currentHash = 0;
    if (!ParseUsersFile(bytes, &loaded, &currentHash)) {
        // Keep the refused file for a look later; the next save writes a new one.
        wchar_t bad[MAX_PATH_CHARS];
        // With an error code, rename reports a failure without throwing; the load returns E_FAIL
        // either way.
        std::error_code ec;
        if (UserFile(bad, L"users.dat.bad"))
            std::filesystem::rename(WideToPath(path), WideToPath(bad), ec);
        LogError(-2, __FILE__, __LINE__, L"users.dat is damaged and was kept aside as users.dat.bad");
        return E_FAIL;
    }

    // Every UserProfile pointer obtained earlier is invalid from here on, so callers have to ask
    // for the current profile again after a load.
    for (UserProfile* p : m_Profiles) delete p;
    m_Profiles.RemoveAll();
    m_pCurrentProfile = nullptr;
    for (UserProfile* p : loaded) {
        // A profile that the list cannot take has no other owner and is deleted here; the rest are
        // still added.
        if (FAILED(m_Profiles.Add(p))) {
            delete p;
            continue;
        }
        // The first match wins. A stored hash that fits no profile leaves none current.
        if (!m_pCurrentProfile && currentHash != 0 && p->name.GetHash() == currentHash) m_pCurrentProfile = p;
    }
    return S_OK;
}

int CApplication::BuildLevelSummary() {
    int read = 0;
    for (int i = 0; i < SUMMARY_LEVEL_COUNT; ++i) {
        LevelSummary& s = m_LevelSummaries[i];
        // Reset first, so a level whose file is missing ends with an empty summary and not with
        // its earlier values.
        s = LevelSummary();
        wchar_t path[MAX_PATH_CHARS];
        std::vector<uint8_t> bytes;
        if (!WFormatBuf(path, MAX_PATH_CHARS, L"%s/levels/level%d.zob", g_szDataFolder, i) ||
            !ReadWholeFile(path, &bytes))
            continue;
        SummariseLevelFile(bytes, &s);
        // Counts the files that could be read, whatever their content gave.
        ++read;
    }
    wchar_t path[MAX_PATH_CHARS];
    // Written even if some levels were missing. A failed save is only logged, and the summaries in
    // memory remain usable.
    if (UserFile(path, L"summary.lev") && !SaveFileAtomic(path, WriteSummaryFile(m_LevelSummaries)))
        LogError(-2, __FILE__, __LINE__, L"Could not save %s", path);
    return read;
}

bool CApplication::LoadLevelSummary() {
    wchar_t path[MAX_PATH_CHARS];
    std::vector<uint8_t> bytes;
    if (!UserFile(path, L"summary.lev") || !ReadWholeFile(path, &bytes)) return false;
    return ParseSummaryFile(bytes, m_LevelSummaries);
}
