/*
 * Plays the game's sounds from buffers that are decoded in advance and addressed by their index in
 * the load order. InitSound opens the device, then LoadSoundsXML takes each entry out of the sound
 * pack and AddSound turns it into a ring of buffers, so one sound can overlap itself. Play, Stop
 * and the setters, called directly or through HandleEvent, change a sound's shared state: a base
 * volume to return to, a current volume, a target volume and a fading flag. Update must be called
 * regularly, since it alone moves a fading volume and carries out the stop at the end of a
 * fade-out.
 */
#include "media/SoundManager.h"

#include "core/AppFolders.h"
#include "core/HashedString.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "media/OggLoader.h"
#include "media/SoundLibraryFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr float kFadeStep = 0.08f;
constexpr float kFadeInterval = 0.1f;  // seconds between fade steps
constexpr int kDefaultBuffers = 4;
constexpr size_t kMaxPathBytes = 259;  // 8-bit entry names, 260 with the terminator
constexpr size_t kMaxNameChars = 259;

// Lost and terminated buffers count as idle, as does a stopped one.
bool IsBusy(uint32_t status) {
    return status != 0 && status != plat::kAudioStatusLost && status != plat::kAudioStatusTerminated;
}

// Turns the sound's factor into a playback rate in hertz, kept within the device's limits: a
// factor of 1.5 on 44100 Hz samples asks for 66150 before clamping. The first test is negated so
// that a NaN also falls to the minimum. It needs wfx, which AddSound fills in before the first
// call.
uint32_t BufferFrequency(const SoundEntry& s) {
    double hz = static_cast<double>(s.fFrequency) * s.wfx.samplesPerSec;
    if (!(hz >= plat::kAudioFrequencyMin)) hz = plat::kAudioFrequencyMin;
    if (hz > plat::kAudioFrequencyMax) hz = plat::kAudioFrequencyMax;
    return static_cast<uint32_t>(hz);
}

// A value such as "nan" parses as a number but would pass through std::clamp unchanged, so
// anything not finite is replaced by the fallback, as a missing attribute is.
float AttributeFloat(const pugi::xml_node& node, const char* name, float fallback) {
    const float v = node.attribute(name).as_float(fallback);
    return std::isfinite(v) ? v : fallback;
}

// A missing attribute gives an empty string, and a longer text is cut to maxChars without a
// message.
std::wstring AttributeText(const pugi::xml_node& node, const char* name, size_t maxChars) {
    std::wstring text = Utf8ToWide(node.attribute(name).as_string());
    if (text.size() > maxChars) text.resize(maxChars);
    return text;
}

std::unique_ptr<plat::AudioDevice> OpenDevice(int* result) { return plat::OpenDefaultAudioDevice(result); }

SoundWindowSource g_SoundWindowSource = nullptr;

// The single instance lives here and is reached through the pointer below. Its destructor releases
// the buffers and the device at program exit.
CSoundManager s_SoundManager;

} // namespace

CSoundManager* const g_pSoundManager = &s_SoundManager;

int32_t VolumeToAttenuation(double volume) {
    if (!(volume > 0.0)) return plat::kAudioVolumeSilent;
    if (volume >= 1.0) return plat::kAudioVolumeFull;
    const double attenuation = -3500.0 * std::log10(1.0 / volume);
    if (!(attenuation > plat::kAudioVolumeSilent)) return plat::kAudioVolumeSilent;
    return static_cast<int32_t>(attenuation);
}

CSoundManager::CSoundManager() : m_DeviceFactory(&OpenDevice) {}

CSoundManager::~CSoundManager() { Release(); }

// Takes effect at the next Init; a device that is already open stays in use. Null restores the
// default device.
void CSoundManager::SetDeviceFactory(AudioDeviceFactory factory) { m_DeviceFactory = factory ? factory : &OpenDevice; }

const SoundEntry* CSoundManager::GetSound(int index) const {
    return IsValidIndex(index) ? m_Sounds[static_cast<size_t>(index)].get() : nullptr;
}

