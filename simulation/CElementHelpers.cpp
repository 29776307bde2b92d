#include "simulation/CElementHelpers.h"

#include <vector>

CElementHelpers::~CElementHelpers() { DeleteAll(); }

int CElementHelpers::Delete(const void* p)
{
    auto it = m_entries.find(p);
    if (it == m_entries.end()) return 0;
    // Taken out of the set before it dies, so that a destructor that asks
    // the set again finds nothing of it.
    std::shared_ptr<void> pObject = std::move(it->second.pObject);
    m_entries.erase(it);
    pObject.reset();
    return 1;
}

int CElementHelpers::DeleteOwnedBy(const std::unordered_set<const M3DOMNode*>& elements)
{
    std::vector<const void*> doomed;
    for (const auto& entry : m_entries) {
        if (elements.count(entry.second.pElement)) doomed.push_back(entry.first);
    }
    int n = 0;
    for (const void* p : doomed) n += Delete(p);
    return n;
}

void CElementHelpers::DeleteAll()
{
    while (!m_entries.empty()) Delete(m_entries.begin()->first);
}
