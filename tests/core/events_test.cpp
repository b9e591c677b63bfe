/*
 * Tests how events travel from creation to the listeners, and the parameters and global names they
 * carry. Send dispatches at once and reports whether a listener consumed the event, while Post
 * queues it for an Update whose time has reached its due time. The listeners used here write to
 * one shared log, so the order across them can be compared as a list of strings. The last tests
 * look at single events and at the hashes of the name tables, without a manager.
 */
#include "core/ControlNames.h"
#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Read during static initialisation of this file: the global names must be
// ready before any other translation unit's initialisers run.
const uint32_t g_clickHashAtStartup = CONTROLS_CLICK.hash;

// Logs each event as its id and the parameter n, such as "a:2", and then runs the optional
// callback. Since the entry is written first, events posted by the callback appear after the one
// that caused them. The consume flag is the return value that decides whether later listeners get
// the event.
struct Recorder : IEventListener {
    Recorder(std::vector<std::string>* log, std::string id, bool consume) : log(log), id(std::move(id)), consume(consume) {}
    const char* GetName() override { return id.c_str(); }
    bool HandleEvent(CGameEvent* event) override {
        log->push_back(id + ":" + std::to_string(event->GetParam(L"n")->GetInt()));
        if (onEvent) onEvent(event);
        return consume;
    }
    std::vector<std::string>* log;
    std::string id;
    bool consume;
    std::function<void(CGameEvent*)> onEvent;
};

// The event is allocated here and handed straight to Send or Post; the tests neither delete it nor
// touch it afterwards. A due time of 0 makes it ready at the first Update.
CGameEvent* MakeEvent(const HashedString& type, int n, double due = 0.0) {
    auto* e = new CGameEvent(type, CONTROLS_CLICK, due);
    e->AddIntParam(L"n", n);
    return e;
}

// The recorders are locals of each test and are destroyed before the manager, so nothing may be
// dispatched once a test body has ended.
class EventManagerTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    CEventManager manager;
};

TEST_F(EventManagerTest, ConsumingListenerStopsTheChain) {
    Recorder first(&log, "first", true), second(&log, "second", false);
    manager.Register(&first, EVTTYPE_CONTROLS);
    manager.Register(&second, EVTTYPE_CONTROLS);
    EXPECT_TRUE(manager.Send(MakeEvent(EVTTYPE_CONTROLS, 1)));
    EXPECT_EQ(log, (std::vector<std::string>{"first:1"}));
}

TEST_F(EventManagerTest, NonConsumingListenersAllSeeTheEventInRegistrationOrder) {
    Recorder a(&log, "a", false), b(&log, "b", false), other(&log, "other", false);
    manager.Register(&b, EVTTYPE_GAMESTATE);
    manager.Register(&other, EVTTYPE_SOUND);
    manager.Register(&a, EVTTYPE_GAMESTATE);
    // False here means that nobody consumed the event, although two listeners handled it.
    EXPECT_FALSE(manager.Send(MakeEvent(EVTTYPE_GAMESTATE, 2)));
    EXPECT_EQ(log, (std::vector<std::string>{"b:2", "a:2"}));
}

TEST_F(EventManagerTest, RefusesADuplicateRegistration) {
    Recorder a(&log, "a", false);
    EXPECT_TRUE(manager.Register(&a, EVTTYPE_GAMESTATE));
    // Names hash without regard to case, so the lower-case spelling counts as the same type. A
    // registration is identified by listener and type together, which is why the same listener is
    // accepted for another type.
    EXPECT_FALSE(manager.Register(&a, HashedString(L"evttype_gamestate")));  // same hash
    EXPECT_TRUE(manager.Register(&a, EVTTYPE_CONTROLS));
    EXPECT_EQ(manager.GetRegistrationCount(), 2);
    manager.Send(MakeEvent(EVTTYPE_GAMESTATE, 3));
    EXPECT_EQ(log, (std::vector<std::string>{"a:3"}));
}

TEST_F(EventManagerTest, EventWithoutListenerIsDroppedAndQueueEmpties) {
    EXPECT_FALSE(manager.Send(MakeEvent(EVTTYPE_SOUND, 1)));
    // Posting succeeds even with no listener; the event is dropped only when Update reaches it.
    EXPECT_TRUE(manager.Post(MakeEvent(EVTTYPE_SOUND, 2)));
    EXPECT_EQ(manager.GetQueuedCount(), 1);
    manager.Update(0.02f, 0.0f);
    EXPECT_EQ(manager.GetQueuedCount(), 0);
}

