// Text effects and floating texts: phases and timings of every type, the
// letters' fade rates, and what a rewritten string or a negative hold may
// draw.

#include "media/ParticlesManager.h"

#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Text effects look up their strings through a global pointer, so the fixture points it at a small
// table of its own. Entries 0 to 3 have 1, 5, 10 and 2 letters, and the tests refer to them by
// these indices. No device is created, as only timing and state are checked.
class TextEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pStringsManager;
        g_pStringsManager = &strings;
        for (const wchar_t* text : {L"A", L"HELLO", L"ABCDEFGHIJ", L"GO"}) {
            auto* e = new StringEntry;
            e->SetText(text);
            strings.entries.Add(e);
        }
        mgr = std::make_unique<CParticlesManager>();
    }
    // The manager is destroyed while the global still points at this fixture's table; only then
    // does the earlier pointer come back.
    void TearDown() override {
        mgr.reset();
        g_pStringsManager = saved;
    }
    // Updates at dt until the effect list is empty; the time it took.
    float RunUntilGone(float dt, float cap) {
        // The result is a whole number of steps, so it can run over the true duration. The cap
        // ends the loop for an effect that never finishes.
        float t = 0.0f;
        while (mgr->GetTextEffectCount() > 0 && t < cap) {
            mgr->UpdateTextEffects(dt);
            t += dt;
        }
        return t;
    }
    CStringsManager strings;
    CStringsManager* saved = nullptr;
    std::unique_ptr<CParticlesManager> mgr;
};

TEST_F(TextEffectsTest, EffectsLastTheirPhases) {
    const struct {
        int type;
        float hold;
        float lasts;
    } cases[] = {
        {TEXTFX_POP, 2.0f, 3.0f},          // 0.5 in, 2 held, 0.5 out
        {TEXTFX_BANNER, 2.0f, 3.0f},
        {TEXTFX_BANNER_ICON, 1.0f, 2.0f},
        {TEXTFX_LETTERS_SPIN, 1.0f, 1.0f / 1.5f + 1.0f + 0.5f},
        {TEXTFX_LETTERS_DROP, 0.5f, 1.0f / 1.5f + 0.5f + 0.5f},
        {TEXTFX_WOBBLE, 1.5f, 1.5f},
        {TEXTFX_SILENT, 0.75f, 0.75f},
    };
    for (const auto& c : cases) {
        mgr->ClearTextEffects();
        mgr->AddTextEffect(c.type, 683, 384, 1, 0, 1.0f, c.hold, 0xFFFFFFFFu);
        // The letter types take 1 / 1.5 s, about 0.67 s, to come in. With a hold of 1 s and 0.5 s
        // to go out, the spin lasts about 2.17 s. Wobble and silent have no phases around their
        // hold.
        const float t = RunUntilGone(0.01f, 20.0f);
        // Each phase may end up to one step of 0.01 s late, and the tolerance covers three such
        // steps and a little rounding.
        EXPECT_NEAR(t, c.lasts, 0.035f) << "type " << c.type;
        EXPECT_EQ(mgr->GetTextEffectCount(), 0) << "type " << c.type;
    }
}

TEST_F(TextEffectsTest, PopGoesThroughItsPhasesWithTheShineClock) {
    mgr->AddTextEffect(TEXTFX_POP, 683, 404, 1, 4, 1.0f, 2.0f, 0xFFFFFFFFu);
    // The pointer is kept across updates; the loop below checks that the effect stays at the same
    // address while it lives.
    TextEffect* e = mgr->FindTextEffect(TEXTFX_POP);
    ASSERT_NE(e, nullptr);
    // With a hold of 2 s the phases change at 0.5 and 2.5 s and the effect ends at 3 s. The times
    // lie at least 0.05 s from these limits, so rounding in the sum of steps cannot tip a check.
    const struct {
        float at;
        int phase;
    } timeline[] = {{0.25f, TEXTFX_PHASE_IN}, {0.6f, TEXTFX_PHASE_HOLD}, {2.4f, TEXTFX_PHASE_HOLD},
                    {2.6f, TEXTFX_PHASE_OUT}, {2.95f, TEXTFX_PHASE_OUT}};
    float t = 0.0f;
    for (const auto& step : timeline) {
        while (t < step.at) {
            mgr->UpdateTextEffects(0.01f);
            t += 0.01f;
        }
        ASSERT_EQ(mgr->FindTextEffect(TEXTFX_POP), e);
        EXPECT_EQ(e->phase, step.phase) << step.at;
    }
}

