/*
 * Gives standard containers MFC's interface: CArray works over std::vector, CList over std::list
 * and CMap over std::map. POSITION is an opaque pointer whose meaning depends on the container
 * that issued it: CList hands out the address of a Node it owns, CMap a 1-based ordinal cast to a
 * pointer. A position must therefore go back to the container it came from. A walk starts with
 * GetHeadPosition, GetTailPosition or GetStartPosition and goes on with GetNext, GetPrev or
 * GetNextAssoc, which move the position on before they return; null ends it.
 */
#pragma once
// The framework's collections: arrays, lists and maps with their MFC operations.
#include "CString.h"

#include <algorithm>
#include <list>
#include <map>
#include <vector>

struct __POSITION;
using POSITION = __POSITION*;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    int GetSize() const { return int(m_v.size()); }
    int GetCount() const { return int(m_v.size()); }
    int GetUpperBound() const { return int(m_v.size()) - 1; }
    bool IsEmpty() const { return m_v.empty(); }
    // growBy has no effect. A negative n counts as 0, so SetSize(-1) empties the array, and
    // growing appends value-initialised elements.
    void SetSize(int n, int growBy = -1) { (void)growBy; m_v.resize(size_t(std::max(0, n))); }
    void RemoveAll() { m_v.clear(); }
    void FreeExtra() { m_v.shrink_to_fit(); }
    // at() throws std::out_of_range for a bad index. A negative one turns into a huge size_t and
    // is caught the same way.
    TYPE GetAt(int i) const { return m_v.at(size_t(i)); }
    void SetAt(int i, ARG_TYPE v) { m_v.at(size_t(i)) = v; }
    TYPE& ElementAt(int i) { return m_v.at(size_t(i)); }
    void SetAtGrow(int i, ARG_TYPE v)
    {
        // Writing past the end fills the gap: index 4 in an array of 2 gives size 5, with elements
        // 2 and 3 value-initialised.
        if (i >= GetSize())
            m_v.resize(size_t(i) + 1);
        m_v[size_t(i)] = v;
    }
    int Add(ARG_TYPE v)
    {
        m_v.push_back(v);
        return int(m_v.size()) - 1;
    }
    int Append(const CArray& o)
    {
        int at = GetSize();
        m_v.insert(m_v.end(), o.m_v.begin(), o.m_v.end());
        return at;
    }
    void Copy(const CArray& o) { m_v = o.m_v; }
    void InsertAt(int i, ARG_TYPE v, int count = 1)
    {
        // An index past the end first pads the array up to it: inserting at 5 into 3 elements
        // fills 3 and 4, then puts v at 5.
        if (i > GetSize())
            m_v.resize(size_t(i));
        m_v.insert(m_v.begin() + i, size_t(count), v);
    }
    void RemoveAt(int i, int count = 1)
    {
        // The end is clamped to the size, so with 5 elements RemoveAt(3, 10) removes just 3 and 4.
        // The start is not clamped and must lie within the array.
        m_v.erase(m_v.begin() + i, m_v.begin() + std::min(GetSize(), i + count));
    }
    TYPE& operator[](int i) { return m_v.at(size_t(i)); }
    const TYPE& operator[](int i) const { return m_v.at(size_t(i)); }
    TYPE* GetData() { return m_v.data(); }
    const TYPE* GetData() const { return m_v.data(); }
    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }

protected:
    std::vector<TYPE> m_v;
};

class CStringArray : public CArray<CString, const CString&> {
public:
    // An Add declared here hides the one of CArray, so both argument forms are spelled out.
    int Add(LPCTSTR s) { return CArray::Add(CString(s)); }
    int Add(const CString& s) { return CArray::Add(s); }
};
using CPtrArray = CArray<void*, void*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;

// A doubly linked list; a POSITION stays valid until its element is removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    using L = std::list<TYPE>;
    using It = typename L::iterator;
    // What a POSITION of this list points to. std::list iterators survive changes to other
    // elements, so the stored one holds until its own element goes.
    struct Node {
        It it;
    };

