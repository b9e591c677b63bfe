// The profile dialogs and the options screen on the generated interface:
// names refused and accepted, the list refreshed with its selection and the
// create button, switching and deleting, the volume switches and which
// actions write settings.dat.

#include "core/AppFolders.h"
#include "core/ByteReader.h"
#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "core/HashedString.h"
#include "game/Application.h"
#include "game/Startup.h"
#include "game/UserProfile.h"
#include "media/StringsManager.h"
#include "support/GeneratedInterface.h"
#include "support/TempFolder.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Layers and controls are named in events by the hash of their id, carried as a signed int.
int Hash(const char* id) { return static_cast<int>(GetStringHashA(id, static_cast<int>(std::strlen(id)))); }

// A file that cannot be opened gives an empty vector, so callers check the size before they parse.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test has its own folder and application, but the controls manager, the strings and the
// settings globals are shared, so tests set what they depend on. The helpers are public because
// the table lambdas below call them through a DialogsTest pointer, which C++ does not allow for
// protected members from a derived test class.
class DialogsTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadGeneratedInterface()); }
    void SetUp() override {
        // Closing all layers and then updating by zero seconds is how these tests get back to an
        // empty screen, here and between table cases.
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
        g_bCursorSettingApplied = 1;
    }
    void TearDown() override { g_ControlsManager.CloseAllLayers(true); }

    // Hands the event straight to the application without a queue, so its effects can be checked
    // on the next line. A null layer leaves the layerID parameter out altogether. The extra
    // callback adds parameters of its own before the event is handled; being a plain function
    // pointer, it takes only lambdas without captures.
    void Send(const HashedString& name, const char* layer, const char* control,
              void (*extra)(CGameEvent*) = nullptr) {
        CGameEvent e(EVTTYPE_CONTROLS, name, 0.0);
        if (layer) e.AddParam(L"layerID", Hash(layer));
        e.AddParam(L"ctrlID", Hash(control));
        if (extra) extra(&e);
        app.HandleEvent(&e);
    }
    void Click(const char* layer, const char* control) { Send(CONTROLS_CLICK, layer, control); }
    // Lets closing layers fade out.
    void Settle() {
        // Ten steps of 0.1 make one second of interface time.
        for (int i = 0; i < 10; ++i) g_ControlsManager.Update(0.1f);
    }
    CLayer* Show(const char* layer) {
        g_ControlsManager.ShowLayer(layer, 1.0f, 0, 0);
        return g_ControlsManager.GetTopLayer();
    }
    // A name typed into the top layer's input box.
    void Type(const std::wstring& name) {
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
        CControl* box = g_ControlsManager.GetTopLayer()->FindControl("IB_USERNAME");
        ASSERT_NE(box, nullptr);
        box->SetText(L"inputText", name.c_str());
        // The box keeps its length apart from its text, so both are set, as typing would leave
        // them. The length is that of the whole name, even past the 255 characters a profile
        // keeps.
        box->SetIntText(L"textLen", static_cast<int>(name.size()));
    }
    // The text string of the shown message box; -1 without one.
    int MessageText() const {
        // A box that is fading out can still be found, so a closing one counts as no message.
        CLayer* box = g_ControlsManager.FindLayer("LAYER_ID_MESSAGEBOX_OK");
        if (!box || box->IsClosing()) return -1;
        return box->FindControl("TEXT_LABEL")->GetIntProp(L"stringID", -1);
    }
    // Creates the profiles directly, past the dialog's checks on names. The last one added is the
    // current profile, which the tests on switching and deleting build on.
    void AddProfiles(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* n : names) app.CreateUser(n);
    }
    std::wstring Name(int i) { return app.GetUser(i)->name.c_str(); }
    // users.dat starts with the number of profiles and the hash of the current one's name, four
    // bytes each; the count is read only to step over it. A missing or short file gives 0.
    uint32_t SavedCurrentHash() {
        const std::vector<uint8_t> bytes = ReadBytes(folder.File("users.dat"));
        if (bytes.size() < 8) return 0;
        ByteReader r(bytes);
        r.I32();
        return r.U32();
    }
    // Gives -1 for a missing or short file, which keeps it apart from a saved count of 0.
    int SavedCount() {
        const std::vector<uint8_t> bytes = ReadBytes(folder.File("users.dat"));
        if (bytes.size() < 8) return -1;
        ByteReader r(bytes);
        return r.I32();
    }

    // Declared before the application, so the folder exists when that is constructed and is
    // destroyed after it.
    TempFolder folder;
    CApplication app;
};