TEST_F(TextEffectsTest, LetterSpinHeldForGoodUntilCleared) {
    // For this type a hold of -1 means no end: the effect goes into the held phase and stays until
    // the list is cleared.
    mgr->AddTextEffect(TEXTFX_LETTERS_SPIN, 683, 300, 1, 0, 1.0f, -1.0f, 0xFFFFCC00u);
    for (int i = 0; i < 10000; ++i) mgr->UpdateTextEffects(0.01f); // 100 s
    TextEffect* e = mgr->FindTextEffect(TEXTFX_LETTERS_SPIN);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->phase, TEXTFX_PHASE_HELD);
    for (float a : e->letterAlphas) EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(GetTextEffectShownProgress(*e), 1.0f);
    mgr->ClearTextEffects();
    EXPECT_EQ(mgr->FindTextEffect(TEXTFX_LETTERS_SPIN), nullptr);
}

TEST_F(TextEffectsTest, WobbleWithoutHoldEndsAtItsFirstUpdate) {
    mgr->AddTextEffect(TEXTFX_WOBBLE, 100, 100, 0, 0, 1.0f, 0.0f, 0xFFFFFFFFu);
    // The effect is in the list until the first update, so it can be found before it ends.
    ASSERT_EQ(mgr->GetTextEffectCount(), 1);
    mgr->UpdateTextEffects(0.001f);
    EXPECT_EQ(mgr->GetTextEffectCount(), 0);
}

TEST_F(TextEffectsTest, LettersFadeInAtFallingRates) {
    const struct {
        int stringIndex;
        int letters;
    } cases[] = {{0, 1}, {1, 5}, {2, 10}};
    for (const auto& c : cases) {
        mgr->ClearTextEffects();
        mgr->AddTextEffect(TEXTFX_LETTERS_DROP, 0, 0, c.stringIndex, 0, 1.0f, 1.0f, 0xFFFFFFFFu);
        TextEffect* e = mgr->GetTextEffect(0);
        // The number of letters is taken from the string when the effect is added, with one alpha
        // stored for each.
        ASSERT_EQ(e->letterCount, c.letters);
        ASSERT_EQ(static_cast<int>(e->letterAlphas.size()), c.letters);
        for (float a : e->letterAlphas) EXPECT_EQ(a, 0.0f);
        mgr->UpdateTextEffects(0.01f);
        const float n = static_cast<float>(c.letters);
        // The first letter gains 6 per second, which is 0.06 in one step of 0.01 s.
        EXPECT_NEAR(e->letterAlphas[0], 0.06f, 1e-6f);
        // The last letter at 0.2 + 0.8 / n of the first one's rate.
        EXPECT_NEAR(e->letterAlphas[c.letters - 1] / e->letterAlphas[0], 0.2f + 0.8f / n, 1e-5f) << c.letters;
        for (int j = 1; j < c.letters; ++j) EXPECT_LT(e->letterAlphas[j], e->letterAlphas[j - 1]);
        // Alphas stop at 1 before the phase ends (1 / 6 s for the first letter).
        for (int i = 0; i < 30; ++i) mgr->UpdateTextEffects(0.01f);
        // After 0.31 s the first letter has had time for 1.86, so exactly 1 shows that it is
        // capped. The phase itself lasts about 0.67 s and is still running.
        EXPECT_EQ(e->letterAlphas[0], 1.0f);
        EXPECT_EQ(e->phase, TEXTFX_PHASE_IN);
    }
}

