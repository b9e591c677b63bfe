/*
 * Checks the case-insensitive name hash and the types built on it: the hashed string, the event
 * parameter and the ordered property collection. Names are matched by hash, so the hash rules
 * tested first decide which properties the later tests find or replace. An empty name is special:
 * as a hashed string it has hash 0, while hashing empty text directly gives 5381.
 */
#include "core/EventParam.h"
#include "core/HashedString.h"
#include "core/PropertyCollection.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

// Computes the expected hash independently of the code under test, modulo 2^32 and without
// folding, so callers pass lowered units. For 'a' alone it is 5381 * 33 + 97 = 177670.
uint32_t Djb2(std::initializer_list<uint32_t> units) {
    uint32_t h = 5381;
    for (uint32_t c : units) h = h * 33u + c;
    return h;
}

// The pairs that must differ include characters 0x20 apart, just as A and a are: @ and `, [ and {,
// U+00C4 and U+00E4. Lowering by setting that bit without a range check would merge them.
TEST(NameHash, FoldsOnlyAToZ) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"ABC", L"abc", true},
        {L"EVTTYPE_Controls", L"evttype_controls", true},
        {L"HasArrows", L"hasArrows", true},
        {L"\u00C4", L"\u00E4", false},  // A and a with diaeresis: no folding beyond A-Z
        {L"@", L"`", false},            // neighbours of A and Z in ASCII stay apart
        {L"[", L"{", false},
        {L"abc", L"abd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetStringHash(c.a) == GetStringHash(c.b), c.same) << "'" << c.a << "' vs '" << c.b << "'";
}

TEST(NameHash, IsDjb2OverTheLoweredUnits) {
    EXPECT_EQ(GetStringHash(L""), 5381u);
    EXPECT_EQ(GetStringHash(nullptr), 5381u);
    EXPECT_EQ(GetStringHash(L"Ab"), Djb2({'a', 'b'}));
    // The length limits the text to "Ab"; zero and negative lengths hash nothing and give the
    // start value.
    EXPECT_EQ(GetStringHashW(L"Abcdef", 2), Djb2({'a', 'b'}));
    EXPECT_EQ(GetStringHashW(L"abc", 0), 5381u);
    EXPECT_EQ(GetStringHashW(L"abc", -4), 5381u);
    EXPECT_EQ(GetStringHashA("abc", -1), 5381u);
    // A character beyond U+FFFF counts as its UTF-16 surrogate pair.
    EXPECT_EQ(GetStringHash(L"\U0001F600"), Djb2({0xD83D, 0xDE00}));
}

// Byte 0xE9 counts as 233 - 256 = -23, while the wide character counts as 233. A name outside
// 7-bit ASCII therefore hashes differently in its narrow and wide forms, and the two must not be
// compared.
TEST(NameHash, NarrowFormTakesBytesAsSigned) {
    const char e9[] = {static_cast<char>(0xE9)};
    EXPECT_EQ(GetStringHashA(e9, 1), 5381u * 33u - 23u);
    EXPECT_EQ(GetStringHash(L"\u00E9"), 5381u * 33u + 233u);
    EXPECT_NE(GetStringHashA(e9, 1), GetStringHash(L"\u00E9"));
    const char ff[] = {static_cast<char>(0xFF), static_cast<char>(0x80)};
    EXPECT_EQ(GetStringHashA(ff, 2), (5381u * 33u - 1u) * 33u - 128u);
    // Within 7-bit ASCII the three forms agree.
    EXPECT_EQ(GetStringHashA("Layer_MAIN", 10), GetStringHash(L"Layer_MAIN"));
    EXPECT_EQ(GetStringHashW(L"Layer_MAIN", 10), GetStringHash(L"Layer_MAIN"));
}

