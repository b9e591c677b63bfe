#pragma once
// Where the program and the player's files live.

#include <string>

namespace plat {

// The folder of the running executable, with a trailing '/'.
std::string ProgramFolder();

// The per-user folder: $XDG_DATA_HOME (else ~/.local/share) + "/TamselForge/ZobboNights/",
// with a trailing '/'. Not created here.
std::string UserFolder();

// Creates a folder and its parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);

} // namespace plat
