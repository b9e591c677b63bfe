#include "media/SoundLibraryFile.h"

#include "core/AppFolders.h"
#include "core/FileHelpers.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "core/WideFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

SoundLibraryFile g_SoundLibrary;

namespace {

struct PackEntry {
    std::string name;
    int32_t size = 0;
};

// Reads and checks the whole directory of the open pack: every read must
// succeed, the count must fit in the file (each record takes at least 5
// bytes), no size may be negative and all data must lie inside the file.
// The file is left positioned at the end of the directory.
bool ReadDirectory(FILE* file, bool checkVersion, std::vector<PackEntry>& entries) {
    entries.clear();
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const int64_t fileLength = static_cast<int64_t>(std::ftell(file));
    if (fileLength < 5 || std::fseek(file, 0, SEEK_SET) != 0) return false;

    bool ok = true;
    const uint8_t version = ReadByte(file, &ok);
    const int32_t count = static_cast<int32_t>(ReadDword(file, &ok));
    if (!ok || (checkVersion && version != SOUND_PACK_VERSION)) return false;
    if (count < 0 || 5 + 5 * static_cast<int64_t>(count) > fileLength) return false;

    entries.resize(static_cast<size_t>(count));
    int64_t directoryEnd = 5;
    int64_t dataTotal = 0;
    for (PackEntry& e : entries) {
        const uint8_t length = ReadByte(file, &ok);
        if (!ok) return false;
        e.name.resize(length);
        if (length && std::fread(e.name.data(), 1, length, file) != length) return false;
        e.size = static_cast<int32_t>(ReadDword(file, &ok));
        if (!ok || e.size < 0) return false;
        directoryEnd += 1 + length + 4;
        dataTotal += e.size;
    }
    return directoryEnd + dataTotal <= fileLength;
}

} // namespace

bool SoundLibraryFile::Open(const wchar_t* pack) {
    Close();
    wchar_t path[MAX_PATH_CHARS];
    if (!pack || !WFormatBuf(path, MAX_PATH_CHARS, L"%sData/%s", g_szAppFolder, pack)) return false;
    m_pFile = OpenFileW(path, "rb");
    return m_pFile != nullptr;
}

void SoundLibraryFile::Close() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}

int SoundLibraryFile::FindEntry(const wchar_t* pack, const char* name) {
    if (!name || !Open(pack)) return -1;
    std::vector<PackEntry> entries;
    const bool valid = ReadDirectory(m_pFile, true, entries);
    Close();
    if (!valid) return -1;
    // The whole name must match: a name that only begins with a stored name
    // is another sound.
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name.size() == length && std::memcmp(entries[i].name.data(), name, length) == 0)
            return static_cast<int>(i);
    return -1;
}

int SoundLibraryFile::SeekEntry(const wchar_t* pack, int index) {
    if (index < 0 || !Open(pack)) return -1;
    std::vector<PackEntry> entries;
    if (!ReadDirectory(m_pFile, false, entries) || static_cast<size_t>(index) >= entries.size()) {
        Close();
        return -1;
    }
    long offset = 0;
    for (int i = 0; i < index; ++i) offset += entries[i].size;
    if (std::fseek(m_pFile, offset, SEEK_CUR) != 0) {
        Close();
        return -1;
    }
    return entries[index].size;
}

HRESULT SoundLibraryFile::ExtractEntry(const wchar_t* pack, int index) {
    const int size = SeekEntry(pack, index);
    if (size <= 0) {
        Close();
        return E_FAIL;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!bytes) {
        Close();
        return E_FAIL;
    }
    const size_t got = std::fread(bytes.get(), 1, static_cast<size_t>(size), m_pFile);
    Close();
    if (got != static_cast<size_t>(size)) return E_FAIL;

    if (WriteScratch(g_szTempFile, bytes.get(), got)) {
        m_scratch = g_szTempFile;
        return S_OK;
    }
    // The per-user folder cannot take it: a private file of the system's
    // temporary folder, made once with a name no one else can guess.
    if (m_fallback.empty()) {
        std::error_code ec;
        std::string name = (std::filesystem::temp_directory_path(ec) / "zobbo-sound-XXXXXX").string();
        const int fd = ec ? -1 : mkstemp(name.data());
        if (fd < 0) return E_FAIL;
        close(fd);
        m_fallback = Utf8ToWide(name);
        LogError(-2, __FILE__, __LINE__, L"Could not write the sound scratch file %s; using %s", g_szTempFile,
                 m_fallback);
    }
    if (!WriteScratch(m_fallback, bytes.get(), got)) return E_FAIL;
    m_scratch = m_fallback;
    return S_OK;
}

bool SoundLibraryFile::WriteScratch(const std::wstring& path, const uint8_t* bytes, size_t size) {
    FILE* out = OpenFileW(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes, 1, size, out) == size;
    // A scratch file that did not reach the disk whole must not be decoded.
    if (std::fclose(out) != 0 || !written) {
        std::remove(WideToPath(path.c_str()).c_str());
        return false;
    }
    return true;
}

void SoundLibraryFile::RemoveScratch() {
    for (const std::wstring& path : {std::wstring(g_szTempFile), m_fallback})
        if (!path.empty()) std::remove(WideToPath(path.c_str()).c_str());
    m_scratch.clear();
    m_fallback.clear();
}