TEST(HashedStringTest, EmptyTextHasHashZeroUnlikeTheEmptyLookup) {
    HashedString empty;
    EXPECT_EQ(empty.hash, 0u);
    HashedString fromEmpty(L"");
    EXPECT_EQ(fromEmpty.hash, 0u);
    // The cast selects the pointer constructor, as a bare nullptr could be ambiguous.
    HashedString fromNull(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(fromNull.hash, 0u);
    EXPECT_NE(GetStringHash(L""), empty.hash);
}

// The hash covers the kept part, so names that agree in their first 255 characters count as equal.
TEST(HashedStringTest, KeepsAtMost255CharactersAndHashesWhatItKept) {
    const std::wstring longText(300, L'Q');
    HashedString h(longText.c_str());
    EXPECT_EQ(std::wcslen(h.text), 255u);
    EXPECT_EQ(h.hash, GetStringHashW(longText.c_str(), 255));
    HashedString exact(std::wstring(255, L'q'));
    EXPECT_EQ(std::wcslen(exact.text), 255u);
    EXPECT_EQ(exact, h);  // compared by hash only, and Q folds to q
}

// The source lies inside the destination buffer, so Set must cope with overlap. Skipping the 7
// characters of "Button_" moves the rest to the front.
TEST(HashedStringTest, SetFromItsOwnTextKeepsIt) {
    HashedString h(L"Button_Play");
    h.Set(h.text);
    EXPECT_STREQ(h.text, L"Button_Play");
    h.Set(h.text + 7);
    EXPECT_STREQ(h.text, L"Play");
    EXPECT_EQ(h.hash, GetStringHash(L"play"));
}

// The text is converted before hashing, so the result matches the wide form and not the
// signed-byte hash of the UTF-8 input.
TEST(HashedStringTest, SetFromNarrowConvertsUtf8) {
    HashedString h;
    h.SetFromNarrow("caf\xC3\xA9");
    EXPECT_STREQ(h.text, L"caf\u00E9");
    EXPECT_EQ(h.hash, GetStringHash(L"caf\u00E9"));
    h.SetFromNarrow("");
    EXPECT_EQ(h.hash, 0u);
}

constexpr HashedString kConstantName(L"Ab");
// Breaks the build if the constructor stops working in constant expressions, and checks that A is
// folded there too.
static_assert(kConstantName.hash == (5381u * 33u + 'a') * 33u + 'b', "names hash at compile time");

TEST(EventParamTest, ConstructorsSetKindValueAndText) {
    EventParam text(L"ID", L"BUT_PLAY");
    EXPECT_EQ(text.kind, EVTPARAM_STRING);
    EXPECT_EQ(text.name.hash, GetStringHash(L"id"));
    EXPECT_EQ(text.value, 0u);
    EXPECT_STREQ(text.GetString(), L"BUT_PLAY");

    EventParam i(-7);
    EXPECT_EQ(i.kind, EVTPARAM_INT);
    EXPECT_EQ(i.GetInt(), -7);
    EXPECT_EQ(i.name.hash, 0u);

    // A plain integer becomes EVTPARAM_INT, so an identifier needs this factory to get its own
    // kind.
    EventParam id = EventParam::Identifier(42);
    EXPECT_EQ(id.kind, EVTPARAM_ID);
    EXPECT_EQ(id.GetInt(), 42);

    EventParam f(2.5f);
    EXPECT_EQ(f.kind, EVTPARAM_FLOAT);
    EXPECT_FLOAT_EQ(f.GetFloat(), 2.5f);

    EventParam slot = EventParam::EmptySlot();
    EXPECT_EQ(slot.kind, EVTPARAM_PROPERTY);
    EXPECT_EQ(slot.value, 15u);
    EXPECT_EQ(slot.name.hash, 0u);
    EXPECT_EQ(slot.stringValue.hash, 0u);
}

TEST(PropertyCollectionTest, DefaultNameIsNoNameCollection) {
    CPropertyCollection c;
    EXPECT_STREQ(c.name.text, L"NO_NAME_COLLECTION");
    EXPECT_EQ(c.GetSize(), 0);
}

// Setters return the number of properties afterwards. Setting "x" removes the old "X" and appends
// the new one, so the count stays 2 and "Y" moves to index 0; an index does not survive a later
// set.
TEST(PropertyCollectionTest, SettingAgainMovesThePropertyToTheEnd) {
    CPropertyCollection c;
    EXPECT_EQ(c.SetInt(L"X", 1), 1);
    EXPECT_EQ(c.SetInt(L"Y", 2), 2);
    EXPECT_EQ(c.SetInt(L"x", 3), 2);  // same name: A-Z fold
    ASSERT_EQ(c.GetSize(), 2);
    EXPECT_EQ(c.GetAt(0)->name.hash, GetStringHash(L"Y"));
    EXPECT_EQ(c.GetAt(0)->GetInt(), 2);
    EXPECT_EQ(c.GetAt(1)->name.hash, GetStringHash(L"X"));
    EXPECT_EQ(c.GetAt(1)->GetInt(), 3);
}

TEST(PropertyCollectionTest, SetKindsAndValues) {
    CPropertyCollection c;
    c.SetInt(L"selIdx", 4);
    c.SetFloat(L"slidePercent", 0.25f);
    c.SetString(L"inputText", L"Anna");
    EXPECT_EQ(c.Find(L"selIdx")->kind, EVTPARAM_INT);
    EXPECT_EQ(c.Find(L"SLIDEPERCENT")->kind, EVTPARAM_FLOAT);
    EXPECT_FLOAT_EQ(c.Find(L"slidePercent")->GetFloat(), 0.25f);
    const EventParam* s = c.Find(L"inputText");
    ASSERT_NE(s, nullptr);
    // A string set on a collection has the kind EVTPARAM_PROPERTY, not the EVTPARAM_STRING that
    // the two-text constructor gives.
    EXPECT_EQ(s->kind, EVTPARAM_PROPERTY);
    EXPECT_EQ(s->value, 15u);
    EXPECT_STREQ(s->GetString(), L"Anna");
    // Replacing with another kind takes the new kind.
    c.SetString(L"selIdx", L"5");
    EXPECT_EQ(c.Find(L"selIdx")->kind, EVTPARAM_PROPERTY);
    EXPECT_EQ(c.GetSize(), 3);
}

// An empty name can be stored and is reachable by index, yet Find never returns it.
TEST(PropertyCollectionTest, FindWithEmptyNameFindsNothingEvenWhenAnEmptyNameIsStored) {
    CPropertyCollection c;
    c.SetInt(L"", 9);
    ASSERT_EQ(c.GetSize(), 1);
    EXPECT_EQ(c.Find(L""), nullptr);
    EXPECT_EQ(c.Find(L"missing"), nullptr);
    // An empty name has hash 0, so setting it again replaces the first one.
    EXPECT_EQ(c.SetInt(nullptr, 10), 1);
}

TEST(PropertyCollectionTest, RemoveClosesTheGapInOrder) {
    CPropertyCollection c;
    c.SetInt(L"a", 1);
    c.SetInt(L"b", 2);
    c.SetInt(L"c", 3);
    // Removal takes the hash, not the text, and a hash that is not stored is ignored.
    c.Remove(GetStringHash(L"b"));
    c.Remove(GetStringHash(L"absent"));
    ASSERT_EQ(c.GetSize(), 2);
    EXPECT_EQ(c.GetAt(0)->GetInt(), 1);
    EXPECT_EQ(c.GetAt(1)->GetInt(), 3);
}

TEST(PropertyCollectionTest, CopyIsDeepAndKeepsOrderAndName) {
    CPropertyCollection a;
    a.name.Set(L"Layer_Options");
    a.SetString(L"X", L"10");
    a.SetString(L"Y", L"20");
    CPropertyCollection b(a);
    // Replacing "X" in the copy also moves it to the end there; the order checks below show that
    // the original kept its own list.
    b.SetString(L"X", L"99");
    EXPECT_STREQ(a.Find(L"X")->GetString(), L"10");
    EXPECT_STREQ(b.Find(L"X")->GetString(), L"99");
    EXPECT_STREQ(b.name.text, L"Layer_Options");
    EXPECT_EQ(a.GetAt(0)->name.hash, GetStringHash(L"X"));
    EXPECT_EQ(b.GetAt(0)->name.hash, GetStringHash(L"Y"));
    CPropertyCollection c;
    c.SetInt(L"Z", 1);
    // Assignment drops what the target held instead of merging the two.
    c = a;
    EXPECT_EQ(c.GetSize(), 2);
    EXPECT_EQ(c.Find(L"Z"), nullptr);
}

} // namespace
