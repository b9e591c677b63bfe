/*
 * Loads one sprite sheet, creates its textures on a headless device and captures single frames of
 * it. A constructor step that fails stores its reason in m_ok and leaves m_batch empty, so a test
 * has to check Ok() before DrawFrame, which uses the batch unchecked.
 */
#include "support/SheetOnScreen.h"

#include "media/SpriteDraw.h"

SheetOnScreen::SheetOnScreen(const wchar_t* sheetFile, int width, int height) : m_screen(width, height) {
    if (!m_screen.Ok()) {
        m_ok = ::testing::AssertionFailure() << m_screen.Error();
        return;
    }
    if (m_sheet.loadSpriteXML(sheetFile) != S_OK) {
        m_ok = ::testing::AssertionFailure() << "the sheet did not load";
        return;
    }
    if (m_sheet.OnCreateDevice(&m_screen.Device()) != S_OK) {
        m_ok = ::testing::AssertionFailure() << "the sheet's textures were not made";
        return;
    }
    m_batch.emplace(m_screen.Device());
    g_pSprite = &*m_batch;
}

SheetOnScreen::~SheetOnScreen() {
    if (m_batch) g_pSprite = nullptr;
    // Done here because m_screen, declared after m_sheet, is destroyed first and takes the device
    // with it.
    m_sheet.OnDestroyDevice();
}

::testing::AssertionResult SheetOnScreen::Ok() const { return m_ok; }

plat::Image SheetOnScreen::DrawFrame(float x, float y, int anim, int frame, uint32_t background) {
    m_screen.ResetState();
    m_screen.Device().Clear(background);
    m_batch->Begin();
    m_sheet.DrawFrame(x, y, anim, frame, 0xFFFFFFFFu);
    m_batch->End();
    return m_screen.Capture();
}
