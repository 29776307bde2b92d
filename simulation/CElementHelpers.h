#pragma once
// The helper objects that the level makes for its elements (light cones,
// cone attachments, fuses), owned in one place. Tags and nodes only refer to
// them through their untyped slots (C3DObjectTag::pSlotA, pSlotB,
// M3DOMNode's behaviour object); the rules that delete an element ask this
// set to delete what a slot refers to. The set deletes only what it owns and
// knows each object's type, so a slot that holds something else (a particle
// entry, a joint, a pointer already freed by another rule) is never freed
// here, and nothing is freed twice.
//
// Each object is registered with the element it was made for; deleting an
// element frees whatever is still registered for its subtree.
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

class M3DOMNode;

class CElementHelpers {
public:
    CElementHelpers() = default;
    virtual ~CElementHelpers();
    CElementHelpers(const CElementHelpers&) = delete;
    CElementHelpers& operator=(const CElementHelpers&) = delete;

    // Takes an object over for an element; answers it (null for null).
    template <typename T> T* Adopt(std::unique_ptr<T> pObject, const M3DOMNode* pElement)
    {
        T* p = pObject.get();
        if (!p) return nullptr;
        SEntry entry{std::shared_ptr<void>(std::move(pObject)), std::type_index(typeid(T)), pElement};
        m_entries.erase(p);
        m_entries.emplace(static_cast<const void*>(p), std::move(entry));
        return p;
    }
    // The object as a T when the set owns it with exactly that type; else null.
    template <typename T> T* Find(const void* p) const
    {
        auto it = m_entries.find(p);
        if (it == m_entries.end() || it->second.type != std::type_index(typeid(T))) return nullptr;
        return static_cast<T*>(it->second.pObject.get());
    }
    int Owns(const void* p) const { return p && m_entries.count(p) ? 1 : 0; }
    // Deletes an owned object; 0 (nothing done) for anything else.
    int Delete(const void* p);
    // Deletes every object registered for one of the elements; answers how many.
    int DeleteOwnedBy(const std::unordered_set<const M3DOMNode*>& elements);
    void DeleteAll();
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct SEntry {
        std::shared_ptr<void> pObject; // keeps the object's own deleter
        std::type_index type;
        const M3DOMNode* pElement;
    };
    std::unordered_map<const void*, SEntry> m_entries;
};
