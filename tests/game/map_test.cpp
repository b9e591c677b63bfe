// The world map over in-memory sheets: node states by progress and stars,
// node presses, the drag flag, chapter changes on the shown page and the
// cover over the levels out of reach.

#include "game/GameFrame.h"
#include "game/Map.h"
#include "core/TickBank.h"
#include "media/ParticlesManager.h"
#include "media/SoundIndices.h"
#include "ui/Control.h"
#include "ui/FrameState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The services set in SetUp read these globals at the time of the call, so a test can change
// progress or stars without setting the services again.
int g_progress = 0;
int g_stars[MAP_LEVEL_COUNT] = {};
uint32_t g_best[MAP_LEVEL_COUNT] = {};

// Shared by all tests in this file, which is why SetUp clears it.
std::vector<int>& Sounds() {
    static std::vector<int> s;
    return s;
}

// Animations get their index from the order of the calls, so callers must add them in the order of
// the ids the map uses. Frames go into one shared list and the animation keeps their indices:
// after steps of 1 and 2, the next animation starts at frame 3. Points are given to step 0 only.
void AddAnim(SpriteCollection& s, int steps, SpriteRect box, std::vector<SpritePoint> points = {}) {
    SpriteAnim anim;
    anim.frameCount = steps;
    for (int k = 0; k < steps; ++k) {
        SpriteAnimFrame f;
        f.BBox = box;
        f.bounds = box;
        if (k == 0) f.points = points;
        f.pointCount = static_cast<int32_t>(f.points.size());
        anim.frames.push_back(static_cast<int32_t>(s.animFrames.size()));
        s.animFrames.push_back(f);
    }
    s.animations.push_back(anim);
    s.loaded = true;
}

// A 4000 by 768 page with its 80 nodes every 50 units from x = 100.
void FillPage(SpriteCollection& s) {
    std::vector<SpritePoint> nodes;
    for (int i = 0; i < MAP_LEVELS_PER_PAGE; ++i) nodes.push_back({100 + 50 * i, 400, 0});
    AddAnim(s, 1, {0, 0, 4000, 768}, nodes);
    AddAnim(s, 2, {0, 0, 10, 10});
    AddAnim(s, 2, {0, 0, 10, 10});
}

void FillCommon(SpriteCollection& s) {
    AddAnim(s, 4, {-20, -20, 40, 40});   // nodes
    AddAnim(s, 3, {0, 0, 10, 10});       // stars
    AddAnim(s, 3, {0, 0, 300, 200});     // cover pieces
    // Holds index 3, so that the marker after it gets index 4.
    AddAnim(s, 1, {0, 0, 10, 10});
    AddAnim(s, 1, {0, 0, 10, 10});       // marker
}

