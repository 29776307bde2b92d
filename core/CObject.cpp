/*
 * Keeps the run-time class registry. Each static CClass record, built before main, pushes itself
 * on the front of a singly linked list headed by s_pFirst, and unlinks itself again when it is
 * destroyed. FindClass walks that list by name, and CreateObject calls the record's factory, which
 * stamps the record on the new object so that IsKindOf can later climb the parent chain.
 */
#include "core/CObject.h"

#include <cstdlib>
#include <cstring>

// Constant-initialised, so it is null before any record's constructor runs, whatever order static
// initialisation takes.
CClass* CClass::s_pFirst = nullptr;

static CClass s_classRecordCObject("CObject", static_cast<int>(sizeof(CObject)), nullptr,
                                   &CObject::CreateInstance);
// CClass has no factory: a record made at run time would be nameless.
static CClass s_classRecordCClass("CClass", static_cast<int>(sizeof(CClass)), CObject::GetClass(), nullptr);

CClass* CObject::GetClass() { return &s_classRecordCObject; }

CObject* CObject::CreateInstance()
{
    CObject* pObject = new CObject();
    pObject->SetClass(CObject::GetClass());
    return pObject;
}

int CObject::IsKindOf(const CClass* pClass) const
{
    return m_pClass != nullptr && m_pClass->IsDerivedFrom(pClass);
}

CClass* CClass::GetClass() { return &s_classRecordCClass; }

// A record named as its own parent gets no parent, so the parent walk in IsDerivedFrom always
// ends.
CClass::CClass(const char* pszName, int nSize, CClass* pParent, Factory pfnFactory)
    : m_pNext(s_pFirst), m_pParent(pParent == this ? nullptr : pParent), m_nSize(nSize),
      m_pfnFactory(pfnFactory)
{
    size_t nLength = pszName ? std::strlen(pszName) : 0;
    m_pszName = static_cast<char*>(std::malloc(nLength + 1));
    if (nLength) std::memcpy(m_pszName, pszName, nLength);
    m_pszName[nLength] = 0;
    s_pFirst = this;
}

CClass::~CClass()
{
    // Unlink so that a lookup during the rest of static destruction never
    // meets a destroyed record.
    for (CClass** ppLink = &s_pFirst; *ppLink; ppLink = &(*ppLink)->m_pNext) {
        if (*ppLink == this) {
            *ppLink = m_pNext;
            break;
        }
    }
    std::free(m_pszName);
}

CClass* CClass::FindClass(const char* pszName)
{
    if (!pszName) return nullptr;
    // The newest record comes first, so when names are duplicated the record registered last wins.
    for (CClass* pClass = s_pFirst; pClass; pClass = pClass->m_pNext) {
        if (std::strcmp(pClass->m_pszName, pszName) == 0) return pClass;
    }
    return nullptr;
}

CObject* CClass::CreateObject() const { return m_pfnFactory ? m_pfnFactory() : nullptr; }

int CClass::IsDerivedFrom(const CClass* pAncestor) const
{
    for (const CClass* pClass = this; pClass; pClass = pClass->m_pParent) {
        if (pClass == pAncestor) return 1;
    }
    return 0;
}
