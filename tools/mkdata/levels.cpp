// The 160 levels: eight chapters of 20 with a rising difficulty curve. The
// first chapter introduces one idea per level (the first four with fixed
// tokens for their scripted swaps); later chapters mix two or three of the
// board's features per level with more colours, harder goals and fewer
// moves. Every level keeps its tiles inside the margin ring of its visible
// rectangle and is written in the exact level format.

#include "Generator.h"
#include "board/LevelFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLevelCount = 160;
constexpr int kChapterLevels = 20;

// Token byte: kind + 1.
constexpr int8_t Token(int kind) {
    return static_cast<int8_t>(kind + 1);
}

enum Kind {
    K0 = 0, K1, K2, K3, K4, K5,
    KOBSTACLE = 6, KCOLLECT = 7, KSPREAD = 8, KSPREAD_HARD = 9, KFIXED = 10, KBOMB = 11, KPLACEHOLDER = 12,
    KSTAGE = 13,
};

// Task kinds of the level file.
constexpr uint32_t TASK_COLLECT = 7;
constexpr uint32_t TASK_SCORE = 42;
constexpr uint32_t TASK_COUNTDOWN_A = 43;
constexpr uint32_t TASK_COUNTDOWN_B = 44;
constexpr uint32_t TASK_OBSTACLE_SPAWN = 45;

// One level under construction: an inner area of iw by ih tiles, framed by
// the margin ring, at the grid corner (1, 1).
class LevelBuilder {
public:
    LevelBuilder(int iw, int ih, int colours, int moves) : m_iw(iw), m_ih(ih) {
        d.colourCount = static_cast<uint8_t>(colours);
        d.moveLimit = static_cast<uint16_t>(moves);
        d.visX = 1;
        d.visY = 1;
        d.visW = static_cast<uint8_t>(iw + 2);
        d.visH = static_cast<uint8_t>(ih + 2);
        for (int y = Y0(); y <= Y1(); ++y)
            for (int x = X0(); x <= X1(); ++x) {
                d.Cell(x, y).tile = 1;
                d.Cell(x, y).gravity = LEVEL_GRAVITY_DOWN;
            }
    }

    int X0() const { return 2; }
    int Y0() const { return 2; }
    int X1() const { return 1 + m_iw; }
    int Y1() const { return 1 + m_ih; }
    int CX() const { return (X0() + X1()) / 2; }
    int CY() const { return (Y0() + Y1()) / 2; }
    bool Inner(int x, int y) const { return x >= X0() && x <= X1() && y >= Y0() && y <= Y1(); }
    LevelFileCell& At(int x, int y) { return d.Cell(x, y); }

    // The in-game display shows the first shown goal (beside the figure of
    // the tile layers), so a level asks for one shown goal at most: a second
    // one would have to be met without the player ever seeing it.
    void Task(uint32_t kind, uint32_t v1, uint32_t v2 = 0, bool shown = true) {
        if (shown && HasShownGoal()) return;
        d.tasks.push_back({kind, v1, v2, static_cast<uint8_t>(shown ? 1 : 0)});
    }
    bool HasShownGoal() const {
        return std::any_of(d.tasks.begin(), d.tasks.end(), [](const LevelFileTask& t) { return t.shown != 0; });
    }

    // Gives every tile of the area that holds no token yet a colour that
    // makes no run with what is already placed, so the whole start board is
    // fixed: the scripted swaps of the first levels then do exactly what
    // their texts say, whatever the random generators do.
    void FillWithoutRuns(uint32_t seed) {
        std::mt19937 rng(seed);
        for (int y = Y0(); y <= Y1(); ++y)
            for (int x = X0(); x <= X1(); ++x) {
                LevelFileCell& c = At(x, y);
                if (c.tile == 0 || c.token != 0) continue;
                int kind = static_cast<int>(rng() % d.colourCount);
                for (int tries = 0; tries < 32 && MakesRun(x, y, kind); ++tries)
                    kind = static_cast<int>(rng() % d.colourCount);
                c.token = Token(kind);
            }
    }
    void Timed(int seconds) {
        d.timeLimit = static_cast<uint16_t>(seconds);
        // The failure test also counts moves on a timed level: the time decides.
        d.moveLimit = 999;
    }

