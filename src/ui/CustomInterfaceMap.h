#pragma once
// The world map's heads-up display: the chapter-overview and play buttons,
// the menu bar and the panel with the player's totals.

#include "core/GrowableArray.h"
#include "ui/CustomInterface.h"

inline constexpr int MAPHUD_ANIM_PANEL = 0;
inline constexpr int MAPHUD_ANIM_OVERVIEW = 1;
inline constexpr int MAPHUD_ANIM_PLAY = 2;
inline constexpr int MAPHUD_LAST_PROGRESS = 160;

// The current profile's progress lives with the application, above this
// layer; the map installs this query. Not installed: no level is finished.
extern int (*g_pfnHudCurrentProgress)();

// Where the panel's texts are centred, from the display's top-left corner.
inline constexpr float MAPHUD_LABEL_X = 110.0f;
inline constexpr float MAPHUD_TOTAL_SCORE_X = 210.0f;
inline constexpr float MAPHUD_TOTAL_STARS_X = 168.0f;
// The widest the total score is drawn beside a score label of that width:
// a long total is shrunk so that it stays clear of the label.
int MapTotalScoreWidth(int labelWidth);

class CCustomInterfaceMap : public CCustomInterface {
public:
    CCustomInterfaceMap() = default;
    ~CCustomInterfaceMap() { Release(); }
    CCustomInterfaceMap(const CCustomInterfaceMap&) = delete;
    CCustomInterfaceMap& operator=(const CCustomInterfaceMap&) = delete;

    void Init(SpriteCollection* sheet);
    bool Update(float elapsed) override;
    void Render(plat::RenderDevice* device) override;
    void Release() override;

    GrowableArray<CCustomButton*> buttons;
};
