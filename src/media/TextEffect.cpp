// Text effects of the particle manager: letter banners, pops, wobbles,
// silent timers and full-width banners, with their phases.

#include "media/ParticlesManager.h"

#include "core/Logger.h"
#include "core/Utils.h"
#include "media/CameraTransform.h"
#include "media/ParticleIndices.h"
#include "media/SpriteDraw.h"
#include "media/StringsManager.h"
#include "media/TextFlags.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/SpriteBatch.h"

#include <cmath>
#include <new>

namespace {

// Both flags centre the text on the point it is drawn at. The wobble and pop drawing pass (0, 0)
// as that point, so their scale grows the text around its middle.
constexpr uint32_t CENTRED = TEXT_ALIGN_CENTER | TEXT_VALIGN_CENTER;

// The types fall into families that share stepping code: letters, pops, and the two plain
// countdowns that neither test matches. A new type must join a family or it is never advanced or
// removed by UpdateTextEffects.
bool IsLetterType(int type) { return type == TEXTFX_LETTERS_SPIN || type == TEXTFX_LETTERS_DROP; }
bool IsPopType(int type) { return type == TEXTFX_POP || type == TEXTFX_BANNER_ICON || type == TEXTFX_BANNER; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// trunc(alpha x 255) over a colour's red, green and blue; the alpha is held
// in 0..1 first, so a value outside never wraps into the byte.
uint32_t AlphaColour(uint32_t rgb, float alpha) {
    // Alpha 0.5 gives 127, so white becomes 0x7FFFFFFF. Any alpha bits already present in rgb are
    // dropped.
    return (static_cast<uint32_t>(Clamp01(alpha) * 255.0f) << 24) | (rgb & 0x00FFFFFFu);
}

// A missing manager gives null here, so callers have one null test to make for both the manager
// and the font.
CTexturedFont* EffectFont(int index) { return g_pFontsManager ? g_pFontsManager->GetFontByIdx(index) : nullptr; }
const StringEntry* EffectString(int index) { return g_pStringsManager ? g_pStringsManager->GetEntry(index) : nullptr; }

void SetTransform(const plat::Matrix& m) {
    if (g_pSprite) g_pSprite->SetTransform(m);
}

} // namespace

// During a hold, progress is the time left rather than a fraction, so it can't be used as a scale
// or an alpha; full strength is returned instead.
float GetTextEffectShownProgress(const TextEffect& effect) {
    const bool moving = effect.phase == TEXTFX_PHASE_IN || effect.phase == TEXTFX_PHASE_OUT;
    return moving ? Clamp01(effect.progress) : 1.0f;
}

// The alpha count is fixed when the effect is added. With 5 stored alphas and a text of 8 glyphs,
// 5 are drawn; with a text of 3, 3 are, so neither array is read past its end.
int GetTextEffectDrawnLetters(const TextEffect& effect, const StringEntry* text) {
    if (!text || !text->glyphs) return 0;
    const int stored = static_cast<int>(effect.letterAlphas.size());
    return text->length < stored ? text->length : stored;
}

// Returns the new effect's position in the list at that moment, or -1 when it can't be allocated
// or stored.
int CParticlesManager::AddTextEffect(int type, float x, float y, int stringIndex, int fontIndex, float scale,
                                     float hold, uint32_t colour) {
    TextEffect* e = new (std::nothrow) TextEffect;
    if (!e) return -1;
    e->type = type;
    e->phase = TEXTFX_PHASE_IN;
    e->x = x;
    e->y = y;
    e->progress = 0.0f;
    // These types start at progress 0 and climb to 1. The text is measured once here, so a later
    // change to the string leaves letterCount and textWidth as they were.
    if (IsLetterType(type) || IsPopType(type)) {
        const StringEntry* entry = EffectString(stringIndex);
        const CTexturedFont* font = EffectFont(fontIndex);
        e->letterCount = entry ? entry->length : 0;
        if (entry && font) {
            int32_t width = 0, ascent = 0;
            font->MeasureLine(entry, &width, &ascent);
            // Cut to whole pixels: a width of 101 at scale 0.5 is stored as 50. It stays 0 when
            // the string or the font is missing.
            e->textWidth = static_cast<int32_t>(static_cast<float>(width) * scale);
        }
        // Each letter starts invisible. The size of this array, not letterCount, is what the
        // update and the drawing later go by.
        if (IsLetterType(type)) e->letterAlphas.assign(static_cast<size_t>(e->letterCount), 0.0f);
    } else if (type == TEXTFX_WOBBLE || type == TEXTFX_SILENT) {
        // Placed relative to the virtual screen's origin, which is (0, 0).
        e->x = x - g_rcVirtualScreen.x;
        e->y = y - g_rcVirtualScreen.y;
        // For these two types progress is a countdown from hold to 0, and the phase stays at its
        // first value for their whole life.
        e->progress = hold;
    }
    e->stringIndex = stringIndex;
    e->fontIndex = fontIndex;
    e->scale = scale;
    e->hold = hold;
    e->colour = colour;
    // Bit 0 is set, so a render call for group 1 or for group 0 (no filter) draws the effect, and
    // one for group 2 skips it.
    e->groupMask = 1;
    // Until Add succeeds the effect belongs to this method, hence the delete. Afterwards the
    // list's holder owns it, and UpdateTextEffects or ClearTextEffects frees it.
    if (FAILED(textEffects.Add(e))) {
        delete e;
        return -1;
    }
    return textEffects.GetSize() - 1;
}

// Gives the first match in list order, or null. The pointer is borrowed: it dies when the effect
// finishes or the list is cleared, so it must not be kept across updates.
TextEffect* CParticlesManager::FindTextEffect(int type) const {
    for (TextEffect* e : textEffects)
        if (e->type == type) return e;
    return nullptr;
}

TextEffect* CParticlesManager::GetTextEffect(int index) const {
    return index >= 0 && index < textEffects.GetSize() ? textEffects[index] : nullptr;
}

namespace {

// The hold both the letter and the pop effects share: it runs down, then the
// effect goes out from the top.
void StepHold(TextEffect* e, float dt) {
    // Time past the end is not carried over: 0.1 left and a step of 0.25 gives -0.15, which is
    // replaced by 1.0, so the way out starts from full strength.
    e->progress -= dt;
    if (e->progress <= 0.0f) {
        e->progress = 1.0f;
        e->phase = TEXTFX_PHASE_OUT;
    }
}

} // namespace

void CParticlesManager::UpdateTextEffects(float dt) {
    // Runs from the last effect to the first, so removing entry i leaves the positions still to be
    // visited unchanged.
    for (int i = textEffects.GetSize() - 1; i >= 0; --i) {
        TextEffect* e = textEffects[i];
        bool finished = false;
        if (IsLetterType(e->type)) {
            const int n = static_cast<int>(e->letterAlphas.size());
            // Later letters change more slowly, which makes the text appear in a wave. With 4
            // letters the first moves at 6 per time unit and the last at 6 x (1 - 0.6) = 2.4. It
            // is called only inside loops over n, so an empty text never divides by zero.
            auto rate = [&](int j) { return 6.0f * dt * (1.0f - 0.8f * static_cast<float>(j) / static_cast<float>(n)); };
            if (e->phase == TEXTFX_PHASE_IN) {
                e->progress += 1.5f * dt;
                for (int j = 0; j < n; ++j) {
                    float& a = e->letterAlphas[j];
                    a += rate(j);
                    if (a > 1.0f) a = 1.0f;
                }
                if (e->progress >= 1.0f) {
                    // Here progress changes meaning, from a fraction to the time left. A negative
                    // hold selects the held phase, which no branch below advances, so the effect
                    // stays until it is cleared.
                    e->progress = e->hold;
                    e->phase = e->hold < 0.0f ? TEXTFX_PHASE_HELD : TEXTFX_PHASE_HOLD;
                    // In a long text the slowest letters may not have arrived yet: the last of 20
                    // gains about 0.96 during the entry. Setting them all to 1 avoids a faint tail
                    // during the hold.
                    for (float& a : e->letterAlphas) a = 1.0f;
                }
            } else if (e->phase == TEXTFX_PHASE_HOLD) {
                StepHold(e, dt);
            } else if (e->phase == TEXTFX_PHASE_OUT) {
                e->progress -= 2.0f * dt;
                for (int j = 0; j < n; ++j) {
                    float& a = e->letterAlphas[j];
                    a -= rate(j);
                    if (a < 0.0f) a = 0.0f;
                }
                // The end is decided by progress alone, half a time unit after the way out began,
                // whatever the letters' alphas are.
                finished = e->progress <= 0.0f;
            }
        } else if (IsPopType(e->type)) {
            if (e->phase == TEXTFX_PHASE_IN) {
                e->progress += 2.0f * dt;
                if (e->progress >= 1.0f) {
                    // With a negative hold the phase stays at IN and the pop repeats. A hold of -1
                    // climbs from -1 to 0 unseen for half a time unit, pops in during the next
                    // half, then starts again.
                    e->progress = e->hold;
                    if (e->hold >= 0.0f) e->phase = TEXTFX_PHASE_HOLD;
                }
            } else if (e->phase == TEXTFX_PHASE_HOLD) {
                StepHold(e, dt);
            } else if (e->phase == TEXTFX_PHASE_OUT) {
                e->progress -= 2.0f * dt;
                finished = e->progress <= 0.0f;
            }
        } else if (e->type == TEXTFX_WOBBLE || e->type == TEXTFX_SILENT) {
            e->progress -= dt;
            if (e->progress < 0.0f) e->progress = 0.0f;
            finished = e->progress <= 0.0f;
        }
        if (finished) {
            // The entry is taken out of the list before the delete, so the list never holds a
            // dangling pointer.
            textEffects.Remove(i);
            delete e;
        }
    }
}

void CParticlesManager::ClearTextEffects() {
    // The list holds plain pointers, so each effect is deleted before the entries are dropped.
    // This is also how effects held for good come to an end.
    for (TextEffect* e : textEffects) delete e;
    textEffects.RemoveAll();
}

void CParticlesManager::RenderTextEffects(double /*elapsed*/, uint8_t group) {
    if (!g_pSprite) return;
    for (TextEffect* e : textEffects) {
        // Group 0 draws every effect; otherwise one shared bit is enough.
        if (group != 0 && (e->groupMask & group) == 0) continue;
        const float s = GetTextEffectShownProgress(*e);
        switch (e->type) {
        case TEXTFX_LETTERS_SPIN:
        case TEXTFX_LETTERS_DROP:
            RenderLetters(*e, s, e->type == TEXTFX_LETTERS_DROP);
            break;
        case TEXTFX_POP:
            RenderPopText(*e, e->x + g_rcVirtualScreen.x, e->y + g_rcVirtualScreen.y);
            break;
        case TEXTFX_WOBBLE: {
            const CTexturedFont* font = EffectFont(e->fontIndex);
            if (!font) break;
            float a = 1.0f, b = 1.0f;
            GetWobbleScale(e->progress, &a, &b);
            // The scaling comes first so that it acts around the text's own origin; in the other
            // order it would scale the position too.
            SetTransform(plat::MatrixScaling(e->scale * a, e->scale * b, 1.0f) *
                         plat::MatrixTranslation(e->x + g_rcVirtualScreen.x, e->y + g_rcVirtualScreen.y, 0.0f));
            // Fades in over the first 0.2 and out over the last 0.2, the way out taking
            // precedence. With a hold of 2, both 1.9 left and 0.1 left give alpha 0.5.
            float alpha = Clamp01((e->hold - e->progress) / 0.2f);
            if (e->progress < 0.2f) alpha = Clamp01(e->progress / 0.2f);
            font->DrawString(e->stringIndex, 0.0f, 0.0f, CENTRED, AlphaColour(0xFFFFFFu, alpha));
            break;
        }
        case TEXTFX_BANNER_ICON:
        case TEXTFX_BANNER:
            RenderBanner(*e);
            break;
        default: // silent timers and unknown types draw nothing
            break;
        }
        // The transform is shared by everything drawn through the sprite, so it is put back before
        // the next effect or drawer uses it.
        SetTransform(plat::MatrixIdentity());
    }
}

// Draws the banner first and the letters over it. With drop set the letters fall into place;
// otherwise they grow and spin in.
void CParticlesManager::RenderLetters(const TextEffect& e, float s, bool drop) {
    const CTexturedFont* font = EffectFont(e.fontIndex);
    const float scale = e.scale;
    const float rowSpacing = font ? static_cast<float>(font->RowSpacing) : 0.0f;
    const float bannerScale = (drop ? 2.5f : 2.0f) * scale * s;
    const float bannerY = e.y - rowSpacing * scale * (drop ? 0.2f : 0.5f);
    SetTransform(plat::MatrixScaling(bannerScale, bannerScale, 1.0f) * plat::MatrixTranslation(e.x, bannerY, 0.0f));
    // The banner grows and fades with s and peaks at alpha 0.6; at s = 0.5 its alpha byte is 76.
    // It needs no text, so it shows even when the font or string is missing.
    sprites.DrawFrame(0.0f, 0.0f, PANIM_LETTER_BANNER, 0, AlphaColour(0xFFFFFFu, 0.6f * s));

    const StringEntry* entry = EffectString(e.stringIndex);
    if (!font || !entry || !entry->glyphs || !g_pFontsManager) return;
    const plat::Texture* texture = g_pFontsManager->textureManager.GetTexture(font->textureIdx);
    const int count = GetTextEffectDrawnLetters(e, entry);
    const bool moving = e.phase == TEXTFX_PHASE_IN || e.phase == TEXTFX_PHASE_OUT;
    // Starts half the text's width left of e.x, which centres the line. Spinning letters advance
    // by less while they are small, so the width shrinks with them: 200 wide at s = 0.5 starts 50
    // to the left. Falling letters keep their full advance and the full width.
    float pen = e.x - static_cast<float>(e.textWidth) * ((!drop && moving) ? s : 1.0f) / 2.0f;
    for (int j = 0; j < count; ++j) {
        const float a = e.letterAlphas[j];
        const uint16_t g = entry->glyphs[j];
        // A code without a glyph only moves the pen. The test must come before the lookups below,
        // which index the font's tables with g.
        if (!font->IsGlyph(g)) {
            pen += static_cast<float>(font->SpaceSize) * a * scale;
            continue;
        }
        const float w = static_cast<float>(font->W[g]), h = static_cast<float>(font->H[g]);
        const float cx = pen + scale * w / 2.0f;
        // The glyph's top edge is cut to a whole pixel, then half the height is added, because the
        // glyph is drawn around its centre.
        float cy = std::trunc(e.y + static_cast<float>(font->OY[g]) * scale) + scale * h / 2.0f;
        plat::Matrix m;
        if (drop) {
            // A letter starts 100 scaled pixels above its place and lands as its alpha reaches 1;
            // at alpha 0.25 and scale 1 it is still 75 above.
            cy -= 100.0f * scale * (1.0f - a);
            m = plat::MatrixScaling(scale, scale, 1.0f) * plat::MatrixTranslation(cx, cy, 0.0f);
        } else {
            // The glyph is scaled, turned around its centre, then moved. The angle runs from
            // nearly a full turn down to 0, so it ends upright at full size.
            m = plat::MatrixScaling(scale * a, scale * a, 1.0f) * plat::MatrixRotationZ((1.0f - a) * 6.28f) *
                plat::MatrixTranslation(cx, cy, 0.0f);
        }
        // Relies on the null test of g_pSprite at the top of RenderTextEffects.
        g_pSprite->SetTransform(m);
        const FontGlyphRect& r = font->source[g];
        const plat::SourceRect src{r.left, r.top, r.right, r.bottom};
        const plat::Vector3 centre{w / 2.0f, h / 2.0f, 0.0f};
        const uint32_t colour = AlphaColour(e.colour, a);
        g_pSprite->Draw(texture, &src, &centre, nullptr, colour);
        // The step comes from the frame box, not from the drawn width W, as the two may differ.
        const float advance = static_cast<float>(font->box[g].w + font->LetterSpacing) * scale;
        pen += drop ? advance : advance * a;
    }
}

void CParticlesManager::RenderPopText(const TextEffect& e, float px, float py) {
    const CTexturedFont* font = EffectFont(e.fontIndex);
    if (!font) return;
    if (e.phase == TEXTFX_PHASE_IN || e.phase == TEXTFX_PHASE_OUT) {
        const float p = GetTextEffectShownProgress(e);
        // Both ends are 0, so the text lands exactly at its set scale. At p = 0.5 the value is
        // about 0.45, giving roughly 1.64 times the scale across and 1.18 down: it stretches
        // beyond full size before settling.
        const float wobble = std::sin(4.0f * p) * (1.0f - p);
        const float sx = (wobble * 5.0f + 1.0f) * e.scale * p;
        const float sy = (wobble * 3.0f + 1.0f) * e.scale * p;
        SetTransform(plat::MatrixScaling(sx, sy, 1.0f) * plat::MatrixTranslation(px, py, 0.0f));
        font->DrawString(e.stringIndex, 0.0f, 0.0f, CENTRED, AlphaColour(0xFFFFFFu, p));
    } else {
        SetTransform(plat::MatrixScaling(e.scale, e.scale, 1.0f) * plat::MatrixTranslation(px, py, 0.0f));
        // The fourth argument is the time spent in the hold so far: 0 on entry, rising as progress
        // runs down.
        font->DrawStringShine(e.stringIndex, 0, 0, e.hold - e.progress, 60.0f, CENTRED, 0xFFFFFFFFu);
    }
}

void CParticlesManager::RenderBanner(const TextEffect& e) {
    const SpriteCollection* ui = bannerSources.interfaceSprites;
    const CCameraTransform* camera = bannerSources.applicationCamera;
    if (!ui || !camera) {
        // Without the band's art and view the text still shows, at the
        // virtual screen's centre; the missing set-up is reported once.
        static bool reported = false;
        if (!reported) {
            reported = true;
            LogError(-2, __FILE__, __LINE__, L"Banner text effect drawn without its sheet or camera");
        }
        // Keeps the same lift of 20 above the centre as the full drawing at the end of this
        // method.
        RenderPopText(e, g_vVirtualCenter.x, g_vVirtualCenter.y - 20.0f);
        return;
    }
    // The band is laid out from the camera's visible rectangle; the effect's own x and y play no
    // part.
    const FloatRect view = camera->GetVisibleRect();
    const float cx = view.x + view.w / 2.0f, cy = view.y + view.h / 2.0f;
    float k = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    // During the hold the band keeps full height and is opaque; on the way in and out both follow
    // the progress.
    if (e.phase != TEXTFX_PHASE_HOLD) {
        const float p = GetTextEffectShownProgress(e);
        k = EaseOutOvershoot(p);
        colour = AlphaColour(0xFFFFFFu, p);
    }
    // Only the height is scaled. The strip starts at the view's left edge and is tiled across its
    // whole width.
    SetTransform(plat::MatrixScaling(1.0f, k, 1.0f) * plat::MatrixTranslation(view.x, cy, 0.0f));
    SpriteAnimInstance banner;
    banner.StartAtFrame(TEXTFX_INTERFACE_ANIM_BANNER, 0.0f, 0.0f, 0, colour);
    banner.DrawTiled(ui, static_cast<int>(view.w), 0);
    if (e.type == TEXTFX_BANNER_ICON) {
        // The icon rests 150 left of the view's right edge. While k is below 1 it stands up to 50
        // further right, so it slides in from the side as it grows.
        SetTransform(plat::MatrixScaling(k, k, 1.0f) *
                     plat::MatrixTranslation(view.x + view.w - 150.0f + (1.0f - k) * 50.0f, cy, 0.0f));
        ui->DrawFrame(0.0f, 0.0f, TEXTFX_INTERFACE_ANIM_ICON, TEXTFX_INTERFACE_ICON_STEP, colour);
    }
    // Drawn last so that the text lies over the band and the icon. It sets its own transform and
    // applies its own pop scale.
    RenderPopText(e, cx, cy - 20.0f);
}