// Runs a real CMap over sheets built in memory, with services, mouse and layout reset before each
// test.
class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_progress = 0;
        for (int i = 0; i < MAP_LEVEL_COUNT; ++i) {
            g_stars[i] = 0;
            g_best[i] = 0;
        }
        MapServices s;
        s.progress = [] { return g_progress; };
        s.stars = [](int l) { return g_stars[l]; };
        s.bestScore = [](int l) { return g_best[l]; };
        SetMapServices(s);
        SetControlSoundPlayer([](int i) { Sounds().push_back(i); });
        Sounds().clear();
        g_rcLayout = {0.0f, 0.0f, 1024.0f, 768.0f};
        g_iLeftState = 0;
        g_iMouseX = g_iPrevMouseX = 0;
        g_iMouseY = g_iPrevMouseY = 0;
        map = std::make_unique<CMap>();
        // The sheets are filled before SelectPage and hud.Init, which work from them.
        FillPage(map->pageSheet);
        FillCommon(map->commonSheet);
        AddAnim(map->interfaceSheet, 3, {0, 0, 10, 10});
        map->page = 0;
        map->pageChangeState = 2;
        map->SelectPage(0, 0, 0);  // the shown page: no file is read
        map->hud.Init(&map->interfaceSheet);
        // as a fresh page selection places it: on node 0, not gliding
        map->camera.Setup(g_rcLayout, 768, 100.0f, 400.0f, 1.0f);
        map->camera.StartDragMove(50.0f, 0.0f, 4.0f, 20.0f, 1.0f, 3.0f);
        Frame(0, 0.0f);
    }
    void TearDown() override {
        SetMapServices(MapServices{});
        SetControlSoundPlayer(nullptr);
        g_iLeftState = 0;
    }
    // The previous mouse position is updated after the map, not before: Update must still see how
    // far the mouse moved this frame, and the next frame then starts with no movement.
    void Frame(int left, float dt = 0.016f) {
        g_iLeftState = left;
        map->Update(dt);
        g_iPrevMouseX = g_iMouseX;
        g_iPrevMouseY = g_iMouseY;
    }
    // Sets both positions, so pointing alone is no movement. The result holds for the camera as it
    // stands; after the camera moves, the same world point needs a new call.
    void PointAtWorld(float x, float y) {
        plat::Vector2 s{};
        map->camera.WorldToScreen(&s, x, y);
        g_iMouseX = g_iPrevMouseX = static_cast<int>(std::lround(s.x));
        g_iMouseY = g_iPrevMouseY = static_cast<int>(std::lround(s.y));
    }
    std::unique_ptr<CMap> map;
};

TEST_F(MapTest, NodeStepsFollowProgressAndStars) {
    // With progress 10, levels 0 to 9 are played, 10 is current and those above are locked. Level
    // 4 with two stars looks the same as level 0 with none; only three stars change the step.
    g_progress = 10;
    g_stars[3] = 3;
    g_stars[4] = 2;
    struct Case {
        int level, step;
    };
    const Case cases[] = {{0, MAP_NODE_PLAYED}, {3, MAP_NODE_THREE_STARS}, {4, MAP_NODE_PLAYED},
                          {10, MAP_NODE_CURRENT}, {11, MAP_NODE_LOCKED}, {159, MAP_NODE_LOCKED}};
    for (const Case& c : cases) EXPECT_EQ(map->GetNodeStep(c.level), c.step) << c.level;
    // No level index equals the count, so no node is current and the last one counts as played.
    g_progress = MAP_LEVEL_COUNT;
    EXPECT_EQ(map->GetNodeStep(159), MAP_NODE_PLAYED) << "every node is open at the end";
}

TEST_F(MapTest, PressOnAnUnlockedNodeSelectsItWithTheClick) {
    g_progress = 5;
    PointAtWorld(100.0f + 50.0f * 3.0f, 400.0f);
    Frame(1);
    EXPECT_EQ(map->GetSelectedLevel(), 3);
    EXPECT_EQ(Sounds(), std::vector<int>{SND_CLICK});
}