public:
    CList() = default;
    // The list owns its nodes through raw pointers, and m_nodes is keyed by the addresses of its
    // own elements; a memberwise copy would share and double-delete them.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() { RemoveAll(); }
    int GetCount() const { return int(m_l.size()); }
    int GetSize() const { return int(m_l.size()); }
    bool IsEmpty() const { return m_l.empty(); }
    TYPE& GetHead() { return m_l.front(); }
    TYPE& GetTail() { return m_l.back(); }
    POSITION AddHead(ARG_TYPE v) { return Wrap(m_l.insert(m_l.begin(), v)); }
    POSITION AddTail(ARG_TYPE v) { return Wrap(m_l.insert(m_l.end(), v)); }
    TYPE RemoveHead()
    {
        // The value is copied out before the element is destroyed. The list must not be empty,
        // since front() has no check.
        TYPE v = m_l.front();
        RemoveAt(PosOf(m_l.begin()));
        return v;
    }
    TYPE RemoveTail()
    {
        TYPE v = m_l.back();
        RemoveAt(PosOf(std::prev(m_l.end())));
        return v;
    }
    void RemoveAll()
    {
        for (auto& n : m_nodes)
            delete n.second;
        m_nodes.clear();
        m_l.clear();
    }
    POSITION GetHeadPosition() const { return m_l.empty() ? nullptr : PosOf(const_cast<L&>(m_l).begin()); }
    POSITION GetTailPosition() const { return m_l.empty() ? nullptr : PosOf(std::prev(const_cast<L&>(m_l).end())); }
    TYPE& GetNext(POSITION& pos)
    {
        // pos must not be null. It moves on before the element is returned, so a caller may remove
        // the element just visited and still continue from pos.
        It it = N(pos)->it;
        auto next = std::next(it);
        pos = next == m_l.end() ? nullptr : PosOf(next);
        return *it;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        It it = N(pos)->it;
        pos = it == m_l.begin() ? nullptr : PosOf(std::prev(it));
        return *it;
    }
    TYPE& GetAt(POSITION pos) { return *N(pos)->it; }
    void SetAt(POSITION pos, ARG_TYPE v) { *N(pos)->it = v; }
    void RemoveAt(POSITION pos)
    {
        Node* n = N(pos);
        // The map key is the element's address, so the entry has to go while the element still
        // exists; the node goes last because its iterator is used in both steps.
        m_nodes.erase(&*n->it);
        m_l.erase(n->it);
        delete n;
    }
    POSITION InsertBefore(POSITION pos, ARG_TYPE v) { return pos ? Wrap(m_l.insert(N(pos)->it, v)) : AddHead(v); }
    POSITION InsertAfter(POSITION pos, ARG_TYPE v)
    {
        return pos ? Wrap(m_l.insert(std::next(N(pos)->it), v)) : AddTail(v);
    }
    POSITION Find(ARG_TYPE v, POSITION after = nullptr) const
    {
        auto& l = const_cast<L&>(m_l);
        // The search starts behind after, not at it, so passing the last match back finds the next
        // one.
        It it = after ? std::next(N(after)->it) : l.begin();
        for (; it != l.end(); ++it)
            if (*it == v)
                return PosOf(it);
        return nullptr;
    }
    POSITION FindIndex(int index) const
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        return PosOf(std::next(const_cast<L&>(m_l).begin(), index));
    }

private:
    static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
    POSITION Wrap(It it)
    {
        // Each insertion goes through here, which gives every element exactly one node and lets
        // PosOf find it again from an iterator.
        auto* n = new Node{it};
        m_nodes[&*it] = n;
        return reinterpret_cast<POSITION>(n);
    }
    POSITION PosOf(It it) const
    {
        auto f = m_nodes.find(&*it);
        return f == m_nodes.end() ? nullptr : reinterpret_cast<POSITION>(f->second);
    }
    L m_l;
    // Leads from an element's address to its node. It relies on std::list never moving an element
    // in memory.
    std::map<const TYPE*, Node*> m_nodes;
};

using CPtrList = CList<void*, void*>;
using CStringList = CList<CString, const CString&>;

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    explicit CMap(int blockSize = 10) { (void)blockSize; }
    int GetCount() const { return int(m_m.size()); }
    int GetSize() const { return int(m_m.size()); }
    bool IsEmpty() const { return m_m.empty(); }
    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        // On a miss value is left as the caller had it.
        auto it = m_m.find(key);
        if (it == m_m.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_m[key] = value; }
    // A missing key is inserted with a value-initialised VALUE, so even reading through this
    // operator can grow the map; Lookup does not.
    VALUE& operator[](ARG_KEY key) { return m_m[key]; }
    BOOL RemoveKey(ARG_KEY key) { return m_m.erase(key) ? TRUE : FALSE; }
    void RemoveAll() { m_m.clear(); }
    POSITION GetStartPosition() const
    {
        return m_m.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
    }
    // Walks the entries in key order; pos counts 1-based.
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        // The position is an ordinal, because 0 would read as null. With 3 entries it runs 1, 2, 3
        // and then null. Every step counts again from begin(), so a full walk takes quadratic
        // time, and removing an earlier entry shifts what a held position refers to.
        size_t i = size_t(uintptr_t(pos)) - 1;
        auto it = std::next(m_m.begin(), long(i));
        key = it->first;
        value = it->second;
        pos = i + 1 < m_m.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 2)) : nullptr;
    }

private:
    std::map<KEY, VALUE> m_m;
};

using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
using CMapStringToPtr = CMap<CString, LPCTSTR, void*, void*>;
using CMapStringToString = CMap<CString, LPCTSTR, CString, LPCTSTR>;
using CMapWordToOb = CMap<WORD, WORD, void*, void*>;
