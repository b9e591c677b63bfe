// Floating texts of the particle manager: free texts that move, spin, scale
// and fade like particles (the board's score pop-ups).

#include "media/ParticlesManager.h"

#include "media/SpriteDraw.h"
#include "media/TextFlags.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/SpriteBatch.h"

#include <new>
#include <string>

// The text is laid out once here, and the list owns the record after a successful add. Without
// memory for the record, the call adds nothing.
void CParticlesManager::AddFloatingText(CTexturedFont* font, const wchar_t* text, const plat::Vector2* position,
                                        const plat::Vector2* acceleration, const plat::Vector2* velocity,
                                        float lifetime, float scale, float scaleVelocity, float angle,
                                        float angularVelocity, float fadeIn, float fadeOut, uint32_t colour,
                                        int key) {
    FloatingText* f = new (std::nothrow) FloatingText;
    if (!f) return;
    f->text.SetText(text ? std::wstring(text) : std::wstring());
    if (g_pStringsManager) g_pStringsManager->TextToIndices(&f->text);
    f->font = font;
    f->Start(position, acceleration, velocity, lifetime, scale, scaleVelocity, angle, angularVelocity, fadeIn,
             fadeOut, colour);
    // Start keeps only the alpha byte, as baseAlpha. The red, green and blue bytes must be stored
    // here, because UpdateFloatingTexts rewrites just the top byte.
    f->colour = colour;
    f->key = key;
    // A text with a fade-in starts at alpha 0, so a draw before the first update does not flash it
    // at full strength.
    if (fadeIn > 0.0f) f->colour &= 0x00FFFFFFu;
    if (FAILED(floatingTexts.Add(f))) delete f;
}

void CParticlesManager::UpdateFloatingTexts(float dt) {
    // Walks backwards so that Remove(i) does not shift entries still to be visited.
    for (int i = floatingTexts.GetSize() - 1; i >= 0; --i) {
        FloatingText* f = floatingTexts[i];
        f->Move(dt);
        float alpha = f->baseAlpha;
        // Age starts at 0, so being below fadeIn implies a positive divisor. With fadeIn 0.2 and
        // age 0.05 the text has a quarter of its base alpha. If both fades overlap, their factors
        // multiply.
        if (f->age < f->fadeIn) alpha *= f->age / f->fadeIn;
        const float remaining = f->lifetime - f->age;
        if (f->fadeOut != 0.0f && remaining < f->fadeOut) alpha *= remaining / f->fadeOut;
        if (alpha < 0.0f) alpha = 0.0f;
        if (alpha > 1.0f) alpha = 1.0f;
        f->colour = (static_cast<uint32_t>(alpha * 255.0f) << 24) | (f->colour & 0x00FFFFFFu);
        f->age += dt;
        if (f->lifetime <= f->age) {
            floatingTexts.Remove(i);
            delete f;
        }
    }
}

void CParticlesManager::RenderFloatingTexts(int key, float offsetX, float offsetY, bool bAdditive) {
    if (!g_pSprite) return;
    if (bAdditive) SetBlendAdditive(device);
    for (FloatingText* f : floatingTexts) {
        if (f->key != key || !f->font) continue;
        // The text is drawn centred on (0, 0), so scaling and turning before the translation keep
        // its middle at (x, y).
        g_pSprite->SetTransform(plat::MatrixScaling(f->scale, f->scale, 1.0f) * plat::MatrixRotationZ(f->angle) *
                                plat::MatrixTranslation(f->x + offsetX, f->y + offsetY, 0.0f));
        f->font->DrawText(&f->text, 0.0f, 0.0f, TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER, f->colour);
    }
    if (bAdditive) SetBlendNormal(device);
    g_pSprite->SetTransform(plat::MatrixIdentity());
}

void CParticlesManager::ClearFloatingTexts() {
    // The list holds plain pointers, so the records must be deleted before the list forgets them.
    for (FloatingText* f : floatingTexts) delete f;
    floatingTexts.RemoveAll();
}

FloatingText* CParticlesManager::GetFloatingText(int index) const {
    return index >= 0 && index < floatingTexts.GetSize() ? floatingTexts[index] : nullptr;
}
