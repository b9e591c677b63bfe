#pragma once
// The sound pack Data/Sounds/sounds.sfp: a directory of named entries followed
// by their bytes, each entry an Ogg Vorbis file. Entries are found by name and
// copied out to the scratch file g_szTempFile for decoding.
//
// Layout, little-endian, no padding: version (u8, 1), entry count N (i32),
// N records {name length L (u8), L name bytes, data size S (i32)}, then the
// entries' data back to back in directory order.
//
// The scratch file is g_szTempFile in the per-user folder; when that folder
// cannot take it (full or read-only), a private file in the system's
// temporary folder stands in. The loader removes it when the sounds are in.

#include "core/HResult.h"

#include <cstdio>
#include <string>

// The pack's name under the data folder.
inline constexpr wchar_t SOUND_PACK_NAME[] = L"Sounds/sounds.sfp";
inline constexpr int SOUND_PACK_VERSION = 1;

class SoundLibraryFile {
public:
    SoundLibraryFile() = default;
    SoundLibraryFile(const SoundLibraryFile&) = delete;
    SoundLibraryFile& operator=(const SoundLibraryFile&) = delete;
    ~SoundLibraryFile() { Close(); }

    // The index of the entry whose name is exactly `name`, or -1 (also for a
    // missing, foreign or damaged pack). The pack is closed again.
    int FindEntry(const wchar_t* pack, const char* name);
    // The entry's size with the pack left open at its first byte, or -1.
    int SeekEntry(const wchar_t* pack, int index);
    // Copies the entry to the scratch file; S_OK or E_FAIL.
    HRESULT ExtractEntry(const wchar_t* pack, int index);
    // The scratch file the last extraction wrote.
    const wchar_t* ScratchPath() const { return m_scratch.empty() ? L"" : m_scratch.c_str(); }
    // Removes the scratch files made so far.
    void RemoveScratch();
    void Close();

private:
    bool Open(const wchar_t* pack);
    bool WriteScratch(const std::wstring& path, const uint8_t* bytes, size_t size);

    FILE* m_pFile = nullptr;
    std::wstring m_scratch;
    std::wstring m_fallback;  // the file in the system's temporary folder, once made
};

extern SoundLibraryFile g_SoundLibrary;
