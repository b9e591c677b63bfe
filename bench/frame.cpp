// bench-frame [--frames N] [--warmup N] [--level L] [--scene menu|map|level] [--shots DIR]
//
// What a frame of the game costs on SDL's software renderer at 1366 by 768:
// the real frame callbacks (frame move, frame render, present) run headless
// over the generated data tree, at a constant 60 frames per second of game
// time, for the main menu, the world map and a level in play whose swaps are
// made through the mouse callback with the board's own move search. For each
// scene it prints milliseconds per frame (median, 90th percentile, worst),
// the share of frames over the 16.7 ms budget, the share of the frame spent
// inside the renderer's own calls, and the median and 90th percentile of the
// processor time the frame took (the figures to compare on a busy machine),
// and the process's peak resident memory so far (VmHWM) and resident memory
// after the scene (VmRSS), in megabytes; the start-up line gives them once the
// main menu is reached.
// --shots writes the last measured frame of each scene as PNG, for comparing
// the look before and after a change (the runs are seeded, so the same build
// draws the same frames).

#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/RandomGenerator.h"
#include "core/TextConvert.h"
#include "framework/Desktop.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/Back.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "game/Startup.h"
#include "game/UserProfile.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kFrameCap = 6000; // for reaching a scene: 100 s of game time
constexpr unsigned kSeed = 20261219;

struct Options {
    int frames = 600;
    int warmup = 300;
    int level = 45;
    int mapProgress = 27;
    std::string scene; // empty: all
    std::string shots;
};

bool CopyPath(wchar_t* dst, const std::wstring& w) {
    if (w.size() >= MAX_PATH_CHARS) return false;
    std::wcsncpy(dst, w.c_str(), MAX_PATH_CHARS - 1);
    dst[MAX_PATH_CHARS - 1] = L'\0';
    return true;
}

// The wide fullscreen desktop the game meets on a 1366 by 768 screen.
bool WideDesktop(int& w, int& h) {
    w = kWidth;
    h = kHeight;
    return true;
}

// Makes the swaps a player would: press on a cell, drag onto its partner,
// let go, through the game's mouse callback. The game sees a button one frame
// after the callback (its edge states step at the end of frame move), so each
// pointer position is held for two frames.
class SwapDriver {
public:
    // Sets the mouse for the coming frame.
    void Step() {
        CPlayground& board = g_Playground;
        switch (phase_) {
        case 0:
            Mouse(false);
            if (board.iBoardState != BOARD_INPUT) return;
            if (board.iSubState == 1) {
                // A selection left over: a click on it again drops it.
                Aim(board.pressed);
                phase_ = 10;
                return;
            }
            if (board.iSubState != 0 || !board.FindPossibleMove(&from_, &to_, false)) return;
            Aim(from_);
            phase_ = 1;
            return;
        case 1:
        case 2: Mouse(true); ++phase_; return;
        case 3: Aim(to_); Mouse(true); ++phase_; return;
        case 4: Mouse(true); ++phase_; return;
        case 5:
            Mouse(false);
            ++swaps;
            phase_ = 6;
            return;
        case 10:
        case 11: Mouse(true); ++phase_; return;
        default:
            Mouse(false);
            phase_ = 0;
            return;
        }
    }
    int swaps = 0;

private:
    void Aim(BoardPos cell) {
        plat::Vector2 screen{};
        g_Playground.boardCamera.WorldToScreen(&screen, static_cast<float>(CELL_SIZE * cell.x + CELL_HALF),
                                               static_cast<float>(CELL_SIZE * cell.y + CELL_HALF));
        x_ = static_cast<int>(screen.x);
        y_ = static_cast<int>(screen.y);
    }
    void Mouse(bool left) const { OnMouse(left, false, false, false, false, 0, x_, y_); }
    int phase_ = 0;
    int x_ = 0, y_ = 0;
    BoardPos from_, to_;
};

struct Sample {
    double frameMs;
    double cpuMs; // the thread's own processor time, which other processes' load barely changes
    double rendererMs;
};

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

class FrameRunner {
public:
    explicit FrameRunner(plat::RenderDevice& device) : device_(device) {}

