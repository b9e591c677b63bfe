#pragma once
// A recording twin of the platform's audio device: every buffer operation
// lands in one shared log as "b<id> <op> <value>", buffers are numbered in
// creation order, and a test decides when a buffer reaches its end. Tests
// give it to a sound manager with SetDeviceFactory(OpenRecordingAudioDevice)
// after pointing it at their log with SetRecordingAudioLog.

#include "platform/Audio.h"

#include <memory>
#include <string>
#include <vector>

class RecordingAudioBuffer;

struct RecordingAudioLog {
    std::vector<RecordingAudioBuffer*> buffers;  // in creation order, owned by the manager
    std::vector<std::string> calls;              // "b<id> <op> <value>"
    int openResult = plat::kAudioOk;
    int formatResult = plat::kAudioOk;
    int duplicateFailsAt = -1;  // the duplicate of this number (from 1) fails
    int duplicates = 0;
    int channels = 0, rate = 0, bits = 0;

    // The buffer that stands behind a buffer the manager holds, or null.
    RecordingAudioBuffer* Find(const plat::AudioBuffer* buffer) const;
    // The calls of buffer id, each as "<op> <value>", in order.
    std::vector<std::string> CallsOf(int id) const;
};

class RecordingAudioBuffer final : public plat::AudioBuffer {
public:
    RecordingAudioBuffer(int id, size_t bytes) : id(id), bytes(bytes) {}
    ~RecordingAudioBuffer() override;

    int Write(const void* samples, size_t n) override;
    int SetVolume(int32_t v) override;
    int SetPan(int32_t p) override;
    int SetFrequency(uint32_t hz) override;
    int Play(bool loop) override;
    int Stop() override;
    int SetPosition(uint32_t at) override;
    uint32_t GetStatus() override { return status; }
    // A non-looped buffer that reaches its end stops at its start.
    void Finish();

    int id;
    size_t bytes;
    uint32_t status = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    uint32_t position = 0;
    int plays = 0;

private:
    void Record(const char* op, long long value);
};

// The log the devices opened from now on write into (null: none may open).
void SetRecordingAudioLog(RecordingAudioLog* log);
// An audio device factory for CSoundManager::SetDeviceFactory.
std::unique_ptr<plat::AudioDevice> OpenRecordingAudioDevice(int* result);
