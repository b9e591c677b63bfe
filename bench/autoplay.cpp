// zobbo-autoplay [--seed N] [--max-moves N] [--strict-settle] LEVELFILE...
//
// Loads each level into the real board with a temporary per-user folder and
// plays it to its end at a fixed frame time: every move is the board's own
// FindPossibleMove, made by pressing the first cell and dragging onto the
// second through the board's pointer input. --max-moves N shortens every
// level's move limit to N. Prints one line per level and a total line; each
// level line counts the settles the board's watch had to cut short
// (settle_cut), which a sound level never needs. Exit code 1 when a level
// does not load or does not end within the frame cap, or with --strict-settle
// when a settle was cut short; 2 on bad arguments.

#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/FileHelpers.h"
#include "core/RandomGenerator.h"
#include "core/TextConvert.h"
#include "core/TickBank.h"
#include "game/UserProfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr long kFrameCap = 200000;  // about 55 minutes of game time per level

// The game around the board: the scripted pointer, a profile that has seen
// every tutorial, and users.dat saved into the temporary folder.
class AutoplayServices : public CPlayground::ITurnServices {
public:
    AutoplayServices() : profile(L"autoplay") {
        for (int id = PROFILE_TUTORIAL_FIRST; id <= PROFILE_TUTORIAL_LAST; ++id) profile.values[id] = 1;
    }
    CPlayground::BoardPointer ReadPointer() override { return pointer; }
    bool StartTutorial(int id, bool force) override {
        if (id < 0 || id >= PROFILE_VALUE_COUNT) return false;
        return force || profile.values[id] == 0;
    }
    UserProfile* GetCurrentProfile() override { return &profile; }
    void SaveUsers() override {
        UserProfile* list[] = {&profile};
        const std::wstring path = std::wstring(g_szUserFolder) + L"users.dat";
        SaveFileAtomic(path.c_str(), WriteUsersFile(list, profile.name.GetHash()));
    }

    CPlayground::BoardPointer pointer;
    UserProfile profile;
};

struct Options {
    unsigned seed = 1;
    long maxMoves = -1;  // -1: the levels' own move limits
    bool strictSettle = false;
    std::vector<std::string> files;
};

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--seed" || a == "--max-moves") && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < 0) return false;
            if (a == "--seed") o->seed = static_cast<unsigned>(v);
            else o->maxMoves = v;
        } else if (a == "--strict-settle") {
            o->strictSettle = true;
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            o->files.push_back(a);
        }
    }
    return !o->files.empty();
}

int LevelIndexOf(const std::string& file) {
    static const std::regex pattern("level([0-9]{1,3})\\.zob$");
    std::smatch m;
    if (std::regex_search(file, m, pattern)) {
        const int i = std::stoi(m[1]);
        if (i >= 0 && i < LEVEL_COUNT) return i;
    }
    return 0;
}

// How often the board's error log says a settle was cut short; the log
// grows over the whole run, so callers compare counts.
int CountCutSettles(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = text.find("did not come to rest"); at != std::string::npos;
         at = text.find("did not come to rest", at + 1))
        ++n;
    return n;
}

const char* ResultName(int result) {
    switch (result) {
    case LEVEL_RESULT_WON: return "won";
    case LEVEL_RESULT_FAILED: return "failed";
    case LEVEL_RESULT_NO_MOVES: return "no_moves";
    default: return "none";
    }
}

