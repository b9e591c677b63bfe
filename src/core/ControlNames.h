#pragma once
// The control property names and control kind names, built before the entry
// function runs, right after the event names (same translation unit, so the
// order is fixed). The index of a property name is also the command number of
// the layer's control-value commands 0 to 21; the index of a kind name is the
// control kind's number.

#include "core/HashedString.h"

inline constexpr int CONTROL_PROPERTY_NAME_COUNT = 23;
inline constexpr int CONTROL_TYPE_NAME_COUNT = 24;

extern HashedString g_ControlPropertyNames[CONTROL_PROPERTY_NAME_COUNT];
extern HashedString g_ControlTypeNames[CONTROL_TYPE_NAME_COUNT];
