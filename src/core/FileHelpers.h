#pragma once
// Small file toolkit: little-endian readers on FILE*, file length and hash,
// the signature check of a data file against its ".hash" companion, opening a
// file by wide path, and the one safe-save helper.

#include "core/HResult.h"

#include <cstdint>
#include <cstdio>
#include <span>

// One read of 1, 2 or 4 bytes, little-endian. A read that falls short (end of
// file or error) returns 0 and sets *ok to false when ok is given; ok is never
// set to true, so one flag can watch a whole sequence of reads. feof/ferror of
// the stream tell the same.
uint8_t ReadByte(FILE* file, bool* ok = nullptr);
uint16_t ReadWord(FILE* file, bool* ok = nullptr);
uint32_t ReadDword(FILE* file, bool* ok = nullptr);

// Size in bytes; 0 when the file cannot be opened.
long GetFileLength(const wchar_t* path);

// GetStringHashA over every byte of the file. 0 (with a warning logged) when
// the file is missing, empty, over 1,000,000 bytes or unreadable.
uint32_t GetFileHash(const wchar_t* path);
inline constexpr long FILE_HASH_MAX_BYTES = 1000000;

// Compares GetFileHash(path) with the first 4 bytes (little-endian, missing
// high bytes 0) of "<path>.hash". S_OK on a match, E_ACCESSDENIED on a
// mismatch, E_FAIL when the data file or the .hash file cannot be read. Logs
// nothing itself beyond GetFileHash's warnings.
HRESULT CheckFileHash(const wchar_t* path);

// fopen with a wide path; null on failure.
FILE* OpenFileW(const wchar_t* path, const char* mode);

// Writes bytes to "<path>.tmp" in the same folder, flushes it to disk and
// renames it over path. On any failure the temporary file is removed, the old
// file is left as it was, and false is returned.
bool SaveFileAtomic(const wchar_t* path, std::span<const uint8_t> bytes);
