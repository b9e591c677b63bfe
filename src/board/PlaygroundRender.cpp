// Drawing of the board: cells, tiles and borders, conveyors and portals,
// tokens with their bounce, hint and shock-wave offsets, marks, badges and
// locks; then particles, effects, ribbons, score texts, the in-game display,
// the booster cursor, text effects and the effects above the display.

#include "board/BoardEffect.h"
#include "board/Playground.h"

#include "core/TickBank.h"
#include "core/Utils.h"
#include "core/WideFormat.h"
#include "media/CameraTransform.h"
#include "media/SpriteDraw.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Animations of levels/tiles.bsx the board draws (the sheet's order is a contract).
constexpr int TILES_ANIM_TOKEN_0 = 0; // 0-5 colour tokens; token 0 is also the bonus flight
// Frames 0 and 1 alternate by cell for lock 1; frame 2 is lock 2.
constexpr int TILES_ANIM_LOCKS = 7;
constexpr int TILES_ANIM_TILES = 8; // 0, 4 plain checkerboard; 1-3 layers; 5 booster target
constexpr int TILES_FRAME_BOOSTER_TARGET = 5;
constexpr int TILES_ANIM_HOLE_EDGES = 9; // 1-15 edges by mask, 16-19 corners
constexpr int TILES_ANIM_SELECT_GLOW = 10;
constexpr int TILES_ANIM_LOCK_COVER = 12;
// Two frames per line power p, 2p - 2 and 2p - 1, one for each end of the line.
constexpr int TILES_ANIM_LINE_MARKS = 13;
// Frames 1 and 3 are the plain and blinking badge of countdown A, 0 and 2 those of countdown B.
constexpr int TILES_ANIM_COUNTDOWN = 17;
// Two frames per portal link k: 2k for the faint swirl and 2k + 1 for the opaque one.
constexpr int TILES_ANIM_PORTALS = 24;
constexpr int TILES_ANIM_CONVEYOR_CURVE = 25;
constexpr int TILES_ANIM_CONVEYOR_STRAIGHT = 26;
constexpr int TILES_ANIM_FLIGHT_STRIP = 39;
constexpr int TILES_ANIM_EXIT_ARROWS = 40;
constexpr int TILES_ANIM_MORPH_TILES = 41;
constexpr int TILES_ANIM_SHUFFLE_BOOSTER = 45;
constexpr int TILES_ANIM_FALL_ARROWS = 46;
// Animation of interfaces/igm_int.bsx: the booster cursor (0 single and shuffle, 1 area).
constexpr int HUD_ANIM_BOOSTER_CURSOR = 11;
// Animations of particles.bsx the effects draw.
constexpr int PARTICLE_ANIM_GLOW_TRAIL = 5;
constexpr int PARTICLE_FRAME_GLOW_TRAIL = 5;
constexpr int PARTICLE_ANIM_RING = 7;
constexpr int PARTICLE_ANIM_RAYS = 11;
// Strings of the praise banner.
constexpr int STR_PRAISE_COMBO = 66; // placeholder 1: the cascade length
constexpr int STR_PRAISE_DONE = 8;

const char* const FONT_BOARD_NUMBERS = "FONTID_L_V1";
constexpr uint32_t TEXT_CENTRED = 0x22;      // centred both ways
constexpr uint32_t TEXT_PRAISE_FLAGS = 0x0a; // centred, top

constexpr float kPi = 3.14159265358979323846f;
// Limits the shock waves tested against each token; further flash effects in the list do not push
// tokens.
constexpr int kMaxFlashes = 10;

CPlayground::IRenderServices g_defaultRenderServices;
// Shared by all playgrounds and never null, because the setter falls back to the default object.
CPlayground::IRenderServices* g_renderServices = &g_defaultRenderServices;

// The clamp lets callers pass raw sine values: a negative one becomes fully transparent instead of
// wrapping in the top byte. An alpha of 0.5 gives 0x7FFFFFFF.
uint32_t WhiteAlpha(float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return (static_cast<uint32_t>(a * 255.0f) << 24) | 0x00FFFFFFu;
}

// Replaces the alpha byte and does not multiply it, so applying it to the same stored colour every
// frame does not fade it further.
uint32_t WithAlpha(uint32_t colour, float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return (static_cast<uint32_t>(a * 255.0f) << 24) | (colour & 0x00FFFFFFu);
}

void SetSpriteTransform(const plat::Matrix& m) {
    if (g_pSprite) g_pSprite->SetTransform(m);
}

void ResetSpriteTransform() { SetSpriteTransform(plat::MatrixIdentity()); }

// Uniform scale s, rotation r about the origin, then translation to p.
plat::Matrix Affine(float s, float r, float px, float py) {
    // The position lives in the matrix, so whatever is drawn under it must sit at (0, 0), or it
    // would be offset twice.
    const plat::Vector2 to{px, py};
    return plat::MatrixAffineTransformation2D(s, nullptr, r, &to);
}

// Axis scale, then translation.
plat::Matrix ScaleMove(float sx, float sy, float px, float py) {
    // The left factor applies first, so the translation is not scaled: x = 10 with sx = 0.9 and px
    // = 100 lands at 109.
    return plat::MatrixScaling(sx, sy, 1.0f) * plat::MatrixTranslation(px, py, 0.0f);
}