    void Frame() {
        OnFrameMove(&device_, time_, kFrameTime);
        OnFrameRender(&device_, time_, kFrameTime);
        device_.Present();
        time_ += kFrameTime;
    }
    Sample TimedFrame() {
        const double before = device_.RendererSeconds();
        const double cpuBefore = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        Frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return {ms, ThreadCpuMs() - cpuBefore, (device_.RendererSeconds() - before) * 1000.0};
    }
    bool RunUntil(bool (*done)()) {
        for (int i = 0; i < kFrameCap; ++i) {
            if (done()) return true;
            Frame();
        }
        return false;
    }

private:
    plat::RenderDevice& device_;
    double time_ = 1.0;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// A "VmHWM:"-style figure of /proc/self/status in megabytes; -1 when unknown.
double StatusMegabytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1.0;
    char line[256];
    double mb = -1.0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            mb = std::atof(line + n + 1) / 1024.0; // given in kB
            break;
        }
    std::fclose(f);
    return mb;
}

void Report(const char* scene, const std::vector<Sample>& samples) {
    std::vector<double> ms, cpu;
    double total = 0.0, renderer = 0.0;
    int over = 0;
    for (const Sample& s : samples) {
        ms.push_back(s.frameMs);
        cpu.push_back(s.cpuMs);
        total += s.frameMs;
        renderer += s.rendererMs;
        if (s.frameMs > kBudgetMs) ++over;
    }
    std::printf("%-6s %7zu %10.2f %8.2f %8.2f %8.1f%% %9.1f%% %8.2f %8.2f %8.1f %8.1f\n", scene, samples.size(),
                Percentile(ms, 0.5), Percentile(ms, 0.9), Percentile(ms, 1.0),
                100.0 * over / std::max<size_t>(1, samples.size()), total > 0.0 ? 100.0 * renderer / total : 0.0,
                Percentile(cpu, 0.5), Percentile(cpu, 0.9), StatusMegabytes("VmHWM"), StatusMegabytes("VmRSS"));
    std::fflush(stdout);
}

void SaveShot(plat::RenderDevice& device, const Options& o, const char* scene) {
    if (o.shots.empty()) return;
    plat::Image image;
    const std::string path = (fs::path(o.shots) / (std::string(scene) + ".png")).string();
    if (!device.ReadPixels(image) || !plat::SavePng(path, image))
        std::fprintf(stderr, "bench-frame: cannot write %s\n", path.c_str());
}

bool InMenu() { return g_iGameState == GS_MAINMENU && !g_bTransitionActive && g_Back.GetFade() >= 1.0f; }
bool InLevelPlay() { return g_iGameState == GS_LEVEL && g_Playground.iBoardState == BOARD_INPUT; }

