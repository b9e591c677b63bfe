#pragma once
// One notification between subsystems: a type, a name, a due time and up to
// ten named typed parameters. Senders create events with new and hand them to
// g_EventManager, which owns and deletes them.

#include "core/EventParam.h"
#include "core/HashedString.h"

#include <cstdint>

inline constexpr int GAME_EVENT_MAX_PARAMS = 10;

class CGameEvent {
public:
    // Type and name are copied as they are (text and hash); every slot starts
    // as EventParam::EmptySlot().
    CGameEvent(const HashedString& eventType, const HashedString& eventName, double dueTime);

    // Each writes slot count with the parameter (name hashed from its text),
    // increments count and returns the new count. An eleventh parameter is
    // dropped with a logged warning and the count returned unchanged.
    int AddParam(const wchar_t* paramName, int value);          // kind 3, identifier
    int AddIntParam(const wchar_t* paramName, int value);       // kind 0
    int AddFloatParam(const wchar_t* paramName, float value);   // kind 1
    int AddBoolParam(const wchar_t* paramName, bool value);     // kind 2, 0 or 1

    // The first parameter in slot order whose name hash equals
    // GetStringHashW(paramName); else a shared all-zero parameter. Never null.
    const EventParam* GetParam(const wchar_t* paramName) const;

    HashedString type;
    HashedString name;
    float dueTime;
    int32_t count = 0;
    EventParam params[GAME_EVENT_MAX_PARAMS];

private:
    int Append(int32_t kind, const wchar_t* paramName, uint32_t value);
};
