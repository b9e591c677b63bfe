/*
 * Plays the part of the platform's audio device and writes what is done with it into the log g_log
 * points to. OpenRecordingAudioDevice makes the device, the device numbers and registers buffers,
 * and the buffers record their own calls. The log has to be set first and must stay alive until it
 * is unset or the last buffer is gone, since buffers reach it even from their destructor.
 */
#include "support/RecordingAudio.h"

namespace {

RecordingAudioLog* g_log = nullptr;

class RecordingAudioDevice final : public plat::AudioDevice {
public:
    int SetCooperativeWindow(plat::Window*) override { return plat::kAudioOk; }
    int SetOutputFormat(int channels, int rate, int bits) override {
        if (!g_log) return plat::kAudioFailed;
        g_log->channels = channels;
        g_log->rate = rate;
        g_log->bits = bits;
        return g_log->formatResult;
    }
    int CreateBuffer(const plat::AudioFormat& f, size_t bytes, std::unique_ptr<plat::AudioBuffer>& out) override {
        if (!g_log || bytes == 0 || f.blockAlign == 0) return plat::kAudioBadArgument;
        // The id is the list's size before the push, so buffer n sits at buffers[n]; the caller
        // owns the buffer and the log keeps a bare pointer.
        auto b = std::make_unique<RecordingAudioBuffer>(static_cast<int>(g_log->buffers.size()), bytes);
        g_log->buffers.push_back(b.get());
        out = std::move(b);
        return plat::kAudioOk;
    }
    int DuplicateBuffer(plat::AudioBuffer& original, std::unique_ptr<plat::AudioBuffer>& out) override {
        if (!g_log) return plat::kAudioFailed;
        // The count goes up even for the attempt that fails: with duplicateFailsAt = 2 the first
        // succeeds, the second reports no memory and the third succeeds again.
        if (++g_log->duplicates == g_log->duplicateFailsAt) return plat::kAudioNoMemory;
        // CreateBuffer reads nothing but blockAlign from the format; the duplicate gets its own id
        // and the original's byte size.
        return CreateBuffer(plat::AudioFormat{plat::kAudioFormatPcm, 1, 1, 2, 2, 16, 0},
                            static_cast<RecordingAudioBuffer&>(original).bytes, out);
    }
};

} // namespace

RecordingAudioBuffer* RecordingAudioLog::Find(const plat::AudioBuffer* buffer) const {
    for (RecordingAudioBuffer* b : buffers)
        if (b && b == buffer) return b;
    return nullptr;
}

std::vector<std::string> RecordingAudioLog::CallsOf(int id) const {
    // The trailing space keeps ids apart: "b1 " does not match "b12 play 0".
    const std::string prefix = "b" + std::to_string(id) + " ";
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call.substr(prefix.size()));
    return out;
}

RecordingAudioBuffer::~RecordingAudioBuffer() {
    if (!g_log) return;
    // Nulled rather than erased, so that later ids still match their places in the list.
    for (auto& b : g_log->buffers)
        if (b == this) b = nullptr;
}

void RecordingAudioBuffer::Record(const char* op, long long value) {
    if (g_log) g_log->calls.push_back("b" + std::to_string(id) + " " + op + " " + std::to_string(value));
}

int RecordingAudioBuffer::Write(const void*, size_t n) {
    Record("write", static_cast<long long>(n));
    return n == bytes ? plat::kAudioOk : plat::kAudioBadArgument;
}

int RecordingAudioBuffer::SetVolume(int32_t v) {
    // Recorded before the range check, so a refused volume shows in the log while the field keeps
    // its old value.
    Record("volume", v);
    if (v < plat::kAudioVolumeSilent || v > plat::kAudioVolumeFull) return plat::kAudioBadArgument;
    volume = v;
    return plat::kAudioOk;
}

int RecordingAudioBuffer::SetPan(int32_t p) {
    Record("pan", p);
    pan = p;
    return plat::kAudioOk;
}

int RecordingAudioBuffer::SetFrequency(uint32_t hz) {
    Record("frequency", hz);
    if (hz < plat::kAudioFrequencyMin || hz > plat::kAudioFrequencyMax) return plat::kAudioBadArgument;
    frequency = hz;
    return plat::kAudioOk;
}

int RecordingAudioBuffer::Play(bool loop) {
    Record("play", loop);
    status = plat::kAudioStatusPlaying | (loop ? plat::kAudioStatusLooping : 0);
    ++plays;
    return plat::kAudioOk;
}

int RecordingAudioBuffer::Stop() {
    Record("stop", 0);
    status = 0;
    return plat::kAudioOk;
}

int RecordingAudioBuffer::SetPosition(uint32_t at) {
    Record("position", at);
    position = at;
    return plat::kAudioOk;
}

void RecordingAudioBuffer::Finish() {
    // Unlike Stop, this rewinds position and leaves no line in the log.
    status = 0;
    position = 0;
}

void SetRecordingAudioLog(RecordingAudioLog* log) { g_log = log; }

std::unique_ptr<plat::AudioDevice> OpenRecordingAudioDevice(int* result) {
    *result = g_log ? g_log->openResult : plat::kAudioNoDevice;
    if (*result < 0) return nullptr;
    return std::make_unique<RecordingAudioDevice>();
}