std::vector<Sample> Measure(FrameRunner& runner, const Options& o, SwapDriver* driver) {
    for (int i = 0; i < o.warmup; ++i) {
        if (driver) driver->Step();
        runner.Frame();
    }
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(o.frames));
    for (int i = 0; i < o.frames; ++i) {
        if (driver) driver->Step();
        samples.push_back(runner.TimedFrame());
    }
    return samples;
}

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (a == "--frames") o->frames = std::max(1, std::atoi(v));
        else if (a == "--warmup") o->warmup = std::max(0, std::atoi(v));
        else if (a == "--level") o->level = std::clamp(std::atoi(v), 0, LEVEL_COUNT - 1);
        else if (a == "--scene") o->scene = v;
        else if (a == "--shots") o->shots = v;
        else return false;
    }
    return o->scene.empty() || o->scene == "menu" || o->scene == "map" || o->scene == "level";
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        std::fprintf(stderr, "usage: bench-frame [--frames N] [--warmup N] [--level L] [--scene menu|map|level] "
                             "[--shots DIR]\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);

    // The data tree beside the program; logs and users.dat in a scratch folder.
    std::error_code ec;
    const fs::path exeDir = fs::canonical("/proc/self/exe", ec).parent_path();
    const fs::path temp = fs::temp_directory_path(ec) / ("bench-frame-" + std::to_string(::getpid()));
    fs::create_directories(temp, ec);
    // The scratch folder goes on every way out, a failed start included.
    struct RemoveAtExit {
        fs::path path;
        ~RemoveAtExit() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } scratch{temp};
    if (!CopyPath(g_szAppFolder, Utf8ToWide(exeDir.string()) + L"/") ||
        !CopyPath(g_szDataFolder, Utf8ToWide((exeDir / "Data").string())) ||
        !CopyPath(g_szUserFolder, Utf8ToWide(temp.string()) + L"/")) {
        std::fprintf(stderr, "bench-frame: path too long\n");
        return 1;
    }
    if (!opt.shots.empty()) fs::create_directories(opt.shots, ec);

    FrameworkState& fw = GetFrameworkState();
    fw.desktopQuery = WideDesktop;
    fw.currentSettings = std::make_unique<DXUTDeviceSettings>();
    fw.currentSettings->pp.windowed = false;

    if (FAILED(InitApplication())) {
        std::fprintf(stderr, "bench-frame: cannot start the game over %s\n", (exeDir / "Data").c_str());
        return 1;
    }
    g_Random.Seed(kSeed);
    SRand15(kSeed);
    InstallGameSubsystems();
    std::string error;
    auto device = plat::RenderDevice::CreateHeadless(kWidth, kHeight, &error);
    if (!device) {
        std::fprintf(stderr, "bench-frame: no software renderer: %s\n", error.c_str());
        return 1;
    }
    BackBufferDesc bb;
    bb.width = kWidth;
    bb.height = kHeight;
    // The framework records the back buffer before it calls the device
    // callbacks, and the interface lays its camera out on that record: without
    // it the main menu's panel and buttons are not drawn at all.
    fw.backBuffer = bb;
    if (FAILED(OnCreateDevice(device.get(), bb)) || FAILED(OnResetDevice(device.get(), bb))) {
        std::fprintf(stderr, "bench-frame: the device callbacks failed\n");
        return 1;
    }
    device->SetRendererTiming(true);

    // A player who has seen every tutorial, part-way through the first page.
    CApplication* app = GetApplication();
    app->CreateUser(L"Bench");
    UserProfile* profile = app->GetCurrentProfile();
    for (int id = PROFILE_TUTORIAL_FIRST; id <= PROFILE_TUTORIAL_LAST; ++id) profile->values[id] = 1;
    profile->SetProgress(std::max(opt.mapProgress, opt.level));

    FrameRunner runner(*device);
    SetGameState(GS_SPLASHES, 0, 0);
    if (!runner.RunUntil(InMenu)) {
        std::fprintf(stderr, "bench-frame: the main menu was not reached\n");
        return 1;
    }
    std::printf("software renderer %dx%d, %d frames per scene after %d warm-up frames\n", kWidth, kHeight,
                opt.frames, opt.warmup);
    std::printf("start-up to the main menu: peak %.1f MB, resident %.1f MB\n", StatusMegabytes("VmHWM"),
                StatusMegabytes("VmRSS"));
    std::printf("%-6s %7s %10s %8s %8s %9s %10s %8s %8s %8s %8s\n", "scene", "frames", "median_ms", "p90_ms", "max_ms",
                "over_16ms", "renderer", "cpu_med", "cpu_p90", "peak_mb", "rss_mb");
    auto wanted = [&](const char* s) { return opt.scene.empty() || opt.scene == s; };

    if (wanted("menu")) {
        // The pointer rests where a player leaves it after typing a name, off
        // the buttons and off the top-left corner that shows the version.
        OnMouse(false, false, false, false, false, 0, kWidth - 66, kHeight - 28);
        Report("menu", Measure(runner, opt, nullptr));
        SaveShot(*device, opt, "menu");
    }
    if (wanted("map")) {
        SetGameState(GS_MAP, 0, 0);
        Report("map", Measure(runner, opt, nullptr));
        SaveShot(*device, opt, "map");
    }
    if (wanted("level")) {
        SetGameState(GS_LEVEL, opt.level, 0);
        if (!runner.RunUntil(InLevelPlay)) {
            std::fprintf(stderr, "bench-frame: level %d did not reach play\n", opt.level);
            return 1;
        }
        SwapDriver driver;
        Report("level", Measure(runner, opt, &driver));
        SaveShot(*device, opt, "level");
        std::printf("level %d: %d swaps, %d moves used, score %u\n", opt.level, driver.swaps, g_Playground.iMovesUsed,
                    g_Playground.iScore);
    }

    OnLostDevice();
    OnDestroyDevice();
    return 0;
}