// Can be called again: the old device and the loaded sounds are dropped first, so the sounds must
// then be loaded anew. The initialised flag is set only after all three device steps succeed;
// until then the playing methods return early.
HRESULT CSoundManager::Init(plat::Window* window, int channels, int samplesPerSec, int bitsPerSample) {
    Release();
    int hr = 0;
    m_pDS = m_DeviceFactory(&hr);
    if (!m_pDS) {
        // A factory may return no device without reporting an error, and callers must still see a
        // failure.
        if (hr >= 0) hr = E_FAIL;
        LogError(-2, __FILE__, __LINE__, L"Sound->Init->DirectSoundCreate8 failed (hr: %x)\n", static_cast<unsigned>(hr));
        return hr;
    }
    hr = m_pDS->SetCooperativeWindow(window);
    if (hr < 0) {
        LogError(-2, __FILE__, __LINE__, L"Sound->Init->SetCooperativeLevel failed (hr: %x)\n", static_cast<unsigned>(hr));
        m_pDS.reset();
        return hr;
    }
    hr = m_pDS->SetOutputFormat(channels, samplesPerSec, bitsPerSample);
    if (hr < 0) {
        LogError(-2, __FILE__, __LINE__, L"Sound->Init->SetFormat failed (hr: %x)\n", static_cast<unsigned>(hr));
        m_pDS.reset();
        return hr;
    }
    m_bInitialised = true;
    return S_OK;
}

// The buffers came from the device, so they are stopped and destroyed before it is. All sound
// indices are invalid afterwards.
void CSoundManager::Release() {
    for (auto& sound : m_Sounds)
        for (auto& buffer : sound->buffers)
            if (buffer) buffer->Stop();
    m_Sounds.clear();
    m_pDS.reset();
    m_bInitialised = false;
    m_fFadeTimer = 0.0f;
}

// Fails only when the device or the XML document is not there. A wrong version or an entry that
// cannot be loaded is logged and the rest still goes in, so S_OK does not mean that all sounds are
// present.
HRESULT CSoundManager::LoadSoundsXML(const wchar_t* path) {
    if (!m_bInitialised) {
        LogError(-2, __FILE__, __LINE__, L"Sound System failed to initialize! LoadSoundsXML will now exit.\n");
        return E_FAIL;
    }
    pugi::xml_document doc;
    if (!path || !doc.load_file(WideToPath(path).c_str())) {
        LogError(-2, __FILE__, __LINE__, L"Unable to load XML:%s\n", path ? path : L"");
        return E_FAIL;
    }
    const pugi::xml_node root = doc.child("Sounds");
    if (root && root.attribute("Version").as_double() != 1.0)
        LogError(-2, __FILE__, __LINE__, L"Sounds XML wrong version:%s\n", Utf8ToWide(root.attribute("Version").as_string()));

    int position = 0;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Counts the elements of the file, for the messages only. The index used for playing is
        // the place in m_Sounds, which falls behind this number once an entry is skipped.
        const int childIndex = position++;

        // A cut name cannot match by accident: pack names have a one-byte length, so they end at
        // 255 bytes, and FindEntry compares the full length.
        std::string entryName = child.attribute("path").as_string();
        if (entryName.size() > kMaxPathBytes) entryName.resize(kMaxPathBytes);
        const std::wstring id = AttributeText(child, "ID", kMaxNameChars);
        const std::wstring group = AttributeText(child, "group", kMaxNameChars);
        // A sound without an ID is still added, because playing goes by index.
        if (id.empty()) LogError(-2, __FILE__, __LINE__, L"Sounds XML - 0 length ID:%d\n", childIndex);
        if (group.empty()) LogError(-2, __FILE__, __LINE__, L"Sounds XML - 0 length ID:%d\n", childIndex);
        // A count read from the file is bounded before buffers are made for it.
        const int buffers = std::clamp(child.attribute("buffers").as_int(kDefaultBuffers), 1, SOUND_MAX_BUFFERS);
        const float maxVolume = std::clamp(AttributeFloat(child, "maxVolume", 1.0f), 0.0f, 1.0f);
        const float pan = std::clamp(AttributeFloat(child, "pan", 0.0f), -1.0f, 1.0f);
        const float frequency = AttributeFloat(child, "frequency", 1.0f);

        const std::wstring wideName = Utf8ToWide(entryName);
        const int entry = g_SoundLibrary.FindEntry(SOUND_PACK_NAME, entryName.c_str());
        if (entry < 0) {
            LogError(-2, __FILE__, __LINE__, L"Could not find file in library: %s\n", wideName);
            continue;
        }
        // The scratch path is read only once the extraction has succeeded. Each entry may
        // overwrite the same scratch file, which works because AddSound finishes decoding before
        // the next entry is extracted.
        if (FAILED(g_SoundLibrary.ExtractEntry(SOUND_PACK_NAME, entry)) ||
            FAILED(AddSound(g_SoundLibrary.ScratchPath(), GetStringHash(id.c_str()), GetStringHash(group.c_str()),
                            buffers, maxVolume, pan, frequency, nullptr)))
            LogError(-2, __FILE__, __LINE__, L"Could not load sound: %s\n", wideName);
    }
    // The sounds are decoded into their buffers: the scratch file is not
    // needed any more.
    g_SoundLibrary.RemoveScratch();
    return S_OK;
}

