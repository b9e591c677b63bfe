// The handlers of CApplication for the profile dialogs (the first-time name
// entry, the profile list, the name entry opened from it and the delete
// confirmation), the options screen and the volume switches of the menu bars.

#include "core/EventParam.h"
#include "core/GameEvent.h"
#include "core/HashedString.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/Startup.h"
#include "game/UserProfile.h"
#include "media/SoundManager.h"
#include "media/StringsManager.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/InterfaceIds.h"
#include "ui/Layer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Message boxes of the name entry and the list.
constexpr int kStrProfilesTitle = 18;
constexpr int kStrLastProfile = 21;
constexpr int kStrNameTaken = 22;
constexpr int kStrNameTooShort = 23;
// Counted in wchar_t units; a name of one character is refused.
constexpr size_t kShortestName = 2;

// The toggles return to these fixed volumes, not to the one set earlier with the slider.
constexpr float kMusicOnVolume = 0.7f;
constexpr float kSoundsOnVolume = 0.9f;

constexpr char kListLayer[] = "LAYER_ID_USERNAME_LIST";
constexpr char kOptionsLayer[] = "LAYER_ID_OPTIONSMM";
constexpr char kListControl[] = "CTRL_USERNAME_LIST";
constexpr char kCreateButton[] = "BUT_CREATE_USER";
constexpr char kFullscreenCheck[] = "CTRL_CHECK_FULLSCREEN";

uint32_t IdHash(const char* id) { return GetStringHashA(id, static_cast<int>(std::strlen(id))); }

void ShowOnce(const char* layer) { g_ControlsManager.ShowLayerOnce(layer, 0.0f, 0, 0); }

// The top layer's list of profiles, or null.
CControl* TopProfileList() {
    // The list counts only while its layer is on top; with another layer above it, switching and
    // deleting do nothing.
    CLayer* top = g_ControlsManager.GetTopLayer();
    return top ? top->FindControl(kListControl) : nullptr;
}

// Slider positions are thousandths, rounded towards zero: 0.5 becomes 500 and 0.2507 becomes 250.
// The range of 1000 passed along with them has to match this factor.
int SliderValue(float volume) { return static_cast<int>(std::trunc(volume * 1000.0f)); }

} // namespace

void CApplication::BuildProfileNamesText() {
    std::wstring text;
    const auto append = [&text](const std::wstring& part) {
        // The text never grows past the limit, so this subtraction cannot wrap. With 255
        // characters in place a name of ten adds its first four, and later parts add nothing.
        const size_t room = PROFILE_NAMES_TEXT_MAX - text.size();
        text.append(part, 0, std::min(room, part.size()));
    };
    for (int i = 0; i < m_Profiles.GetSize(); ++i) {
        append(m_Profiles[i]->name.c_str());
        // One line per profile and no break after the last, so a line's number equals the
        // profile's index, which the handlers rely on when they read selIdx.
        if (i + 1 < m_Profiles.GetSize()) append(L"\n");
    }
    // Passed as an argument and not as the format, so a percent sign in a name stays plain text.
    g_StringsManager.SetString(UI_STRING_LIST_LINES, L"%s", text.c_str());
}

void CApplication::ShowProfileList() {
    BuildProfileNamesText();
    ShowOnce(kListLayer);
    CLayer* top = g_ControlsManager.GetTopLayer();
    if (!top) return;
    const int n = GetUserCount();
    // Without a current profile the selection is -1. The last argument is the highest index: with
    // three profiles and the second one current, the values are 1 and 2.
    top->SetControlValue(kListControl, CTRLVAL_SELECTION, GetUserIndex(GetCurrentProfile()), n - 1);
    if (n >= MAX_PROFILES_IN_LIST) top->SetControlValue(kCreateButton, CTRLVAL_DISABLED, 1, 0);
}

void CApplication::RefreshProfileList(int selection) {
    // Looked up by name, since a dialog that is still closing may lie above it. When a name is
    // entered without the list open, there is nothing to refresh.
    CLayer* list = g_ControlsManager.FindLayer(kListLayer);
    if (!list) return;
    const int n = GetUserCount();
    list->SetControlValue(kListControl, CTRLVAL_SELECTION, selection, n - 1);
    // Enabled first and disabled again at the limit, so that going from six profiles to five
    // brings the button back.
    list->SetControlValue(kCreateButton, CTRLVAL_DISABLED, 0, 0);
    if (n >= MAX_PROFILES_IN_LIST) list->SetControlValue(kCreateButton, CTRLVAL_DISABLED, 1, 0);
}

// Returns false only for a refused name, after showing the reason. A missing box or an empty text
// creates nothing and returns true.
bool CApplication::OnNewUser() {
    // A name entry that is already closing (Enter pressed twice) takes nothing more.
    CLayer* top = g_ControlsManager.GetTopLayer();
    CControl* box = top && !top->IsClosing() ? top->FindControl("IB_USERNAME") : nullptr;
    if (!box || box->GetIntProp(L"textLen", 0) <= 0) return true;
    const std::wstring name = box->GetTextProp(L"inputText");
    // Names have to be unique, because profiles are looked up and marked as current by the hash of
    // their name; a second one would be taken for the first.
    if (FindUser(name.c_str())) {
        ShowMessageBox(kStrProfilesTitle, kStrNameTaken);
        return false;
    }
    if (name.size() < kShortestName) {
        ShowMessageBox(kStrProfilesTitle, kStrNameTooShort);
        return false;
    }
    // The new profile becomes current here, so the save below also records it as the current one.
    CreateUser(name.c_str());
    g_ControlsManager.CloseTopLayer(false);
    SaveUsers();
    BuildProfileNamesText();
    // New profiles are appended, so the last index is the one just created.
    RefreshProfileList(GetUserCount() - 1);
    return true;
}

