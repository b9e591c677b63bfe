#pragma once
// The one event dispatcher. Posted events queue and are dispatched by Update
// during frame move (events posted during the dispatch are handled in the same
// pass); sent events are dispatched at once. Each event goes to the listeners
// registered for its type, in registration order, until one consumes it. The
// manager owns and deletes every event handed to it.

#include "core/GameEvent.h"
#include "core/GrowableArray.h"
#include "core/HashedString.h"

class IEventListener {
public:
    virtual ~IEventListener() = default;
    virtual const char* GetName() = 0;
    // True when the event is consumed, which stops its dispatch.
    virtual bool HandleEvent(CGameEvent* event) = 0;
};

class CEventManager {
public:
    CEventManager() = default;
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;
    // Deletes the type copies and every queued event; listeners are not deleted.
    ~CEventManager();

    // False when this listener already has a registration for a type with the
    // same hash (nothing added); else appends the listener and an owned copy
    // of the type and returns true.
    bool Register(IEventListener* listener, const HashedString& eventType);

    // Appends the event to the current queue and takes it over. Always true;
    // an event that cannot be queued is deleted.
    bool Post(CGameEvent* event);

    // Dispatches at once and deletes the event; true when a listener consumed it.
    bool Send(CGameEvent* event);

    // Runs the queue: events whose due time is later than now wait for a later
    // call, the others are dispatched in posting order. elapsed is not used.
    void Update(float elapsed, float now);

    int GetRegistrationCount() const { return m_listeners.GetSize(); }
    int GetQueuedCount() const { return m_queues[m_current].GetSize(); }

private:
    bool Dispatch(CGameEvent* event);

    GrowableArray<IEventListener*> m_listeners;
    GrowableArray<HashedString*> m_types;
    GrowableArray<CGameEvent*> m_queues[2];
    int m_current = 0;
};

extern CEventManager g_EventManager;

// Event types and names, built before the entry function runs.
extern HashedString EVTTYPE_SOUND;
extern HashedString EVTTYPE_CONTROLS;
extern HashedString EVTTYPE_GAMESTATE;
extern HashedString SND_PLAY_IDX;
extern HashedString SND_PLAY_NAME;
extern HashedString SND_PLAY_HASH;
extern HashedString SND_STOP_IDX;
extern HashedString SND_STOP_NAME;
extern HashedString SND_STOP_HASH;
extern HashedString SND_SET_GROUP_VOLUME;
extern HashedString SND_STOP_GROUP;
extern HashedString CONTROLS_CLICK;
extern HashedString CONTROLS_SLIDER_CHANGED;
extern HashedString CONTROLS_CHECK_CHANGED;
extern HashedString CONTROLS_SELECTION_CHANGED;
extern HashedString GAMESTATE_CHANGE;
extern HashedString GAMESTATE_CHANGE_TRANSITION;
