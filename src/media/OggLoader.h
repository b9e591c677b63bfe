#pragma once
// Decodes a whole Ogg Vorbis file into 16-bit signed little-endian PCM for a
// static sound buffer.

#include "platform/Audio.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Results of LoadOggFile.
inline constexpr int OGG_LOADED = 0;
inline constexpr int OGG_CANNOT_OPEN = -1;   // the file could not be opened
inline constexpr int OGG_NOT_VORBIS = 1;     // not Ogg Vorbis, not seekable, or a layout we do not play
inline constexpr int OGG_NO_MEMORY = 2;      // no memory (or an absurd length) for the samples
// Any other negative result is the decoder's read error.

// The most decoded bytes a sound may take: 256 MiB, about 25 minutes of
// 44.1 kHz stereo, far beyond any sound of the game.
inline constexpr uint64_t OGG_MAX_PCM_BYTES = 256ull << 20;

// samples receives the decoded bytes (bytes of them are valid), format their layout.
int LoadOggFile(const wchar_t* path, std::vector<uint8_t>& samples, size_t& bytes, plat::AudioFormat& format);
