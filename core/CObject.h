#pragma once
// Root object of every registered class and the run-time class registry.
//
// A registered class declares DECLARE_CLASS() (or DECLARE_ABSTRACT_CLASS()) in
// its body and IMPLEMENT_CLASS(Name, Parent) (or IMPLEMENT_ABSTRACT_CLASS) in
// its source file. Before main runs, one CClass record per class is pushed on
// the front of the registry list, so classes can be found and created by name.

class CClass;

class CObject {
public:
    CObject() = default;
    virtual ~CObject() = default;

    // The record of the object's class; null until a factory or SetClass sets it.
    CClass* GetObjectClass() const { return m_pClass; }
    void SetClass(CClass* pClass) { m_pClass = pClass; }

    // 1 when the object's class is pClass or derives from it.
    int IsKindOf(const CClass* pClass) const;

    static CClass* GetClass();
    static CObject* CreateInstance();

private:
    CClass* m_pClass = nullptr;
};

// One static record per registered class. Records live for the whole run.
class CClass : public CObject {
public:
    typedef CObject* (*Factory)();

    // Fills the record (the name is copied) and registers it at the list head.
    CClass(const char* pszName, int nSize, CClass* pParent, Factory pfnFactory);
    ~CClass() override;
    CClass(const CClass&) = delete;
    CClass& operator=(const CClass&) = delete;

    // First record whose name equals pszName exactly (case-sensitive); null when none.
    static CClass* FindClass(const char* pszName);
    // A new instance from the record's factory; null when the record has none.
    CObject* CreateObject() const;
    // 1 when this record is pAncestor or one of its parents is.
    int IsDerivedFrom(const CClass* pAncestor) const;

    const char* GetName() const { return m_pszName; }
    CClass* GetParent() const { return m_pParent; }
    CClass* GetNext() const { return m_pNext; }
    int GetSize() const { return m_nSize; }
    static CClass* GetFirst() { return s_pFirst; }

    static CClass* GetClass();

private:
    CClass* m_pNext = nullptr;
    CClass* m_pParent = nullptr;
    char* m_pszName = nullptr;
    int m_nSize = 0;
    Factory m_pfnFactory = nullptr;

    static CClass* s_pFirst;
};

#define DECLARE_CLASS()                                                                                      \
public:                                                                                                      \
    static CClass* GetClass();                                                                               \
    static CObject* CreateInstance();

#define DECLARE_ABSTRACT_CLASS()                                                                             \
public:                                                                                                      \
    static CClass* GetClass();

// A class created by name: its factory makes an instance with the default
// constructor and stamps the class record on it.
#define IMPLEMENT_CLASS(Name, Parent)                                                                        \
    CObject* Name::CreateInstance()                                                                          \
    {                                                                                                        \
        Name* pObject = new Name();                                                                          \
        pObject->SetClass(Name::GetClass());                                                                 \
        return pObject;                                                                                      \
    }                                                                                                        \
    static CClass s_classRecord##Name(#Name, static_cast<int>(sizeof(Name)), Parent::GetClass(),             \
                                      &Name::CreateInstance);                                                \
    CClass* Name::GetClass() { return &s_classRecord##Name; }

// An abstract class registers CObject's factory: creating it by name yields a
// plain CObject.
#define IMPLEMENT_ABSTRACT_CLASS(Name, Parent)                                                               \
    static CClass s_classRecord##Name(#Name, static_cast<int>(sizeof(Name)), Parent::GetClass(),             \
                                      &CObject::CreateInstance);                                             \
    CClass* Name::GetClass() { return &s_classRecord##Name; }
