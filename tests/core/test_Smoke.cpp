/*
 * Quick checks that the class registry finds CObject by its exact, case-sensitive name, and that
 * CStr::Format works printf-style.
 */
#include "core/CList.h"
#include "core/CObject.h"
#include "core/CStr.h"

#include <gtest/gtest.h>

TEST(CoreSmoke, RegistryKnowsTheRootClasses)
{
    EXPECT_NE(CClass::FindClass("CObject"), nullptr);
    EXPECT_EQ(CClass::FindClass("cobject"), nullptr);
}

TEST(CoreSmoke, StringFormats)
{
    CStr s;
    s.Format("%d-%.2f-%s", 3, 1.5, "x");
    EXPECT_STREQ(s.GetText(), "3-1.50-x");
}
