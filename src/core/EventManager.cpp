/*
 * Routes events to listeners through two parallel arrays, where m_listeners[i] belongs to
 * m_types[i], and through two queues that swap roles. Post adds to the current queue; Update works
 * through it, moves events not yet due into the other one and then makes that one current. Send
 * skips the queues. Both paths end in Dispatch, which deletes the event, so callers must not touch
 * it afterwards.
 */
#include "core/EventManager.h"

CEventManager::~CEventManager() {
    for (HashedString* t : m_types) delete t;
    for (auto& queue : m_queues)
        for (CGameEvent* e : queue) delete e;
}

bool CEventManager::Register(IEventListener* listener, const HashedString& eventType) {
    if (!listener) return false;
    for (int i = 0; i < m_listeners.GetSize(); ++i)
        if (m_listeners[i] == listener && m_types[i]->hash == eventType.hash) return false;
    auto* typeCopy = new HashedString(eventType.c_str());
    if (FAILED(m_listeners.Add(listener))) {
        delete typeCopy;
        return false;
    }
    if (FAILED(m_types.Add(typeCopy))) {
        // Takes the listener's entry back out, or the two arrays would no longer line up by index.
        m_listeners.Remove(m_listeners.GetSize() - 1);
        delete typeCopy;
        return false;
    }
    return true;
}

bool CEventManager::Post(CGameEvent* event) {
    if (!event) return true;
    if (FAILED(m_queues[m_current].Add(event))) delete event;
    return true;
}

bool CEventManager::Dispatch(CGameEvent* event) {
    bool consumed = false;
    // Listeners may register while handling; the size is read at every step.
    for (int i = 0; i < m_listeners.GetSize() && !consumed; ++i)
        if (m_types[i]->hash == event->type.hash) consumed = m_listeners[i]->HandleEvent(event);
    delete event;
    return consumed;
}

bool CEventManager::Send(CGameEvent* event) {
    if (!event) return false;
    return Dispatch(event);
}

void CEventManager::Update(float /*elapsed*/, float now) {
    GrowableArray<CGameEvent*>& queue = m_queues[m_current];
    GrowableArray<CGameEvent*>& waiting = m_queues[1 - m_current];
    if (queue.GetSize() == 0) return;
    // Listeners may post into this same queue; those events are handled in
    // this pass, after the older ones.
    for (int i = 0; i < queue.GetSize(); ++i) {
        CGameEvent* event = queue[i];
        // The slot is cleared first because Dispatch deletes the event.
        queue[i] = nullptr;
        if (!event) continue;
        if (now < event->dueTime) {
            if (FAILED(waiting.Add(event))) delete event;
        } else {
            Dispatch(event);
        }
    }
    queue.RemoveAll();
    // The switch waits until here so that Post calls made during the loop still reach the queue
    // being walked.
    m_current = 1 - m_current;
}
