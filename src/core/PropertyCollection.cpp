/*
 * Keeps a list of heap-allocated parameters that the collection owns: Clear, Remove and a failed
 * Append delete them, and copying a collection allocates new ones. Each setter builds the new
 * parameter, removes the first one with the same name hash and passes the new one to Append.
 */
#include "core/PropertyCollection.h"

CPropertyCollection::CPropertyCollection() : name(L"NO_NAME_COLLECTION") {}

CPropertyCollection::CPropertyCollection(const CPropertyCollection& other) : name(other.name.c_str()) {
    for (const EventParam* p : other.m_params) Append(new EventParam(*p));
}

CPropertyCollection& CPropertyCollection::operator=(const CPropertyCollection& other) {
    // Without this check Clear would delete the source's parameters before they are copied.
    if (this == &other) return *this;
    Clear();
    name.Set(other.name.c_str());
    for (const EventParam* p : other.m_params) Append(new EventParam(*p));
    return *this;
}

CPropertyCollection::~CPropertyCollection() {
    Clear();
}

void CPropertyCollection::Clear() {
    for (EventParam* p : m_params) delete p;
    m_params.RemoveAll();
}

EventParam* CPropertyCollection::Find(const wchar_t* paramName) {
    // An empty or null name gives 5381, while a stored empty name has hash 0, so the two do not
    // match.
    const uint32_t h = GetStringHash(paramName);
    for (EventParam* p : m_params)
        if (p->name.hash == h) return p;
    return nullptr;
}

const EventParam* CPropertyCollection::Find(const wchar_t* paramName) const {
    return const_cast<CPropertyCollection*>(this)->Find(paramName);
}

void CPropertyCollection::Remove(uint32_t nameHash) {
    for (int i = 0; i < m_params.GetSize(); ++i) {
        if (m_params[i]->name.hash == nameHash) {
            delete m_params[i];
            m_params.Remove(i);
            return;
        }
    }
}

int CPropertyCollection::Append(EventParam* param) {
    if (FAILED(m_params.Add(param))) delete param;
    return m_params.GetSize();
}

int CPropertyCollection::SetInt(const wchar_t* paramName, int value) {
    auto* p = new EventParam(value);
    p->name.Set(paramName);
    // Done only after the new name is copied, since paramName may point into the parameter deleted
    // here.
    Remove(p->name.hash);
    return Append(p);
}

int CPropertyCollection::SetFloat(const wchar_t* paramName, float value) {
    auto* p = new EventParam(value);
    p->name.Set(paramName);
    Remove(p->name.hash);
    return Append(p);
}

int CPropertyCollection::SetString(const wchar_t* paramName, const wchar_t* text) {
    auto* p = new EventParam(EventParam::EmptySlot());
    p->name.Set(paramName);
    p->stringValue.Set(text);
    Remove(p->name.hash);
    return Append(p);
}
