#pragma once
// The audio device: one output device and static sound buffers of 16-bit (or
// 8-bit) PCM with per-buffer volume, pan, frequency, position and status.
// Duplicated buffers share their samples. The sound manager talks only to
// these interfaces, so tests can put a recording device underneath it.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

class Window;

// Results: 0 is success, anything negative a failure.
constexpr int kAudioOk = 0;
constexpr int kAudioFailed = -1;
constexpr int kAudioNoDevice = -2;
constexpr int kAudioBadArgument = -3;
constexpr int kAudioNoMemory = -4;

constexpr uint16_t kAudioFormatPcm = 1;

// Value ranges of a buffer's settings.
constexpr int32_t kAudioVolumeSilent = -10000; // hundredths of a decibel
constexpr int32_t kAudioVolumeFull = 0;
constexpr int32_t kAudioPanLeft = -10000;      // hundredths of a decibel taken off the right side
constexpr int32_t kAudioPanRight = 10000;
constexpr uint32_t kAudioFrequencyMin = 100;   // Hz
constexpr uint32_t kAudioFrequencyMax = 200000;

// Status bits of a buffer. An idle buffer reports 0; lost and terminated are
// never reported by this device but callers treat them as not playing.
constexpr uint32_t kAudioStatusPlaying = 0x1;
constexpr uint32_t kAudioStatusLost = 0x2;
constexpr uint32_t kAudioStatusLooping = 0x4;
constexpr uint32_t kAudioStatusTerminated = 0x20;

// Layout of the samples in a buffer.
struct AudioFormat {
    uint16_t formatTag = kAudioFormatPcm;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// One playable copy of a sound. A buffer that plays without the loop flag
// stops at its end and returns to its start; Stop keeps the position, so a
// later Play resumes where it stopped unless SetPosition rewinds it.
class AudioBuffer {
public:
    virtual ~AudioBuffer() = default;
    // Copies the samples in; the size must be the size the buffer was created with.
    virtual int Write(const void* samples, size_t bytes) = 0;
    virtual int SetVolume(int32_t hundredthsOfDb) = 0;   // kAudioVolumeSilent .. kAudioVolumeFull
    virtual int SetPan(int32_t pan) = 0;                 // kAudioPanLeft .. kAudioPanRight
    virtual int SetFrequency(uint32_t hz) = 0;           // kAudioFrequencyMin .. kAudioFrequencyMax
    virtual int Play(bool loop) = 0;
    virtual int Stop() = 0;
    virtual int SetPosition(uint32_t byteOffset) = 0;
    virtual uint32_t GetStatus() = 0;                    // kAudioStatus* bits
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Gives the device the window it plays for; nothing on this platform needs it.
    virtual int SetCooperativeWindow(Window* window) = 0;
    // The mixing format of the output.
    virtual int SetOutputFormat(int channels, int samplesPerSec, int bitsPerSample) = 0;
    // A buffer of exactly `bytes` bytes of samples in `format`, filled later with Write.
    virtual int CreateBuffer(const AudioFormat& format, size_t bytes, std::unique_ptr<AudioBuffer>& out) = 0;
    // A new buffer over the same samples with its own settings and position.
    virtual int DuplicateBuffer(AudioBuffer& original, std::unique_ptr<AudioBuffer>& out) = 0;
};

// Opens the default output device; null (and *result negative) when there is none.
std::unique_ptr<AudioDevice> OpenDefaultAudioDevice(int* result);

// The linear gain of a volume in hundredths of a decibel: 10^(volume / 2000),
// 0 at kAudioVolumeSilent.
float AudioVolumeToGain(int32_t hundredthsOfDb);

} // namespace plat