// Appends one sound and reports its index, or -1 on failure. The entry joins the list only when
// all its buffers exist, so a failure at any step leaves the list and the existing indices
// unchanged.
HRESULT CSoundManager::AddSound(const wchar_t* path, uint32_t idHash, uint32_t groupHash, int buffers,
                                float maxVolume, float pan, float frequency, int* index) {
    if (index) *index = -1;
    if (!m_bInitialised) return E_FAIL;

    auto sound = std::make_unique<SoundEntry>();
    sound->fFrequency = frequency;
    sound->fPan = pan;
    sound->maxVolume = maxVolume;
    sound->dwIDHash = idHash;
    sound->dwGroupHash = groupHash;
    sound->iBufferCount = std::clamp(buffers, 1, SOUND_MAX_BUFFERS);
    sound->buffers.resize(static_cast<size_t>(sound->iBufferCount));

    std::vector<uint8_t> samples;
    size_t bytes = 0;
    plat::AudioFormat format;
    const int decoded = LoadOggFile(path, samples, bytes, format);
    if (decoded == OGG_CANNOT_OPEN) return E_FAIL;
    if (decoded != OGG_LOADED) bytes = 0;  // no samples: the buffer below cannot be made

    // Only the first buffer receives the samples; the others are duplicated from it after the
    // write.
    HRESULT hr = m_pDS->CreateBuffer(format, bytes, sound->buffers[0]);
    if (hr < 0) {
        LogError(-2, __FILE__, __LINE__, L"AddSound->Failed creating SoundBuffer!\nHR=%x\n", static_cast<unsigned>(hr));
        return hr;
    }
    hr = sound->buffers[0]->Write(samples.data(), bytes);
    if (hr < 0) {
        LogError(-2, __FILE__, __LINE__, L"AddSound->Failed LOCK on buffer!\n");
        return hr;
    }
    // Frees the decoded samples before the duplicates are made. Calling clear() would keep the
    // memory allocated.
    samples = std::vector<uint8_t>();
    for (size_t i = 1; i < sound->buffers.size(); ++i) {
        hr = m_pDS->DuplicateBuffer(*sound->buffers[0], sound->buffers[i]);
        if (hr < 0) {
            LogError(-2, __FILE__, __LINE__, L"addSound->failed duplicateSoundBuffer\n");
            return hr;
        }
    }
    // Must come before ApplyParams, which works out the playback rate from the format's sample
    // rate.
    sound->wfx = format;
    m_Sounds.push_back(std::move(sound));
    const int newIndex = GetSoundCount() - 1;
    ApplyParams(newIndex, true);
    if (index) *index = newIndex;
    return S_OK;
}

