// The level music in the running game: the frame callbacks run from the
// splashes through loading over the generated data with a recording audio
// device under the sound manager, so the volumes the music's buffer receives
// frame by frame show whether it fades out as a level ends or is left, and
// whether it plays on when the next level starts.

#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/EventManager.h"
#include "core/HashedString.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/Back.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "game/Startup.h"
#include "game/Tutorial.h"
#include "game/UserProfile.h"
#include "media/SoundIndices.h"
#include "media/SoundManager.h"
#include "support/DataTreeFolders.h"
#include "support/HeadlessGame.h"
#include "support/HeadlessRenderer.h"
#include "support/RecordingAudio.h"
#include "support/TempFolder.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kFrameTime = 1.0f / 30.0f;
constexpr int kFrameCap = 3000;

class LevelMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        SetRecordingAudioLog(&audio);
        g_pSoundManager->SetDeviceFactory(&OpenRecordingAudioDevice);
        InitSound();
        ASSERT_TRUE(g_pSoundManager->IsInitialised());
        ASSERT_TRUE(StartHeadlessGame(screen.Device(), screen.Width(), screen.Height()));
        // The loading stages load sounds.xml into the recording device.
        SetGameState(GS_SPLASHES, 0, 0);
        ASSERT_TRUE(RunUntilState(GS_MAINMENU));
        ASSERT_EQ(g_pSoundManager->GetSoundCount(), SND_COUNT);
        g_ControlsManager.CloseAllLayers(true);
        GetApplication()->CreateUser(L"Robin");
    }
    void TearDown() override {
        g_ControlsManager.CloseAllLayers(true);
        SetGameState(GS_MAINMENU, 0, 0);
        CApplication* app = GetApplication();
        while (app->GetUserCount() > 0) app->DeleteUser(0);
        StopHeadlessGame();
        g_pSoundManager->Release();
        g_pSoundManager->SetDeviceFactory(nullptr);
        SetRecordingAudioLog(nullptr);
        SetMusicVolume(0.7f);
    }

    void Move() { OnFrameMove(&screen.Device(), 1.0, kFrameTime); }
    void Frames(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrameTime) Move();
    }
    bool RunUntilState(GameState state) { return RunFramesUntilState(state, [this] { Move(); }, kFrameCap); }
    void Post(CGameEvent* e) { g_EventManager.Post(e); }
    void PostState(GameState state, int arg1) {
        auto* e = new CGameEvent(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE_TRANSITION, 0.0);
        e->AddParam(L"newGameState", state);
        e->AddParam(L"arg1", arg1);
        Post(e);
    }
    // The click a button of the top layer posts when it is pressed.
    void PressButton(const char* layerId, const char* buttonId) {
        CLayer* layer = g_ControlsManager.FindLayer(layerId);
        ASSERT_NE(layer, nullptr) << layerId;
        CControl* button = layer->FindControl(buttonId);
        ASSERT_NE(button, nullptr) << buttonId;
        auto* e = new CGameEvent(EVTTYPE_CONTROLS, CONTROLS_CLICK, 0.0);
        e->AddParam(L"layerID", static_cast<int>(layer->IDHash));
        e->AddParam(L"ctrlID", static_cast<int>(button->GetIDHash()));
        Post(e);
    }
    void SetMusicVolume(float volume) {
        g_fMusicVolume = volume;
        g_pSoundManager->SetGroupVolume("music", volume, false);
    }
    // The level, past its opening banners, with its music playing.
    void EnterLevel(int level) {
        PostState(GS_LEVEL, level);
        ASSERT_TRUE(RunUntilState(GS_LEVEL));
        Frames(4.0f);
        g_ControlsManager.CloseAllLayers(true);
        StopTutorial(true);
        ASSERT_TRUE(g_pSoundManager->IsPlaying(SND_LEVEL_MUSIC));
    }
    RecordingAudioBuffer& MusicBuffer() {
        RecordingAudioBuffer* b = audio.Find(g_pSoundManager->GetSound(SND_LEVEL_MUSIC)->buffers[0].get());
        EXPECT_NE(b, nullptr);
        return *b;
    }
    // The attenuation the music's buffer receives at volume v of its group.
    int32_t MusicAttenuation(float v) const {
        return VolumeToAttenuation(static_cast<double>(g_pSoundManager->GetSound(SND_LEVEL_MUSIC)->maxVolume) * v);
    }

    // What the level music's buffer went through, frame by frame, from the
    // frame the ending starts until its buffer has stopped (or the time is up).
    struct Ending {
        std::vector<int32_t> volumes;  // each new volume, in order, before the stop
        float stoppedAfter = -1.0f;    // seconds; -1: still playing
        bool rewound = false;
        int32_t volumeAfterStop = 0;
    };
    Ending Follow(const std::function<void()>& start, float seconds) {
        RecordingAudioBuffer& music = MusicBuffer();
        audio.calls.clear();
        Ending out;
        start();
        for (float t = kFrameTime; t < seconds && out.stoppedAfter < 0.0f; t += kFrameTime) {
            Move();
            for (const std::string& call : audio.CallsOf(music.id)) {
                if (call.rfind("stop ", 0) == 0) out.stoppedAfter = t;
                if (call.rfind("volume ", 0) != 0 || out.stoppedAfter >= 0.0f) continue;
                const int32_t v = std::stoi(call.substr(7));
                if (out.volumes.empty() || out.volumes.back() != v) out.volumes.push_back(v);
            }
            audio.calls.clear();
        }
        out.rewound = music.position == 0;
        out.volumeAfterStop = music.volume;
        return out;
    }

    TempFolder folder;
    DataTreeFolders folders;
    HeadlessRenderer screen{1024, 768};
    RecordingAudioLog audio;
};

