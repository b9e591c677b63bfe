/*
 * Makes a fresh folder per object, swaps it into g_szUserFolder and undoes both on destruction.
 * Nested objects have to be destroyed in reverse order, as each restores the path it found.
 */
#include "support/TempFolder.h"

#include "core/AppFolders.h"
#include "core/TextConvert.h"

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <stdexcept>
#include <system_error>

TempFolder::TempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "zobbo-user-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern + "/";
    m_widePath = Utf8ToWide(m_path);
    // The test with >= keeps room for the terminator that the size() + 1 copy below includes.
    if (m_widePath.size() >= static_cast<size_t>(MAX_PATH_CHARS)) throw std::runtime_error("temporary folder path too long");
    m_savedUserFolder = g_szUserFolder;
    std::wmemcpy(g_szUserFolder, m_widePath.c_str(), m_widePath.size() + 1);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Tests may have made parts read-only; give them back before removing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A separate code, so that one entry's failure does not end the loop. The iterator enters
        // a directory on increment, after its permissions were added.
        std::error_code pec;
        if (it->is_directory(pec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, pec);
    }
    std::filesystem::remove_all(m_path, ec);
    std::wmemcpy(g_szUserFolder, m_savedUserFolder.c_str(), m_savedUserFolder.size() + 1);
}