    // A hole inside the area keeps the gravity of its column so that falls
    // pass through it.
    void Hole(int x, int y) {
        if (!Inner(x, y)) return;
        LevelFileCell& c = At(x, y);
        c = LevelFileCell();
        c.gravity = m_gravity;
    }
    void Layers(int x, int y, int layers) {
        if (Inner(x, y) && At(x, y).tile > 0) At(x, y).tile = static_cast<uint8_t>(1 + layers);
    }
    void Put(int x, int y, int kind, int8_t special = 0) {
        if (!Inner(x, y) || At(x, y).tile == 0) return;
        At(x, y).token = Token(kind);
        At(x, y).special = special;
    }
    void Special(int x, int y, int8_t special) {
        if (Inner(x, y) && At(x, y).tile > 0) At(x, y).special = special;
    }
    void Lock(int x, int y, int level) {
        if (!Inner(x, y) || At(x, y).tile == 0) return;
        At(x, y).extra = level == 3 ? LEVEL_EXTRA_LOCK3 : level == 2 ? LEVEL_EXTRA_LOCK2 : LEVEL_EXTRA_LOCK1;
    }

    // Every tile and hole of the area falls the same way.
    void Gravity(uint8_t g) {
        m_gravity = g;
        for (int y = Y0(); y <= Y1(); ++y)
            for (int x = X0(); x <= X1(); ++x) At(x, y).gravity = g;
    }

    // The first tile of every line against the gravity spawns, and the
    // margin cells the lines run into are exits when the level collects.
    void Spawns(bool exits) {
        int dx = 0, dy = 1;
        if (m_gravity == LEVEL_GRAVITY_UP) dy = -1;
        if (m_gravity == LEVEL_GRAVITY_RIGHT) dx = 1, dy = 0;
        if (m_gravity == LEVEL_GRAVITY_LEFT) dx = -1, dy = 0;
        const int lines = dy ? m_iw : m_ih;
        for (int i = 0; i < lines; ++i) {
            int x = dy ? X0() + i : (dx > 0 ? X0() : X1());
            int y = dy ? (dy > 0 ? Y0() : Y1()) : Y0() + i;
            while (Inner(x, y) && At(x, y).tile == 0) x += dx, y += dy;
            if (!Inner(x, y)) continue;
            At(x, y).spawn = 1;
            if (!exits) continue;
            int ex = dy ? x : (dx > 0 ? X1() + 1 : X0() - 1);
            int ey = dy ? (dy > 0 ? Y1() + 1 : Y0() - 1) : y;
            const int bx = ex - dx, by = ey - dy;
            if (Inner(bx, by) && At(bx, by).tile > 0) At(ex, ey).exit = 1;
        }
    }

    // A closed belt around the block of columns x0..x1 and rows y0, y0 + 1:
    // the upper row runs right, the lower row left.
    void ConveyorLoop(int x0, int x1, int y0) {
        for (int x = x0; x < x1; ++x) At(x, y0).extra = LEVEL_EXTRA_CONVEYOR_RIGHT;
        At(x1, y0).extra = LEVEL_EXTRA_CONVEYOR_DOWN;
        for (int x = x0 + 1; x <= x1; ++x) At(x, y0 + 1).extra = LEVEL_EXTRA_CONVEYOR_LEFT;
        At(x0, y0 + 1).extra = LEVEL_EXTRA_CONVEYOR_UP;
    }

    // The area splits into a left part fed by spawns and a right part fed
    // only through portals under the left part's columns.
    void PortalSplit() {
        const int split = X0() + m_iw / 2;  // hole column
        for (int y = Y0(); y <= Y1(); ++y) Hole(split, y);
        At(split, Y0()).gravity = LEVEL_GRAVITY_NONE;
        for (int x = X0(); x < split; ++x) {
            const int tx = split + 1 + (x - X0());
            if (tx > X1()) break;
            LevelFileCell& entry = At(x, Y1() + 1);
            entry.gravity = LEVEL_GRAVITY_DOWN;
            entry.extra = LEVEL_EXTRA_PORTAL;
            entry.portalX = static_cast<uint8_t>(tx);
            entry.portalY = static_cast<uint8_t>(Y0());
            entry.portalPair = static_cast<uint8_t>(x - X0() + 1);
        }
        for (int x = split + 1; x <= X1(); ++x) At(x, Y0()).spawn = 0;
        m_portalSplit = split;
    }
    int PortalSplitColumn() const { return m_portalSplit; }