// The effective volume is maxVolume times the current volume: 0.5 and 0.5 give 0.25, an
// attenuation of -2107. Without bAllBuffers, buffers that are sounding keep their old level and
// only idle ones change.
void CSoundManager::ApplyVolume(SoundEntry& s, bool bAllBuffers) {
    const int32_t attenuation =
        s.fCurrentVolume <= 0.0f ? plat::kAudioVolumeSilent
                                 : VolumeToAttenuation(static_cast<double>(s.maxVolume) * s.fCurrentVolume);
    for (size_t i = 0; i < s.buffers.size(); ++i) {
        plat::AudioBuffer* b = s.buffers[i].get();
        if (!b || (!bAllBuffers && IsBusy(b->GetStatus()))) continue;
        // A duplicate only takes a new volume when it differs from its last one.
        if (i > 0) b->SetVolume(attenuation - 1);
        b->SetVolume(attenuation);
    }
}

void CSoundManager::ApplyParams(int index, bool bAllBuffers) {
    if (!IsValidIndex(index)) return;
    SoundEntry& s = *m_Sounds[static_cast<size_t>(index)];
    const int32_t attenuation =
        s.fCurrentVolume <= 0.0f ? plat::kAudioVolumeSilent
                                 : VolumeToAttenuation(static_cast<double>(s.maxVolume) * s.fCurrentVolume);
    const uint32_t frequency = BufferFrequency(s);
    // Maps the pan from -1..1 to -3500..3500: 0 gives 0 and 0.5 gives 0.75 x 7000 - 3500 = 1750.
    const int32_t pan = static_cast<int32_t>((static_cast<double>(s.fPan) + 1.0) * 0.5 * 7000.0 - 3500.0);
    for (size_t i = 0; i < s.buffers.size(); ++i) {
        plat::AudioBuffer* b = s.buffers[i].get();
        if (!b || (!bAllBuffers && IsBusy(b->GetStatus()))) continue;
        if (i > 0) b->SetVolume(attenuation - 1);
        b->SetVolume(attenuation);
        b->SetFrequency(frequency);
        b->SetPan(pan);
    }
}

// Takes the buffers in turn, so a new play overlaps earlier ones until the ring comes round to a
// buffer that is still sounding; that one is cut off and reused. Returns the buffer used, even if
// the device refused to start it, or null when there was none to use.
plat::AudioBuffer* CSoundManager::Play(int index, int flags) {
    if (!m_bInitialised) return nullptr;
    if (!IsValidIndex(index)) {
        LogError(-2, __FILE__, __LINE__, L"CSoundManager::Play - sound index out of bounds!");
        return nullptr;
    }
    SoundEntry& s = *m_Sounds[static_cast<size_t>(index)];
    const int count = static_cast<int>(s.buffers.size());
    if (s.iNextBuffer < 0 || s.iNextBuffer >= count) s.iNextBuffer = 0;
    plat::AudioBuffer* buffer = s.buffers[static_cast<size_t>(s.iNextBuffer)].get();
    if (!buffer) {
        LogError(-2, __FILE__, __LINE__, L"pDSB is null!\n");
        return nullptr;
    }
    // A fade-out still running would stop this new play when it ends.
    if (s.iFading == 1 && s.fTargetVolume <= 0.0f) {
        // Cancels the fade and gives all buffers the base volume again, including those still
        // sounding from the earlier play.
        s.iFading = 0;
        s.fCurrentVolume = s.fTargetVolume = s.fBaseVolume;
        ApplyVolume(s, true);
    }
    if (IsBusy(buffer->GetStatus())) {
        buffer->Stop();
        s.iFading = 0;
        s.fCurrentVolume = s.fTargetVolume = s.fBaseVolume;
        s.iNextBuffer = (s.iNextBuffer + 1) % count;
        // The buffer just stopped now counts as idle, so it gets the restored volume along with
        // the other idle ones, while plays still running are left alone.
        ApplyParams(index, false);
        buffer->SetPosition(0);
    }
    // Bit 0 is SND_FLAG_LOOP; other bits are ignored.
    if (buffer->Play((flags & 1) != 0) < 0) LogError(-2, __FILE__, __LINE__, L"Could not play sound !!!\n");
    s.iNextBuffer = (s.iNextBuffer + 1) % count;
    return buffer;
}

