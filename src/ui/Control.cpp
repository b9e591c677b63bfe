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
    if (*text == L'+') ++text;
    for (; text[n] && n < 63; ++n) {
        const wchar_t c = text[n];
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
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

int GetControlTypeIndex(const wchar_t* name) {
    const uint32_t h = GetStringHash(name);
    for (int i = 0; i < CONTROL_TYPE_NAME_COUNT; ++i)
        if (g_ControlTypeNames[i].hash == h) return i;
    return -1;
}

void SetGamePanelControlHooks(const GamePanelControlHooks& hooks) { g_GamePanelHooks = hooks; }
const GamePanelControlHooks& GetGamePanelControlHooks() { return g_GamePanelHooks; }

void SetControlSoundPlayer(ControlSoundPlayer player) { g_ControlSoundPlayer = player; }
void PlayControlSound(int soundIndex) { (g_ControlSoundPlayer ? g_ControlSoundPlayer : DefaultSound)(soundIndex); }

CControl::~CControl() { delete properties; }

void CControl::InitProperties() {
    delete properties;
    properties = new CPropertyCollection();
    CPropertyCollection& p = *properties;
    p.SetString(L"X", L"0");
    p.SetString(L"Y", L"0");
    p.SetString(L"W", L"0");
    p.SetString(L"H", L"0");
    if (kind == CONTROLTYPE_NONE) return;
    switch (static_cast<ControlType>(kind)) {
    case ControlType::Button:
        p.SetString(L"hoverPercent", L"0");
        p.SetString(L"butFloat", L"0");
        p.SetString(L"disablePercent", L"1");
        p.SetString(L"msgParam", L"0");
        break;
    case ControlType::Label:
        p.SetString(L"textAlignFlags", L"0");
        break;
    case ControlType::Checkbox:
        p.SetString(L"bChecked", L"0");
        p.SetString(L"hoverPercent", L"0");
        break;
    case ControlType::Slider:
        p.SetString(L"slidePercent", L"0");
        break;
    case ControlType::Inputbox:
        p.SetString(L"textLen", L"5");
        p.SetString(L"inputText", L"Zobbo");
        break;
    case ControlType::PaintedButton:
        p.SetString(L"hoverPercent", L"0");
        p.SetString(L"butFloat", L"0");
        p.SetString(L"frameIdx", L"0");
        p.SetString(L"disablePercent", L"1");
        break;
    case ControlType::Animation:
        p.SetString(L"setFrame", L"-1");
        break;
    case ControlType::Listbox:
        p.SetString(L"selIdx", L"0");
        p.SetString(L"selIdxMax", L"0");
        break;
    case ControlType::WindowLevelEnd:
        p.SetInt(L"iNumStars", 0);
        p.SetFloat(L"fStarsTimer", 0.0f);
        p.SetFloat(L"fScoresTimer", 0.0f);
        p.SetFloat(L"fLocalTimeline", 0.0f);
        p.SetInt(L"iLevelScore", 0);
        p.SetInt(L"iTotalScore", 0);
        break;
    case ControlType::ProgressBar:
        p.SetString(L"progress", L"100");
        break;
    case ControlType::LevelStars:
        p.SetString(L"nFilledStars", L"0");
        break;
    case ControlType::TasksList:
        p.SetInt(L"iLevel", 0);
        break;
    case ControlType::PictureList:
        p.SetFloat(L"butFloatL", 0.0f);
        p.SetFloat(L"butFloatR", 0.0f);
        p.SetFloat(L"scroll", 0.0f);
        p.SetInt(L"scrollIdx", 0);
        break;
    default:
        break;
    }
}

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
            f &= ~0x7;
            if (std::wcscmp(value, L"right") == 0)
                f |= 0x4;
            else if (std::wcscmp(value, L"center") == 0)
                f |= 0x2;
            else
                f |= 0x1;
        } else {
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
    properties->SetString(name, value);
}

void CControl::GetRect(IntRect* out) const {
    if (!out) return;
    out->x = GetIntProp(L"X", 0);
    out->y = GetIntProp(L"Y", 0);
    out->w = GetIntProp(L"W", 0);
    out->h = GetIntProp(L"H", 0);
}

const EventParam* CControl::FindProperty(const wchar_t* name) const {
    return properties ? properties->Find(name) : nullptr;
}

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

void CControl::SetIntText(const wchar_t* name, int value) { SetText(name, WFormat(L"%d", value).c_str()); }

void CControl::SetFloatText(const wchar_t* name, float value) {
    SetText(name, WFormat(L"%f", static_cast<double>(value)).c_str());
}

void CControl::SetText(const wchar_t* name, const wchar_t* text) {
    if (!properties) properties = new CPropertyCollection();
    properties->SetString(name, text);
}

uint32_t CControl::GetIDHash() const {
    const EventParam* p = FindProperty(L"ID");
    return p ? p->stringValue.hash : 0;
}
