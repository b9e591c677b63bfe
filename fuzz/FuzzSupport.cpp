/*
 * Gives the fuzz targets one scratch folder per process and points the game's folder globals into
 * it. Setup takes a non-empty g_folder as the mark that it has already run, and WriteInput calls
 * Setup itself, so a target that writes its input needs no separate call. Folder only returns
 * g_folder, which is empty until then.
 */
#include "FuzzSupport.h"

#include "core/AppFolders.h"
#include "core/TextConvert.h"
#include "core/WideFormat.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fuzz {
namespace {

std::string g_folder;

} // namespace

void Setup() {
    if (!g_folder.empty()) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat::SetMessageBoxHandler(
        [](const std::wstring&, const std::wstring&, plat::MessageBoxKind) { return plat::MessageBoxResult::Ok; });
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "zobbo-fuzz-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) Fail("cannot make a private folder");
    g_folder = pattern + "/";
    const std::wstring wide = Utf8ToWide(g_folder);
    WFormatBuf(g_szUserFolder, MAX_PATH_CHARS, L"%s", wide);
    WFormatBuf(g_szAppFolder, MAX_PATH_CHARS, L"%s", wide);
    WFormatBuf(g_szDataFolder, MAX_PATH_CHARS, L"%sData", wide);
    WFormatBuf(g_szTempFile, MAX_PATH_CHARS, L"%sfile.tmp", wide);
    // Registered after g_folder was constructed, so at exit it runs before that string is
    // destroyed.
    std::atexit([] {
        std::error_code e;
        std::filesystem::remove_all(g_folder, e);
    });
}

const std::string& Folder() { return g_folder; }

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    Setup();
    std::error_code ec;
    std::filesystem::remove(g_folder + "error.log", ec);
    const std::filesystem::path path = g_folder + name;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream's destructor flushes and closes the file before the caller receives the path.
    return path.string();
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

} // namespace fuzz
