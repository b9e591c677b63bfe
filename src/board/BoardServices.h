#pragma once
// The narrow seams between the board and the subsystems it calls into: sound
// by index, particles, floating texts, strings, the in-game display (HUD),
// tutorials, the controls manager and the current profile. Each seam is a
// small interface whose default does nothing observable to the board; the
// game installs the real services at start-up, tests install recorders. A
// seam never fakes a result the board depends on: the queries return the
// neutral answer (no sound playing, nothing blocking, no tutorial running).

#include <cstdint>
#include <string>

class SpriteCollection;

// Sound by its index in sounds.xml (media/SoundIndices.h).
class IBoardSound {
public:
    virtual ~IBoardSound() = default;
    virtual void Play(int /*index*/, int /*flags*/) {}
    virtual bool IsPlaying(int /*index*/) { return false; }
    virtual void SetFrequency(int /*index*/, float /*factor*/) {}
    virtual void Stop(int /*index*/) {}
};

// One particle, with the arguments of the particle manager's AddParticle.
struct BoardParticle {
    int anim = 0;
    bool animate = false;
    int startFrame = 0;
    float x = 0.0f, y = 0.0f;
    float ax = 0.0f, ay = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float lifetime = 0.0f;
    float scale = 1.0f;
    float scaleVelocity = 0.0f;
    float angle = 0.0f;
    float spin = 0.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;
    int layer = 0;
    float delay = 0.0f;
};

// Bursts take their names from the particle manager's burst table.
enum class BoardBurst {
    Power,
    Flash,
    Glitter,
    Swirl,
    Star,
    Big,
    Ring,
    Debris,
};

struct BoardBurstArgs {
    BoardBurst kind = BoardBurst::Power;
    float x = 0.0f, y = 0.0f;
    float size = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    int layer = 0;
};

// A floating text (score pop-ups) with the arguments of AddFloatingText.
struct BoardFloatingText {
    const char* font = "";
    std::wstring text;
    float x = 0.0f, y = 0.0f;
    float ax = 0.0f, ay = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float lifetime = 0.0f;
    float scale = 1.0f;
    float scaleVelocity = 0.0f;
    float angle = 0.0f;
    float spin = 0.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;
    int key = 0;
};

class IBoardParticles {
public:
    virtual ~IBoardParticles() = default;
    virtual void AddParticle(const BoardParticle& /*particle*/) {}
    virtual void AddBurst(const BoardBurstArgs& /*burst*/) {}
    virtual void AddFloatingText(const BoardFloatingText& /*text*/) {}
};

// The strings table: entries by position.
class IBoardStrings {
public:
    virtual ~IBoardStrings() = default;
    virtual void SetString(int /*index*/, const std::wstring& /*text*/) {}
    // The text of an entry; empty when there is none.
    virtual std::wstring GetString(int /*index*/) { return std::wstring(); }
};

// The in-game display the board owns and drives.
class IBoardHud {
public:
    virtual ~IBoardHud() = default;
    virtual void Init(SpriteCollection* /*sheet*/, int /*levelIndex*/) {}
    virtual void Release() {}
    // true when the display consumed the pointer this frame.
    virtual bool Update(float /*elapsed*/) { return false; }
    virtual void Render() {}
    virtual void Lock(bool /*locked*/) {}
    virtual void AddCharge(int /*powerupType*/, int /*amount*/) {}
    virtual void PlayTaskEffect() {}
    // A used booster empties the charge of its slot (0..2).
    virtual void EmptyCharge(int /*slot*/) {}
    // A width in the display's units converted to screen units with the
    // display's camera (x part of its world-to-screen size).
    virtual float DisplayToScreenWidth(float width) { return width; }
};

// The tutorial player.
class IBoardTutorials {
public:
    virtual ~IBoardTutorials() = default;
    virtual void StartTutorial(int /*tutorial*/) {}
    virtual void StopTutorial() {}
    virtual bool IsTutorialRunning() { return false; }
};

// The controls manager: whether a layer blocks the board.
class IBoardControls {
public:
    virtual ~IBoardControls() = default;
    virtual bool IsBlocking() { return false; }
};