    void Stars(uint32_t one, uint32_t two, uint32_t three) {
        d.starScore1 = one;
        d.starScore2 = two;
        d.starScore3 = three;
    }

    LevelDescription d;

private:
    // Whether a colour at (x, y) would complete a run of three with two
    // placed tokens of that colour in a row or a column.
    bool MakesRun(int x, int y, int kind) const {
        auto same = [&](int px, int py) {
            if (px < 0 || py < 0 || px >= LEVEL_GRID || py >= LEVEL_GRID) return false;
            return d.Cell(px, py).token == Token(kind);
        };
        const int pairs[6][4] = {{-1, 0, -2, 0}, {1, 0, 2, 0}, {0, -1, 0, -2}, {0, 1, 0, 2}, {0, -1, 0, 1}, {-1, 0, 1, 0}};
        for (const auto& p : pairs)
            if (same(x + p[0], y + p[1]) && same(x + p[2], y + p[3])) return true;
        return false;
    }

    int m_iw, m_ih;
    uint8_t m_gravity = LEVEL_GRAVITY_DOWN;
    int m_portalSplit = -1;
};

// Star scores a good player reaches: a move is worth several hundred points
// on average, more with cascades, powers and the bonus of a won level; timed
// levels give about one move per two and a half seconds.
void SetStars(LevelBuilder& b, int chapter) {
    const int moves = b.d.timeLimit > 0 ? b.d.timeLimit * 2 / 5 : b.d.moveLimit;
    const uint32_t perMove = 350 + 10 * chapter;
    uint32_t one = perMove * moves, two = perMove * moves * 2, three = perMove * moves * 7 / 2;
    // A target score is the first star, so the score bar marks the goal.
    for (const LevelFileTask& t : b.d.tasks)
        if (t.kind == TASK_SCORE) one = t.value1;
    two = std::max(two, one + 1);
    three = std::max(three, two + 1);
    b.Stars(one, two, three);
}

