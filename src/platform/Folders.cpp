/*
 * Finds the running program's folder and the player's data folder on Linux, through /proc and the
 * environment, and creates folders. Both paths end in '/', so a file name can be appended as it
 * is.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace plat {

std::string ProgramFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string UserFolder() {
    std::string base;
    // A relative XDG_DATA_HOME counts as unset, as the XDG rules ask.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    if (base.back() != '/') base += '/';
    return base + "TamselForge/ZobboNights/";
}

bool CreateFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Asked afresh because create_directories returns false for a folder that was already there.
    return std::filesystem::is_directory(path, ec);
}

} // namespace plat
