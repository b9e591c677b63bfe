/*
 * Reads little-endian values from open files, measures and hashes files by path, and replaces
 * whole files in one step. Paths come in as wide text and are converted before they reach the C
 * library. CheckFileHash relies on GetFileHash, which relies on GetFileLength to size its buffer
 * and to turn away unsuitable files. SaveFileAtomic stands apart from these and writes through a
 * temporary file.
 */
#include "core/FileHelpers.h"

#include "core/AppFolders.h"
#include "core/HashedString.h"
#include "core/Logger.h"
#include "core/TextConvert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool ReadExactly(FILE* file, uint8_t* out, size_t n, bool* ok) {
    if (file && std::fread(out, 1, n, file) == n) return true;
    // ok is only ever cleared here, so a caller can set it to true once, read several values and
    // test it at the end.
    if (ok) *ok = false;
    return false;
}

// The folder part of a narrow path, for syncing it after a rename.
std::string FolderOf(const std::string& path) {
    // For example, "/a/b.txt" gives "/a", "/b.txt" gives "/" and "b.txt" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

uint8_t ReadByte(FILE* file, bool* ok) {
    uint8_t b[1];
    return ReadExactly(file, b, 1, ok) ? b[0] : 0;
}

uint16_t ReadWord(FILE* file, bool* ok) {
    uint8_t b[2];
    if (!ReadExactly(file, b, 2, ok)) return 0;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ReadDword(FILE* file, bool* ok) {
    uint8_t b[4];
    if (!ReadExactly(file, b, 4, ok)) return 0;
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

FILE* OpenFileW(const wchar_t* path, const char* mode) {
    if (!path || !*path || !mode) return nullptr;
    return std::fopen(WideToPath(path).c_str(), mode);
}

long GetFileLength(const wchar_t* path) {
    FILE* file = OpenFileW(path, "rb");
    if (!file) return 0;
    // Only regular files have a length; a folder opens on Linux but is no file.
    struct stat info {};
    long length = 0;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
        if (length < 0) length = 0;
    }
    std::fclose(file);
    return length;
}

uint32_t GetFileHash(const wchar_t* path) {
    const long length = GetFileLength(path);
    if (length < 1 || length > FILE_HASH_MAX_BYTES) {
        LogError(-2, __FILE__, __LINE__, L"GetFileHash::file size 0 or over 1MB!\n%s", path ? path : L"");
        return 0;
    }
    // A null path has length 0 and was turned away above, so path can be used without a test from
    // here on.
    FILE* file = OpenFileW(path, "rb");
    if (!file) {
        LogError(-2, __FILE__, __LINE__, L"GetFileHash::File does not exist!\n%s", path);
        return 0;
    }
    std::vector<char> bytes(static_cast<size_t>(length));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // A file that changed under us is not hashed half-read.
    if (got != bytes.size()) {
        LogError(-2, __FILE__, __LINE__, L"GetFileHash::could not read the whole file!\n%s", path);
        return 0;
    }
    return GetStringHashA(bytes.data(), static_cast<int>(length));
}

HRESULT CheckFileHash(const wchar_t* path) {
    wchar_t hashPath[MAX_PATH_CHARS];
    if (!WFormatBuf(hashPath, MAX_PATH_CHARS, L"%s.hash", path ? path : L"")) return E_FAIL;
    const uint32_t hash = GetFileHash(path);
    // 0 is GetFileHash's failure value, so it is never compared with the stored hash.
    if (hash == 0) return E_FAIL;
    FILE* file = OpenFileW(hashPath, "rb");
    if (!file) return E_FAIL;
    uint8_t bytes[4] = {0, 0, 0, 0};
    const size_t got = std::fread(bytes, 1, 4, file);
    std::fclose(file);
    uint32_t stored = 0;
    // The lowest byte comes first: 78 56 34 12 gives 0x12345678. Bytes missing from a short file
    // count as 0.
    for (size_t i = 0; i < got; ++i) stored |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return stored == hash ? S_OK : E_ACCESSDENIED;
}

bool SaveFileAtomic(const wchar_t* path, std::span<const uint8_t> bytes) {
    if (!path || !*path) return false;
    const std::string target = WideToPath(path);
    // The temporary file sits beside the target because rename cannot cross file systems.
    const std::string temp = target + ".tmp";

    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool good = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Each call stands before "&& good" so that it runs even after an earlier failure; otherwise
    // the file could stay open. fflush must precede fsync, which does not see data still in the
    // stdio buffer.
    good = std::fflush(file) == 0 && good;
    good = fsync(fileno(file)) == 0 && good;
    good = std::fclose(file) == 0 && good;
    // Until the rename succeeds, the old target keeps its content.
    if (!good || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the new file is in place either way.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}
