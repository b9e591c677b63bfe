#pragma once
// A typed, named value carried by events, control properties and effect
// arguments. The kind records what the writer stored; readers take the value
// they expect (GetInt, GetFloat, GetBool, GetString) without testing it.

#include "core/HashedString.h"

#include <cstdint>
#include <cstring>

enum EventParamKind : int32_t {
    EVTPARAM_INT = 0,
    EVTPARAM_FLOAT = 1,
    EVTPARAM_BOOL = 2,
    EVTPARAM_ID = 3,           // an integer holding a name hash, a game state or another integer argument
    EVTPARAM_STRING = 5,       // text set with a name
    EVTPARAM_PROPERTY = 6,     // text set through a property collection
};

// Value of a text parameter and of an event slot that holds nothing yet.
inline constexpr uint32_t EVTPARAM_TEXT_VALUE = 15;

struct EventParam {
    int32_t kind = EVTPARAM_INT;
    HashedString name;
    uint32_t value = 0;  // the integer, the float's bits, or the boolean as 0 or 1
    HashedString stringValue;

    // The all-zero parameter (kind 0, empty name, value 0, empty text).
    EventParam() = default;
    // Kind 5: a named text.
    EventParam(const wchar_t* nameText, const wchar_t* text) : kind(EVTPARAM_STRING), name(nameText), stringValue(text) {}
    // Kind 0: an unnamed integer.
    explicit EventParam(int v) : kind(EVTPARAM_INT), value(static_cast<uint32_t>(v)) {}
    // Kind 1: an unnamed float.
    explicit EventParam(float v) : kind(EVTPARAM_FLOAT) { SetFloat(v); }

    // Kind 3: an unnamed identifier.
    static EventParam Identifier(int v) {
        EventParam p;
        p.kind = EVTPARAM_ID;
        p.value = static_cast<uint32_t>(v);
        return p;
    }
    // The state of an event slot that holds nothing yet: kind 6, value 15.
    static EventParam EmptySlot() {
        EventParam p;
        p.kind = EVTPARAM_PROPERTY;
        p.value = EVTPARAM_TEXT_VALUE;
        return p;
    }

    int GetInt() const { return static_cast<int>(value); }
    float GetFloat() const {
        float f;
        std::memcpy(&f, &value, sizeof f);
        return f;
    }
    bool GetBool() const { return value != 0; }
    uint32_t GetHash() const { return value; }  // for identifiers holding a name hash
    const wchar_t* GetString() const { return stringValue.c_str(); }

    void SetInt(int v) { value = static_cast<uint32_t>(v); }
    void SetFloat(float f) { std::memcpy(&value, &f, sizeof f); }
    void SetBool(bool b) { value = b ? 1u : 0u; }
};
