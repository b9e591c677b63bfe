#pragma once
// The growable array of the game's records: data pointer, size and capacity.
// Growing to n makes the capacity max(n, twice the old capacity), 16 when it
// was empty; a negative size is an invalid argument; size 0 frees the storage.
// Holds trivially copyable values (pointers, PODs); for anything else use
// std::vector.

#include "core/HResult.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

template <typename T>
class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T>, "GrowableArray holds trivially copyable values");

public:
    GrowableArray() = default;
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;
    ~GrowableArray() { RemoveAll(); }

    // Sets the size; new elements are zeroed. E_INVALIDARG for a negative size,
    // E_OUTOFMEMORY when the storage cannot grow (the array is unchanged).
    HRESULT SetSize(int newSize) {
        if (newSize < 0) return E_INVALIDARG;
        if (newSize == 0) {
            RemoveAll();
            return S_OK;
        }
        HRESULT hr = Reserve(newSize);
        if (FAILED(hr)) return hr;
        if (newSize > m_size) std::memset(static_cast<void*>(m_data + m_size), 0, sizeof(T) * (newSize - m_size));
        m_size = newSize;
        return S_OK;
    }

    // Appends value; E_OUTOFMEMORY leaves the array unchanged.
    HRESULT Add(const T& value) {
        if (m_size == std::numeric_limits<int>::max()) return E_OUTOFMEMORY;
        HRESULT hr = Reserve(m_size + 1);
        if (FAILED(hr)) return hr;
        m_data[m_size++] = value;
        return S_OK;
    }

    // Removes the element at index, closing the gap in order.
    HRESULT Remove(int index) {
        if (index < 0 || index >= m_size) return E_INVALIDARG;
        std::memmove(static_cast<void*>(m_data + index), m_data + index + 1, sizeof(T) * (m_size - index - 1));
        --m_size;
        return S_OK;
    }

    // Index of the first element equal to value, or -1.
    int IndexOf(const T& value) const {
        for (int i = 0; i < m_size; ++i)
            if (m_data[i] == value) return i;
        return -1;
    }

    // Frees the storage: size and capacity 0.
    void RemoveAll() {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    int GetSize() const { return m_size; }
    int GetCapacity() const { return m_capacity; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T& operator[](int i) { return m_data[i]; }
    const T& operator[](int i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

private:
    HRESULT Reserve(int needed) {
        if (needed <= m_capacity) return S_OK;
        long long capacity = m_capacity == 0 ? 16 : 2LL * m_capacity;
        if (capacity < needed) capacity = needed;
        if (capacity > std::numeric_limits<int>::max()) capacity = std::numeric_limits<int>::max();
        if (static_cast<unsigned long long>(capacity) > std::numeric_limits<size_t>::max() / sizeof(T))
            return E_OUTOFMEMORY;
        void* grown = std::realloc(static_cast<void*>(m_data), sizeof(T) * static_cast<size_t>(capacity));
        if (!grown) return E_OUTOFMEMORY;
        m_data = static_cast<T*>(grown);
        m_capacity = static_cast<int>(capacity);
        return S_OK;
    }

    T* m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
};
