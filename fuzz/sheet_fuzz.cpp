// A sprite sheet (.bsx): the reader, the queries of every animation step and
// the drawing paths (without a batch, so only their arithmetic runs).

#include "FuzzSupport.h"

#include "core/TextConvert.h"
#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring path = Utf8ToWide(fuzz::WriteInput("sheet.bsx", data, size));
    SpriteCollection sheet;
    if (FAILED(sheet.loadSpriteXML(path.c_str()))) return 0;
    // Each value serves as both x and y: the clip rectangle's corner, a fractional position inside
    // it, and one far above and to the left.
    const float positions[] = {0.0f, 683.5f, -4000.0f};
    // The caps of 64 animations and 16 steps bound the time one input can take, whatever counts
    // the sheet declares.
    for (int anim = 0; anim < sheet.GetAnimCount() && anim < 64; ++anim) {
        for (int step = 0; step < sheet.GetFramesCount(anim) && step < 16; ++step) {
            SpriteRect r;
            sheet.GetFrameBBox(&r, anim, step);
            sheet.GetFrameBounds(&r, anim, step);
            // The <= asks for one point past the count on purpose: with 3 points p runs 0 to 3,
            // and with none p = 0 is still tried.
            for (int p = 0; p <= sheet.GetPointsCount(anim, step) && p < 8; ++p) sheet.GetPoint(anim, step, p, nullptr);
            for (float x : positions) {
                sheet.DrawFrame(x, x, anim, step, 0xFFFFFFFFu);
                sheet.DrawFrameClipped(x, x, anim, step, 0, 0, 1366, 768, 0xFFFFFFFFu);
                sheet.DrawFrameModuleTiled(x, x, anim, step, 0, 0xFFFFFFFFu, 300, 200);
                SpriteAnimInstance sprite;
                sprite.fX = x;
                sprite.fY = x;
                sprite.iAnim = anim;
                sprite.iFrame = step;
                sprite.DrawClipped(&sheet, 0, 0, 1366, 768);
                sprite.DrawInRect(&sheet, 10, 10, 500, 300);
                sprite.DrawTiled(&sheet, 400, 300);
                sprite.DrawTiledOffset(&sheet, 400, 300, 17, -9);
            }
        }
        // Sits outside the step loop, so an animation with no frames is played too; eight updates
        // of 0.25 advance it by 2 in total.
        SpriteAnimInstance player;
        player.iAnim = anim;
        for (int t = 0; t < 8; ++t) player.Update(&sheet, 0.25f, true);
    }
    return 0;
}
