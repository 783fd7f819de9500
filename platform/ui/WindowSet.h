#pragma once
// The set of live window records (private to platform/ui), asked on every message.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::ui {

// Open addressing over a power-of-two table (linear probing, deletion by shifting back), so
// that a question reads one or two neighbouring slots instead of following a node list.
template <typename T> class PointerSet {
public:
    bool Contains(const T* p) const
    {
        if (!p || m_slots.empty())
            return false;
        for (size_t i = Slot(p);; i = (i + 1) & Mask()) {
            if (m_slots[i] == p)
                return true;
            if (!m_slots[i])
                return false;
        }
    }
    void Insert(T* p)
    {
        if (!p || Contains(p))
            return;
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        size_t i = Slot(p);
        while (m_slots[i])
            i = (i + 1) & Mask();
        m_slots[i] = p;
        ++m_count;
    }
    void Erase(const T* p)
    {
        if (!p || m_slots.empty())
            return;
        size_t i = Slot(p);
        while (m_slots[i] != p) {
            if (!m_slots[i])
                return;
            i = (i + 1) & Mask();
        }
        // Later entries of the same run move back into the hole when their home slot lies
        // at or before it, so that every entry stays reachable from its home slot.
        for (size_t j = (i + 1) & Mask(); m_slots[j]; j = (j + 1) & Mask()) {
            const size_t home = Slot(m_slots[j]);
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = nullptr;
        --m_count;
    }
    void Clear()
    {
        m_slots.assign(m_slots.size(), nullptr);
        m_count = 0;
    }
    size_t Size() const { return m_count; }

private:
    size_t Mask() const { return m_slots.size() - 1; }
    size_t Slot(const T* p) const
    {
        // Fibonacci hashing of the address (records are allocated in steps of 16 or more).
        return size_t((uint64_t(uintptr_t(p)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void Grow()
    {
        std::vector<T*> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, nullptr);
        m_shift = 64;
        for (size_t n = m_slots.size(); n > 1; n >>= 1)
            --m_shift;
        m_count = 0;
        for (T* p : old)
            if (p)
                Insert(p);
    }

    std::vector<T*> m_slots;
    size_t m_count = 0;
    int m_shift = 64;
};

} // namespace platform::ui
