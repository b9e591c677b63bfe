#pragma once
// A sprite sheet of the generated data tree on a headless screen, with a
// sprite batch installed as the game's, for tests that look at what one of
// its frames draws. The sheet's device objects go, and the batch is
// uninstalled, when the object goes away.

#include "media/SpriteCollection.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

class SheetOnScreen {
public:
    SheetOnScreen(const wchar_t* sheetFile, int width, int height);
    ~SheetOnScreen();
    SheetOnScreen(const SheetOnScreen&) = delete;
    SheetOnScreen& operator=(const SheetOnScreen&) = delete;

    // Success when the sheet loaded and its textures are on the screen.
    ::testing::AssertionResult Ok() const;

    // The screen cleared to background with one frame drawn untinted at (x, y).
    plat::Image DrawFrame(float x, float y, int anim, int frame, uint32_t background);

    const SpriteCollection& Sheet() const { return m_sheet; }

private:
    SpriteCollection m_sheet;
    HeadlessRenderer m_screen;
    std::optional<plat::SpriteBatch> m_batch;
    ::testing::AssertionResult m_ok = ::testing::AssertionSuccess();
};
