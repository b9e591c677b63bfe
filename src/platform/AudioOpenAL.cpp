// The audio device on OpenAL Soft: one AL buffer per sound, one AL source per
// (duplicated) buffer. Volumes become gains, frequencies pitches; pan places a
// mono source on a unit circle around the listener (or turns the channel
// angles of a stereo source) so that the quieter side is attenuated by the
// requested hundredths of a decibel under a constant-power pan law.
#include "platform/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <climits>
#include <cmath>

namespace plat {

// The gain is 10^(h/2000), since h hundredths of a decibel are h/100 dB and an amplitude ratio
// takes dB/20. For example -600 gives 10^-0.3, about 0.501, and -2000 gives 0.1. At or below the
// silent limit the result is exactly 0 rather than a tiny gain, and nothing goes above 1.
float AudioVolumeToGain(int32_t hundredthsOfDb) {
    if (hundredthsOfDb <= kAudioVolumeSilent) return 0.0f;
    if (hundredthsOfDb >= kAudioVolumeFull) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// alGetError clears the error it returns. Callers therefore drain it before their own AL calls, so
// that a failure seen here belongs to those calls and not to earlier ones.
bool AlFailed() { return alGetError() != AL_NO_ERROR; }

// Owns the device and its context; every buffer keeps it alive, so the
// context is destroyed only after the last source and AL buffer are gone.
struct AlDeviceHandle {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // The rate last accepted by SetOutputFormat, which compares against it to decide whether the
    // device needs a reset.
    int frequency = 0;
    // Set once, when the context is created, because AL extensions can only be asked for with a
    // current context. SetPan reads it.
    bool stereoAngles = false;

    // AL calls act on the current context; keep ours current when another
    // device was opened meanwhile.
    bool MakeCurrent() const {
        // There is no context before the first SetOutputFormat, so until then everything that asks
        // for it here fails.
        if (!context) return false;
        return alcGetCurrentContext() == context || alcMakeContextCurrent(context);
    }

    // The order matters: a context must not be current when it is destroyed, and a device cannot
    // be closed while it still has a context.
    ~AlDeviceHandle() {
        if (context) {
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

// The samples shared by a buffer and its duplicates.
struct AlSamples {
    std::shared_ptr<AlDeviceHandle> handle;
    ALuint name = 0;
    AudioFormat format;
    size_t bytes = 0;
    // Set after the upload and the attachment both succeeded. From then on the samples are fixed
    // and may be played or duplicated.
    bool filled = false;

    // The body runs before the members go, so handle is still valid here. A name of 0 means
    // alGenBuffers failed and there is nothing to delete.
    ~AlSamples() {
        if (name && handle->MakeCurrent()) alDeleteBuffers(1, &name);
    }
};

ALenum AlFormatOf(const AudioFormat& f) {
    if (f.channels == 1) return f.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return f.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

class AlBuffer final : public AudioBuffer {
public:
    AlBuffer(std::shared_ptr<AlSamples> samples, ALuint source)
        : samples_(std::move(samples)), source_(source) {}

    // A buffer still attached to a source cannot be deleted, so the source is stopped, detached
    // and deleted first. samples_ is released after this body, and the last owner then deletes the
    // AL buffer.
    ~AlBuffer() override {
        if (!samples_->handle->MakeCurrent()) return;
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
    }

    // Takes the whole sound in one call: bytes must equal the size given to CreateBuffer. A
    // duplicate shares samples that are already filled, so writing to it is refused as well. When
    // a step fails, filled stays false and the call may be repeated.
    int Write(const void* data, size_t bytes) override {
        if (!samples_->handle->MakeCurrent()) return kAudioFailed;
        // An AL buffer attached to a source cannot be refilled.
        if (samples_->filled || !data || bytes != samples_->bytes) return kAudioBadArgument;
        alGetError();
        alBufferData(samples_->name, AlFormatOf(samples_->format), data, static_cast<ALsizei>(bytes),
                     static_cast<ALsizei>(samples_->format.samplesPerSec));
        if (AlFailed()) return kAudioFailed;
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(samples_->name));
        if (AlFailed()) return kAudioFailed;
        samples_->filled = true;
        return kAudioOk;
    }

    // volume_ changes only once AL has taken the gain, so DuplicateBuffer copies a value that was
    // really in force.
    int SetVolume(int32_t volume) override {
        if (!samples_->handle->MakeCurrent()) return kAudioFailed;
        if (volume < kAudioVolumeSilent || volume > kAudioVolumeFull) return kAudioBadArgument;
        alGetError();
        alSourcef(source_, AL_GAIN, AudioVolumeToGain(volume));
        if (AlFailed()) return kAudioFailed;
        volume_ = volume;
        return kAudioOk;
    }

    int SetPan(int32_t pan) override {
        if (!samples_->handle->MakeCurrent()) return kAudioFailed;
        if (pan < kAudioPanLeft || pan > kAudioPanRight) return kAudioBadArgument;
        // Quieter side over louder side = tan(t); t = pi/4 is the centre.
        const double ratio = std::pow(10.0, -std::abs(pan) / 2000.0);
        // Maps the level ratio to an angle, negative to the left. Pan 0 gives ratio 1, atan pi/4
        // and azimuth 0. Pan -600 gives ratio 0.501, atan 0.465 and (0.785 - 0.465) * 2, so about
        // -0.64 radians or 37 degrees left. As the ratio nears 0 the angle nears a quarter turn.
        const double azimuth = (kPi / 4 - std::atan(ratio)) * 2 * (pan < 0 ? -1 : 1);
        alGetError();
        if (samples_->format.channels == 1) {
            // The position is relative to the listener and rolloff 0 takes distance out of the
            // gain, so only the direction counts. AL looks along -z by default, which puts the
            // centre at (0, 0, -1).
            alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
            alSource3f(source_, AL_POSITION, static_cast<float>(std::sin(azimuth)), 0.0f,
                       static_cast<float>(-std::cos(azimuth)));
        } else if (samples_->handle->stereoAngles) {
            // Angles run counter-clockwise, left channel first.
            const ALfloat angles[2] = {static_cast<ALfloat>(kPi / 6 - azimuth),
                                       static_cast<ALfloat>(-kPi / 6 - azimuth)};
            alSourcefv(source_, AL_STEREO_ANGLES, angles);
        }
        if (AlFailed()) return kAudioFailed;
        pan_ = pan;
        return kAudioOk;
    }

    int SetFrequency(uint32_t hz) override {
        if (!samples_->handle->MakeCurrent()) return kAudioFailed;
        if (hz < kAudioFrequencyMin || hz > kAudioFrequencyMax) return kAudioBadArgument;
        alGetError();
        // Pitch is a ratio to the recorded rate: 44100 Hz on samples made at 22050 gives 2.0, one
        // octave up at double speed.
        alSourcef(source_, AL_PITCH,
                  static_cast<float>(static_cast<double>(hz) / samples_->format.samplesPerSec));
        if (AlFailed()) return kAudioFailed;
        frequency_ = hz;
        return kAudioOk;
    }

    int Play(bool loop) override {
        if (!samples_->handle->MakeCurrent()) return kAudioFailed;
        if (!samples_->filled) return kAudioFailed;
        alGetError();
        alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // Calling alSourcePlay on a playing source would restart it from the beginning, so a
        // second Play only updates the loop flag.
        if (State() != AL_PLAYING) alSourcePlay(source_); // a paused source resumes where it stopped
        return AlFailed() ? kAudioFailed : kAudioOk;
    }

    int Stop() override {
        if (!samples_->handle->MakeCurrent()) return kAudioFailed;
        alGetError();
        // Pausing keeps the position, as a stopped buffer must.
        if (State() == AL_PLAYING) alSourcePause(source_);
        return AlFailed() ? kAudioFailed : kAudioOk;
    }

    int SetPosition(uint32_t byteOffset) override {
        if (!samples_->handle->MakeCurrent()) return kAudioFailed;
        if (byteOffset > samples_->bytes || byteOffset > static_cast<uint32_t>(INT_MAX)) return kAudioBadArgument;
        // Without samples there is no position to move, so only offset 0, where playback will
        // begin anyway, is accepted.
        if (!samples_->filled) return byteOffset == 0 ? kAudioOk : kAudioFailed;
        alGetError();
        alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(byteOffset));
        return AlFailed() ? kAudioFailed : kAudioOk;
    }

    // A paused, stopped or never started source reports 0, and the loop flag is reported only
    // together with playing.
    uint32_t GetStatus() override {
        if (!samples_->handle->MakeCurrent() || State() != AL_PLAYING) return 0;
        ALint looping = AL_FALSE;
        alGetSourcei(source_, AL_LOOPING, &looping);
        return kAudioStatusPlaying | (looping ? kAudioStatusLooping : 0);
    }

    const std::shared_ptr<AlSamples>& Samples() const { return samples_; }
    int32_t Volume() const { return volume_; }
    int32_t Pan() const { return pan_; }
    uint32_t Frequency() const { return frequency_; }

private:
    ALint State() {
        ALint state = AL_INITIAL;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state;
    }

    std::shared_ptr<AlSamples> samples_;
    ALuint source_;
    int32_t volume_ = kAudioVolumeFull;
    int32_t pan_ = 0;
    // 0 means SetFrequency has not succeeded yet: the source runs at AL's default pitch of 1, and
    // DuplicateBuffer leaves the copy there too.
    uint32_t frequency_ = 0;
};

class AlDevice final : public AudioDevice {
public:
    explicit AlDevice(std::shared_ptr<AlDeviceHandle> handle) : handle_(std::move(handle)) {}

    int SetCooperativeWindow(Window*) override { return kAudioOk; }

    // The first call creates the context at the wanted rate; a later call with another rate resets
    // the running device, and one with the same rate changes nothing. Channels and bits are
    // checked but not passed on to AL.
    int SetOutputFormat(int channels, int samplesPerSec, int bitsPerSample) override {
        if (channels < 1 || channels > 2 || (bitsPerSample != 8 && bitsPerSample != 16) ||
            samplesPerSec < 8000 || samplesPerSec > 192000)
            return kAudioBadArgument;
        // A list of key and value pairs that must end with 0.
        const ALCint attributes[] = {ALC_FREQUENCY, samplesPerSec, 0};
        if (!handle_->context) {
            handle_->context = alcCreateContext(handle_->device, attributes);
            if (!handle_->context || !alcMakeContextCurrent(handle_->context)) return kAudioFailed;
            handle_->stereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
        } else if (samplesPerSec != handle_->frequency) {
            // alcResetDeviceSOFT comes with this extension. Without it the rate cannot change and
            // the old one stays recorded.
            if (!alcIsExtensionPresent(handle_->device, "ALC_SOFT_HRTF")) return kAudioFailed;
            auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(
                alcGetProcAddress(handle_->device, "alcResetDeviceSOFT"));
            if (!reset || !reset(handle_->device, attributes)) return kAudioFailed;
        }
        handle_->frequency = samplesPerSec;
        return kAudioOk;
    }

    int CreateBuffer(const AudioFormat& f, size_t bytes, std::unique_ptr<AudioBuffer>& out) override {
        out.reset();
        if (!handle_->MakeCurrent()) return kAudioFailed;
        // blockAlign must agree with the other fields: 2 channels of 16 bits make 4 bytes, so a
        // size of 10 is refused because it would end inside a frame. The INT_MAX limit is there
        // because alBufferData takes a signed size.
        if (f.formatTag != kAudioFormatPcm || f.channels < 1 || f.channels > 2 ||
            (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
            f.blockAlign != f.channels * f.bitsPerSample / 8 || f.samplesPerSec < kAudioFrequencyMin ||
            f.samplesPerSec > kAudioFrequencyMax || bytes < f.blockAlign || bytes % f.blockAlign != 0 ||
            bytes > static_cast<size_t>(INT_MAX))
            return kAudioBadArgument;
        auto samples = std::make_shared<AlSamples>();
        samples->handle = handle_;
        samples->format = f;
        samples->bytes = bytes;
        alGetError();
        alGenBuffers(1, &samples->name);
        if (AlFailed()) {
            // Keeps the destructor from deleting a name that was never generated.
            samples->name = 0;
            return kAudioNoMemory;
        }
        // The samples are handed over, so if no source can be made their last reference goes and
        // the AL buffer is deleted with it.
        return NewSource(std::move(samples), out);
    }

    int DuplicateBuffer(AudioBuffer& original, std::unique_ptr<AudioBuffer>& out) override {
        out.reset();
        auto* source = dynamic_cast<AlBuffer*>(&original);
        // The samples must be filled, as NewSource attaches them only then and nothing attaches
        // them later. The handle must match because AL names mean something only within their own
        // device.
        if (!source || !source->Samples()->filled || source->Samples()->handle != handle_) return kAudioBadArgument;
        if (!handle_->MakeCurrent()) return kAudioFailed;
        int hr = NewSource(source->Samples(), out);
        if (hr < 0) return hr;
        // A new source starts with AL's defaults, so the original's settings are applied again.
        // Position, loop flag and playing state are not carried over.
        out->SetVolume(source->Volume());
        out->SetPan(source->Pan());
        if (source->Frequency()) out->SetFrequency(source->Frequency());
        return kAudioOk;
    }

private:
    int NewSource(std::shared_ptr<AlSamples> samples, std::unique_ptr<AudioBuffer>& out) {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (AlFailed()) return kAudioNoMemory;
        if (samples->filled) {
            alSourcei(source, AL_BUFFER, static_cast<ALint>(samples->name));
            if (AlFailed()) {
                // No AlBuffer owns the source yet, so it has to be deleted here.
                alDeleteSources(1, &source);
                return kAudioFailed;
            }
        }
        out = std::make_unique<AlBuffer>(std::move(samples), source);
        return kAudioOk;
    }

    std::shared_ptr<AlDeviceHandle> handle_;
};

} // namespace

// Opens the default device only; the caller must call SetOutputFormat before creating buffers.
// result may be null.
std::unique_ptr<AudioDevice> OpenDefaultAudioDevice(int* result) {
    auto handle = std::make_shared<AlDeviceHandle>();
    handle->device = alcOpenDevice(nullptr);
    if (!handle->device) {
        if (result) *result = kAudioNoDevice;
        return nullptr;
    }
    if (result) *result = kAudioOk;
    return std::make_unique<AlDevice>(std::move(handle));
}

} // namespace plat
