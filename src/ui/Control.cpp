/*
 * Keeps a control's attributes as named properties and converts them between text and numbers on
 * each access. InitProperties fills the collection with the defaults of the control's kind,
 * SetProperty then overlays the values given for the element, and the getters parse whatever is
 * stored at the time of the call. Nothing parsed is cached, so a write shows at the next read. The
 * collection belongs to the control and is created on the first write if InitProperties has not
 * run. The game panel hooks and the sound player are process-wide and shared by all controls.
 */
#include "ui/Control.h"

#include "core/ControlNames.h"
#include "core/WideFormat.h"
#include "media/SoundManager.h"

#include <charconv>
#include <climits>
#include <cwchar>
#include <cwctype>

SpriteCollection* CControl::s_pUISprites = nullptr;
CTexturedFontsManager* CControl::s_pFonts = nullptr;
CStringsManager* CControl::s_pStrings = nullptr;
plat::RenderDevice* CControl::s_pDevice = nullptr;

namespace {

GamePanelControlHooks g_GamePanelHooks;
ControlSoundPlayer g_ControlSoundPlayer = nullptr;

// Decimal integer as the C library reads it: leading blanks, a sign, digits
// up to the first other character; out of range saturates.
int ParseIntText(const wchar_t* text) {
    if (!text) return 0;
    wchar_t* end = nullptr;
    const long v = std::wcstol(text, &end, 10);
    // Matters where long is wider than int; elsewhere wcstol has already saturated. Text without
    // digits arrives here as 0.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Decimal fraction with a '.' whatever the locale: leading blanks, a sign,
// the longest number that parses; 0 when none.
float ParseFloatText(const wchar_t* text) {
    if (!text) return 0.0f;
    while (*text && std::iswspace(static_cast<wint_t>(*text))) ++text;
    char buf[64];
    int n = 0;
    // from_chars accepts a minus but no plus, so the plus is skipped by hand.
    if (*text == L'+') ++text;
    for (; text[n] && n < 63; ++n) {
        const wchar_t c = text[n];
        // A character outside ASCII ends the number, which keeps the narrowing below exact.
        if (c > 0x7F) break;
        buf[n] = static_cast<char>(c);
    }
    buf[n] = '\0';
    float v = 0.0f;
    const auto r = std::from_chars(buf, buf + n, v);
    if (r.ec == std::errc::result_out_of_range) return buf[0] == '-' ? -3.402823466e38f : 3.402823466e38f;
    return r.ec == std::errc() ? v : 0.0f;
}

void DefaultSound(int soundIndex) {
    if (g_pSoundManager) g_pSoundManager->Play(soundIndex, 0);
}

} // namespace

int TruncToInt(float v) {
    // Only NaN differs from itself. It has to go first, since it would fail both range tests and
    // reach the cast, which is undefined for it.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31; the next one up no longer fits an int. The lower
    // bound, -2^31, is exact as a float.
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

int GetControlTypeIndex(const wchar_t* name) {
    // Only hashes are compared, and the index found is the number of the matching ControlType.
    const uint32_t h = GetStringHash(name);
    for (int i = 0; i < CONTROL_TYPE_NAME_COUNT; ++i)
        if (g_ControlTypeNames[i].hash == h) return i;
    return -1;
}

// The struct is copied, so the caller's may go out of scope; the functions it points to must
// remain.
void SetGamePanelControlHooks(const GamePanelControlHooks& hooks) { g_GamePanelHooks = hooks; }
const GamePanelControlHooks& GetGamePanelControlHooks() { return g_GamePanelHooks; }

void SetControlSoundPlayer(ControlSoundPlayer player) { g_ControlSoundPlayer = player; }
void PlayControlSound(int soundIndex) { (g_ControlSoundPlayer ? g_ControlSoundPlayer : DefaultSound)(soundIndex); }

CControl::~CControl() { delete properties; }

namespace {

// The properties a control of a kind starts with beyond its rectangle, in the
// order they are added: most as text, the counting window's and the picture
// strip's as typed zeros.
enum class Start : uint8_t { Text, IntZero, FloatZero };
struct KindProperty {
    ControlType kind;
    const wchar_t* name;
    Start start;
    const wchar_t* text;  // Start::Text only
};
// A kind without a row here starts with its rectangle alone.
constexpr KindProperty kKindProperties[] = {
    {ControlType::Button, L"hoverPercent", Start::Text, L"0"},
    {ControlType::Button, L"butFloat", Start::Text, L"0"},
    {ControlType::Button, L"disablePercent", Start::Text, L"1"},
    {ControlType::Button, L"msgParam", Start::Text, L"0"},
    {ControlType::Label, L"textAlignFlags", Start::Text, L"0"},
    {ControlType::Checkbox, L"bChecked", Start::Text, L"0"},
    {ControlType::Checkbox, L"hoverPercent", Start::Text, L"0"},
    {ControlType::Slider, L"slidePercent", Start::Text, L"0"},
    {ControlType::Inputbox, L"textLen", Start::Text, L"5"},
    {ControlType::Inputbox, L"inputText", Start::Text, L"Zobbo"},
    {ControlType::PaintedButton, L"hoverPercent", Start::Text, L"0"},
    {ControlType::PaintedButton, L"butFloat", Start::Text, L"0"},
    {ControlType::PaintedButton, L"frameIdx", Start::Text, L"0"},
    {ControlType::PaintedButton, L"disablePercent", Start::Text, L"1"},
    {ControlType::Animation, L"setFrame", Start::Text, L"-1"},
    {ControlType::Listbox, L"selIdx", Start::Text, L"0"},
    {ControlType::Listbox, L"selIdxMax", Start::Text, L"0"},
    {ControlType::WindowLevelEnd, L"iNumStars", Start::IntZero, nullptr},
    {ControlType::WindowLevelEnd, L"fStarsTimer", Start::FloatZero, nullptr},
    {ControlType::WindowLevelEnd, L"fScoresTimer", Start::FloatZero, nullptr},
    {ControlType::WindowLevelEnd, L"fLocalTimeline", Start::FloatZero, nullptr},
    {ControlType::WindowLevelEnd, L"iLevelScore", Start::IntZero, nullptr},
    {ControlType::WindowLevelEnd, L"iTotalScore", Start::IntZero, nullptr},
    {ControlType::ProgressBar, L"progress", Start::Text, L"100"},
    {ControlType::LevelStars, L"nFilledStars", Start::Text, L"0"},
    {ControlType::TasksList, L"iLevel", Start::IntZero, nullptr},
    {ControlType::PictureList, L"butFloatL", Start::FloatZero, nullptr},
    {ControlType::PictureList, L"butFloatR", Start::FloatZero, nullptr},
    {ControlType::PictureList, L"scroll", Start::FloatZero, nullptr},
    {ControlType::PictureList, L"scrollIdx", Start::IntZero, nullptr},
};

} // namespace

// kind must be set before this call: while it is CONTROLTYPE_NONE no table row matches and only X,
// Y, W and H are added. Values stored earlier are discarded with the old collection.
void CControl::InitProperties() {
    delete properties;
    properties = new CPropertyCollection();
    CPropertyCollection& p = *properties;
    p.SetString(L"X", L"0");
    p.SetString(L"Y", L"0");
    p.SetString(L"W", L"0");
    p.SetString(L"H", L"0");
    for (const KindProperty& k : kKindProperties) {
        if (kind != static_cast<uint8_t>(k.kind)) continue;
        switch (k.start) {
        case Start::Text: p.SetString(k.name, k.text); break;
        case Start::IntZero: p.SetInt(k.name, 0); break;
        case Start::FloatZero: p.SetFloat(k.name, 0.0f); break;
        }
    }
}

// textAlignFlags packs three independent groups: wrapping in 0x140, horizontal alignment in 0x7,
// vertical alignment in 0x38. Each name changes its own group and leaves the others alone. From 0,
// wrapText "1" gives 0x140, align "center" then gives 0x142 and valign "vcenter" gives 0x162.
void CControl::SetProperty(const EventParam& param) {
    if (!properties) properties = new CPropertyCollection();
    const wchar_t* name = param.name.c_str();
    const wchar_t* value = param.GetString();
    const bool wrap = std::wcscmp(name, L"wrapText") == 0;
    const bool align = std::wcscmp(name, L"align") == 0;
    const bool valign = std::wcscmp(name, L"valign") == 0;
    if (wrap || align || valign) {
        // Without textAlignFlags the fold starts from no flags, so a kind that
        // gets these names without the property still ends with a valid set.
        int f = GetIntProp(L"textAlignFlags", 0);
        if (wrap) {
            if (ParseIntText(value) != 0)
                f |= 0x140;
            else
                f &= ~0x140;
        } else if (align) {
            // The group is cleared first so that exactly one of its bits is set afterwards. The
            // words are matched with their letter case, and an unknown one counts as left.
            f &= ~0x7;
            if (std::wcscmp(value, L"right") == 0)
                f |= 0x4;
            else if (std::wcscmp(value, L"center") == 0)
                f |= 0x2;
            else
                f |= 0x1;
        } else {
            // Same scheme as for align, with top (0x8) for an unknown word.
            f &= ~0x38;
            if (std::wcscmp(value, L"bottom") == 0)
                f |= 0x10;
            else if (std::wcscmp(value, L"vcenter") == 0)
                f |= 0x20;
            else
                f |= 0x8;
        }
        SetIntText(L"textAlignFlags", f);
    }
    // The raw value is stored as well, so the three alignment names can be read back as given.
    properties->SetString(name, value);
}

void CControl::GetRect(IntRect* out) const {
    if (!out) return;
    out->x = GetIntProp(L"X", 0);
    out->y = GetIntProp(L"Y", 0);
    out->w = GetIntProp(L"W", 0);
    out->h = GetIntProp(L"H", 0);
}

// Null also when there is no collection yet, which lets the getters work before InitProperties.
const EventParam* CControl::FindProperty(const wchar_t* name) const {
    return properties ? properties->Find(name) : nullptr;
}

// def stands in only for an absent property: text that is no number, such as "abc", gives 0. Text
// is read up to the first character that is not a digit, so "12.7" gives 12, the same as a typed
// 12.7 truncated.
int CControl::GetIntProp(const wchar_t* name, int def) const {
    const EventParam* p = FindProperty(name);
    if (!p) return def;
    switch (p->kind) {
    case EVTPARAM_INT:
    case EVTPARAM_ID:
    case EVTPARAM_BOOL:
        return p->GetInt();
    case EVTPARAM_FLOAT: {
        return TruncToInt(p->GetFloat());
    }
    default:
        return ParseIntText(p->GetString());
    }
}

// Follows the same cases as GetIntProp, but text may have a fraction or an exponent: "1e3" is 1000
// here and 1 there.
float CControl::GetFloatProp(const wchar_t* name, float def) const {
    const EventParam* p = FindProperty(name);
    if (!p) return def;
    switch (p->kind) {
    case EVTPARAM_INT:
    case EVTPARAM_ID:
    case EVTPARAM_BOOL:
        return static_cast<float>(p->GetInt());
    case EVTPARAM_FLOAT:
        return p->GetFloat();
    default:
        return ParseFloatText(p->GetString());
    }
}

const wchar_t* CControl::GetTextProp(const wchar_t* name) const {
    const EventParam* p = FindProperty(name);
    return p ? p->GetString() : L"";
}

// The formatted temporary lives until SetText returns, so the pointer holds for the whole call.
void CControl::SetIntText(const wchar_t* name, int value) { SetText(name, WFormat(L"%d", value).c_str()); }

// Six decimals survive the trip through text: 0.1234567 is read back as 0.123457, and a step
// smaller than about 0.0000005 added to a stored 0 is lost.
void CControl::SetFloatText(const wchar_t* name, float value) {
    SetText(name, WFormat(L"%f", static_cast<double>(value)).c_str());
}

void CControl::SetText(const wchar_t* name, const wchar_t* text) {
    // A collection created here has no kind defaults, so other properties read as absent until
    // they are set.
    if (!properties) properties = new CPropertyCollection();
    properties->SetString(name, text);
}

// This is the hash of the ID's value, not of the property name.
uint32_t CControl::GetIDHash() const {
    const EventParam* p = FindProperty(L"ID");
    return p ? p->stringValue.hash : 0;
}
