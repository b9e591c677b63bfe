#pragma once
// A recording twin of every board seam (sound, particles, floating texts,
// strings, HUD, profile), installed for its lifetime, and a reader of the
// warnings that reached error.log of the test's temporary user folder.

#include "board/BoardServices.h"

#include <map>
#include <string>
#include <vector>

class ServiceRecorder : public IBoardSound,
                        public IBoardParticles,
                        public IBoardStrings,
                        public IBoardHud,
                        public IBoardProfile {
public:
    ServiceRecorder();
    ~ServiceRecorder() override;
    ServiceRecorder(const ServiceRecorder&) = delete;
    ServiceRecorder& operator=(const ServiceRecorder&) = delete;

    void Play(int index, int flags) override;
    bool IsPlaying(int index) override;
    void SetFrequency(int index, float factor) override;
    void AddParticle(const BoardParticle& particle) override;
    void AddBurst(const BoardBurstArgs& burst) override;
    void AddFloatingText(const BoardFloatingText& text) override;
    void SetString(int index, const std::wstring& text) override;
    std::wstring GetString(int index) override;
    void Init(SpriteCollection* sheet, int levelIndex) override;
    void PlayTaskEffect() override;
    void MarkLevelPlayed(int levelIndex) override;

    int SoundCount(int index) const;

    std::vector<int> sounds;
    std::vector<int> playingSounds;  // IsPlaying answers true for these
    std::vector<BoardParticle> particles;
    std::vector<BoardBurstArgs> bursts;
    std::vector<BoardFloatingText> texts;
    std::map<int, std::wstring> strings;
    int taskEffects = 0;
    std::vector<int> hudInits;
    std::vector<int> levelsPlayed;
};

// Number of warnings (and critical errors) in error.log of the current user
// folder.
int CountLoggedWarnings();
// The whole error.log of the current user folder.
std::string ReadErrorLog();