// The first chapter: one new idea per level.
LevelBuilder FirstChapter(int i) {
    switch (i) {
    case 0: {  // scripted swap (6, 6)-(7, 6): three of a kind in row 6, above the text box
        LevelBuilder b(9, 9, 4, 25);
        b.Spawns(false);
        b.Put(6, 6, K0);
        b.Put(7, 6, K1);
        b.Put(8, 6, K0);
        b.Put(9, 6, K0);
        // Nothing else joins the run or the swapped heart.
        b.Put(10, 6, K2);
        b.Put(5, 6, K3);
        b.Put(7, 5, K3);
        b.Put(7, 7, K2);
        b.Put(6, 5, K2);
        b.Put(6, 7, K3);
        b.FillWithoutRuns(100);
        b.Task(K0, 20);
        return b;
    }
    case 1: {  // scripted swap (6, 5)-(6, 6): a run of four in row 6 makes a line power
        LevelBuilder b(9, 9, 4, 25);
        b.Spawns(false);
        b.Put(4, 6, K2);
        b.Put(5, 6, K2);
        b.Put(7, 6, K2);
        b.Put(6, 5, K2);
        b.Put(6, 6, K3);
        b.Put(3, 6, K0);
        b.Put(8, 6, K1);
        b.Put(6, 7, K1);
        b.Put(5, 5, K0);
        b.Put(7, 5, K1);
        b.Put(6, 4, K0);
        b.FillWithoutRuns(101);
        b.Task(K2, 15);
        return b;
    }
    case 2: {  // scripted diagonal swap (5, 5)-(6, 6): five in row 6 make a blast power; tile layers in the middle
        LevelBuilder b(9, 9, 4, 25);
        b.Spawns(false);
        b.Put(5, 5, K1);
        b.Put(6, 6, K0);
        b.Put(4, 6, K1);
        b.Put(5, 6, K1);
        b.Put(7, 6, K1);
        b.Put(8, 6, K1);
        b.Put(3, 6, K2);
        b.Put(9, 6, K3);
        b.Put(5, 4, K2);
        b.Put(5, 7, K2);
        b.Put(4, 5, K3);
        b.Put(6, 5, K2);
        b.Put(6, 7, K3);
        b.FillWithoutRuns(102);
        for (int y = 4; y <= 8; ++y)
            for (int x = 4; x <= 8; ++x) b.Layers(x, y, 1);
        return b;
    }
    case 3: {  // scripted combo (5, 6)-(6, 6): a row power swapped with a column power; layers to clear after
        LevelBuilder b(9, 9, 4, 25);
        b.Spawns(false);
        b.Put(5, 6, K0, LEVEL_SPECIAL_ROW);
        b.Put(6, 6, K2, LEVEL_SPECIAL_COLUMN);
        b.FillWithoutRuns(103);
        // in the bottom rows, which the tutorial box (moved to the top for
        // this swap) leaves in sight
        for (int y = 9; y <= 10; ++y)
            for (int x = 2; x <= 10; ++x) b.Layers(x, y, 1);
        b.Task(28, 1);
        return b;
    }
    case 4: {  // collectables brought down to the exits
        LevelBuilder b(8, 9, 4, 28);
        b.Spawns(true);
        b.Put(5, 2, KCOLLECT);
        b.Task(TASK_COLLECT, 3, 6);
        return b;
    }
    case 5: {  // locks
        LevelBuilder b(9, 8, 4, 26);
        b.Spawns(false);
        for (int x = 3; x <= 9; x += 2) b.Lock(x, 6, 1);
        for (int x = 4; x <= 8; x += 2) b.Lock(x, 7, 2);
        b.Task(K3, 20);
        return b;
    }
    case 6: {  // obstacles broken by neighbouring runs
        LevelBuilder b(9, 9, 4, 26);
        b.Spawns(false);
        for (int x = 3; x <= 9; x += 3)
            for (int y = 6; y <= 8; y += 2) b.Put(x, y, KOBSTACLE);
        b.Task(KOBSTACLE, 6);
        return b;
    }
    case 7: {  // against the clock
        LevelBuilder b(9, 9, 4, 0);
        b.Spawns(false);
        b.Timed(90);
        b.Task(K0, 25);
        b.Task(K3, 25);
        return b;
    }
    case 8: {  // a target score in few moves
        LevelBuilder b(9, 9, 4, 16);
        b.Spawns(false);
        b.Task(TASK_SCORE, 6000, 0, false);
        return b;
    }
    case 9: {  // a diamond with double layers
        LevelBuilder b(9, 9, 4, 30);
        for (int y = b.Y0(); y <= b.Y1(); ++y)
            for (int x = b.X0(); x <= b.X1(); ++x)
                if (std::abs(x - b.CX()) + std::abs(y - b.CY()) > 5) b.Hole(x, y);
        b.Spawns(false);
        for (int y = 4; y <= 8; ++y)
            for (int x = 4; x <= 8; ++x)
                if (std::abs(x - b.CX()) + std::abs(y - b.CY()) <= 2) b.Layers(x, y, 2);
        return b;
    }
    case 10: {  // gravity upwards
        LevelBuilder b(9, 8, 4, 25);
        b.Gravity(LEVEL_GRAVITY_UP);
        b.Spawns(false);
        b.Task(K1, 18);
        b.Task(K2, 18);
        return b;
    }
    case 11: {  // covers over tile layers
        LevelBuilder b(9, 9, 4, 28);
        b.Spawns(false);
        for (int y = 6; y <= 9; ++y)
            for (int x = 3; x <= 9; ++x) {
                b.Layers(x, y, 1);
                if ((x + y) % 3 == 0) b.Lock(x, y, 3);
            }
        return b;
    }
    case 12: {  // obstacles in three stages
        LevelBuilder b(9, 9, 4, 28);
        b.Spawns(false);
        for (int x = 3; x <= 9; x += 2) b.Put(x, 9, KSTAGE);
        b.Task(15, 4);
        return b;
    }
    case 13: {  // a conveyor belt
        LevelBuilder b(9, 9, 4, 26);
        b.Spawns(false);
        b.ConveyorLoop(3, 9, 6);
        b.Task(K2, 20);
        b.Task(K3, 20);
        return b;
    }
    case 14: {  // morph tiles
        LevelBuilder b(9, 9, 4, 26);
        b.Spawns(false);
        for (int y = 5; y <= 8; ++y)
            for (int x = 4; x <= 8; ++x) {
                b.Layers(x, y, 1);
                b.Special(x, y, LEVEL_SPECIAL_MORPH);
            }
        return b;
    }
    case 15: {  // portals feed the right half
        LevelBuilder b(9, 9, 4, 28);
        b.Spawns(false);
        b.PortalSplit();
        b.Task(K0, 20);
        b.Task(K1, 20);
        return b;
    }
    case 16: {  // countdown tokens arrive with the spawns
        LevelBuilder b(9, 9, 4, 26);
        b.Spawns(false);
        b.Task(TASK_COUNTDOWN_A, 6, 8, false);
        b.Special(4, 5, LEVEL_SPECIAL_COUNTDOWN_A);
        b.Special(8, 5, LEVEL_SPECIAL_COUNTDOWN_A);
        b.Task(K2, 25);
        return b;
    }
    case 17: {  // sideways gravity and a spreading obstacle
        LevelBuilder b(9, 8, 4, 28);
        b.Gravity(LEVEL_GRAVITY_RIGHT);
        b.Spawns(false);
        b.Put(9, 5, KSPREAD);
        b.Put(9, 7, KSPREAD);
        b.Task(KSPREAD, 4);
        return b;
    }
    case 18: {  // fixed obstacles that grow covers
        LevelBuilder b(9, 9, 4, 28);
        b.Spawns(false);
        b.Put(3, 9, KFIXED);
        b.Put(9, 9, KFIXED);
        b.Put(6, 8, KFIXED);
        b.Task(KFIXED, 3);
        return b;
    }
    default: {  // the chapter's last level mixes collectables, locks and layers
        LevelBuilder b(9, 9, 5, 32);
        b.Spawns(true);
        b.Put(4, 2, KCOLLECT);
        b.Task(TASK_COLLECT, 2, 8);
        for (int x = 3; x <= 9; ++x) {
            b.Layers(x, 8, 1);
            if (x % 2) b.Lock(x, 7, 1);
        }
        return b;
    }
    }
}