TEST_F(LevelMusicTest, TheLevelMusicFadesOutWhenALevelEndsOrIsLeft) {
    // Nine steps of 0.1 s take the music from 0.7 to nothing; the first comes
    // within 0.1 s of the stop, which the way to the map makes after its
    // third of a second of darkening.
    const struct {
        const char* name;
        std::function<void()> end;
        float stopsFrom, stopsBy;  // seconds after the ending starts
    } cases[] = {
        {"a failed level",
         [] {
             g_Playground.iLevelResult = LEVEL_RESULT_FAILED;
             g_Playground.iBoardState = BOARD_FAILED;
             g_Playground.iSubState = 6;
         },
         0.8f, 1.0f},
        {"a won level", [] { g_Playground.ShowLevelEnd(LEVEL_RESULT_WON); }, 0.8f, 1.0f},
        {"leaving the level for the map", [this] { PostState(GS_MAP, 0); }, 1.1f, 1.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterLevel(0);
        const int32_t full = MusicAttenuation(0.7f);
        ASSERT_EQ(MusicBuffer().volume, full);
        const Ending e = Follow(c.end, 3.0f);
        // Every step lower than the one before, down to the last above silence.
        ASSERT_EQ(e.volumes.size(), 8u);
        EXPECT_LT(e.volumes.front(), full);
        for (size_t i = 1; i < e.volumes.size(); ++i) EXPECT_LT(e.volumes[i], e.volumes[i - 1]) << i;
        EXPECT_EQ(e.volumes.back(), MusicAttenuation(0.06f));
        EXPECT_GE(e.stoppedAfter, c.stopsFrom) << "the music is not cut off";
        EXPECT_LE(e.stoppedAfter, c.stopsBy) << "it has faded out";
        EXPECT_TRUE(e.rewound);
        EXPECT_EQ(e.volumeAfterStop, full) << "the next play is at the music's volume again";
        if (g_iGameState != GS_LEVEL) {
            ASSERT_TRUE(RunUntilState(GS_MAP));
        }
        g_ControlsManager.CloseAllLayers(true);
    }
}

// At full music volume the fade takes 1.3 s, longer than a replay chosen as
// soon as the level window opens takes to start the level again.
TEST_F(LevelMusicTest, AReplayChosenWhileTheMusicFadesOutPlaysTheMusicOn) {
    SetMusicVolume(1.0f);
    EnterLevel(0);
    g_Playground.ShowLevelEnd(LEVEL_RESULT_WON);
    Frames(0.5f);  // a button posts its click half a second after the press
    PressButton("LAYER_ID_LEVEL_WIN", "BUT_REPLAY");
    ASSERT_TRUE(RunUntilState(GS_LEVEL));
    EXPECT_TRUE(g_pSoundManager->IsPlaying(SND_LEVEL_MUSIC));
    Frames(3.0f);
    EXPECT_TRUE(g_pSoundManager->IsPlaying(SND_LEVEL_MUSIC)) << "the replayed level has its music";
    EXPECT_EQ(MusicBuffer().volume, MusicAttenuation(1.0f));
    EXPECT_EQ(g_pSoundManager->GetSound(SND_LEVEL_MUSIC)->iFading, 0);
}

} // namespace