// The screen: the layout rectangle the game draws into.
class IBoardScreen {
public:
    virtual ~IBoardScreen() = default;
    // Windowed layout until the framework says otherwise.
    virtual void GetLayoutRect(float* x, float* y, float* w, float* h) {
        *x = 0.0f;
        *y = 0.0f;
        *w = 1024.0f;
        *h = 768.0f;
    }
};

// The current profile (none: every call does nothing).
class IBoardProfile {
public:
    virtual ~IBoardProfile() = default;
    // Sets the played bit of the level's record and saves users.dat.
    virtual void MarkLevelPlayed(int /*levelIndex*/) {}
};

// One level's result as the player's profile keeps it.
struct LevelRecord {
    uint32_t iBestScore = 0;  // 0 when never won
    uint8_t iStars = 0;       // 0..3 of the best result
    uint8_t iFlags = 0;       // LEVELFLAG_PLAYED
    uint8_t iFailures = 0;    // failures since the last win
    uint8_t iUnused = 0;
};

inline constexpr uint8_t LEVELFLAG_PLAYED = 0x01;

// The current player's level results as the level end reads and writes them;
// the game's profile is one, handed to the board by its turn services.
class IBoardLevelRecords {
public:
    virtual ~IBoardLevelRecords() = default;
    // The record of a level; null for an index outside the profile's levels.
    virtual LevelRecord* GetLevelRecord(int levelIndex) = 0;
    // The index of the next level to play.
    virtual int GetProgress() const = 0;
    virtual void SetProgress(int progress) = 0;
    // Recomputes the totals after a record changed.
    virtual void UpdateTotals() = 0;

protected:
    IBoardLevelRecords() = default;
    IBoardLevelRecords(const IBoardLevelRecords&) = default;
    IBoardLevelRecords& operator=(const IBoardLevelRecords&) = default;
};

// The services in use; never null. Set* with nullptr restores the default.
IBoardSound& BoardSound();
IBoardParticles& BoardParticles();
IBoardStrings& BoardStrings();
IBoardHud& BoardHudService();
IBoardTutorials& BoardTutorials();
IBoardControls& BoardControls();
IBoardScreen& BoardScreen();
IBoardProfile& BoardProfile();

void SetBoardSound(IBoardSound* service);
void SetBoardParticles(IBoardParticles* service);
void SetBoardStrings(IBoardStrings* service);
void SetBoardHud(IBoardHud* service);
void SetBoardTutorials(IBoardTutorials* service);
void SetBoardControls(IBoardControls* service);
void SetBoardScreen(IBoardScreen* service);
void SetBoardProfile(IBoardProfile* service);

// The board's embedded in-game display: a handle whose calls go to the
// installed HUD service, so board code reads hud.Init(...), hud.Lock(...).
struct BoardHud {
    void Init(SpriteCollection* sheet, int levelIndex) { BoardHudService().Init(sheet, levelIndex); }
    void Release() { BoardHudService().Release(); }
    bool Update(float elapsed) { return BoardHudService().Update(elapsed); }
    void Render() { BoardHudService().Render(); }
    void Lock(bool locked) { BoardHudService().Lock(locked); }
    void AddCharge(int powerupType, int amount) { BoardHudService().AddCharge(powerupType, amount); }
    void PlayTaskEffect() { BoardHudService().PlayTaskEffect(); }
    void EmptyCharge(int slot) { BoardHudService().EmptyCharge(slot); }
    float DisplayToScreenWidth(float width) { return BoardHudService().DisplayToScreenWidth(width); }
};

// Literal string positions the board writes (strings.xml order is a contract).
inline constexpr int STR_TASK_PROGRESS = 55;  // "%d/%d" of the first shown task
inline constexpr int STR_LEVEL_WORD = 99;     // the word before the level number
inline constexpr int STR_LEVEL_TITLE = 101;   // "%s %d": the word and the level number
inline constexpr int STR_SCORE = 111;         // "%d" of the score

// Particle layers of the board.
inline constexpr int PARTICLE_LAYER_BOARD_PIECES = 2;
inline constexpr int PARTICLE_LAYER_BOARD_TOP = 5;
// Particle animation of the tile-layer pieces.
inline constexpr int PARTICLE_ANIM_TILE_PIECES = 25;