bool CSoundManager::IsPlaying(int index) {
    if (!m_bInitialised) return false;
    if (!IsValidIndex(index)) {
        LogError(-2, __FILE__, __LINE__, L"CSoundManager::IsPlaying - sound index out of bounds!");
        return false;
    }
    for (auto& buffer : m_Sounds[static_cast<size_t>(index)]->buffers)
        if (buffer && IsBusy(buffer->GetStatus())) return true;
    return false;
}

// Also true for a fade to zero begun by SetVolume. Unlike IsPlaying, it does not log a bad index.
bool CSoundManager::IsFadingOut(int index) const {
    if (!m_bInitialised || !IsValidIndex(index)) return false;
    const SoundEntry& s = *m_Sounds[static_cast<size_t>(index)];
    return s.iFading == 1 && s.fTargetVolume <= 0.0f;
}

void CSoundManager::Stop(int index, bool bFadeOut, bool bRewind) {
    if (!m_bInitialised) return;
    if (!IsValidIndex(index)) {
        LogError(-2, __FILE__, __LINE__, L"CSoundManager::Stop - sound index out of bounds!");
        return;
    }
    if (!IsPlaying(index)) return;
    SoundEntry& s = *m_Sounds[static_cast<size_t>(index)];
    // The fade only sets a target; Update lowers the volume and finally stops the sound, and that
    // stop rewinds whatever bRewind says here. The base volume is left alone so it can be
    // restored. A sound already at volume zero has nothing to fade and stops at once.
    if (bFadeOut && s.fCurrentVolume > 0.0f) {
        s.fTargetVolume = 0.0f;
        s.iFading = 1;
        return;
    }
    for (auto& buffer : s.buffers) {
        if (!buffer) continue;
        buffer->Stop();
        if (bRewind) buffer->SetPosition(0);
    }
    s.iFading = 0;
    s.fCurrentVolume = s.fTargetVolume = s.fBaseVolume;
    // The next play must start at the base volume, not where a fade left it.
    ApplyVolume(s, true);
}

void CSoundManager::SetVolume(int index, float volume, bool bFade, bool bAllBuffers) {
    if (!m_bInitialised) return;
    if (!IsValidIndex(index)) {
        LogError(-2, __FILE__, __LINE__, L"CSoundManager::SetVolume - sound index out of bounds!");
        return;
    }
    // Out-of-range volumes are ignored, not clamped, and the negated test rejects NaN too.
    if (!(volume >= 0.0f && volume <= 1.0f)) return;
    SoundEntry& s = *m_Sounds[static_cast<size_t>(index)];
    // Replacing the target also overrides a fade-out in progress. With bFade the current volume
    // stays as it is and Update moves it from there.
    s.fBaseVolume = s.fTargetVolume = volume;
    if (bFade) {
        s.iFading = 1;
    } else {
        s.fCurrentVolume = volume;
        s.iFading = 0;
    }
    ApplyVolume(s, bAllBuffers);
}

// Changes the pitch of the coming play only: the new rate goes to the buffer that Play will take
// next, so call this just before Play. The factor is stored, however, and reaches the other
// buffers when ApplyParams next runs on them, for instance during a fade.
void CSoundManager::SetFrequency(int index, float factor) {
    if (!m_bInitialised) return;
    if (!IsValidIndex(index)) {
        LogError(-2, __FILE__, __LINE__, L"CSoundManager::SetFrequency - sound index out of bounds!");
        return;
    }
    if (!(factor > 0.0f)) return;
    SoundEntry& s = *m_Sounds[static_cast<size_t>(index)];
    s.fFrequency = factor;
    const int count = static_cast<int>(s.buffers.size());
    if (s.iNextBuffer < 0 || s.iNextBuffer >= count) s.iNextBuffer = 0;
    if (plat::AudioBuffer* b = s.buffers[static_cast<size_t>(s.iNextBuffer)].get()) b->SetFrequency(BufferFrequency(s));
}

