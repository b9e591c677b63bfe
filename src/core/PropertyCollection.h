#pragma once
// A named, ordered bag of owned EventParam values looked up by name hash.
// Setting a value removes the parameter of that name and appends the new one,
// so the most recently set property is last.

#include "core/EventParam.h"
#include "core/GrowableArray.h"
#include "core/HashedString.h"

#include <cstdint>

class CPropertyCollection {
public:
    CPropertyCollection();  // empty, named "NO_NAME_COLLECTION"
    CPropertyCollection(const CPropertyCollection& other);  // name and deep copies of every parameter, in order
    CPropertyCollection& operator=(const CPropertyCollection& other);
    ~CPropertyCollection();

    // The first parameter whose name hash equals GetStringHash(name); null
    // when absent or when name is empty.
    EventParam* Find(const wchar_t* name);
    const EventParam* Find(const wchar_t* name) const;

    // Deletes the first parameter with that name hash, keeping the order of
    // the rest; nothing when absent.
    void Remove(uint32_t nameHash);

    // Each removes the parameter of that name and appends a new one (kind 0,
    // 1, or 6 with value 15); returns the new size. When the array cannot
    // grow the new value is lost and the old size returned.
    int SetInt(const wchar_t* name, int value);
    int SetFloat(const wchar_t* name, float value);
    int SetString(const wchar_t* name, const wchar_t* text);

    int GetSize() const { return m_params.GetSize(); }
    EventParam* GetAt(int index) { return m_params[index]; }
    const EventParam* GetAt(int index) const { return m_params[index]; }

    HashedString name;

private:
    int Append(EventParam* param);
    void Clear();

    GrowableArray<EventParam*> m_params;
};