TEST_F(EventManagerTest, PostedEventsWaitForUpdateAndKeepPostingOrder) {
    Recorder a(&log, "a", false);
    manager.Register(&a, EVTTYPE_CONTROLS);
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 1));
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 2));
    EXPECT_TRUE(log.empty());
    manager.Update(0.02f, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2"}));
    manager.Update(0.02f, 0.0f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventManagerTest, EventPostedDuringDispatchIsHandledInTheSamePass) {
    Recorder a(&log, "a", false);
    int posts = 0;
    a.onEvent = [&](CGameEvent* e) {
        // Event 1 raises the counter to 1 and posts 11, which lands behind the waiting 2. Event 11
        // fails the first condition, so the chain ends there.
        if (e->GetParam(L"n")->GetInt() == 1 && posts++ < 3) manager.Post(MakeEvent(EVTTYPE_CONTROLS, 10 + posts));
    };
    manager.Register(&a, EVTTYPE_CONTROLS);
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 1));
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 2));
    manager.Update(0.02f, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "a:11"}));
    EXPECT_EQ(manager.GetQueuedCount(), 0);
}

TEST_F(EventManagerTest, ListenerPostingManyEventsDuringDispatchSeesThemAll) {
    // Growing the queue while it is walked must not lose or repeat events.
    Recorder a(&log, "a", false);
    a.onEvent = [&](CGameEvent* e) {
        const int n = e->GetParam(L"n")->GetInt();
        if (n < 100) manager.Post(MakeEvent(EVTTYPE_CONTROLS, n + 1));
    };
    manager.Register(&a, EVTTYPE_CONTROLS);
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 0));
    manager.Update(0.02f, 0.0f);
    // The numbers 0 to 100 make 101 entries, each posted while the one before was being handled.
    ASSERT_EQ(log.size(), 101u);
    EXPECT_EQ(log.back(), "a:100");
}

TEST_F(EventManagerTest, DueTimesHoldEventsUntilTheirFrame) {
    Recorder a(&log, "a", false);
    manager.Register(&a, EVTTYPE_CONTROLS);
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 1, 2.0));
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 2, 1.0));
    // 0.5, 1 and 2 are exact in binary floating point, so the comparison of due time and current
    // time is reliable at equality.
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 3, 0.5));  // due equals now: at once
    manager.Update(0.5f, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:3"}));
    EXPECT_EQ(manager.GetQueuedCount(), 2);
    manager.Post(MakeEvent(EVTTYPE_CONTROLS, 4));
    manager.Update(0.5f, 1.0f);
    // Event 2 became due and 4 was ready at once. They come out in posting order, with the still
    // waiting event 1 passed over but kept in the queue.
    EXPECT_EQ(log, (std::vector<std::string>{"a:3", "a:2", "a:4"}));
    manager.Update(0.5f, 1.5f);
    EXPECT_EQ(log.size(), 3u);
    manager.Update(0.5f, 2.0f);
    EXPECT_EQ(log.back(), "a:1");
    EXPECT_EQ(manager.GetQueuedCount(), 0);
}

TEST(GameEventTest, GetParamReturnsFirstMatchOrTheZeroParameter) {
    CGameEvent e(EVTTYPE_CONTROLS, CONTROLS_CLICK, 0.0);
    EXPECT_EQ(e.AddParam(L"layerID", 11), 1);
    EXPECT_EQ(e.AddIntParam(L"layerID", 22), 2);
    EXPECT_EQ(e.AddFloatParam(L"fSlidePercent", 0.75f), 3);
    EXPECT_EQ(e.AddBoolParam(L"bChecked", true), 4);
    // Both entries share the name and the lookup ignores case; the one added first wins, so the
    // result is 11 and not 22.
    EXPECT_EQ(e.GetParam(L"LAYERID")->GetInt(), 11);
    EXPECT_EQ(e.GetParam(L"layerID")->kind, EVTPARAM_ID);
    EXPECT_FLOAT_EQ(e.GetParam(L"fSlidePercent")->GetFloat(), 0.75f);
    EXPECT_EQ(e.GetParam(L"bChecked")->value, 1u);
    EXPECT_EQ(e.GetParam(L"bChecked")->kind, EVTPARAM_BOOL);
    // An unknown name gives a zero parameter and not null, so callers can chain GetInt or GetFloat
    // without a check.
    const EventParam* missing = e.GetParam(L"msgParam");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->kind, 0);
    EXPECT_EQ(missing->value, 0u);
    EXPECT_FLOAT_EQ(missing->GetFloat(), 0.0f);
    EXPECT_STREQ(missing->GetString(), L"");
    // The unused slots are not matched by an empty name.
    EXPECT_EQ(e.GetParam(L"")->value, 0u);
}

