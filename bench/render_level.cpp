// zobbo-render-level LEVELFILE OUT.png [--seed N] [--data DIR]
//
// Loads a level file into the real board, plays its intro and writes the
// frame the board then draws, 1366 by 768, with SDL's software renderer and no display. The data
// folder (tiles.bsx, igm_int.bsx) is DIR, else the folder above the level
// file's "levels" folder, else ./Data. The seed feeds the board's generator
// and the 15-bit rand, so the same seed gives the same picture.

#include "board/BoardEffect.h"
#include "board/Playground.h"

#include "core/AppFolders.h"
#include "core/RandomGenerator.h"
#include "core/TextConvert.h"
#include "media/CameraTransform.h"
#include "media/SpriteDraw.h"
#include "platform/Math2D.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The frame callbacks own the mouse position; this tool has no pointer.
__attribute__((weak)) int g_iMouseX = 0;
__attribute__((weak)) int g_iMouseY = 0;

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;

// The wide fullscreen layout: the whole back buffer.
class FullFrameLayout : public IBoardScreen {
public:
    void GetLayoutRect(float* x, float* y, float* w, float* h) override {
        *x = 0.0f;
        *y = 0.0f;
        *w = static_cast<float>(kWidth);
        *h = static_cast<float>(kHeight);
    }
};

bool CopyPath(wchar_t* dst, const std::filesystem::path& p) {
    const std::wstring w = Utf8ToWide(p.string());
    if (w.size() >= MAX_PATH_CHARS) return false;
    std::wcsncpy(dst, w.c_str(), MAX_PATH_CHARS - 1);
    dst[MAX_PATH_CHARS - 1] = L'\0';
    return true;
}

int LevelIndexFromName(const std::filesystem::path& p) {
    const std::string stem = p.stem().string();
    size_t i = stem.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(stem[i - 1]))) --i;
    if (i == stem.size() || stem.size() - i > 6) return 0;
    return std::atoi(stem.c_str() + i);
}

// Plays the board's frames (at 60 per second) through its intro until it
// waits for the first move, as a player sees it; at most 20 seconds.
void RunIntro(CPlayground& board) {
    for (int frame = 0; frame < 1200; ++frame) {
        board.Update(1.0f / 60.0f);
        if (board.iBoardState == BOARD_INPUT) break;
    }
    board.Update(1.0f / 60.0f); // the first frame of input places the camera at rest
}

// A soft night-blue backdrop where the level's background picture goes.
void DrawBackdrop(plat::RenderDevice& device) {
    plat::ScreenVertex v[4];
    const float xs[4] = {0, kWidth, 0, kWidth}, ys[4] = {0, 0, kHeight, kHeight};
    const uint32_t colours[4] = {0xFF2A2350u, 0xFF1E2A55u, 0xFF15142Cu, 0xFF101A30u};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].color = colours[i];
    }
    device.SetTexture(0, nullptr);
    device.DrawScreenStrip(v, 4);
}

int Usage() {
    std::fprintf(stderr, "usage: zobbo-render-level LEVELFILE OUT.png [--seed N] [--data DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    unsigned seed = 1;
    std::filesystem::path dataDir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc) dataDir = argv[++i];
        else if (argv[i][0] == '-') return Usage();
        else positional.push_back(argv[i]);
    }
    if (positional.size() != 2) return Usage();
    const std::filesystem::path levelPath = positional[0];
    const std::string outPath = positional[1];
    if (dataDir.empty()) {
        const auto parent = std::filesystem::absolute(levelPath).parent_path();
        dataDir = parent.filename() == "levels" ? parent.parent_path() : std::filesystem::path("Data");
    }

    std::ifstream in(levelPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zobbo-render-level: cannot read %s\n", levelPath.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Logs go to a scratch folder, not beside the level.
    std::error_code ec;
    const auto logDir = std::filesystem::temp_directory_path(ec) / "zobbo-render-level";
    std::filesystem::create_directories(logDir, ec);
    if (!CopyPath(g_szDataFolder, std::filesystem::absolute(dataDir)) ||
        !CopyPath(g_szUserFolder, logDir.string() + "/")) {
        std::fprintf(stderr, "zobbo-render-level: path too long\n");
        return 1;
    }
    g_Random.Seed(seed);
    SRand15(seed);

    std::string error;
    auto device = plat::RenderDevice::CreateHeadless(kWidth, kHeight, &error);
    if (!device) {
        std::fprintf(stderr, "zobbo-render-level: no software renderer: %s\n", error.c_str());
        return 1;
    }
    plat::SpriteBatch batch(*device);
    g_pSprite = &batch;
    FullFrameLayout layout;
    SetBoardScreen(&layout);

    CPlayground& board = g_Playground;
    board.OnCreateDevice(device.get());
    const std::wstring data(g_szDataFolder);
    if (FAILED(board.tilesSprites.loadSpriteXML((data + L"/levels/tiles.bsx").c_str())) ||
        FAILED(board.hudSprites.loadSpriteXML((data + L"/interfaces/igm_int.bsx").c_str()))) {
        std::fprintf(stderr, "zobbo-render-level: cannot load the board's sheets from %s\n",
                     std::filesystem::absolute(dataDir).c_str());
        return 1;
    }
    if (FAILED(board.LoadLevelData(LevelIndexFromName(levelPath), bytes))) {
        std::fprintf(stderr, "zobbo-render-level: level refused: %s\n", levelPath.c_str());
        return 1;
    }
    RunIntro(board);

    device->Clear(0xFF000000u);
    device->BeginScene();
    device->SetTransform(plat::TransformKind::World, plat::MatrixIdentity());
    device->SetTransform(plat::TransformKind::View, plat::MatrixIdentity());
    device->SetTransform(plat::TransformKind::Projection,
                         plat::MatrixOrthoOffCenterLH(0.5f, kWidth + 0.5f, kHeight + 0.5f, 0.5f, 0.0f, 1.0f));
    DrawBackdrop(*device);
    batch.Begin();
    board.Render();
    batch.End();
    device->EndScene();

    plat::Image frame;
    if (!device->ReadPixels(frame) || !plat::SavePng(outPath, frame)) {
        std::fprintf(stderr, "zobbo-render-level: cannot write %s\n", outPath.c_str());
        return 1;
    }
    board.FreeBoards();
    board.OnDestroyDevice();
    g_pSprite = nullptr;
    SetBoardScreen(nullptr);
    return 0;
}