// The later chapters: a board shape, a gravity, one main feature, a second
// one from chapter 3 on, and goals scaled by the chapter.
LevelBuilder LaterLevel(int i, int& powerTaskTurn) {
    const int chapter = i / kChapterLevels;
    const int pos = i % kChapterLevels;
    std::mt19937 rng(static_cast<uint32_t>(1000 + i));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };

    const int colours = std::min(6, 4 + (chapter >= 2) + (chapter >= 5 && pos % 3 == 0));
    const int iw = 7 + pick(3);
    const int ih = 7 + pick(3);
    int moves = 32 - chapter - pick(5);
    LevelBuilder b(iw, ih, colours, moves);

    // Board shape: plain, cut corners, a middle hole pair, or a barrier row.
    const int shape = (pos + chapter) % 4;
    if (shape == 1) {
        for (int k : {0, 1}) {
            b.Hole(b.X0() + k, b.Y0());
            b.Hole(b.X1() - k, b.Y0());
            b.Hole(b.X0(), b.Y0() + k);
            b.Hole(b.X1(), b.Y0() + k);
        }
    } else if (shape == 2) {
        b.Hole(b.CX(), b.CY());
        b.Hole(b.CX(), b.CY() + 1);
    }

    // Gravity: mostly down; sideways and upwards boards now and then.
    const int gravityChoice = (i * 7) % 10;
    const bool collects = pos % 5 == 1;
    uint8_t gravity = LEVEL_GRAVITY_DOWN;
    if (!collects && gravityChoice == 3) gravity = LEVEL_GRAVITY_UP;
    if (!collects && gravityChoice == 6) gravity = LEVEL_GRAVITY_RIGHT;
    if (!collects && gravityChoice == 8) gravity = LEVEL_GRAVITY_LEFT;
    if (gravity != LEVEL_GRAVITY_DOWN) b.Gravity(gravity);
    const bool portals = gravity == LEVEL_GRAVITY_DOWN && !collects && pos % 10 == 7 && iw >= 8;
    b.Spawns(collects);
    if (portals) b.PortalSplit();
    if (shape == 3 && gravity == LEVEL_GRAVITY_DOWN && !portals) {
        for (int x = b.X0() + 1; x < b.X1(); x += 2) b.At(x, b.CY()).barrier = 1;
    }

    const int scale = 100 + 8 * chapter;  // goal size in percent
    auto goal = [&](int base) { return static_cast<uint32_t>(base * scale / 100); };
    auto randomInner = [&](int margin) {
        for (int tries = 0; tries < 50; ++tries) {
            const int x = b.X0() + pick(iw);
            const int y = b.Y0() + margin + pick(std::max(1, ih - margin));
            if (b.At(x, y).tile > 0 && b.At(x, y).token == 0 && b.At(x, y).extra == 0 && !b.At(x, y).spawn &&
                b.At(x, y).special == 0 && x != b.PortalSplitColumn())
                return std::pair<int, int>{x, y};
        }
        return std::pair<int, int>{-1, -1};
    };

    auto feature = [&](int f) {
        switch (f) {
        case 0:  // colours to clear
            b.Task(static_cast<uint32_t>(pick(colours)), goal(22));
            b.Task(static_cast<uint32_t>(pick(colours)), goal(18));
            break;
        case 1:  // tile layers
            for (int y = b.CY() - 1; y <= b.CY() + 2; ++y)
                for (int x = b.X0() + 1; x < b.X1(); ++x) b.Layers(x, y, 1 + (chapter >= 4 && (x + y) % 2));
            break;
        case 2:  // locks of every level
            for (int n = 0; n < 4 + chapter / 2; ++n) {
                auto [x, y] = randomInner(2);
                if (x >= 0) b.Lock(x, y, 1 + n % 3);
            }
            b.Task(static_cast<uint32_t>(pick(colours)), goal(20));
            break;
        case 3:  // breakable obstacles, and more of them spawning
            for (int n = 0; n < 4 + chapter / 2; ++n) {
                auto [x, y] = randomInner(3);
                if (x >= 0) b.Put(x, y, KOBSTACLE);
            }
            b.Task(KOBSTACLE, 4 + chapter / 2);
            if (chapter >= 3) b.Task(TASK_OBSTACLE_SPAWN, 7, 0, false);
            break;
        case 4:  // stage obstacles
            for (int n = 0; n < 3 + chapter / 3; ++n) {
                auto [x, y] = randomInner(3);
                if (x >= 0) b.Put(x, y, KSTAGE);
            }
            b.Task(15, 3 + chapter / 3);
            break;
        case 5:  // a conveyor belt
            if (ih >= 5 && !portals) b.ConveyorLoop(b.X0() + 1, b.X1() - 1, b.CY());
            b.Task(static_cast<uint32_t>(pick(colours)), goal(20));
            break;
        case 6:  // morph tiles
            for (int y = b.CY(); y <= b.CY() + 1; ++y)
                for (int x = b.X0() + 1; x < b.X1(); ++x)
                    if (b.At(x, y).tile > 0 && b.At(x, y).extra == 0) {
                        b.Layers(x, y, 1);
                        b.Special(x, y, LEVEL_SPECIAL_MORPH);
                    }
            break;
        case 7:  // countdowns: covers and, later, spreading obstacles
            b.Task(TASK_COUNTDOWN_A, 7, 9, false);
            if (chapter >= 4) b.Task(TASK_COUNTDOWN_B, 8, 11, false);
            for (int n = 0; n < 2; ++n) {
                auto [x, y] = randomInner(2);
                if (x >= 0) b.Special(x, y, n == 0 ? LEVEL_SPECIAL_COUNTDOWN_A : LEVEL_SPECIAL_COUNTDOWN_B);
            }
            b.Task(static_cast<uint32_t>(pick(colours)), goal(22));
            break;
        case 8:  // spreading obstacles
            for (int n = 0; n < 2 + chapter / 3; ++n) {
                auto [x, y] = randomInner(3);
                if (x >= 0) b.Put(x, y, KSPREAD);
            }
            b.Task(KSPREAD, 2 + chapter / 3);
            break;
        case 9:  // fixed obstacles and the hard spreading one, with powers to fire
            for (int n = 0; n < 2 + chapter / 3; ++n) {
                auto [x, y] = randomInner(3);
                if (x >= 0) b.Put(x, y, KFIXED);
            }
            if (chapter >= 5) {
                auto [x, y] = randomInner(4);
                if (x >= 0) b.Put(x, y, KSPREAD_HARD);
            }
            b.Task(KFIXED, 2 + chapter / 3);
            break;
        case 10: {  // powers to fire: lines, blocks, bombs and the combos
            static const uint32_t powerTasks[] = {21, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                                  34, 35, 36, 37, 38, 39, 22, 23, 24};
            // One power goal, unless the level already shows another goal;
            // the turn moves on only when the goal is really asked for.
            if (!b.HasShownGoal()) {
                const uint32_t kind = powerTasks[powerTaskTurn++ % (sizeof powerTasks / sizeof powerTasks[0])];
                b.Task(kind, kind >= 28 && kind != 29 ? 1 : 2 + chapter / 3);
            }
            // A few placed powers to start with.
            static const int8_t specials[] = {LEVEL_SPECIAL_ROW, LEVEL_SPECIAL_COLUMN, LEVEL_SPECIAL_DIAGONAL_DOWN,
                                              LEVEL_SPECIAL_DIAGONAL_UP, LEVEL_SPECIAL_BLOCK, LEVEL_SPECIAL_DIAGONALS};
            for (int n = 0; n < 2; ++n) {
                auto [x, y] = randomInner(2);
                if (x >= 0) b.Special(x, y, specials[(i + n) % 6]);
            }
            if (chapter >= 4) {
                auto [x, y] = randomInner(2);
                if (x >= 0) b.Put(x, y, KBOMB);
            }
            break;
        }
        case 11:  // collectables
            break;
        case 12:  // a target score
            b.Task(TASK_SCORE, goal(450) * static_cast<uint32_t>(moves), 0, false);
            break;
        default:  // placeholders cleared at the start leave gaps to fill
            for (int x = b.X0(); x <= b.X1(); x += 2) b.Put(x, b.Y1(), KPLACEHOLDER);
            b.Task(static_cast<uint32_t>(pick(colours)), goal(24));
            break;
        }
    };

    if (collects) {
        auto [x, y] = randomInner(0);
        if (x >= 0) b.Put(x, b.Y0(), KCOLLECT);
        b.Task(TASK_COLLECT, 2 + chapter / 3, 7);
    }
    constexpr int kFeatures = 14;
    const int main = collects ? 11 : (pos * 5 + chapter * 3) % kFeatures;
    feature(main);
    if (chapter >= 3) {
        int second = (main + 3 + pos) % kFeatures;
        if (second == 11 || second == 12) second = 1;
        if (second != main) feature(second);
    }
    // A board of tile layers, morph tiles or a target score alone also asks
    // for powers, so that every power and combo goal is asked for somewhere.
    if ((main == 1 || main == 6 || main == 12) && !b.HasShownGoal()) feature(10);
    if (pos % 6 == 4 && !collects) {
        b.Timed(70 + 10 * (chapter % 4));
        b.d.tasks.erase(std::remove_if(b.d.tasks.begin(), b.d.tasks.end(),
                                       [](const LevelFileTask& t) { return t.kind == TASK_SCORE; }),
                        b.d.tasks.end());
    }
    if (gravity == LEVEL_GRAVITY_DOWN && pos == 13) {
        // A few cells hold still: no gravity, so what leaves them is not refilled.
        b.At(b.X0(), b.Y1()).gravity = LEVEL_GRAVITY_NONE;
        b.At(b.X1(), b.Y1()).gravity = LEVEL_GRAVITY_NONE;
    }
    // A level needs a goal beyond its rules.
    const bool hasGoal = std::any_of(b.d.tasks.begin(), b.d.tasks.end(),
                                     [](const LevelFileTask& t) { return t.shown || t.kind == TASK_SCORE; });
    bool hasLayers = false;
    for (int y = 0; y < LEVEL_GRID; ++y)
        for (int x = 0; x < LEVEL_GRID; ++x) hasLayers |= b.d.Cell(x, y).tile > 1;
    if (!hasGoal && !hasLayers) b.Task(static_cast<uint32_t>(pick(colours)), goal(25));
    return b;
}

// powerTaskTurn walks through the power and combo goals, one per level that
// asks for powers, so that every one of them appears.
LevelDescription MakeLevel(int i, int& powerTaskTurn) {
    LevelBuilder b = i < kChapterLevels ? FirstChapter(i) : LaterLevel(i, powerTaskTurn);
    SetStars(b, i / kChapterLevels);
    return b.d;
}

bool BuildLevels(const mkdata::Context& ctx) {
    const std::filesystem::path folder = ctx.Data() / "levels";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int powerTaskTurn = 0;
    for (int i = 0; i < kLevelCount; ++i) {
        const std::vector<uint8_t> bytes = WriteLevelFile(MakeLevel(i, powerTaskTurn));
        const std::filesystem::path path = folder / ("level" + std::to_string(i) + ".zob");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "levels: cannot write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

MKDATA_GENERATOR("levels", 50, BuildLevels);