void CSoundManager::SetGroupVolume(const char* group, float volume, bool bFade) {
    if (!m_bInitialised || !group) return;
    // The group names were hashed from wide text at load time, so both hash functions must give
    // the same value for the same name.
    const uint32_t hash = GetStringHashA(group, static_cast<int>(std::strlen(group)));
    for (int i = 0; i < GetSoundCount(); ++i)
        if (m_Sounds[static_cast<size_t>(i)]->dwGroupHash == hash) SetVolume(i, volume, bFade, true);
}

// Sounds of the group that are not playing are left untouched, since Stop returns early for them.
void CSoundManager::StopGroup(const char* group, bool bFadeOut, bool bRewind) {
    if (!m_bInitialised || !group) return;
    const uint32_t hash = GetStringHashA(group, static_cast<int>(std::strlen(group)));
    for (int i = 0; i < GetSoundCount(); ++i)
        if (m_Sounds[static_cast<size_t>(i)]->dwGroupHash == hash) Stop(i, bFadeOut, bRewind);
}

void CSoundManager::Update(float elapsed) {
    if (!m_bInitialised) return;
    m_fFadeTimer -= elapsed;
    if (m_fFadeTimer > 0.0f) return;
    // Adds the interval instead of resetting the timer, so the remainder carries over. One call
    // makes at most one step; after a long frame the timer stays negative and the following calls
    // each make a step until it is positive again.
    m_fFadeTimer += kFadeInterval;
    for (int i = 0; i < GetSoundCount(); ++i) {
        SoundEntry& s = *m_Sounds[static_cast<size_t>(i)];
        if (s.iFading != 1) continue;
        if (s.fTargetVolume > s.fCurrentVolume) {
            s.fCurrentVolume += kFadeStep;
            // The last step lands exactly on the target: from 0.5 towards 0.7 the volume goes
            // 0.58, 0.66, 0.7.
            if (s.fCurrentVolume >= s.fTargetVolume) {
                s.fCurrentVolume = s.fTargetVolume;
                s.iFading = 0;
            }
            ApplyParams(i, true);
        } else if (s.fTargetVolume < s.fCurrentVolume) {
            s.fCurrentVolume -= kFadeStep;
            if (s.fCurrentVolume <= s.fTargetVolume) {
                s.fCurrentVolume = s.fTargetVolume;
                s.iFading = 0;
                if (s.fTargetVolume <= 0.0f) {
                    // Without the fade flag this stops the buffers immediately; passing true would
                    // only start the same fade again.
                    Stop(i, false, true);
                    // Also when the sound had already ended by itself, so its
                    // next play is not silent.
                    s.fCurrentVolume = s.fTargetVolume = s.fBaseVolume;
                }
            }
            // Runs after the base volume has been restored, so at the end of a fade-out the
            // buffers are ready for the next play.
            ApplyParams(i, true);
        }
    }
}

// Returns true only for the two sound events handled here, so the caller can offer others
// elsewhere. A stop requested by event always rewinds.
bool CSoundManager::HandleEvent(CGameEvent* event) {
    if (!event || event->type != EVTTYPE_SOUND) return false;
    if (event->name == SND_PLAY_IDX) {
        Play(event->GetParam(L"sndIdx")->GetInt(), event->GetParam(L"sndFlags")->GetInt());
        return true;
    }
    if (event->name == SND_STOP_IDX) {
        Stop(event->GetParam(L"sndIdx")->GetInt(), event->GetParam(L"bFadeOut")->GetBool(), true);
        return true;
    }
    return false;
}

// Set this before InitSound, which asks the source once; without one the device is given a null
// window.
void SetSoundWindowSource(SoundWindowSource source) { g_SoundWindowSource = source; }

// A failure is only logged: the manager stays uninitialised and the game runs on without sound.
// The output format is stereo, 44100 Hz, 16 bits.
void InitSound() {
    plat::Window* window = g_SoundWindowSource ? g_SoundWindowSource() : nullptr;
    if (FAILED(g_pSoundManager->Init(window, 2, 44100, 16)))
        LogError(-2, __FILE__, __LINE__, L"Failed INITSOUND->g_pSoundManager->Init()\nSOUNDS WILL BE DISABLED!\n");
}