// Drives the pointer: press on the first cell, drag onto the second, let go.
class MoveDriver {
public:
    void Frame(CPlayground& board, CPlayground::BoardPointer& pointer) {
        switch (m_phase) {
        case 0:
            pointer.left = 0;
            if (board.iBoardState != BOARD_INPUT) return;
            if (board.iSubState == 1) {  // a selection left over: press it again to drop it
                Aim(board, board.pressed, pointer);
                pointer.left = 1;
                m_phase = 3;
                return;
            }
            if (board.iSubState != 0) return;
            if (!board.FindPossibleMove(&m_from, &m_to, false)) return;  // the board reshuffles by itself
            Aim(board, m_from, pointer);
            pointer.left = 1;
            m_phase = 1;
            ++swapsTried;
            return;
        case 1:
            Aim(board, m_to, pointer);
            pointer.left = 2;
            m_phase = 2;
            return;
        case 2:
            pointer.left = 3;
            m_phase = 3;
            return;
        default:
            pointer.left = 0;
            m_phase = 0;
            return;
        }
    }
    long swapsTried = 0;

private:
    static void Aim(CPlayground& board, BoardPos cell, CPlayground::BoardPointer& pointer) {
        plat::Vector2 screen{};
        board.boardCamera.WorldToScreen(&screen, static_cast<float>(CELL_SIZE * cell.x + CELL_HALF),
                                        static_cast<float>(CELL_SIZE * cell.y + CELL_HALF));
        pointer.x = static_cast<int>(screen.x);
        pointer.y = static_cast<int>(screen.y);
    }
    int m_phase = 0;
    BoardPos m_from, m_to;
};

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        std::fprintf(stderr, "usage: zobbo-autoplay [--seed N] [--max-moves N] [--strict-settle] LEVELFILE...\n");
        return 2;
    }

    std::error_code ec;
    const std::filesystem::path temp =
        std::filesystem::temp_directory_path(ec) / ("zobbo-autoplay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(temp, ec);
    const std::wstring userFolder = Utf8ToWide(temp.string()) + L"/";
    if (ec || userFolder.size() >= MAX_PATH_CHARS) {
        std::fprintf(stderr, "autoplay: cannot make a temporary folder\n");
        return 1;
    }
    std::wcsncpy(g_szUserFolder, userFolder.c_str(), MAX_PATH_CHARS - 1);

    AutoplayServices services;
    CPlayground::SetTurnServices(&services);
    CPlayground& board = g_Playground;

    int exitCode = 0;
    long totalMoves = 0;
    int cutSettles = CountCutSettles(temp / "error.log");
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : opt.files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        g_Random.Seed(opt.seed);
        SRand15(opt.seed);
        if (bytes.empty() || FAILED(board.LoadLevelData(LevelIndexOf(file), bytes))) {
            std::printf("level=%s result=load_failed\n", file.c_str());
            exitCode = 1;
            continue;
        }
        // --max-moves shortens the level's own move limit, so the level still
        // ends through the board's rules.
        if (opt.maxMoves >= 0 && board.iMoveLimit > opt.maxMoves) board.iMoveLimit = static_cast<int32_t>(opt.maxMoves);
        MoveDriver driver;
        long frames = 0;
        bool capped = false;
        while (board.iBoardState != BOARD_FINISHED) {
            if (frames >= kFrameCap) {
                capped = true;
                break;
            }
            driver.Frame(board, services.pointer);
            g_TickBank.Update(kFrameTime);
            board.Update(kFrameTime);
            ++frames;
        }
        totalMoves += board.iMovesUsed;
        const int cutNow = CountCutSettles(temp / "error.log");
        std::printf("level=%s result=%s score=%u stars=%d moves=%d frames=%ld settle_cut=%d\n", file.c_str(),
                    capped ? "unfinished" : ResultName(board.iLevelResult), board.iScore, board.iStars,
                    board.iMovesUsed, frames, cutNow - cutSettles);
        std::fflush(stdout);
        if (capped || (opt.strictSettle && cutNow > cutSettles)) exitCode = 1;
        cutSettles = cutNow;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("levels=%zu moves=%ld moves_per_second=%.0f\n", opt.files.size(), totalMoves,
                seconds > 0.0 ? static_cast<double>(totalMoves) / seconds : 0.0);

    CPlayground::SetTurnServices(nullptr);
    board.FreeBoards();
    std::filesystem::remove_all(temp, ec);
    return exitCode;
}
