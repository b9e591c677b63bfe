/*
 * Opens an Ogg Vorbis file through vorbisfile, checks that its format can be played, sizes the
 * output from the stream's total length and decodes it in small chunks. Each failure after a
 * successful open passes through ov_clear, which releases the decoder and the file together.
 */
#include "media/OggLoader.h"

#include "core/FileHelpers.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <new>

namespace {

constexpr int kReadChunkBytes = 512;
// A damaged stream can report holes again and again; give up after this many.
constexpr int kMaxHoles = 1000;

} // namespace

int LoadOggFile(const wchar_t* path, std::vector<uint8_t>& samples, size_t& bytes, plat::AudioFormat& format) {
    samples.clear();
    bytes = 0;
    FILE* file = OpenFileW(path, "rb");
    if (!file) return OGG_CANNOT_OPEN;

    OggVorbis_File vf;
    // A failed ov_open leaves the file with the caller, hence the explicit fclose here.
    if (ov_open(file, &vf, nullptr, 0) < 0) {
        std::fclose(file);
        return OGG_NOT_VORBIS;
    }
    // From here on ov_clear closes the file.
    if (!ov_seekable(&vf)) {
        ov_clear(&vf);
        return OGG_NOT_VORBIS;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < plat::kAudioFrequencyMin ||
        info->rate > plat::kAudioFrequencyMax) {
        ov_clear(&vf);
        return OGG_NOT_VORBIS;
    }
    format = plat::AudioFormat{};
    format.formatTag = plat::kAudioFormatPcm;
    format.channels = static_cast<uint16_t>(info->channels);
    format.samplesPerSec = static_cast<uint32_t>(info->rate);
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(2 * info->channels);
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;

    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total < 0) {
        ov_clear(&vf);
        return OGG_NOT_VORBIS;
    }
    // Multiplied in 64 bits so the limit is tested before narrowing to size_t. Ten seconds of 44.1
    // kHz stereo is 441000 * 4 = 1764000 bytes.
    const uint64_t capacity = static_cast<uint64_t>(total) * format.blockAlign;
    if (capacity > OGG_MAX_PCM_BYTES) {
        ov_clear(&vf);
        return OGG_NO_MEMORY;
    }
    try {
        samples.resize(static_cast<size_t>(capacity));
    } catch (const std::bad_alloc&) {
        ov_clear(&vf);
        return OGG_NO_MEMORY;
    }

    size_t done = 0;
    int holes = 0;
    int section = 0;
    while (done < samples.size()) {
        const int want = static_cast<int>(std::min<size_t>(kReadChunkBytes, samples.size() - done));
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. ov_read may return
        // fewer bytes than wanted, so done advances by what really arrived.
        const long got = ov_read(&vf, reinterpret_cast<char*>(samples.data() + done), want, 0, 2, 1, &section);
        if (got == 0) break;
        // Hole number 1001 falls through to the error branch below, since OV_HOLE is negative.
        if (got == OV_HOLE && ++holes <= kMaxHoles) continue; // a gap in the data: decoding goes on after it
        if (got < 0) {
            ov_clear(&vf);
            samples.clear();
            return static_cast<int>(got);
        }
        done += static_cast<size_t>(got);
    }
    // After an early end of stream, samples keeps its full size and only the first done bytes are
    // decoded audio.
    bytes = done;
    ov_clear(&vf);
    return OGG_LOADED;
}