TEST_F(TextEffectsTest, LettersDrawnAreThoseTheTextStillHas) {
    mgr->AddTextEffect(TEXTFX_LETTERS_SPIN, 0, 0, 2, 0, 1.0f, 1.0f, 0xFFFFFFFFu);
    TextEffect* e = mgr->GetTextEffect(0);
    ASSERT_EQ(e->letterCount, 10);
    // The fixture only set the plain text; this maps it to glyphs before the drawn letters are
    // counted.
    strings.TextToIndices(strings.GetEntry(2));
    EXPECT_EQ(GetTextEffectDrawnLetters(*e, strings.GetEntry(2)), 10);
    strings.SetStringText(2, L"ABC");
    // The smaller of the two lengths counts: 10 alphas are stored but the text has 3 letters left.
    // Reading further would run past the end of the new text.
    EXPECT_EQ(GetTextEffectDrawnLetters(*e, strings.GetEntry(2)), 3);
    strings.SetStringText(2, L"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(GetTextEffectDrawnLetters(*e, strings.GetEntry(2)), 10) << "only the stored alphas exist";
    EXPECT_EQ(GetTextEffectDrawnLetters(*e, nullptr), 0);
}

TEST_F(TextEffectsTest, NegativeHoldNeverShowsNegativeProgress) {
    mgr->AddTextEffect(TEXTFX_POP, 0, 0, 1, 0, 1.0f, -0.5f, 0xFFFFFFFFu);
    TextEffect* e = mgr->GetTextEffect(0);
    // The pop-in takes 0.5 s, so 55 steps of 0.01 s go just past its end, where the negative hold
    // takes effect.
    for (int i = 0; i < 55; ++i) mgr->UpdateTextEffects(0.01f);
    ASSERT_EQ(e->phase, TEXTFX_PHASE_IN) << "a negative hold restarts the pop-in";
    ASSERT_LT(e->progress, 0.0f);
    // The raw progress may be below zero, but what is drawn from it is held at 0.
    EXPECT_EQ(GetTextEffectShownProgress(*e), 0.0f);
    for (int i = 0; i < 40; ++i) mgr->UpdateTextEffects(0.01f);
    EXPECT_GE(GetTextEffectShownProgress(*e), 0.0f);
    EXPECT_LE(GetTextEffectShownProgress(*e), 1.0f);
}

TEST_F(TextEffectsTest, AddReturnsPositionAndFindsFirstOfType) {
    EXPECT_EQ(mgr->AddTextEffect(TEXTFX_POP, 0, 0, 1, 0, 1.0f, 1.0f, 0xFFFFFFFFu), 0);
    EXPECT_EQ(mgr->AddTextEffect(TEXTFX_BANNER_ICON, 0, 0, 1, 0, 1.0f, 1.0f, 0xFFFFFFFFu), 1);
    EXPECT_EQ(mgr->AddTextEffect(TEXTFX_BANNER_ICON, 0, 0, 3, 0, 1.0f, 1.0f, 0xFFFFFFFFu), 2);
    // Two effects share this type; the search returns the earlier one, at position 1.
    EXPECT_EQ(mgr->FindTextEffect(TEXTFX_BANNER_ICON), mgr->GetTextEffect(1));
    EXPECT_EQ(mgr->FindTextEffect(TEXTFX_BANNER), nullptr);
    EXPECT_EQ(mgr->GetTextEffect(1)->groupMask, 1);
    mgr->Reset();
    EXPECT_EQ(mgr->GetTextEffectCount(), 0);
}

TEST_F(TextEffectsTest, UnknownTypesAreNeverUpdated) {
    mgr->AddTextEffect(7, 0, 0, 1, 0, 1.0f, 0.0f, 0xFFFFFFFFu);
    // Ten seconds pass with a hold of 0, and the effect neither advances nor leaves. Such an entry
    // stays until the list is cleared.
    for (int i = 0; i < 100; ++i) mgr->UpdateTextEffects(0.1f);
    ASSERT_EQ(mgr->GetTextEffectCount(), 1);
    EXPECT_EQ(mgr->GetTextEffect(0)->phase, TEXTFX_PHASE_IN);
}

TEST_F(TextEffectsTest, FloatingTextFadesInMovesAndExpires) {
    const plat::Vector2 at{50, 60}, vel{0, -5}, acc{0, -100};
    // The acceleration comes before the velocity. Both have the same type, so swapping them would
    // compile without a warning.
    mgr->AddFloatingText(nullptr, L"120", &at, &acc, &vel, 0.8f, 1.0f, -0.2f, 0.0f, 0.2f, 0.2f, 0.3f, 0xFFFF8800u,
                         0);
    FloatingText* f = mgr->GetFloatingText(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->colour, 0x00FF8800u) << "starts transparent";
    EXPECT_EQ(f->text.length, 3);
    // Alpha taken at the age before each update: full from age 0.2.
    const struct {
        float dt;
        uint32_t alpha;
    } steps[] = {{0.1f, 0}, {0.1f, 127}, {0.1f, 255}, {0.1f, 255}};
    // The fade-in lasts 0.2 s. The updates see ages 0, 0.1 and 0.2, which give 0, half of 255 cut
    // to 127, and 255.
    for (const auto& s : steps) {
        mgr->UpdateFloatingTexts(s.dt);
        EXPECT_EQ(f->colour >> 24, s.alpha);
    }
    // Velocity and acceleration are both negative in y, so the text moves towards smaller values.
    EXPECT_LT(f->y, 60.0f);
    int updates = 0;
    while (mgr->GetFloatingTextCount() > 0 && updates < 100) {
        mgr->Update(0.1f); // the particle update runs the floating texts too
        ++updates;
    }
    // The life is 0.8 s: four updates of 0.1 s ran above and four more end it.
    EXPECT_EQ(updates, 4);
}

TEST_F(TextEffectsTest, NullVectorsGiveFloatingTextNoGravity) {
    mgr->AddFloatingText(nullptr, L"5", nullptr, nullptr, nullptr, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         0xFFFFFFFFu, 3);
    mgr->UpdateFloatingTexts(0.5f);
    // Without a position the text starts at 0, and it is still there after half a second, so null
    // vectors give neither speed nor gravity.
    EXPECT_EQ(mgr->GetFloatingText(0)->y, 0.0f);
    mgr->ClearFloatingTexts();
    EXPECT_EQ(mgr->GetFloatingTextCount(), 0);
}

} // namespace