TEST_F(MapTest, PressOnALockedNodeDoesNothing) {
    g_progress = 5;
    // Node 6 at x = 400 is the first one past the current node 5.
    PointAtWorld(100.0f + 50.0f * 6.0f, 400.0f);
    Frame(1);
    EXPECT_EQ(map->GetSelectedLevel(), -1);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(MapTest, ASidewaysDragKeepsTheNextPressFromSelectingUntilARelease) {
    g_progress = 5;
    PointAtWorld(200.0f, 400.0f);  // node 2
    // Only the current position moves, so Update sees a sideways step of 10 pixels.
    g_iMouseX -= 10;               // moved this frame while held
    // The button values in this test are 1 for the press, 2 for held and 3 for the release. The
    // drag flag outlasts the press that follows and is cleared by the 3.
    Frame(2);
    EXPECT_TRUE(map->dragged);
    PointAtWorld(200.0f, 400.0f);
    Frame(1);
    EXPECT_EQ(map->GetSelectedLevel(), -1);
    Frame(3);
    EXPECT_FALSE(map->dragged);
    // Pointed at again, since the drag may have moved the camera.
    PointAtWorld(200.0f, 400.0f);
    Frame(1);
    EXPECT_EQ(map->GetSelectedLevel(), 2);
}

TEST_F(MapTest, TheInputLockKeepsPressesOffTheNodes) {
    g_progress = 5;
    // This set replaces the one from SetUp. Progress 5 still leaves node 2 open, so only the lock
    // can explain that nothing is selected.
    MapServices s;
    s.progress = [] { return g_progress; };
    s.inputLocked = [] { return true; };
    SetMapServices(s);
    PointAtWorld(200.0f, 400.0f);
    Frame(1);
    EXPECT_EQ(map->GetSelectedLevel(), -1);
}

TEST_F(MapTest, AChapterOnTheShownPageGlidesWithoutAFade) {
    // One frame is enough to get back to state 2 because the page stays the same, and the fade
    // stays at 0.
    map->BeginPageChange(2);
    EXPECT_EQ(map->pageChangeState, 1);
    Frame(0);
    EXPECT_EQ(map->pageChangeState, 2);
    EXPECT_EQ(map->page, 0);
    EXPECT_FLOAT_EQ(map->fade, 0.0f);
    EXPECT_EQ(map->GetSelectedLevel(), -1);
}

TEST_F(MapTest, CoverStartsThirtyUnitsPastTheNextChapter) {
    struct Case {
        int progress;
        float reach;  // the largest X of nodes 0 .. 20 E + 20
    };
    // E is progress / 20 in whole numbers. Progress 25 gives E = 1, so the reach is node 40 at x =
    // 2100. Progress 79 gives E = 3 and would need node 80, so it stops at the page's last node,
    // 79, at x = 4050.
    const Case cases[] = {{0, 100.0f + 50.0f * 20.0f}, {25, 100.0f + 50.0f * 40.0f}, {79, 100.0f + 50.0f * 79.0f}};
    for (const Case& c : cases) {
        g_progress = c.progress;
        // Selecting the page again rebuilds the cover for the new progress.
        map->SelectPage(0, 0, c.progress);
        ASSERT_GE(map->decorations.GetSize(), 3);
        int edgePieces = 0;
        for (int i = 0; i < map->decorations.GetSize(); ++i) {
            const float x = map->decorations[i]->fX;
            // Pieces left of the reach may only be those at the left edge, at x = -150. The rest
            // must keep the gap: for progress 0 they start at 1130 or later, so a piece at 1110
            // would fail.
            if (x < c.reach) {
                ++edgePieces;
                EXPECT_FLOAT_EQ(x, 150.0f - 300.0f);
            } else {
                EXPECT_GE(x, c.reach + 30.0f);
                EXPECT_LT(x, 4000.0f + 200.0f);
            }
        }
        EXPECT_EQ(edgePieces, 3) << "one left-edge piece per band";
    }
}

// The ambient emitters run once per 150 ms of game time, not every frame.
TEST_F(MapTest, AmbientParticlesAreEmittedEveryHundredAndFiftyMilliseconds) {
    ASSERT_EQ(g_ParticlesManager.Init(L"Data/particles.bsx", 5000), S_OK);
    g_ParticlesManager.Reset();
    const auto live = [] {
        int n = 0;
        for (int layer = 0; layer < 10; ++layer) n += g_ParticlesManager.GetLayerCount(layer);
        return n;
    };
    // Six frames make 150 ms, so 60 frames hold ten intervals.
    const float dt = 0.025f;
    int rounds = 0;
    int before = live();
    for (int frame = 0; frame < 60; ++frame) {  // 1.5 s
        // The global tick bank advances by the same dt before each frame, keeping it in step with
        // the map's time.
        g_TickBank.Update(dt);
        Frame(0, dt);
        const int now = live();
        // A round shows as a rise in the number of live particles over the frame before.
        if (now > before) ++rounds;
        before = now;
    }
    // Nine is accepted as well as ten, because summed float steps may reach the last interval just
    // after the loop ends. Emitting on each frame would give far more.
    EXPECT_GE(rounds, 9);
    EXPECT_LE(rounds, 10);
}

} // namespace
