/*
 * Collects what the board sends through its service seams so that a test can compare it
 * afterwards, and counts the warnings left on disk. The constructor hands the same object to five
 * setters, and the destructor sets them to null rather than to an earlier value, so the lifetimes
 * of two recorders should not overlap.
 */
#include "support/ServiceRecorder.h"

#include "core/AppFolders.h"
#include "core/TextConvert.h"

#include <algorithm>
#include <fstream>
#include <sstream>

ServiceRecorder::ServiceRecorder() {
    SetBoardSound(this);
    SetBoardParticles(this);
    SetBoardStrings(this);
    SetBoardHud(this);
    SetBoardProfile(this);
}

ServiceRecorder::~ServiceRecorder() {
    SetBoardSound(nullptr);
    SetBoardParticles(nullptr);
    SetBoardStrings(nullptr);
    SetBoardHud(nullptr);
    SetBoardProfile(nullptr);
}

void ServiceRecorder::Play(int index, int /*flags*/) { sounds.push_back(index); }

bool ServiceRecorder::IsPlaying(int index) {
    // Answers from playingSounds, which the test fills; Play does not add to it.
    return std::find(playingSounds.begin(), playingSounds.end(), index) != playingSounds.end();
}

void ServiceRecorder::SetFrequency(int /*index*/, float /*factor*/) {}

void ServiceRecorder::AddParticle(const BoardParticle& particle) { particles.push_back(particle); }

void ServiceRecorder::AddBurst(const BoardBurstArgs& burst) { bursts.push_back(burst); }

void ServiceRecorder::AddFloatingText(const BoardFloatingText& text) { texts.push_back(text); }

void ServiceRecorder::SetString(int index, const std::wstring& text) { strings[index] = text; }

std::wstring ServiceRecorder::GetString(int index) {
    // Uses find rather than operator[], so asking for an unset index adds no entry.
    auto it = strings.find(index);
    return it == strings.end() ? std::wstring() : it->second;
}

void ServiceRecorder::Init(SpriteCollection* /*sheet*/, int levelIndex) { hudInits.push_back(levelIndex); }

void ServiceRecorder::PlayTaskEffect() { ++taskEffects; }

void ServiceRecorder::MarkLevelPlayed(int levelIndex) { levelsPlayed.push_back(levelIndex); }

int ServiceRecorder::SoundCount(int index) const {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), index));
}

std::string ReadErrorLog() {
    std::ifstream in(WideToPath(g_szUserFolder) + "error.log", std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened inserts nothing, and the result is an empty string.
    text << in.rdbuf();
    return text.str();
}

int CountLoggedWarnings() {
    const std::string log = ReadErrorLog();
    int count = 0;
    for (const char* marker : {"WARNING in", "CRITICAL ERROR in"}) {
        // Occurrences are counted, not lines; going on from at + 1 keeps the same match from being
        // found again.
        for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) ++count;
    }
    return count;
}
