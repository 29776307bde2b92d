/*
 * Tests the class registry, in which each record has a name, a size, a parent and a factory.
 * FindClass looks a record up by name, and CreateObject makes an object through that record's
 * factory. GetObjectClass gives the record stamped on an object, and IsKindOf and IsDerivedFrom
 * walk the GetParent links up toward CObject. GetFirst and GetNext run through every record.
 */
#include "game/CBaseGame.h"
#include "core/CObject.h"
#include "graphics/CRenderDevice.h"
#include "gui/CWnd.h"
#include "platform/CSoundDeviceNull.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Registry, LookupIsExactAndCaseSensitive)
{
    struct Case {
        const char* pszName;
        bool bFound;
    };
    // Each near miss (other case, trailing space, prefix, empty) must fail: the lookup does no
    // case folding, trimming or prefix matching.
    const Case cases[] = {
        {"CObject", true},   {"CClass", true},           {"CWnd", true},
        {"CBaseGame", true}, {"CSoundDeviceNull", true}, {"cobject", false},
        {"CWND", false},     {"CWnd ", false},           {"CWn", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CClass* pClass = CClass::FindClass(c.pszName);
        EXPECT_EQ(pClass != nullptr, c.bFound) << "'" << c.pszName << "'";
        // A found record's own name must equal the query, so a lookup cannot answer with some
        // other record.
        if (pClass) {
            EXPECT_STREQ(pClass->GetName(), c.pszName);
        }
    }
    // A null name gives null instead of matching any record.
    EXPECT_EQ(CClass::FindClass(nullptr), nullptr);
}

TEST(Registry, AbstractClassesCreateAPlainObject)
{
    for (const char* pszName : {"CRenderDevice", "CBaseGame", "CSoundDevice", "CViewport", "CInputDevice"}) {
        SCOPED_TRACE(pszName);
        CClass* pClass = CClass::FindClass(pszName);
        ASSERT_NE(pClass, nullptr);
        CObject* pObject = pClass->CreateObject();
        ASSERT_NE(pObject, nullptr);
        EXPECT_EQ(pObject->GetObjectClass(), CObject::GetClass());
        // The object is stamped with CObject's record, so asking IsKindOf of the requested record
        // answers false.
        EXPECT_FALSE(pObject->IsKindOf(pClass)) << "a caller checking the kind sees it is no " << pszName;
        delete pObject;
    }
    // The registry's own record has no factory: no nameless record can be made.
    EXPECT_EQ(CClass::FindClass("CClass")->CreateObject(), nullptr);
}

TEST(Registry, ConcreteClassesStampTheirRecord)
{
    CObject* pObject = CClass::FindClass("CSoundDeviceNull")->CreateObject();
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetObjectClass(), CSoundDeviceNull::GetClass());
    // IsKindOf climbs the parent chain, from CSoundDeviceNull to CSoundDevice to CObject, and
    // never reaches CWnd's branch.
    EXPECT_TRUE(pObject->IsKindOf(CSoundDevice::GetClass()));
    EXPECT_TRUE(pObject->IsKindOf(CObject::GetClass()));
    EXPECT_FALSE(pObject->IsKindOf(CWnd::GetClass()));
    delete pObject;
    CObject plain;
    // A CObject made on the stack carries no record, so it is not even a kind of its own class.
    EXPECT_FALSE(plain.IsKindOf(CObject::GetClass())) << "no record until a factory or SetClass sets one";
}

TEST(Registry, ParentChainsEndAtCObject)
{
    EXPECT_EQ(CObject::GetClass()->GetParent(), nullptr);
    EXPECT_EQ(CClass::GetClass()->GetParent(), CObject::GetClass());
    EXPECT_EQ(CSoundDeviceNull::GetClass()->GetParent(), CSoundDevice::GetClass());
    EXPECT_TRUE(CSoundDeviceNull::GetClass()->IsDerivedFrom(CObject::GetClass()));
    // A class counts as derived from itself, but not from its descendant or from null.
    EXPECT_TRUE(CSoundDeviceNull::GetClass()->IsDerivedFrom(CSoundDeviceNull::GetClass()));
    EXPECT_FALSE(CSoundDevice::GetClass()->IsDerivedFrom(CSoundDeviceNull::GetClass()));
    EXPECT_FALSE(CWnd::GetClass()->IsDerivedFrom(nullptr));

    // Every record: a unique name, a size, and a short chain up to CObject.
    std::set<std::string> names;
    for (CClass* pClass = CClass::GetFirst(); pClass; pClass = pClass->GetNext()) {
        SCOPED_TRACE(pClass->GetName());
        EXPECT_TRUE(names.insert(pClass->GetName()).second) << "duplicate name";
        EXPECT_GT(pClass->GetSize(), 0);
        int nDepth = 0;
        const CClass* pAncestor = pClass;
        // The cap of 32 steps ends the walk on a looping chain, which then stops short of CObject
        // and fails the check below.
        while (pAncestor->GetParent() && nDepth < 32) {
            pAncestor = pAncestor->GetParent();
            ++nDepth;
        }
        EXPECT_EQ(pAncestor, CObject::GetClass());
    }
}
