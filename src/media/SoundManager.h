#pragma once
// CSoundManager plays every sound of the game. Sounds are listed in
// Data/Sounds/sounds.xml and addressed by their position in it; each one is
// decoded whole from the sound pack into one audio buffer plus duplicates, so
// the same sound can play several times at once. Every sound belongs to a
// group ("sounds" or "music") whose volume can change at once or fade in
// steps of 0.08 every 0.1 s. Without a working audio device every operation
// does nothing and the game runs silent.

#include "core/EventManager.h"
#include "core/HResult.h"
#include "platform/Audio.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class Window;
}

// One sound of sounds.xml.
struct SoundEntry {
    float fFrequency = 1.0f;       // playback rate as a multiple of the sample rate
    float fPan = 0.0f;             // -1 left .. 1 right
    float fCurrentVolume = 1.0f;   // 0..1, the volume on the buffers
    float fTargetVolume = 1.0f;    // where a fade is going
    int32_t iFading = 0;           // 1 while a fade runs
    int32_t iNextBuffer = 0;       // the buffer the next play uses
    int32_t iBufferCount = 1;
    std::vector<std::unique_ptr<plat::AudioBuffer>> buffers;
    plat::AudioFormat wfx;         // the format of the decoded samples
    float maxVolume = 1.0f;        // the sound's ceiling, multiplied into every volume
    float fBaseVolume = 1.0f;      // the volume last set with SetVolume; restored after a stop
    uint32_t dwIDHash = 0;
    uint32_t dwGroupHash = 0;
};

// Opens the audio device; null (with a negative *result) when there is none.
using AudioDeviceFactory = std::unique_ptr<plat::AudioDevice> (*)(int* result);

// The most buffers one sound may ask for in sounds.xml.
inline constexpr int SOUND_MAX_BUFFERS = 64;

class CSoundManager : public IEventListener {
public:
    CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    ~CSoundManager() override;

    const char* GetName() override { return "SoundManager"; }
    // SND_PLAY_IDX {sndIdx, sndFlags} plays, SND_STOP_IDX {sndIdx, bFadeOut}
    // stops with rewind; both are consumed. Everything else is not.
    bool HandleEvent(CGameEvent* event) override;

    HRESULT Init(plat::Window* window, int channels, int samplesPerSec, int bitsPerSample);
    HRESULT LoadSoundsXML(const wchar_t* path);
    HRESULT AddSound(const wchar_t* path, uint32_t idHash, uint32_t groupHash, int buffers, float maxVolume,
                     float pan, float frequency, int* index);

    // flags: 1 loops. The buffer that plays, or null.
    plat::AudioBuffer* Play(int index, int flags = 0);
    void Stop(int index, bool bFadeOut, bool bRewind);
    bool IsPlaying(int index);
    // True while a fade runs towards silence, which stops the sound when it
    // ends; false for a bad index.
    bool IsFadingOut(int index) const;
    void SetVolume(int index, float volume, bool bFade, bool bAllBuffers);
    void SetFrequency(int index, float factor);
    void SetGroupVolume(const char* group, float volume, bool bFade);
    void StopGroup(const char* group, bool bFadeOut, bool bRewind);
    void Update(float elapsed);
    void Release();

    // The device Init opens; tests put a recording device here. Null
    // restores the default output device.
    void SetDeviceFactory(AudioDeviceFactory factory);

    bool IsInitialised() const { return m_bInitialised; }
    int GetSoundCount() const { return static_cast<int>(m_Sounds.size()); }
    const SoundEntry* GetSound(int index) const;

private:
    void ApplyParams(int index, bool bAllBuffers);
    // The attenuation of maxVolume x current volume on every buffer, or on
    // the idle ones only.
    void ApplyVolume(SoundEntry& sound, bool bAllBuffers);
    bool IsValidIndex(int index) const { return index >= 0 && index < GetSoundCount(); }

    std::unique_ptr<plat::AudioDevice> m_pDS;
    bool m_bInitialised = false;
    std::vector<std::unique_ptr<SoundEntry>> m_Sounds;
    float m_fFadeTimer = 0.0f;
    AudioDeviceFactory m_DeviceFactory;
};

// A volume 0..1 as hundredths of a decibel: -3500 x log10(1 / v), truncated,
// from -10000 (silence) to 0.
int32_t VolumeToAttenuation(double volume);

extern CSoundManager* const g_pSoundManager;

// Starts the sound device on the framework's window (2 channels, 44.1 kHz,
// 16 bits); a failure is logged and the game runs without sound.
void InitSound();

// Where InitSound takes the framework's window from; the window has no effect
// on this platform's audio, so without a source InitSound passes none.
using SoundWindowSource = plat::Window* (*)();
void SetSoundWindowSource(SoundWindowSource source);