TEST(GameEventTest, NewEventHasEmptySlotsAndKeepsTypeNameAndDueTime) {
    CGameEvent e(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE, 1.25);
    EXPECT_EQ(e.type, EVTTYPE_GAMESTATE);
    EXPECT_STREQ(e.name.text, L"GAMESTATE_CHANGE");
    EXPECT_FLOAT_EQ(e.dueTime, 1.25f);
    EXPECT_EQ(e.count, 0);
    // Unused slots carry kind 6 and value 15, which differ from the zeros of a missing parameter.
    // A lookup that wrongly matched an unused slot would therefore show up as 15.
    for (const EventParam& p : e.params) {
        EXPECT_EQ(p.kind, 6);
        EXPECT_EQ(p.value, 15u);
    }
}

TEST(GameEventTest, EleventhParameterIsDroppedWithAWarning) {
    TempFolder user;
    CGameEvent e(EVTTYPE_CONTROLS, CONTROLS_CLICK, 0.0);
    for (int i = 0; i < GAME_EVENT_MAX_PARAMS; ++i) EXPECT_EQ(e.AddIntParam(L"p", i), i + 1);
    // The return value is the number of parameters held, so a dropped one shows only as a count
    // that does not rise.
    EXPECT_EQ(e.AddIntParam(L"extra", 99), GAME_EVENT_MAX_PARAMS);
    EXPECT_EQ(e.count, GAME_EVENT_MAX_PARAMS);
    EXPECT_EQ(e.GetParam(L"extra")->value, 0u);
    std::ifstream in(user.File("error.log"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("WARNING in"), std::string::npos) << text;
}

TEST(GlobalNames, AreReadyBeforeMainAndDistinct) {
    // The copy was taken during static initialisation. Had the name been constructed later, it
    // would hold the zero of static storage instead of the hash.
    EXPECT_EQ(g_clickHashAtStartup, GetStringHash(L"CONTROLS_CLICK"));
    const HashedString* events[] = {&EVTTYPE_SOUND, &EVTTYPE_CONTROLS, &EVTTYPE_GAMESTATE, &SND_PLAY_IDX, &SND_PLAY_NAME,
                                    &SND_PLAY_HASH, &SND_STOP_IDX, &SND_STOP_NAME, &SND_STOP_HASH,
                                    &SND_SET_GROUP_VOLUME, &SND_STOP_GROUP, &CONTROLS_CLICK, &CONTROLS_SLIDER_CHANGED,
                                    &CONTROLS_CHECK_CHANGED, &CONTROLS_SELECTION_CHANGED, &GAMESTATE_CHANGE,
                                    &GAMESTATE_CHANGE_TRANSITION};
    for (size_t i = 0; i < std::size(events); ++i) {
        EXPECT_EQ(events[i]->hash, GetStringHash(events[i]->text));
        // Comparing only with earlier entries covers each pair once, 136 pairs for the 17 names.
        // Dispatch goes by hash, so two equal ones would mix up their events.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(events[i]->hash, events[j]->hash) << i << " " << j;
    }
    // The kind number is the index of its name; the property index is the command number.
    EXPECT_EQ(g_ControlTypeNames[2].hash, GetStringHash(L"button"));
    // Entries far down the tables are checked because a name inserted or removed earlier would
    // shift them and break the link between number and name.
    EXPECT_EQ(g_ControlTypeNames[23].hash, GetStringHash(L"CharacterBand"));
    EXPECT_EQ(g_ControlPropertyNames[17].hash, GetStringHash(L"hasArrows"));
    EXPECT_EQ(g_ControlPropertyNames[22].hash, GetStringHash(L"opacity"));
}

} // namespace