void CApplication::OnSwitchUser() {
    CControl* list = TopProfileList();
    if (!list) return;
    // With no selection the default of -1 gives no profile, and the list stays open.
    UserProfile* chosen = GetUser(list->GetIntProp(L"selIdx", -1));
    if (!chosen) return;
    SetCurrentProfile(chosen);
    // The file also stores which profile is current, so a switch alone needs a save.
    SaveUsers();
    g_ControlsManager.CloseTopLayer(false);
}

void CApplication::OnDeleteUser() {
    if (!TopProfileList()) return;
    // Nothing is deleted yet; OnDeleteUserSure does that after the confirmation.
    if (GetUserCount() > 1) ShowOnce("LAYER_ID_DELETE_USER_SURE");
    else ShowMessageBox(kStrProfilesTitle, kStrLastProfile);
}

void CApplication::OnDeleteUserSure() {
    // The confirmation is the top layer at this point, so the list below it has to be found by
    // name.
    CLayer* listLayer = g_ControlsManager.FindLayer(kListLayer);
    g_ControlsManager.CloseTopLayer(false);
    CControl* list = listLayer ? listLayer->FindControl(kListControl) : nullptr;
    if (!list) return;
    // The last profile stays, and a selection outside the list deletes
    // nothing: the game always keeps a current profile while one exists.
    const int index = list->GetIntProp(L"selIdx", -1);
    if (GetUserCount() <= 1 || !GetUser(index)) return;
    DeleteUser(index);
    // The first profile becomes current even when the deleted one was not. This comes before the
    // save, so the file never names a deleted profile as current.
    SetCurrentProfile(GetUser(0));
    SaveUsers();
    BuildProfileNamesText();
    RefreshProfileList(0);
}

void CApplication::OpenOptionsScreen(bool onlyWhenOpened) {
    const int index = g_ControlsManager.ShowLayerOnce(kOptionsLayer, 0.0f, 0, 0);
    CLayer* layer = onlyWhenOpened ? (index >= 0 ? g_ControlsManager.GetLayer(index) : nullptr)
                                   : g_ControlsManager.FindLayer(kOptionsLayer);
    if (!layer) return;
    layer->SetControlValue(kFullscreenCheck, CTRLVAL_CHECKED, g_bFullscreen ? 1 : 0, 0);
    layer->SetControlValue("CTRL_CHECK_CUSTOMCURSOR", CTRLVAL_CHECKED, g_bCustomCursor ? 1 : 0, 0);
    layer->SetControlValue("CTRL_SLIDER_SOUNDVOL", CTRLVAL_SLIDEPERCENT, SliderValue(g_fSoundVolume), 1000);
    layer->SetControlValue("CTRL_SLIDER_MUSICVOL", CTRLVAL_SLIDEPERCENT, SliderValue(g_fMusicVolume), 1000);
}

void CApplication::CloseOptionsScreen() {
    // Moving a slider changes only the volume in memory, so the new volumes reach the settings
    // file here.
    SaveSettings();
    g_ControlsManager.CloseLayer(IdHash(kOptionsLayer), false);
}

void CApplication::OnSliderChanged(CGameEvent* event) {
    const auto ctrl = static_cast<uint32_t>(event->GetParam(L"ctrlID")->GetInt());
    const float v = event->GetParam(L"fSlidePercent")->GetFloat();
    // The slider's value is used directly as the volume, and the group follows while the slider
    // moves.
    if (ctrl == IdHash("CTRL_SLIDER_SOUNDVOL")) {
        g_fSoundVolume = v;
        g_pSoundManager->SetGroupVolume("sounds", v, false);
    } else if (ctrl == IdHash("CTRL_SLIDER_MUSICVOL")) {
        g_fMusicVolume = v;
        g_pSoundManager->SetGroupVolume("music", v, false);
    }
}

void CApplication::OnCheckChanged(CGameEvent* event) {
    const auto ctrl = static_cast<uint32_t>(event->GetParam(L"ctrlID")->GetInt());
    if (ctrl == IdHash(kFullscreenCheck)) {
        // The toggle sets the box from the mode it reaches and saves the settings.
        DXUTToggleFullscreen();
    } else if (ctrl == IdHash("CTRL_CHECK_CUSTOMCURSOR")) {
        // Unlike the sliders, the check box saves at once.
        g_bCustomCursor = event->GetParam(L"bChecked")->GetBool() ? 1 : 0;
        SaveSettings();
    }
}

void ShowFullscreenChecked(bool fullscreen) {
    CLayer* layer = g_ControlsManager.FindLayer(kOptionsLayer);
    CControl* check = layer ? layer->FindControl(kFullscreenCheck) : nullptr;
    if (check) check->SetProperty(EventParam(L"bChecked", fullscreen ? L"1" : L"0"));
}

void ToggleMusicVolume() {
    // Any audible volume goes to 0, and 0 goes to the fixed one: from 0.3 the first call gives 0
    // and the second 0.7.
    g_fMusicVolume = g_fMusicVolume > 0.0f ? 0.0f : kMusicOnVolume;
    g_pSoundManager->SetGroupVolume("music", g_fMusicVolume, false);
}

void ToggleSoundVolume() {
    g_fSoundVolume = g_fSoundVolume == 0.0f ? kSoundsOnVolume : 0.0f;
    g_pSoundManager->SetGroupVolume("sounds", g_fSoundVolume, false);
}
