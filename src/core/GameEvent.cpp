/*
 * Builds events and looks up their parameters. The Add methods turn their value into 32 raw bits
 * plus a kind tag and go through Append, which fills the next slot of the fixed array. GetParam
 * scans the filled slots by name hash, so of two parameters with one name the first added wins.
 */
#include "core/GameEvent.h"

#include "core/Logger.h"

#include <cwchar>

CGameEvent::CGameEvent(const HashedString& eventType, const HashedString& eventName, double due)
    : type(eventType), name(eventName), dueTime(static_cast<float>(due)) {
    for (EventParam& p : params) p = EventParam::EmptySlot();
}

int CGameEvent::Append(int32_t kind, const wchar_t* paramName, uint32_t value) {
    if (count >= GAME_EVENT_MAX_PARAMS) {
        LogError(-2, __FILE__, __LINE__, L"CGameEvent: more than %d parameters, %s dropped from %s", GAME_EVENT_MAX_PARAMS,
                 paramName ? paramName : L"", name);
        return count;
    }
    EventParam& p = params[count];
    // Clears what the EmptySlot start value left in the fields not set below.
    p = EventParam();
    p.kind = kind;
    p.name.Set(paramName);
    p.value = value;
    return ++count;
}

int CGameEvent::AddParam(const wchar_t* paramName, int value) {
    return Append(EVTPARAM_ID, paramName, static_cast<uint32_t>(value));
}

int CGameEvent::AddIntParam(const wchar_t* paramName, int value) {
    return Append(EVTPARAM_INT, paramName, static_cast<uint32_t>(value));
}

int CGameEvent::AddFloatParam(const wchar_t* paramName, float value) {
    // The float's bit pattern must travel unchanged; a cast to uint32_t would turn 1.5 into 1.
    EventParam bits;
    bits.SetFloat(value);
    return Append(EVTPARAM_FLOAT, paramName, bits.value);
}

int CGameEvent::AddBoolParam(const wchar_t* paramName, bool value) {
    return Append(EVTPARAM_BOOL, paramName, value ? 1u : 0u);
}

const EventParam* CGameEvent::GetParam(const wchar_t* paramName) const {
    static const EventParam s_missing;
    const uint32_t h = GetStringHashW(paramName, paramName ? static_cast<int>(std::wcslen(paramName)) : 0);
    for (int i = 0; i < count && i < GAME_EVENT_MAX_PARAMS; ++i)
        if (params[i].name.hash == h) return &params[i];
    return &s_missing;
}