struct Flash {
    float x, y, strength;
};

// Valid for line powers alone, as power - 1 indexes four rows; callers test IsLinePower first.
// Diagonals are not normalised, so their marks travel about 1.4 times as far.
void LinePowerDirection(int power, float* ux, float* uy) {
    static const float dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    *ux = dirs[power - 1][0];
    *uy = dirs[power - 1][1];
}

// Relies on the four line powers being consecutive in the enum, from POWER_ROW to
// POWER_DIAGONAL_UP.
bool IsLinePower(int power) { return power >= POWER_ROW && power <= POWER_DIAGONAL_UP; }

} // namespace

// The pointer is stored without taking ownership, so the object must outlive its use here; passing
// null restores the default.
void CPlayground::SetRenderServices(IRenderServices* services) {
    g_renderServices = services ? services : &g_defaultRenderServices;
}

CPlayground::IRenderServices& CPlayground::RenderServices() { return *g_renderServices; }

// Paints from back to front: cells, booster target, conveyors, low particles, portals, tokens,
// upper particles and effects, then the display with the cursor and top effects. Later passes
// cover earlier ones, so moving a pass changes what hides what. Blocks that switch blending or the
// sprite transform put it back before the next pass.
void CPlayground::Render() {
    if (iLevelIndex < 0 || !ppBoard) return;
    IRenderServices& services = RenderServices();
    const float t = static_cast<float>(dTotalTime);
    const SpriteCollection* tiles = &tilesSprites;

    // Sprites batched so far belong to the previous camera and must be sent out before the view
    // changes.
    if (g_pSprite) g_pSprite->Flush();
    SetViewCamera(pDevice, &boardCamera);

    const int x0 = iVisX, y0 = iVisY, x1 = iVisX + iVisW, y1 = iVisY + iVisH;
    auto cellAt = [&](int x, int y) -> BoardCell* { return GetCell(x, y); };

    // Cells.
    int layered = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            BoardCell* c = cellAt(x, y);
            if (!c) continue;
            const float px = static_cast<float>(CELL_SIZE * x), py = static_cast<float>(CELL_SIZE * y);
            // Negative layers mark a hole: it gets edges, corners and exit arrows, then skips the
            // tile code and the layered count.
            if (c->iLayers < 0) {
                // The mask is itself the frame number, which is why the sheet keeps one frame for
                // each of the 15 edge combinations.
                if (c->iEdgeMask != 0) tiles->DrawFrame(px, py, TILES_ANIM_HOLE_EDGES, c->iEdgeMask, 0xFFFFFFFFu);
                static const int cornerFrames[4][2] = {{1, 17}, {2, 18}, {4, 19}, {8, 16}};
                for (const auto& cf : cornerFrames)
                    if (c->iCornerMask & cf[0]) tiles->DrawFrame(px, py, TILES_ANIM_HOLE_EDGES, cf[1], 0xFFFFFFFFu);
                // Exits matter only when tokens have to be collected, so without such a task the
                // arrows stay hidden.
                if (bHasCollectTask && (c->iFlags & CELL_EXIT)) {
                    // The x term shifts neighbouring columns by half a cycle, so their arrows move
                    // in opposition; the y term adds whole cycles, so rows stay in step. Opposite
                    // sides use opposite signs.
                    const float a = 2.0f * std::sin(kPi * static_cast<float>(x) + 3.0f * t + 2.0f * kPi * static_cast<float>(y));
                    if (c->iExitSides & DIR_UP) tiles->DrawFrame(px, py + a, TILES_ANIM_EXIT_ARROWS, 2, 0xFFFFFFFFu);
                    if (c->iExitSides & DIR_DOWN) tiles->DrawFrame(px, py - a, TILES_ANIM_EXIT_ARROWS, 0, 0xFFFFFFFFu);
                    if (c->iExitSides & DIR_LEFT) tiles->DrawFrame(px + a, py, TILES_ANIM_EXIT_ARROWS, 1, 0xFFFFFFFFu);
                    if (c->iExitSides & DIR_RIGHT) tiles->DrawFrame(px - a, py, TILES_ANIM_EXIT_ARROWS, 3, 0xFFFFFFFFu);
                }
                continue;
            }
            const int anim = (c->iFlags & CELL_MORPH) ? TILES_ANIM_MORPH_TILES : TILES_ANIM_TILES;
            // A layered cell uses its layer count as the frame. A plain one alternates between
            // frames 0 and 4: cell (2, 2) takes 0 and (2, 3) takes 4.
            const int frame = c->iLayers > 0 ? c->iLayers : 4 * ((x + y) % 2);
            tiles->DrawFrame(px, py, anim, frame, 0xFFFFFFFFu);
            // The same tile is added again on top to brighten it. The sine peaks at 0.6 when fWave
            // is 0.5 and falls to zero at 1, so the glow ends without a jump.
            if (bOddGravity && c->fWave > 0.05f && c->fWave < 1.0f) {
                SetBlendAdditive(pDevice);
                tiles->DrawFrame(px, py, anim, frame, WhiteAlpha(0.6f * std::sin(kPi * c->fWave)));
                SetBlendNormal(pDevice);
            }
            // Marks the pressed cell with four pieces, each shifted toward its own corner by 0 to
            // 2 pixels, so the frame seems to breathe.
            if (pressed.x == x && pressed.y == y && iBoardState == BOARD_INPUT && iSubState == 1) {
                SetBlendAdditive(pDevice);
                const float s = std::fabs(2.0f * std::sin(4.0f * t));
                const uint32_t glow = WhiteAlpha(fSelectGlow);
                tiles->DrawFrame(px + s, py + s, TILES_ANIM_SELECT_GLOW, 0, glow);
                tiles->DrawFrame(px - s, py + s, TILES_ANIM_SELECT_GLOW, 1, glow);
                tiles->DrawFrame(px + s, py - s, TILES_ANIM_SELECT_GLOW, 2, glow);
                tiles->DrawFrame(px - s, py - s, TILES_ANIM_SELECT_GLOW, 3, glow);
                SetBlendNormal(pDevice);
            }
            // Counts cells, not layers; a cell with three layers adds one.
            if (c->iLayers > 0) ++layered;
        }
    }

    // Booster target.
    static const int area[9][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    if (iBoosterSlot != -1 && iBoardState == BOARD_BOOSTER && iSubState == 0 && bHoverValid) {
        SetBlendAdditive(pDevice);
        // Slot 1 covers the 3 by 3 block around the pointer; any other slot uses the first offset
        // alone, the hovered cell itself.
        const int count = iBoosterSlot == 1 ? 9 : 1;
        for (int i = 0; i < count; ++i) {
            const int cx = hovered.x + area[i][0], cy = hovered.y + area[i][1];
            const BoardCell* c = cellAt(cx, cy);
            // Holes and cells outside the board are skipped, so the area may show fewer than nine
            // marks.
            if (c && c->iLayers >= 0)
                tiles->DrawFrame(static_cast<float>(CELL_SIZE * cx), static_cast<float>(CELL_SIZE * cy),
                                 TILES_ANIM_TILES, TILES_FRAME_BOOSTER_TARGET, 0xAAFFFFFFu);
        }
        SetBlendNormal(pDevice);
    }

    // Conveyors, and the pulse of the last layered cells.
    const bool pulseLayers = layered < 6;
    if (pulseLayers || bHasConveyors) {
        SetBlendAdditive(pDevice);
        // The clamp cuts the negative half of the sine, so the pulse rests for half of each cycle;
        // at its peak 0.3 gives alpha 76.
        const uint32_t pulse = WhiteAlpha(0.3f * std::clamp(std::sin(4.0f * t), 0.0f, 1.0f));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const BoardCell* c = cellAt(x, y);
                if (!c) continue;
                const float px = static_cast<float>(CELL_SIZE * x), py = static_cast<float>(CELL_SIZE * y);
                if (bHasConveyors && (c->iFlags & CELL_CONVEYOR) && c->iConveyorPiece >= 0) {
                    // Pieces 0 and 1 are straight, higher ones curved; the cell's angle turns the
                    // one drawing to fit its direction.
                    const int anim = c->iConveyorPiece <= 1 ? TILES_ANIM_CONVEYOR_STRAIGHT : TILES_ANIM_CONVEYOR_CURVE;
                    // A flipped piece plays the nine frames backwards, so frame 3 shows as 5 and
                    // the belt appears to run the other way.
                    const int frame = c->iConveyorFlip ? 8 - iConveyorFrame : iConveyorFrame;
                    // The pivot is in tile coordinates, before the move, so the piece turns about
                    // its own middle and stays in its cell.
                    const plat::Vector2 centre{static_cast<float>(CELL_HALF), static_cast<float>(CELL_HALF)};
                    const plat::Vector2 to{px, py};
                    SetSpriteTransform(plat::MatrixAffineTransformation2D(1.0f, &centre, c->fConveyorAngle, &to));
                    tiles->DrawFrame(0.0f, 0.0f, anim, frame, 0xCCFFFFFFu);
                    // The layer pulse below draws at absolute coordinates and would be moved and
                    // turned if the conveyor matrix stayed set.
                    ResetSpriteTransform();
                }
                if (pulseLayers && c->iLayers > 0) tiles->DrawFrame(px, py, TILES_ANIM_TILES, c->iLayers, pulse);
            }
        }
        SetBlendNormal(pDevice);
    }

    // These two layers are drawn here so that they lie over the tiles but under the portals and
    // tokens.
    services.RenderParticleLayer(2, false);
    services.RenderParticleLayer(3, true);

    // Portals: two counter-turning swirls squashed toward the passage side.
    if (bHasPortals) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const BoardCell* c = cellAt(x, y);
                if (!c || !(c->iFlags & (CELL_PORTAL_IN | CELL_PORTAL_OUT))) continue;
                float ox = 0, oy = 0, sx = 0.9f, sy = 0.9f;
                // Each direction shifts the swirl to the middle of one cell side and halves the
                // axis across that side, so it looks like an opening seen at an angle.
                switch (c->iPortalDir) {
                case DIR_UP: ox = 35, oy = 70, sx = 0.9f, sy = 0.5f; break;
                case DIR_DOWN: ox = 35, oy = 0, sx = 0.9f, sy = 0.5f; break;
                case DIR_LEFT: ox = 70, oy = 35, sx = 0.5f, sy = 0.9f; break;
                case DIR_RIGHT: ox = 0, oy = 35, sx = 0.5f, sy = 0.9f; break;
                default: break;
                }
                const float px = static_cast<float>(CELL_SIZE * x) + ox, py = static_cast<float>(CELL_SIZE * y) + oy;
                // Both ends of a linked pair carry the same number and so share their look: link 3
                // uses frames 6 and 7.
                const int k = c->iPortalLink;
                // Turning comes before squashing, so the flattened outline stays still while the
                // pattern spins inside it. The other order would make the whole oval tumble.
                SetSpriteTransform(plat::MatrixRotationZ(-t) * ScaleMove(sx, sy, px, py));
                tiles->DrawFrame(0.0f, 0.0f, TILES_ANIM_PORTALS, 2 * k, 0x88FFFFFFu);
                SetSpriteTransform(plat::MatrixRotationZ(t) * ScaleMove(sx, sy, px, py));
                tiles->DrawFrame(0.0f, 0.0f, TILES_ANIM_PORTALS, 2 * k + 1, 0xFFFFFFFFu);
                ResetSpriteTransform();
            }
        }
    }

    // Shock waves and hint.
    Flash flashes[kMaxFlashes];
    int flashCount = 0;
    const BoardEffect* hint = nullptr;
    // One pass collects the effects that move tokens, so the token loop below does not have to
    // search the list for each cell.
    for (int i = 0; i < effects.GetSize(); ++i) {
        const BoardEffect* e = effects[i];
        if (!e) continue;
        // The duration test guards the division. Strength rises to its peak at half time and falls
        // back: at a quarter of the duration the inner term is 0.5, which SmoothStep then rounds
        // off.
        if (e->iType == EFFECT_FLASH && flashCount < kMaxFlashes && e->fDuration > 0.0f)
            flashes[flashCount++] = {e->fX, e->fY,
                                     SmoothStep(1.0f - std::fabs(2.0f * e->fTime / e->fDuration - 1.0f)) * e->fParam};
        // The first hint in the list wins; later ones have no influence on the tokens.
        if (e->iType == EFFECT_HINT && !hint) hint = e;
    }

    // Tokens.
    const float markA = 2.0f * std::sin(10.0f * t);
    // Read once per frame, so all low countdowns blink in step.
    const bool blinkNow = g_TickBank.Elapsed(500) < 0.2f;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            BoardCell* c = cellAt(x, y);
            if (!c || !c->pToken || !c->pToken->bDrawn) continue;
            BoardToken* tk = c->pToken;
            // Written into the token's own sprite every frame, which also undoes the extra fade
            // the removal branch stores there.
            tk->sprite.dwColor = WithAlpha(tk->sprite.dwColor, tk->fAlpha);
            const uint32_t markColour = WhiteAlpha(tk->fAlpha);

            float gx = 0, gy = 0;
            // Other gravity values leave the direction at zero, which switches off the landing
            // offset and avoids reading outside the direction tables.
            if (c->iGravity >= 0 && c->iGravity <= 3) {
                gx = static_cast<float>(GRAVITY_DX[c->iGravity]);
                gy = static_cast<float>(GRAVITY_DY[c->iGravity]);
            }
            // The landing bounce shifts the drawing along gravity without touching the token's
            // position: a value of -0.1 lifts it 4 pixels against the fall.
            const float bx = tk->fX + 40.0f * tk->fLandVelocity * gx;
            const float by = tk->fY + 40.0f * tk->fLandVelocity * gy;

            // The two marks slide apart and together along the line of the blast. Callers pass (0,
            // 0) because the token's transform is already set, so the marks scale with it.
            auto drawMarks = [&](float ox, float oy) {
                if (!IsLinePower(tk->iPower)) return;
                float ux, uy;
                LinePowerDirection(tk->iPower, &ux, &uy);
                SetBlendAdditive(pDevice);
                tiles->DrawFrame(ox + markA * ux, oy + markA * uy, TILES_ANIM_LINE_MARKS, 2 * tk->iPower - 2, markColour);
                tiles->DrawFrame(ox - markA * ux, oy - markA * uy, TILES_ANIM_LINE_MARKS, 2 * tk->iPower - 1, markColour);
                SetBlendNormal(pDevice);
            };

            // Relies on the order of the states: those up to TOKEN_MOVING are on the board, and
            // later ones are being removed.
            if (tk->iState <= TOKEN_MOVING && !tk->bViaPortal) {
                float pushX = 0, pushY = 0;
                if (tk->bMovable) {
                    for (int i = 0; i < flashCount; ++i) {
                        const float dx = bx - flashes[i].x, dy = by - flashes[i].y;
                        const plat::Vector2 n = plat::Vec2Normalize({dx, dy});
                        // The push fades out at 280 pixels. At distance 80 and strength 1, k is
                        // 200 and the push 20 pixels. Without the lower bound of 0, squaring would
                        // turn negative values beyond the radius into a push again.
                        const float k = std::max(0.0f, (280.0f - std::sqrt(dx * dx + dy * dy)) * flashes[i].strength);
                        pushX += n.x * k * k * 0.0005f;
                        pushY += n.y * k * k * 0.0005f;
                    }
                }
                if (hint) {
                    // The difference between the two cells gives the swap axis. With A at (3, 2)
                    // and B at (4, 2), hdx is -1, so a positive w moves A right and B left, toward
                    // each other.
                    const float hdx = static_cast<float>(hint->cellA.x - hint->cellB.x);
                    const float hdy = static_cast<float>(hint->cellA.y - hint->cellB.y);
                    const float w = (2.0f * std::cos(3.0f * hint->fTime) +
                                     5.0f * std::clamp(std::sin(hint->fTime), 0.0f, 1.0f)) * hint->fAlpha;
                    // Assigns instead of adding, so a hinted token ignores shock waves and keeps a
                    // readable motion.
                    if (hint->cellA.x == x && hint->cellA.y == y) pushX = -w * hdx, pushY = -w * hdy;
                    if (hint->cellB.x == x && hint->cellB.y == y) pushX = w * hdx, pushY = w * hdy;
                }
                const float px = bx + pushX, py = by + pushY;

                if (tk->iPower == POWER_NONE && tk->iKind != TOKEN_COLLECTABLE) {
                    // These two kinds rock slightly about their centre and light up while fGlow
                    // lasts; they skip the landing squash.
                    if (tk->iKind == TOKEN_SPREADING_HARD || tk->iKind == TOKEN_FIXED) {
                        tk->sprite.iFrame = tk->fGlow > 0.0f ? 1 : 0;
                        tk->sprite.fX = tk->sprite.fY = 0.0f;
                        SetSpriteTransform(Affine(1.0f, 0.02f * std::sin(8.0f * t), px, py));
                        tk->sprite.Draw(tiles);
                        ResetSpriteTransform();
                    } else if (tk->fLandVelocity == 0.0f) {
                        tk->sprite.fX = px;
                        tk->sprite.fY = py;
                        tk->sprite.Draw(tiles);
                    } else {
                        // The token widens across the fall and flattens along it: 0.2 under
                        // vertical gravity gives 1.2 wide and 0.8 high. A cell without gravity
                        // counts as vertical.
                        const float b = std::fabs(tk->fLandVelocity);
                        const bool vertical = gx == 0.0f;
                        tk->sprite.fX = tk->sprite.fY = 0.0f;
                        SetSpriteTransform(ScaleMove(vertical ? 1 + b : 1 - b, vertical ? 1 - b : 1 + b, px, py));
                        tk->sprite.Draw(tiles);
                        ResetSpriteTransform();
                    }
                } else {
                    // Powers and collectables swell by up to a tenth and then rest at normal size
                    // for the other half of the cycle.
                    const float s = 1.0f + 0.1f * std::max(0.0f, std::sin(5.0f * t));
                    tk->sprite.fX = tk->sprite.fY = 0.0f;
                    SetSpriteTransform(ScaleMove(s, s, px, py));
                    tk->sprite.Draw(tiles);
                    drawMarks(0.0f, 0.0f);
                    if (tk->iKind == TOKEN_COLLECTABLE && c->iGravity >= 0 && c->iGravity <= 3)
                        tiles->DrawFrame(markA * gx, markA * gy, TILES_ANIM_FALL_ARROWS, c->iGravity, 0xFFFFFFFFu);
                    ResetSpriteTransform();
                }

                int badge = -1, number = 0;
                // Countdown A takes precedence, so a token holding both shows A alone. From 3
                // downwards the badge switches to its second frame while the blink is on.
                if (tk->iCountdownA > 0) {
                    badge = (tk->iCountdownA <= 3 && blinkNow) ? 3 : 1;
                    number = tk->iCountdownA;
                } else if (tk->iCountdownB > 0) {
                    badge = (tk->iCountdownB <= 3 && blinkNow) ? 2 : 0;
                    number = tk->iCountdownB;
                }
                if (badge >= 0) {
                    // Drawn at absolute coordinates after the transform is reset, so badge and
                    // number follow the push but do not swell or squash with the token.
                    tiles->DrawFrame(px + 15.0f, py + 15.0f, TILES_ANIM_COUNTDOWN, badge, tk->sprite.dwColor);
                    services.DrawText(FONT_BOARD_NUMBERS, WFormat(L"%d", number), px + 15.0f, py + 15.0f,
                                      TEXT_CENTRED, tk->sprite.dwColor);
                }
            } else if (tk->iState <= TOKEN_MOVING) {
                // Through a portal: one copy leaving the entry cell, one arriving here.
                const float dcx = bx - c->fCentreX, dcy = by - c->fCentreY;
                // Measures how far the passage has come from the distance still left to this
                // cell's centre: 50 pixels to go gives k = 20, so the leaving copy is 20 pixels
                // past the entry cell's centre.
                const float k = 70.0f - std::sqrt(dcx * dcx + dcy * dcy);
                const int ex = tk->iPortalFromX, ey = tk->iPortalFromY;
                const struct {
                    float x, y;
                    int clipX, clipY;
                } copies[2] = {
                    {static_cast<float>(CELL_SIZE * ex + CELL_HALF) + k * tk->fPortalDirX,
                     static_cast<float>(CELL_SIZE * ey + CELL_HALF) + k * tk->fPortalDirY, CELL_SIZE * ex,
                     CELL_SIZE * ey},
                    {bx, by, CELL_SIZE * x, CELL_SIZE * y},
                };
                for (const auto& cp : copies) {
                    tk->sprite.fX = cp.x;
                    tk->sprite.fY = cp.y;
                    // Each copy is cut to its own cell, so as one part vanishes at the entry the
                    // matching part appears at the exit and the two read as one token.
                    tk->sprite.DrawInRect(tiles, cp.clipX, cp.clipY, CELL_SIZE, CELL_SIZE);
                    if (IsLinePower(tk->iPower)) {
                        float ux, uy;
                        LinePowerDirection(tk->iPower, &ux, &uy);
                        SetBlendAdditive(pDevice);
                        tiles->DrawFrameClipped(cp.x + markA * ux, cp.y + markA * uy, TILES_ANIM_LINE_MARKS,
                                                2 * tk->iPower - 2, cp.clipX, cp.clipY, CELL_SIZE, CELL_SIZE, markColour);
                        tiles->DrawFrameClipped(cp.x - markA * ux, cp.y - markA * uy, TILES_ANIM_LINE_MARKS,
                                                2 * tk->iPower - 1, cp.clipX, cp.clipY, CELL_SIZE, CELL_SIZE, markColour);
                        SetBlendNormal(pDevice);
                    }
                    // The badge keeps its plain frame during the passage and has no number.
                    const int badge = tk->iCountdownA > 0 ? 1 : (tk->iCountdownB > 0 ? 0 : -1);
                    if (badge >= 0)
                        tiles->DrawFrameClipped(cp.x + 15.0f, cp.y + 15.0f, TILES_ANIM_COUNTDOWN, badge, cp.clipX,
                                                cp.clipY, CELL_SIZE, CELL_SIZE, tk->sprite.dwColor);
                }
            } else {
                // Removing: full size while the removal waits, then shrinking and fading.
                const float v = std::clamp((0.2f - tk->fRemoveTimer) / 0.2f, 0.0f, 1.0f);
                tk->sprite.dwColor = WithAlpha(tk->sprite.dwColor, (1.0f - v) * tk->fAlpha);
                tk->sprite.fX = tk->sprite.fY = 0.0f;
                SetSpriteTransform(ScaleMove(1.0f - 0.4f * v, 1.0f - 0.4f * v, bx, by));
                tk->sprite.Draw(tiles);
                drawMarks(0.0f, 0.0f);
                ResetSpriteTransform();
            }

            // Locks use the token's plain position, so they stay put while the token beneath them
            // bounces or is pushed, and they cover it because they come last.
            switch (tk->iLock) {
            case 1: tiles->DrawFrame(tk->fX, tk->fY, TILES_ANIM_LOCKS, (x + y) % 2, 0xFFFFFFFFu); break;
            case 2: tiles->DrawFrame(tk->fX, tk->fY, TILES_ANIM_LOCKS, 2, 0xFFFFFFFFu); break;
            case 3: tiles->DrawFrame(tk->fX, tk->fY, TILES_ANIM_LOCK_COVER, 0, 0xFFFFFFFFu); break;
            default: break;
            }
        }
    }

    services.RenderParticleLayer(4, false);
    services.RenderParticleLayer(5, true);
    RenderEffects(0);
    services.RenderTails();
    services.RenderFloatingTexts(0);

    // The display draws under its own camera, which stays on the device for
    // the cursor, the text effects and the upper effects.
    hud.Render();
    // Must be fetched after the display is drawn: the pointer has to be converted with the
    // display's camera, not the board's, for the cursor to sit under the mouse.
    if (CCameraTransform* view = GetViewCamera()) {
        plat::Vector2 mouse;
        view->ScreenToWorld(&mouse, static_cast<float>(g_iMouseX), static_cast<float>(g_iMouseY));
        if (iBoosterSlot != -1)
            hudSprites.DrawFrame(mouse.x, mouse.y, HUD_ANIM_BOOSTER_CURSOR, iBoosterSlot == 1 ? 1 : 0, 0xFFFFFFFFu);
    }
    services.RenderTextEffects(dTotalTime);
    // Layer 1 is held back until now so that these effects cover the display and its texts.
    RenderEffects(1);
}

