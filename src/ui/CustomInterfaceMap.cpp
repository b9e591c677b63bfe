// The world map's heads-up display.

#include "ui/CustomInterfaceMap.h"

#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "media/TextFlags.h"
#include "media/TexturedFontsManager.h"
#include "platform/SpriteBatch.h"
#include "ui/InterfaceIds.h"

#include <algorithm>
#include <cmath>

// Init reads this once per call, and null counts as progress 0, which leaves the play button
// enabled. Later progress reaches the button only through another Init.
int (*g_pfnHudCurrentProgress)() = nullptr;

namespace {

inline constexpr int kStringTotalScore = 112;
inline constexpr int kStringTotalStars = 57;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;

int Trunc(float v) { return static_cast<int>(std::trunc(v)); }

constexpr uint32_t kTextFlags = TEXT_ALIGN_CENTER | TEXT_VALIGN_TOP;
inline constexpr int kLabelGap = 10;

void DrawText(int font, int stringIndex, float x, float y) {
    if (CTexturedFont* f = g_pFonts[font]) f->DrawString(stringIndex, x, y, kTextFlags, kWhite);
}

} // namespace

// Both texts are centred on their x, so the free space between label and total is doubled to get a
// width. A label 80 wide ends at 150; with the gap of 10 that leaves 50 up to 210, so the total
// may be 100 wide. From a label width of 180 on, the result is 0.
int MapTotalScoreWidth(int labelWidth) {
    const float room = MAPHUD_TOTAL_SCORE_X - (MAPHUD_LABEL_X + static_cast<float>(labelWidth) / 2.0f) - kLabelGap;
    return std::max(0, Trunc(2.0f * room));
}

void CCustomInterfaceMap::Init(SpriteCollection* sheet_) {
    // Frees the buttons and menu bar of an earlier Init, which would otherwise leak.
    Release();
    sheet = sheet_;
    buttons.Add(new CCustomButton(sheet, MAPHUD_ANIM_OVERVIEW, 0, "UI_MAP_BUT_OVERVIEW"));
    buttons.Add(new CCustomButton(sheet, MAPHUD_ANIM_PLAY, 0, "UI_MAP_BUT_PLAY"));
    const int progress = g_pfnHudCurrentProgress ? g_pfnHudCurrentProgress() : 0;
    // Index 1 is the play button because it was added second; keep the order of the Add calls.
    if (progress >= MAPHUD_LAST_PROGRESS) buttons[1]->disabled = 1;
    menuBar = new CMenuBar();
    SetupCamera();
}

void CCustomInterfaceMap::Release() {
    for (int i = 0; i < buttons.GetSize(); ++i) delete buttons[i];
    buttons.RemoveAll();
    delete menuBar;
    menuBar = nullptr;
}

bool CCustomInterfaceMap::Update(float elapsed) {
    int mx = 0, my = 0;
    StepCamera(elapsed, &mx, &my);
    // The three results are stored separately so that each Update runs; calls joined with || would
    // stop at the first true one.
    const bool m = UpdateMenuBar(elapsed, mx, my);
    const FloatRect v = camera.GetVisibleRect();
    CCustomButton* overview = FindCustomButton(buttons, "UI_MAP_BUT_OVERVIEW");
    const bool o = overview ? overview->Update(elapsed, mx, my, nullptr) : false;
    // The play button hangs on the visible rectangle's bottom-right corner; Render sets the same
    // origin before drawing it.
    g_HudOriginX = Trunc(v.x + v.w);
    g_HudOriginY = Trunc(v.y + v.h);
    CCustomButton* play = FindCustomButton(buttons, "UI_MAP_BUT_PLAY");
    const bool p = play ? play->Update(elapsed, mx, my, nullptr) : false;
    if ((o || p) && menuBar) menuBar->Close();
    return m || o || p;
}

void CCustomInterfaceMap::Render(plat::RenderDevice* device) {
    // Sprites already queued must go out before the camera changes, or they would be drawn under
    // this display's view.
    if (g_pSprite) g_pSprite->Flush();
    SetViewCamera(device, &camera);
    const FloatRect v = camera.GetVisibleRect();
    g_HudOriginX = Trunc(v.x);
    g_HudOriginY = Trunc(v.y + v.h);
    if (menuBar) menuBar->Render();
    g_HudOriginX = Trunc(v.x);
    g_HudOriginY = Trunc(v.y);
    const float ox = static_cast<float>(g_HudOriginX), oy = static_cast<float>(g_HudOriginY);
    if (sheet) sheet->DrawFrame(ox, oy, MAPHUD_ANIM_PANEL, 0, kWhite);
    DrawText(FONT_S_V2, UI_STRING_SCORE_LABEL, ox + MAPHUD_LABEL_X, oy + 10.0f);
    if (CTexturedFont* f = g_pFonts[FONT_L_V2]) {
        // Stays zero without the small font, and the total may then be 180 wide.
        IntPair label{};
        if (CTexturedFont* s = g_pFonts[FONT_S_V2]) s->MeasureString(&label, UI_STRING_SCORE_LABEL);
        f->DrawStringFit(kStringTotalScore, Trunc(ox + MAPHUD_TOTAL_SCORE_X), Trunc(oy + 10.0f),
                         MapTotalScoreWidth(label.x), kTextFlags, kWhite);
    }
    DrawText(FONT_S_V1, kStringTotalStars, ox + MAPHUD_TOTAL_STARS_X, oy + 56.0f);
    if (CCustomButton* b = FindCustomButton(buttons, "UI_MAP_BUT_OVERVIEW")) b->Render(nullptr, kWhite);
    // The origin is shared by whatever is drawn next, so it moves only after the panel and the
    // overview button are done with the top-left corner.
    g_HudOriginX = Trunc(v.x + v.w);
    g_HudOriginY = Trunc(v.y + v.h);
    if (CCustomButton* b = FindCustomButton(buttons, "UI_MAP_BUT_PLAY")) b->Render(nullptr, kWhite);
}