// Message 22 reports a taken name and 23 one that is too short. Every case starts from the single
// profile Anna, so a count of 2 means that the typed name was created.
TEST_F(DialogsTest, NameEntryRefusesTakenAndShortNamesAndCreatesTheRest) {
    const std::wstring longest(255, L'x');
    const struct Case {
        const char* name;
        std::wstring typed;
        int message;  // -1: none
        bool created;
    } cases[] = {
        {"a case variant of an existing name is taken", L"ANNA", 22, false},
        {"one more character is a new name", L"Annas", -1, true},
        {"one character is too short", L"Z", 23, false},
        {"an empty box does nothing", L"", -1, false},
        {"a percent sign is kept", L"50%off", -1, true},
        {"a name at the field's limit", longest, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
        // Deletes from the end so that the remaining indices stay valid. DeleteUser itself removes
        // even the last profile; only the dialog refuses that.
        for (int i = app.GetUserCount() - 1; i >= 0; --i) app.DeleteUser(i);
        AddProfiles({L"Anna"});
        CLayer* entry = Show("LAYER_ID_USERNAME_FIRSTTIME");
        Type(c.typed);
        Click("LAYER_ID_USERNAME_FIRSTTIME", "BUT_NEW_USER");
        EXPECT_EQ(MessageText(), c.message);
        EXPECT_EQ(app.GetUserCount(), c.created ? 2 : 1);
        EXPECT_EQ(entry->IsClosing(), c.created) << "a refused name leaves the entry open";
        // A refused name makes no second profile, so the checks below have nothing to look at.
        if (!c.created) continue;
        EXPECT_EQ(app.GetCurrentProfile(), app.GetUser(1));
        EXPECT_EQ(Name(1), c.typed);
        EXPECT_EQ(SavedCount(), 2);
        EXPECT_EQ(SavedCurrentHash(), GetStringHash(c.typed.c_str()));
        // Text 67 holds the names joined by line breaks, at most 259 characters. "Anna" and its
        // break take 5, leaving 254, so the name of 255 appears here one character short although
        // the profile keeps it whole.
        EXPECT_EQ(std::wstring(g_StringsManager.GetText(67)), L"Anna\n" + c.typed.substr(0, 259 - 5));
    }
}

TEST_F(DialogsTest, EnterInTheBoxCreatesLikeTheButtonAndOnlyOnce) {
    Show("LAYER_ID_USERNAME_FIRSTTIME");
    Type(L"Bea");
    // Enter reports the create button without a layer; pressed twice before
    // the entry has faded out it makes one profile and asks nothing.
    Send(CONTROLS_CLICK, nullptr, "BUT_NEW_USER");
    // Were the closing entry still heard, this click would find Bea taken and raise message 22,
    // which the check for -1 would catch.
    Send(CONTROLS_CLICK, nullptr, "BUT_NEW_USER");
    EXPECT_EQ(app.GetUserCount(), 1);
    EXPECT_EQ(MessageText(), -1);
    Settle();
    EXPECT_EQ(g_ControlsManager.GetTopLayer(), nullptr);
}

TEST_F(DialogsTest, OverLongNameIsKeptWhereTheFileHoldsItAndFoundAgain) {
    const std::wstring typed(300, L'q');
    Show("LAYER_ID_USERNAME_FIRSTTIME");
    Type(typed);
    Click("LAYER_ID_USERNAME_FIRSTTIME", "BUT_NEW_USER");
    ASSERT_EQ(app.GetUserCount(), 1);
    EXPECT_EQ(Name(0), typed.substr(0, 255));
    const std::vector<uint8_t> bytes = ReadBytes(folder.File("users.dat"));
    // One profile makes a header of 8 bytes and a record of 3796. The record begins with the name,
    // two bytes a character, so after 255 characters the terminator lies at 8 + 510 = 518.
    ASSERT_EQ(bytes.size(), 8u + 3796u);
    EXPECT_EQ(bytes[8 + 2 * 255], 0) << "the name field ends with its terminator";
    EXPECT_EQ(bytes[8 + 2 * 255 + 1], 0);
    // The hash is taken from the 255 characters kept, not from the 300 typed; otherwise the saved
    // current profile would match no stored name.
    EXPECT_EQ(SavedCurrentHash(), GetStringHash(typed.substr(0, 255).c_str()));
    // The same over-long name again is the same profile.
    Settle();
    Show("LAYER_ID_USERNAME_FIRSTTIME");
    Type(typed);
    Click("LAYER_ID_USERNAME_FIRSTTIME", "BUT_NEW_USER");
    // The typed name has to be cut before it is compared: 300 characters never equal the stored
    // 255, and a second profile would appear.
    EXPECT_EQ(app.GetUserCount(), 1);
    EXPECT_EQ(MessageText(), 22);
}

// Goes from five profiles to six through the dialog, where the create button turns off, and back
// to five, where it turns on again.
TEST_F(DialogsTest, SixthProfileDisablesCreateAndDeletingOneEnablesIt) {
    AddProfiles({L"Ann", L"Ben", L"Cid", L"Dot", L"Eve"});
    CLayer* list = Show("LAYER_ID_USERNAME_LIST");
    Click("LAYER_ID_USERNAME_LIST", "BUT_CREATE_USER");
    ASSERT_NE(g_ControlsManager.FindLayer("LAYER_ID_USERNAME"), nullptr);
    Type(L"Fay");
    Click("LAYER_ID_USERNAME", "BUT_NEW_USER");
    ASSERT_EQ(app.GetUserCount(), 6);
    Settle();
    EXPECT_EQ(g_ControlsManager.GetTopLayer(), list) << "creating closes only the name entry";
    EXPECT_TRUE(list->FindControl("BUT_CREATE_USER")->disabled);
    // The new profile is selected: index 5 of six, which is also the highest index.
    EXPECT_EQ(list->FindControl("CTRL_USERNAME_LIST")->GetIntProp(L"selIdx", -1), 5);
    EXPECT_EQ(list->FindControl("CTRL_USERNAME_LIST")->GetIntProp(L"selIdxMax", -1), 5);
    EXPECT_EQ(std::wstring(g_StringsManager.GetText(67)), L"Ann\nBen\nCid\nDot\nEve\nFay");

    // The last two arguments are the selected index and the highest one, here the third of six.
    // The confirmation has no list of its own and deletes what is selected here.
    list->SetControlValue("CTRL_USERNAME_LIST", CTRLVAL_SELECTION, 2, 5);
    Click("LAYER_ID_USERNAME_LIST", "BUT_DELETE_USER");
    ASSERT_NE(g_ControlsManager.FindLayer("LAYER_ID_DELETE_USER_SURE"), nullptr);
    Click("LAYER_ID_DELETE_USER_SURE", "BUT_DELETE_USER_SURE");
    EXPECT_EQ(app.GetUserCount(), 5);
    EXPECT_FALSE(list->FindControl("BUT_CREATE_USER")->disabled);
}

TEST_F(DialogsTest, SwitchingMakesTheChosenProfileCurrentAndClosesTheList) {
    const struct Case {
        const char* name;
        int selection;
        int current;  // index of the current profile afterwards
        bool closes;
    } cases[] = {
        {"the first of three", 0, 0, true},
        {"the last of three", 2, 2, true},
        {"a selection past the list changes nothing", 3, 1, false},
        {"a negative selection changes nothing", -1, 1, false},
    };
    AddProfiles({L"Ann", L"Ben", L"Cid"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the middle profile tells the outcomes apart: index 0 or 2 afterwards means
        // a switch, 1 means that nothing changed.
        app.SetCurrentProfile(app.GetUser(1));
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
        // Earlier steps may have saved already; with the file gone, its presence afterwards shows
        // that this click wrote it.
        std::filesystem::remove(folder.File("users.dat"));
        CLayer* list = Show("LAYER_ID_USERNAME_LIST");
        // The highest index stays 2, so the selections 3 and -1 reach the application out of range
        // and it has to refuse them itself.
        list->SetControlValue("CTRL_USERNAME_LIST", CTRLVAL_SELECTION, c.selection, 2);
        Click("LAYER_ID_USERNAME_LIST", "BUT_SWITCH_USER");
        EXPECT_EQ(app.GetCurrentProfile(), app.GetUser(c.current));
        EXPECT_EQ(list->IsClosing(), c.closes);
        EXPECT_EQ(std::filesystem::exists(folder.File("users.dat")), c.closes);
        if (c.closes) {
            EXPECT_EQ(SavedCurrentHash(), app.GetUser(c.current)->name.GetHash());
        }
    }
}

TEST_F(DialogsTest, DeletingTheSecondOfThreeWhileTheThirdIsCurrentMakesTheFirstCurrent) {
    // Cid, added last, is current at index 2.
    AddProfiles({L"Ann", L"Ben", L"Cid"});
    CLayer* list = Show("LAYER_ID_USERNAME_LIST");
    list->SetControlValue("CTRL_USERNAME_LIST", CTRLVAL_SELECTION, 1, 2);
    Click("LAYER_ID_USERNAME_LIST", "BUT_DELETE_USER");
    CLayer* sure = g_ControlsManager.FindLayer("LAYER_ID_DELETE_USER_SURE");
    ASSERT_NE(sure, nullptr);
    EXPECT_EQ(app.GetUserCount(), 3) << "asking deletes nothing";
    Click("LAYER_ID_DELETE_USER_SURE", "BUT_DELETE_USER_SURE");
    ASSERT_EQ(app.GetUserCount(), 2);
    EXPECT_EQ(Name(0), L"Ann");
    EXPECT_EQ(Name(1), L"Cid");
    // Cid moves down to index 1, but the current profile does not follow it: after a deletion the
    // first one becomes current and is selected in the list, whose highest index falls to 1.
    EXPECT_EQ(app.GetCurrentProfile(), app.GetUser(0));
    EXPECT_EQ(SavedCount(), 2);
    EXPECT_EQ(SavedCurrentHash(), GetStringHash(L"Ann"));
    EXPECT_TRUE(sure->IsClosing());
    EXPECT_FALSE(list->IsClosing()) << "the list stays open below the confirmation";
    EXPECT_EQ(list->FindControl("CTRL_USERNAME_LIST")->GetIntProp(L"selIdx", -1), 0);
    EXPECT_EQ(list->FindControl("CTRL_USERNAME_LIST")->GetIntProp(L"selIdxMax", -1), 1);
    EXPECT_EQ(std::wstring(g_StringsManager.GetText(67)), L"Ann\nCid");
}

TEST_F(DialogsTest, TheLastProfileAndSelectionsOutsideTheListAreNeverDeleted) {
    AddProfiles({L"Ann"});
    CLayer* list = Show("LAYER_ID_USERNAME_LIST");
    list->SetControlValue("CTRL_USERNAME_LIST", CTRLVAL_SELECTION, 0, 0);
    Click("LAYER_ID_USERNAME_LIST", "BUT_DELETE_USER");
    // Message 21 refuses to delete the only profile, and the confirmation is not even shown.
    EXPECT_EQ(MessageText(), 21);
    EXPECT_EQ(g_ControlsManager.FindLayer("LAYER_ID_DELETE_USER_SURE"), nullptr);
    EXPECT_EQ(app.GetUserCount(), 1);

    // A confirmation that meets a selection past the list deletes nothing
    // and keeps the current profile.
    AddProfiles({L"Ben"});
    g_ControlsManager.CloseAllLayers(true);
    g_ControlsManager.Update(0.0f);
    list = Show("LAYER_ID_USERNAME_LIST");
    list->SetControlValue("CTRL_USERNAME_LIST", CTRLVAL_SELECTION, 7, 1);
    // Shown directly, because the delete button might stop the bad selection earlier; this way the
    // check made on confirming is the one tested.
    Show("LAYER_ID_DELETE_USER_SURE");
    Click("LAYER_ID_DELETE_USER_SURE", "BUT_DELETE_USER_SURE");
    EXPECT_EQ(app.GetUserCount(), 2);
    EXPECT_EQ(app.GetCurrentProfile(), app.GetUser(1));
}

TEST_F(DialogsTest, ProfileNamesTextIsCutAtItsLimitAndKeepsTheNames) {
    const std::wstring a(200, L'a'), b(100, L'b');
    AddProfiles({a.c_str(), b.c_str()});
    app.BuildProfileNamesText();
    const std::wstring text = g_StringsManager.GetText(67);
    EXPECT_EQ(text.size(), 259u);
    // The first name and the line break take 201 of the 259 characters, which leaves 58 of the
    // second name's 100.
    EXPECT_EQ(text, a + L"\n" + b.substr(0, 58));
    EXPECT_EQ(Name(1), b) << "the profile keeps its whole name";
}

// The second click sets a fixed level and does not bring back the volume from before: music goes
// 0.4, 0, 0.7 and sounds 0.35, 0, 0.9.
TEST_F(DialogsTest, MenuBarSwitchesTurnTheVolumesOffAndBackOn) {
    const struct Case {
        const char* button;
        float* volume;
        float start, first, second;
    } cases[] = {
        {"UI_BUT_MUSIC", &g_fMusicVolume, 0.4f, 0.0f, 0.7f},
        {"UI_BUT_SOUNDS", &g_fSoundVolume, 0.35f, 0.0f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        *c.volume = c.start;
        Click("", c.button);
        EXPECT_FLOAT_EQ(*c.volume, c.first);
        Click("", c.button);
        EXPECT_FLOAT_EQ(*c.volume, c.second);
    }
}

// Sliders and switches change only the values in memory; the file is written by the cursor box at
// once and by closing the options.
TEST_F(DialogsTest, OnlyClosingTheOptionsAndTheCursorBoxWriteTheSettings) {
    const struct Case {
        const char* name;
        void (*act)(DialogsTest* t);
        bool writes;
    } cases[] = {
        {"moving a slider",
         [](DialogsTest* t) {
             t->Send(CONTROLS_SLIDER_CHANGED, "LAYER_ID_OPTIONSMM", "CTRL_SLIDER_MUSICVOL",
                     [](CGameEvent* e) { e->AddFloatParam(L"fSlidePercent", 0.25f); });
         },
         false},
        {"the music switch", [](DialogsTest* t) { t->Click("", "UI_BUT_MUSIC"); }, false},
        {"the sounds switch", [](DialogsTest* t) { t->Click("", "UI_BUT_SOUNDS"); }, false},
        {"closing another layer", [](DialogsTest* t) { t->Click("LAYER_ID_USERNAME_LIST", "BUT_CLOSE"); }, false},
        {"the cursor box",
         [](DialogsTest* t) {
             t->Send(CONTROLS_CHECK_CHANGED, "LAYER_ID_OPTIONSMM", "CTRL_CHECK_CUSTOMCURSOR",
                     [](CGameEvent* e) { e->AddBoolParam(L"bChecked", false); });
         },
         true},
        {"closing the options", [](DialogsTest* t) { t->Click("LAYER_ID_OPTIONSMM", "BUT_CLOSE"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor case sends false, so starting from 1 makes it a real change each time.
        g_bCustomCursor = 1;
        Show("LAYER_ID_OPTIONSMM");
        // Removed after the layer is shown and just before the action, so a file found afterwards
        // comes from the action alone.
        std::filesystem::remove(folder.File("settings.dat"));
        c.act(this);
        EXPECT_EQ(std::filesystem::exists(folder.File("settings.dat")), c.writes);
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
    }
}

// Follows the settings all the way round: opening the options copies the globals into the
// controls, events from the controls change the globals, and closing writes those to settings.dat.
TEST_F(DialogsTest, SlidersAndTheCursorBoxReachTheSettingsThatClosingSaves) {
    g_fSoundVolume = 0.9f;
    g_fMusicVolume = 0.7f;
    g_bCustomCursor = 1;
    g_bFullscreen = 0;
    Click("LAYER_ID_MAINMENU", "BUT_MM_OPTIONS");
    CLayer* options = g_ControlsManager.FindLayer("LAYER_ID_OPTIONSMM");
    ASSERT_NE(options, nullptr);
    EXPECT_NEAR(options->FindControl("CTRL_SLIDER_SOUNDVOL")->GetFloatProp(L"slidePercent", -1.0f), 0.9f, 1e-6f);
    EXPECT_NEAR(options->FindControl("CTRL_SLIDER_MUSICVOL")->GetFloatProp(L"slidePercent", -1.0f), 0.7f, 1e-6f);
    EXPECT_EQ(options->FindControl("CTRL_CHECK_CUSTOMCURSOR")->GetIntProp(L"bChecked", -1), 1);
    EXPECT_EQ(options->FindControl("CTRL_CHECK_FULLSCREEN")->GetIntProp(L"bChecked", -1), 0);

    Send(CONTROLS_SLIDER_CHANGED, "LAYER_ID_OPTIONSMM", "CTRL_SLIDER_SOUNDVOL",
         [](CGameEvent* e) { e->AddFloatParam(L"fSlidePercent", 0.3f); });
    Send(CONTROLS_SLIDER_CHANGED, "LAYER_ID_OPTIONSMM", "CTRL_SLIDER_MUSICVOL",
         [](CGameEvent* e) { e->AddFloatParam(L"fSlidePercent", 0.45f); });
    Send(CONTROLS_CHECK_CHANGED, "LAYER_ID_OPTIONSMM", "CTRL_CHECK_CUSTOMCURSOR",
         [](CGameEvent* e) { e->AddBoolParam(L"bChecked", false); });
    // The globals have their new values before the options close, so a volume change is in force
    // while the slider moves.
    EXPECT_FLOAT_EQ(g_fSoundVolume, 0.3f);
    EXPECT_FLOAT_EQ(g_fMusicVolume, 0.45f);
    EXPECT_EQ(g_bCustomCursor, 0);

    Click("LAYER_ID_OPTIONSMM", "BUT_CLOSE");
    EXPECT_TRUE(options->IsClosing());
    const std::vector<uint8_t> bytes = ReadBytes(folder.File("settings.dat"));
    ASSERT_EQ(bytes.size(), SETTINGS_FILE_BYTES);
    // The file begins with the sound volume, then the music volume, as four-byte floats, followed
    // by one byte for the cursor; the reads must keep this order.
    ByteReader r(bytes);
    EXPECT_FLOAT_EQ(r.F32(), 0.3f);
    EXPECT_FLOAT_EQ(r.F32(), 0.45f);
    EXPECT_EQ(r.U8(), 0) << "custom cursor";
}

TEST_F(DialogsTest, OptionsFromTheMenuBarAreSetOnlyWhenThatClickOpensThem) {
    g_fMusicVolume = 0.2f;
    CLayer* options = Show("LAYER_ID_OPTIONSMM");
    // Sets the slider to 900 of 1000, that is 0.9, while the global stays at 0.2, so it shows
    // whether a click refreshes the controls.
    options->SetControlValue("CTRL_SLIDER_MUSICVOL", CTRLVAL_SLIDEPERCENT, 900, 1000);
    // The options are already open, so this button leaves the slider at 0.9. The main menu's
    // button below refreshes it to 0.2 even then.
    Click("", "UI_BUT_OPTIONS");
    EXPECT_NEAR(options->FindControl("CTRL_SLIDER_MUSICVOL")->GetFloatProp(L"slidePercent", -1.0f), 0.9f, 1e-6f);
    Click("LAYER_ID_MAINMENU", "BUT_MM_OPTIONS");
    EXPECT_NEAR(options->FindControl("CTRL_SLIDER_MUSICVOL")->GetFloatProp(L"slidePercent", -1.0f), 0.2f, 1e-6f);
}

TEST_F(DialogsTest, FullscreenCheckFollowsTheModeOnlyWhileTheOptionsAreShown) {
    ShowFullscreenChecked(true);  // nothing shown: nothing to follow
    CLayer* options = Show("LAYER_ID_OPTIONSMM");
    // Going on, off and on again covers both changes; the default of -1 makes a property that was
    // never set fail in either mode.
    for (bool fullscreen : {true, false, true}) {
        ShowFullscreenChecked(fullscreen);
        EXPECT_EQ(options->FindControl("CTRL_CHECK_FULLSCREEN")->GetIntProp(L"bChecked", -1), fullscreen ? 1 : 0);
    }
}

} // namespace