// Draws the effects of one layer, or of all layers if the argument is negative. Helpers leave
// their matrix set, and the reset at the end of each pass clears it, so a case that draws at
// absolute coordinates has to reset it first.
void CPlayground::RenderEffects(int layer) {
    IRenderServices& services = RenderServices();
    const SpriteCollection* tiles = &tilesSprites;
    const SpriteCollection* particles = services.GetParticleSprites();
    const float t = static_cast<float>(dTotalTime);

    auto drawParticle = [&](int anim, int frame, float s, float r, float px, float py, float alpha) {
        if (!particles) return;
        SetSpriteTransform(Affine(s, r, px, py));
        particles->DrawFrame(0.0f, 0.0f, anim, frame, WhiteAlpha(alpha));
    };
    // The sprite comes in by value, so zeroing its position for the matrix does not alter the
    // effect's own sprite.
    auto drawSprite = [&](const SpriteCollection* sheet, SpriteAnimInstance sprite, float s, float r, float px,
                          float py) {
        if (!sheet) return;
        SetSpriteTransform(Affine(s, r, px, py));
        sprite.fX = sprite.fY = 0.0f;
        sprite.Draw(sheet);
    };

    // Runs from the end of the list, so effects with a lower index are painted over those with a
    // higher one.
    for (int i = effects.GetSize() - 1; i >= 0; --i) {
        BoardEffect* e = effects[i];
        if (!e || (layer >= 0 && e->iLayer != layer)) continue;
        switch (e->iType) {
        case EFFECT_STREAK:
            SetBlendAdditive(pDevice);
            // For a streak the From pair is read as a direction, not a place; it turns the trail
            // to face the way it flies.
            drawParticle(PARTICLE_ANIM_GLOW_TRAIL, PARTICLE_FRAME_GLOW_TRAIL, 6.0f, GetVectorAngle(e->fFromX, e->fFromY),
                         e->fX, e->fY, e->fAlpha);
            SetBlendNormal(pDevice);
            break;
        case EFFECT_FLIGHT: {
            SetBlendAdditive(pDevice);
            SpriteAnimInstance strip;
            strip.StartAtFrame(TILES_ANIM_FLIGHT_STRIP, 0.0f, 0.0f, 0, WhiteAlpha(e->fAlpha));
            // The growing offset, 400 per unit of time, makes the strip's pattern run along the
            // line from source to target, where a ring spins.
            strip.DrawAlongLine(tiles, e->fFromX, e->fFromY, e->fToX, e->fToY, static_cast<int>(400.0f * e->fTime));
            drawParticle(PARTICLE_ANIM_RING, 1, 1.4f, e->fTime, e->fToX, e->fToY, e->fAlpha);
            SetBlendNormal(pDevice);
            break;
        }
        case EFFECT_BLAST: {
            // Grows during the first unit of time, holds until 3 and shrinks until 4; at 3.5 it is
            // 0.5. The same value drives size and alpha, so rings and sprite appear and vanish
            // together.
            const float a = e->fTime < 1.0f ? e->fTime : (e->fTime > 3.0f ? 4.0f - e->fTime : 1.0f);
            SetBlendAdditive(pDevice);
            drawParticle(PARTICLE_ANIM_RING, 1, 7.0f * a, 0.2f * e->fTime, e->fX, e->fY, 0.5f * a);
            // The second ring is smaller and turns the other way at half the speed, so the two
            // patterns slide across each other.
            drawParticle(PARTICLE_ANIM_RING, 1, 6.0f * a, -0.1f * e->fTime, e->fX, e->fY, 0.5f * a);
            SetBlendNormal(pDevice);
            SpriteAnimInstance s = e->sprite;
            s.dwColor = WhiteAlpha(a);
            drawSprite(tiles, s, EaseOutOvershoot(a), 0.0f, e->fX, e->fY);
            break;
        }
        case EFFECT_COVER:
        case EFFECT_TURN_BLOCKER:
            // The sprite grows from about half size, so a new cover is visible at once and does
            // not start from a point.
            drawSprite(tiles, e->sprite, 0.5f + 0.5f * EaseOutOvershoot(e->fTime), 0.0f, e->fX, e->fY);
            break;
        case EFFECT_SHUFFLE_MORPH:
            drawSprite(tiles, e->sprite, e->fParam, 0.0f, e->fX, e->fY);
            break;
        case EFFECT_TILE_MORPH: {
            drawSprite(tiles, e->sprite, e->fParam, 0.0f, e->fX, e->fY);
            // The line marks below use absolute coordinates, so the sprite's matrix has to go
            // first.
            ResetSpriteTransform();
            const BoardToken* tk = GetToken(e->cellA.x, e->cellA.y);
            // The cell may be empty by now, hence the null test. The marks are placed from the
            // token's sprite position and follow the token as it is now, not the effect's sprite.
            if (tk && IsLinePower(tk->iPower)) {
                float ux, uy;
                LinePowerDirection(tk->iPower, &ux, &uy);
                const float a = 2.0f * std::sin(10.0f * t);
                SetBlendAdditive(pDevice);
                tiles->DrawFrame(tk->sprite.fX + a * ux, tk->sprite.fY + a * uy, TILES_ANIM_LINE_MARKS,
                                 2 * tk->iPower - 2, WhiteAlpha(tk->fAlpha));
                tiles->DrawFrame(tk->sprite.fX - a * ux, tk->sprite.fY - a * uy, TILES_ANIM_LINE_MARKS,
                                 2 * tk->iPower - 1, WhiteAlpha(tk->fAlpha));
                SetBlendNormal(pDevice);
            }
            break;
        }
        case EFFECT_BOOSTER_SINGLE:
            // The pivot lies 70 pixels to the right of the effect's position, and the sprite
            // swings about it by up to one radian as time goes from 0 to 1.
            drawSprite(tiles, e->sprite, 1.0f, -SmoothStep(e->fTime), e->fX + 70.0f, e->fY);
            break;
        case EFFECT_BOOSTER_AREA: {
            SpriteAnimInstance shadow = e->sprite;
            // Keeps the alpha byte alone, leaving the colour black, so the same sprite serves as
            // its own shadow at 0.4 strength.
            shadow.dwColor = static_cast<uint32_t>(std::clamp(0.4f * e->fAlpha, 0.0f, 1.0f) * 255.0f) << 24;
            // Runs from 1 down to 0. The shadow slides in from 300 pixels to the left while the
            // sprite drops from 100 above and shrinks from 1.5 to 0.7, so both meet at the same
            // place, size and angle.
            const float u = 1.0f - e->fTime;
            drawSprite(tiles, shadow, 0.7f, u, e->fX - 300.0f * u, e->fY);
            drawSprite(tiles, e->sprite, 1.5f - 0.8f * e->fTime * e->fTime, u, e->fX, e->fY - 100.0f * u);
            break;
        }
        case EFFECT_BOOSTER_SHUFFLE: {
            // Centred on what the camera shows, not on a cell, so the effect stays in the middle
            // of the view if the camera moves or shakes.
            const FloatRect vis = boardCamera.GetVisibleRect();
            const float cx = vis.x + vis.w * 0.5f, cy = vis.y + vis.h * 0.5f;
            // Phase 0 grows, phase 1 holds full size and later phases shrink. Rotation uses fParam
            // instead of fTime, so it does not depend on the time that sizes each phase.
            const float a = e->iPhase == 0 ? e->fTime : (e->iPhase == 1 ? 1.0f : 1.0f - e->fTime);
            SetBlendAdditive(pDevice);
            drawParticle(PARTICLE_ANIM_RING, 1, 7.0f * a, 0.2f * e->fParam, cx, cy, e->fAlpha);
            drawParticle(PARTICLE_ANIM_RING, 1, 6.0f * a, -0.1f * e->fParam, cx, cy, e->fAlpha);
            SetBlendNormal(pDevice);
            SetSpriteTransform(Affine(a, kPi * e->fParam, cx, cy));
            tiles->DrawFrame(0.0f, 0.0f, TILES_ANIM_SHUFFLE_BOOSTER, 0, WhiteAlpha(e->fAlpha));
            break;
        }
        case EFFECT_BONUS_FLIGHT: {
            SetBlendAdditive(pDevice);
            drawParticle(PARTICLE_ANIM_GLOW_TRAIL, PARTICLE_FRAME_GLOW_TRAIL, 5.0f,
                         GetDirectionAngle(e->fFromX, e->fFromY, e->fToX, e->fToY), e->fX, e->fY, e->fAlpha);
            SetBlendNormal(pDevice);
            SpriteAnimInstance s = e->sprite;
            // Overrides the copied sprite, so the bonus always flies as colour token 0, whatever
            // the effect carries.
            s.iAnim = TILES_ANIM_TOKEN_0;
            s.iFrame = 0;
            // The second form equals the first when fParam is 0, so the change of phase causes no
            // jump; at fParam 1 the scale has reached 1.5.
            if (e->iPhase == 0)
                drawSprite(tiles, s, 0.7f, 10.0f * e->fTime + e->fSpin, e->fX, e->fY);
            else
                drawSprite(tiles, s, 0.7f + 0.8f * e->fParam, 3.0f * e->fParam + 10.0f * e->fTime + e->fSpin, e->fX,
                           e->fY);
            break;
        }
        case EFFECT_PRAISE: {
            // A zero duration counts as finished, which avoids the division and shows the banner
            // at its final size.
            const float q = e->fDuration > 0.0f ? e->fTime / e->fDuration : 1.0f;
            SetBlendAdditive(pDevice);
            drawParticle(PARTICLE_ANIM_RAYS, 1, 2.0f * q + 1.5f, 0.0f, e->fX, e->fY - 15.0f, 0.8f * e->fAlpha);
            // The same rays again, turned by half a circle, fill the other side of the burst.
            drawParticle(PARTICLE_ANIM_RAYS, 1, 2.0f * q + 1.5f, kPi, e->fX, e->fY - 15.0f, 0.8f * e->fAlpha);
            SetBlendNormal(pDevice);
            const SpriteCollection* ui = services.GetUISprites();
            SpriteAnimInstance s = e->sprite;
            s.dwColor = WhiteAlpha(e->fAlpha);
            // Set outside the test for the sheet because the text below relies on it too: its (0,
            // 30) is relative to the banner and scales with it.
            SetSpriteTransform(Affine(0.8f + 0.2f * EaseOutOvershoot(q), 0.0f, e->fX, e->fY));
            if (ui) {
                s.fX = s.fY = 0.0f;
                s.Draw(ui);
            }
            std::wstring text;
            // A positive value shows the cascade length and 0 the closing praise; a negative one
            // leaves the text empty, so the banner appears without words.
            if (e->iParam1 > 0) text = services.FormatStringParamInt(STR_PRAISE_COMBO, 1, e->iParam1);
            else if (e->iParam1 == 0) text = services.GetString(STR_PRAISE_DONE);
            if (!text.empty())
                services.DrawText(FONT_BOARD_NUMBERS, text, 0.0f, 30.0f, TEXT_PRAISE_FLAGS, WhiteAlpha(e->fAlpha));
            break;
        }
        default: // swap, hint and flash act through the token drawing
            break;
        }
        // Clears whatever matrix the case left, so neither the next effect nor the code after the
        // loop inherits it.
        ResetSpriteTransform();
    }
}
