#pragma once
// What every fuzz target shares: a private per-user folder (error.log and
// scratch files land there, and error.log is emptied before every input so
// a long run does not fill the disk), no message boxes, no display, and the
// input written out to a file for the loaders that take a path.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once per process: the folders and the headless settings. Safe to call
// from every input.
void Setup();

// The private folder, with its trailing '/'.
const std::string& Folder();

// Writes bytes to name inside the private folder (sub-folders are made) and
// returns the full path; error.log is removed first.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);

// Stops the process with a message when a property of the loaded data does
// not hold: a finding for the fuzzer, a failed replay for the tests.
[[noreturn]] void Fail(const char* what);

} // namespace fuzz
